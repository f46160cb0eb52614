/*
 * Builds the win, lose, perk and settings popups in code and returns the manager that sits on
 * their common root. For each popup, BuildPopups creates an object, runs its builder and then
 * switches it off. A builder calls PopupFrame first to get the scrim and panel, places its texts
 * and buttons on that panel, and finally adds the popup component to the root and stores the
 * widget handles in it. Those components subscribe to the buttons later, when shown, so the
 * handles must be in place by then.
 */
#include "core/ui/PopupsTemplate.h"

#include <string>

#include "core/ui/LosePopup.h"
#include "core/ui/PerkPopup.h"
#include "core/ui/SettingsPopup.h"
#include "core/ui/WinPopup.h"
#include "engine/ui/UiFactory.h"
#include "palette/Palette.h"

namespace game {
namespace {

using engine::Color;
using engine::Handle;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;

constexpr float kPanelWidth = 880;

// Requires a RectTransform on the owner, since the result is dereferenced without a test.
ui::RectTransform& RectOf(const engine::Component& c) {
    return *c.Owner().GetComponent<ui::RectTransform>();
}

// A popup's root: full screen, a scrim that dims the game and takes the presses meant for it, and a
// centred panel of the given size (returned).
SceneObject& PopupFrame(Scene& scene, SceneObject& root, Vec2 panelSize) {
    // The root comes from CreateObject rather than a UI factory call, so its RectTransform is
    // added here, before any child is laid out against it.
    RectOf(*root.AddComponent<ui::RectTransform>()).Stretch();
    auto scrim = ui::CreateImage(scene, "Scrim", &root, palette::Scrim);
    scrim->Rect()->Stretch();
    // Created after the scrim, so it is drawn over it and its buttons get their presses first.
    auto panel = ui::CreateImage(scene, "Panel", &root, palette::Panel);
    panel->SetShape(engine::render::ShapeKind::RoundedRectangle);
    panel->SetCornerRadius(typography::CornerRadius);
    panel->Rect()->Place({0.5f, 0.5f}, panelSize);
    return panel->Owner();
}

Handle<ui::Text> Title(Scene& scene, SceneObject& panel, std::string text, float size, Color color,
                       float top) {
    auto title = ui::CreateText(scene, "Title", &panel, std::move(text), size, color);
    title->SetBold(true);
    title->SetWrap(false);
    // Pins the text's top centre to the panel's top centre. Y runs up, so -top moves it down: 60
    // leaves 60 units above it. The width keeps 40 units free on each side of a kPanelWidth panel.
    title->Rect()->Place({0.5f, 1}, {kPanelWidth - 80, size * 1.4f}, {0, -top}, {0.5f, 1});
    return title;
}

Handle<ui::Text> Message(Scene& scene, SceneObject& panel, std::string text, float top) {
    auto message =
        ui::CreateText(scene, "Message", &panel, std::move(text), typography::Body, palette::TextMuted);
    message->Rect()->Place({0.5f, 1}, {kPanelWidth - 120, 150}, {0, -top}, {0.5f, 1});
    return message;
}

Handle<ui::Button> ActionButton(Scene& scene, SceneObject& panel, std::string name, std::string label,
                                Color background, Color labelColor, Vec2 size, float bottom) {
    auto button = ui::CreateButton(scene, std::move(name), &panel, std::move(label), background, labelColor,
                                   typography::Button);
    // Measured from the panel's bottom edge to the button's bottom edge, unlike the titles and
    // messages, which are measured from the top.
    RectOf(*button).Place({0.5f, 0}, size, {0, bottom}, {0.5f, 0});
    if (auto image = button->Owner().GetComponent<ui::Image>())
        image->SetCornerRadius(typography::CornerRadius);
    return button;
}

void BuildSettings(Scene& scene, SceneObject& root) {
    SceneObject& panel = PopupFrame(scene, root, {kPanelWidth, 1040});
    Title(scene, panel, "SETTINGS", typography::Heading, palette::TextPrimary, 60);
    // The buttons stack upwards at 70, 310 and 550. Each is 190 high, so 50 units separate
    // neighbours: the first ends at 260 and the next begins at 310.
    const Vec2 size{720, 190};
    auto close =
        ActionButton(scene, panel, "CloseButton", "CLOSE", palette::Primary, palette::TextOnAccent, size, 70);
    auto layout = ActionButton(scene, panel, "ChangeLayoutButton", "CHANGE LAYOUT", palette::Secondary,
                               palette::TextOnAccent, size, 310);
    // The label is left empty because the two texts below take its place.
    auto music =
        ActionButton(scene, panel, "MusicButton", "", palette::PanelRaised, palette::TextPrimary, size, 550);
    auto on = ui::CreateText(scene, "MusicOnVisuals", &music->Owner(), "MUSIC: ON", typography::Button,
                             palette::Success);
    auto off = ui::CreateText(scene, "MusicOffVisuals", &music->Owner(), "MUSIC: OFF", typography::Button,
                              palette::TextMuted);
    // Both texts fill the same button area and would overlap if shown together; SettingsPopup
    // switches them on and off to match the stored volume.
    for (auto* text : {on.Get(), off.Get()}) {
        text->SetBold(true);
        text->SetWrap(false);
        text->Rect()->Stretch();
    }

    auto popup = root.AddComponent<SettingsPopup>();
    popup->SetPopupType(PopupType::Settings);
    popup->_closeButton = close;
    popup->_musicButton = music;
    popup->_changeLayoutButton = layout;
    // The popup toggles whole objects, so it gets the texts' owners rather than the text
    // components.
    popup->_musicOnVisuals = on->OwnerHandle();
    popup->_musicOffVisuals = off->OwnerHandle();
}

// The layout shared by the two popups that end a run: a title, a line and the one button.
Handle<ui::Button> EndOfRunPanel(Scene& scene, SceneObject& root, std::string title, Color titleColor,
                                 std::string message, std::string buttonName, std::string label) {
    SceneObject& panel = PopupFrame(scene, root, {kPanelWidth, 820});
    Title(scene, panel, std::move(title), typography::Title, titleColor, 80);
    Message(scene, panel, std::move(message), 290);
    // The button takes up 90 to 280 above the panel's bottom. The message ends 440 below the top
    // of the 820-high panel, which is 380 above the bottom, so 100 units stay free between them.
    return ActionButton(scene, panel, std::move(buttonName), std::move(label), palette::Primary,
                        palette::TextOnAccent, {640, 190}, 90);
}

void BuildLose(Scene& scene, SceneObject& root) {
    auto restart = EndOfRunPanel(scene, root, "DEFEAT", palette::Danger, "The hero has fallen.",
                                 "RestartButton", "RESTART");
    auto popup = root.AddComponent<LosePopup>();
    popup->SetPopupType(PopupType::Lose);
    popup->_restartButton = restart;
}

void BuildWin(Scene& scene, SceneObject& root) {
    auto next = EndOfRunPanel(scene, root, "VICTORY", palette::Success, "Every wave is cleared!",
                              "NextLevelButton", "NEXT LEVEL");
    auto popup = root.AddComponent<WinPopup>();
    popup->SetPopupType(PopupType::Win);
    popup->_nextLevelButton = next;
}

// One rarity's card background: a frame in the rarity's colour around its fill, with its name.
Handle<SceneObject> RarityBackground(Scene& scene, SceneObject& card, const char* name, const char* label,
                                     Color accent, Color fill) {
    // Caption and fill are children of this frame, so switching the returned object on or off
    // takes the whole background with it. PerkDisplay relies on that to show one rarity at a time.
    auto frame = ui::CreateImage(scene, name, &card, accent);
    frame->SetShape(engine::render::ShapeKind::RoundedRectangle);
    frame->SetCornerRadius(28);
    // Decoration must not take presses, here and on the fill below.
    frame->SetRaycastTarget(false);
    frame->Rect()->Stretch();
    auto inner = ui::CreateImage(scene, "Fill", &frame->Owner(), fill);
    inner->SetShape(engine::render::ShapeKind::RoundedRectangle);
    // The frame's radius of 28 less the 6-unit inset, which keeps the border equally thick around
    // the corners.
    inner->SetCornerRadius(22);
    inner->SetRaycastTarget(false);
    inner->Rect()->Stretch(6, 6, 6, 6);
    auto caption = ui::CreateText(scene, "Rarity", &frame->Owner(), label, typography::Caption, accent);
    caption->SetBold(true);
    caption->SetWrap(false);
    caption->SetAlignment(ui::TextAnchor::MiddleLeft);
    // Starts at x = 300, in line with the description text above it and clear of the icon.
    caption->Rect()->Place({0, 0}, {300, 70}, {300, 40}, {0, 0});
    return frame->OwnerHandle();
}

Handle<PerkDisplay> PerkCard(Scene& scene, SceneObject& panel, int number, float top) {
    const std::string n = std::to_string(number);
    auto card = ui::CreateElement(scene, "PerkCard" + n, &panel);
    card->Place({0.5f, 1}, {kPanelWidth, 400}, {0, -top}, {0.5f, 1});
    SceneObject& object = card->Owner();
    auto display = object.AddComponent<PerkDisplay>();
    // PerkDisplay indexes this list and the colour list below with rarity - 1, so both must keep
    // the same order: 1 is common, 2 rare, 3 epic. The backgrounds are also created before the
    // icon, text and button, so that those are drawn on top.
    display->_rarityBackgrounds = {RarityBackground(scene, object, "RarityCommon", "COMMON",
                                                    palette::RarityCommonText, palette::RarityCommonCard),
                                   RarityBackground(scene, object, "RarityRare", "RARE",
                                                    palette::RarityRareText, palette::RarityRareCard),
                                   RarityBackground(scene, object, "RarityEpic", "EPIC",
                                                    palette::RarityEpicText, palette::RarityEpicCard)};
    display->_rarityTextColors = {palette::RarityCommonText, palette::RarityRareText,
                                  palette::RarityEpicText};

    auto icon = ui::CreateImage(scene, "Icon", &object, Color::White());
    icon->SetPreserveAspect(true);
    icon->SetRaycastTarget(false);
    // The icon covers x from 40 to 260, leaving 40 units before the description starts at 300.
    icon->Rect()->Place({0, 0.5f}, {220, 220}, {40, 0}, {0, 0.5f});
    display->_iconImage = icon;

    // Created without text; PerkDisplay sets the text and its rarity colour when the card is
    // filled.
    auto description = ui::CreateText(scene, "Description", &object, "", typography::Body);
    description->SetBold(true);
    description->SetAlignment(ui::TextAnchor::UpperLeft);
    description->Rect()->Place({0, 1}, {550, 200}, {300, -40}, {0, 1});
    display->_description = description;

    auto select = ui::CreateButton(scene, "SelectButton" + n, &object, "SELECT", palette::Primary,
                                   palette::TextOnAccent, typography::Body);
    // The button spans 30 to 140 above the card's bottom. The description's box ends at 160, so
    // the two stay 20 units apart.
    RectOf(*select).Place({1, 0}, {300, 110}, {-34, 30}, {1, 0});
    display->_selectButton = select;
    return display;
}

void BuildPerks(Scene& scene, SceneObject& root) {
    // Three cards of 400 start at 330, 790 and 1250 from the top, 60 units apart. The last ends at
    // 1650, leaving 70 units of the 1720-high panel.
    SceneObject& panel = PopupFrame(scene, root, {kPanelWidth + 80, 1720});
    Title(scene, panel, "LEVEL UP!", typography::Heading, palette::Experience, 60);
    Message(scene, panel, "Choose a perk", 190);
    auto popup = root.AddComponent<PerkPopup>();
    popup->SetPopupType(PopupType::Perks);
    // The order matters: PerkPopup puts the first drawn perk on the first display, and so on, and
    // hides a display that has no perk.
    popup->_perkDisplay1 = PerkCard(scene, panel, 1, 330);
    popup->_perkDisplay2 = PerkCard(scene, panel, 2, 790);
    popup->_perkDisplay3 = PerkCard(scene, panel, 3, 1250);
}

}  // namespace

// The returned manager is a component of the "Popups" element, which also parents every popup
// built here.
Handle<PopupManager> BuildPopups(Scene& scene, SceneObject* parent) {
    auto root = ui::CreateElement(scene, "Popups", parent);
    root->Stretch();
    auto manager = root->Owner().AddComponent<PopupManager>();
    using Builder = void (*)(Scene&, SceneObject&);
    const std::pair<const char*, Builder> popups[] = {{"WinPopup", BuildWin},
                                                      {"LosePopup", BuildLose},
                                                      {"PerkPopup", BuildPerks},
                                                      {"SettingsPopup", BuildSettings}};
    for (auto [name, build] : popups) {
        auto object = scene.CreateObject(name, &root->Owner());
        build(scene, *object);
        // Done after the build, so each popup waits hidden with its component and handles already
        // set.
        object->SetActive(false);
    }
    return manager;
}

}  // namespace game
