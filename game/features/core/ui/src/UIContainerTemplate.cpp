/*
 * Builds the gameplay HUD in code: a top bar with coins, wave progress and experience, a launch
 * button and a settings button at the bottom, and the popups over them all. Each helper creates
 * its widgets, adds the display component to its own root and stores the widget handles there.
 * BuildCoreGameplayUIContainer calls the helpers in turn, passes the coin display on to the launch
 * button, and last hands all the parts to the CoreGameplayUIContainer component, whose object it
 * returns.
 */
#include "core/ui/UIContainerTemplate.h"

#include <cmath>
#include <string>

#include "core/ui/CoreGameplayUIContainer.h"
#include "core/ui/CurrencyDisplay.h"
#include "core/ui/ExperienceLevelDisplay.h"
#include "core/ui/LaunchBallButton.h"
#include "core/ui/PopupsTemplate.h"
#include "core/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "palette/Palette.h"
#include "raster/Raster.h"

namespace game {
namespace {

using engine::Vec2;
namespace ui = engine::ui;

constexpr float kTopBarHeight = 170;
// Must match the number of entries in the lists array of BuildWaveProgress, which is indexed by
// wave; a larger count would read past its end.
constexpr int kWaveCount = 5;

engine::Handle<CurrencyDisplay> BuildCoinDisplay(engine::Scene& scene, engine::SceneObject* bar) {
    auto root = ui::CreateElement(scene, "CoinDisplay", bar);
    root->Place({0, 0.5f}, {330, 120}, {40, 0}, {0, 0.5f});
    auto icon = ui::CreateImage(scene, "CoinIcon", &root->Owner(), palette::Coin);
    icon->SetShape(engine::render::ShapeKind::Circle);
    icon->Rect()->Place({0, 0.5f}, {88, 88}, {0, 0}, {0, 0.5f});
    auto text = ui::CreateText(scene, "CoinText", &root->Owner(), "0", typography::Heading);
    text->SetBold(true);
    text->SetWrap(false);
    text->SetAlignment(ui::TextAnchor::MiddleLeft);
    // Starts at 108, which is the icon's 88 units plus a gap of 20.
    text->Rect()->Place({0, 0.5f}, {230, 110}, {108, 0}, {0, 0.5f});
    auto display = root->Owner().AddComponent<CurrencyDisplay>();
    display->_totalCurrencyText = text;
    return display;
}

engine::Handle<ProgressBar> BuildWaveProgress(engine::Scene& scene, engine::SceneObject* bar) {
    auto root = ui::CreateElement(scene, "WaveProgress", bar);
    root->Place({0.5f, 0.5f}, {330, 120}, {0, 0});
    auto caption =
        ui::CreateText(scene, "WaveCaption", &root->Owner(), "WAVE", typography::Caption, palette::TextMuted);
    caption->SetBold(true);
    caption->Rect()->Place({0.5f, 1}, {330, 50}, {0, 0}, {0.5f, 1});
    auto progress = root->Owner().AddComponent<ProgressBar>();
    // Indexed by wave number less one. The null entry marks the first wave, which has no list
    // because its pip is always lit.
    std::vector<engine::Handle<engine::SceneObject>>* lists[] = {
        nullptr, &progress->_wave2ObjectsToTurnOn, &progress->_wave3ObjectsToTurnOn,
        &progress->_wave4ObjectsToTurnOn, &progress->_wave5ObjectsToTurnOn};
    constexpr float pip = 50, gap = 14;
    // X of the first pip's centre, so that the row is centred on its parent. Five pips of 50 and
    // four gaps of 14 make 306; half of that is 153, and adding half a pip gives -128. The centres
    // then fall at -128, -64, 0, 64 and 128.
    const float left = -(kWaveCount * pip + (kWaveCount - 1) * gap) / 2 + pip / 2;
    for (int i = 0; i < kWaveCount; ++i) {
        const std::string n = std::to_string(i + 1);
        auto slot = ui::CreateImage(scene, "WaveSlot" + n, &root->Owner(), palette::Outline);
        slot->SetShape(engine::render::ShapeKind::RoundedRectangle);
        slot->SetCornerRadius(12);
        slot->Rect()->Place({0.5f, 0}, {pip, pip}, {left + i * (pip + gap), 10}, {0.5f, 0});
        // A child that covers its slot, so hiding it uncovers the outline-coloured pip beneath.
        auto lit = ui::CreateImage(scene, "WaveReached" + n, &slot->Owner(), palette::Primary);
        lit->SetShape(engine::render::ShapeKind::RoundedRectangle);
        lit->SetCornerRadius(12);
        lit->Rect()->Stretch();
        // The first wave is reached from the start; the others light up as they begin.
        if (lists[i]) {
            lit->Owner().SetActive(false);
            // Stores the object that ProgressBar is to turn on for this wave.
            lists[i]->push_back(lit->OwnerHandle());
        }
    }
    return progress;
}

engine::Handle<ExperienceLevelDisplay> BuildExperienceDisplay(engine::Scene& scene,
                                                              engine::SceneObject* bar) {
    auto root = ui::CreateElement(scene, "ExperienceDisplay", bar);
    root->Place({1, 0.5f}, {300, 120}, {-40, 0}, {1, 0.5f});
    auto level =
        ui::CreateText(scene, "LevelText", &root->Owner(), "Lv 1", typography::Body, palette::TextPrimary);
    level->SetBold(true);
    level->SetWrap(false);
    level->SetAlignment(ui::TextAnchor::MiddleRight);
    level->Rect()->Place({1, 1}, {300, 64}, {0, 0}, {1, 1});
    auto back = ui::CreateImage(scene, "ExperienceBar", &root->Owner(), palette::Outline);
    back->SetShape(engine::render::ShapeKind::RoundedRectangle);
    back->SetCornerRadius(14);
    back->Rect()->Place({1, 0}, {300, 34}, {0, 8}, {1, 0});
    auto fill = ui::CreateImage(scene, "ExperienceFill", &back->Owner(), palette::Experience);
    fill->SetShape(engine::render::ShapeKind::RoundedRectangle);
    fill->SetCornerRadius(14);
    fill->SetFillMethod(ui::FillMethod::Horizontal);
    // The fill is stretched over the whole bar and revealed horizontally by its amount, so 0 shows
    // an empty bar and progress needs no resizing.
    fill->SetFillAmount(0);
    fill->Rect()->Stretch();
    auto display = root->Owner().AddComponent<ExperienceLevelDisplay>();
    display->_levelText = level;
    display->_experienceProgressFillImage = fill;
    return display;
}

engine::Handle<LaunchBallButton> BuildLaunchButton(engine::Scene& scene, engine::SceneObject* hud,
                                                   engine::Handle<CurrencyDisplay> coins) {
    auto button = ui::CreateButton(scene, "LaunchBallButton", hud, "LAUNCH", palette::Primary,
                                   palette::TextOnAccent, typography::Button);
    auto* rect = button->Owner().GetComponentPtr<ui::RectTransform>();
    // Shares its height of 150 and bottom offset of 36 with the settings button, so the two line
    // up in one row.
    rect->Place({0.5f, 0}, {620, 150}, {0, 36}, {0.5f, 0});
    auto launch = button->Owner().AddComponent<LaunchBallButton>();
    launch->_button = button;
    // Background and rect are looked up on the button's own object, so LaunchBallButton works on
    // the very widget it listens to.
    launch->_buttonBackgroundImage = button->Owner().GetComponent<ui::Image>();
    launch->_buttonRect = button->Owner().GetComponent<ui::RectTransform>();
    launch->_noCurrencyWarningColor = palette::Danger;
    // The same display that shows the coins in the top bar, so it has to be built before this
    // button.
    launch->_currencyDisplay = std::move(coins);
    return launch;
}

// A gear: teeth around a ring, in the label colour of the button it sits on.
engine::render::SpritePtr GearIcon() {
    // Painted once, on the first call, and shared afterwards. It is painted white so that the
    // image showing it can supply the colour.
    static const engine::render::SpritePtr gear = [] {
        constexpr int kPixels = 96;
        Raster raster(kPixels, kPixels);
        constexpr engine::Vec2 c{kPixels / 2.f, kPixels / 2.f};
        for (int i = 0; i < 8; ++i) {
            float a = static_cast<float>(i) * 45.f * engine::kDeg2Rad;
            engine::Vec2 dir{std::cos(a), std::sin(a)};
            // Eight teeth, 45 degrees apart. On 96 pixels each runs from 28.8 to about 36.5 from
            // the centre with a radius of 6.7, so the tips reach 43.2 and stay inside the half
            // width of 48.
            raster.Capsule(c + dir * (0.3f * kPixels), c + dir * (0.38f * kPixels), 0.07f * kPixels,
                           engine::Color::White());
        }
        // The ring's outer edge at about 29.8 lies beyond the start of the teeth at 28.8, so they
        // join without a gap.
        raster.Ring(c.x, c.y, 0.17f * kPixels, 0.31f * kPixels, engine::Color::White());
        return raster.ToSprite("SettingsGear", kPixels);
    }();
    return gear;
}

engine::Handle<engine::ui::Button> BuildSettingsButton(engine::Scene& scene, engine::SceneObject* hud) {
    auto button =
        ui::CreateButton(scene, "SettingsButton", hud, "", palette::Secondary, palette::TextOnAccent);
    auto* rect = button->Owner().GetComponentPtr<ui::RectTransform>();
    rect->Place({1, 0}, {150, 150}, {-40, 36}, {1, 0});
    // On a square of 150 by 150 the shape comes out as a round button.
    if (auto image = button->Owner().GetComponent<ui::Image>())
        image->SetShape(engine::render::ShapeKind::Circle);
    auto icon = ui::CreateImage(scene, "Gear", &button->Owner(), palette::TextOnAccent);
    icon->SetSprite(GearIcon());
    // A press on the gear has to reach the button beneath it.
    icon->SetRaycastTarget(false);
    // An inset of 28 on each side leaves 94 of the button's 150 units for the gear.
    icon->Rect()->Stretch(28, 28, 28, 28);
    return button;
}

}  // namespace

engine::Handle<engine::SceneObject> BuildCoreGameplayUIContainer(engine::Scene& scene,
                                                                 engine::SceneObject* parent) {
    auto root = ui::CreateElement(scene, "CoreGameplayUIContainer", parent);
    root->Stretch();
    auto hud = ui::CreateElement(scene, "HudParent", &root->Owner());
    hud->Stretch();

    auto bar = ui::CreateImage(scene, "TopBar", &hud->Owner(), palette::Panel);
    // The bar only displays, so presses on its background pass through.
    bar->SetRaycastTarget(false);
    // Both anchors lie on the parent's top edge, from left to right. With a width delta of 0 the
    // bar is as wide as its parent, and the top pivot makes it hang down by kTopBarHeight.
    bar->Rect()->SetAnchors({0, 1}, {1, 1});
    bar->Rect()->SetPivot({0.5f, 1});
    bar->Rect()->SetSizeDelta({0, kTopBarHeight});
    bar->Rect()->SetAnchoredPosition({0, 0});

    auto coins = BuildCoinDisplay(scene, &bar->Owner());
    auto waves = BuildWaveProgress(scene, &bar->Owner());
    auto experience = BuildExperienceDisplay(scene, &bar->Owner());
    auto launch = BuildLaunchButton(scene, &hud->Owner(), coins);
    auto settings = BuildSettingsButton(scene, &hud->Owner());
    // A sibling of the HUD, drawn over it, so that hiding the HUD leaves the popups alone.
    auto popups = BuildPopups(scene, &root->Owner());

    // Added last, once every handle it is given exists. The HUD parent is passed as a separate
    // object, so it can be hidden without touching the root that also holds the popups.
    auto container = root->Owner().AddComponent<CoreGameplayUIContainer>();
    container->SetHudParentObject(hud->OwnerHandle());
    container->SetHud(launch, coins, waves, experience);
    container->SetPopupManager(popups);
    container->SetSettingsButton(settings);
    return root->OwnerHandle();
}

}  // namespace game
