// The "MainMenu" screen: title, Play, the high score (hidden until there is one) and the legal
// links.
#include "common_ui/LegalPageButtons.h"
#include "engine/assets/AssetSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "main_menu/MainMenuScreen.h"
#include "palette/Palette.h"

namespace game {
namespace {

using engine::Handle;
using engine::Scene;
using engine::SceneObject;
using engine::ui::RectTransform;

// Dereferences the lookup result without a check, so pass only components whose owner has a
// RectTransform.
RectTransform& RectOf(const engine::Component& c) {
    return *c.Owner().GetComponent<RectTransform>();
}

// Builds the tree from the top down, since each child needs its parent object first, and adds
// MainMenuScreen last, once the button and text it points to exist. The returned handle is the
// root's own.
Handle<SceneObject> BuildMainMenu(Scene& scene, SceneObject* parent) {
    auto root = engine::ui::CreateElement(scene, "MainMenu", parent);
    root->Stretch();
    SceneObject& screenObject = root->Owner();
    auto background = engine::ui::CreateImage(scene, "Background", &screenObject, palette::Deep);
    RectOf(*background).Stretch();

    auto title = engine::ui::CreateText(scene, "Title", &screenObject, "PEG HERO", typography::Title,
                                        palette::Primary);
    title->SetBold(true);
    RectOf(*title).Place({0.5f, 0.72f}, {1000, 200});
    auto subtitle =
        engine::ui::CreateText(scene, "Subtitle", &screenObject, "Drop the balls. Power the hero.",
                               typography::Body, palette::TextMuted);
    RectOf(*subtitle).Place({0.5f, 0.655f}, {1000, 120});

    auto play = engine::ui::CreateButton(scene, "PlayButton", &screenObject, "PLAY", palette::Primary,
                                         palette::TextOnAccent, typography::Heading);
    RectOf(*play).Place({0.5f, 0.45f}, {640, 220});
    // The Image is optional here: without one the button is still built and merely keeps its
    // default shape.
    if (auto image = play->Owner().GetComponent<engine::ui::Image>()) {
        image->SetShape(engine::render::ShapeKind::RoundedRectangle);
        image->SetCornerRadius(typography::CornerRadius);
    }

    // Starts empty because MainMenuScreen::SetHighScore supplies the whole line, prefix included.
    auto highScore =
        engine::ui::CreateText(scene, "HighScoreText", &screenObject, "", typography::Body, palette::Coin);
    RectOf(*highScore).Place({0.5f, 0.35f}, {1000, 120});

    auto links = engine::ui::CreateElement(scene, "LegalLinks", &screenObject);
    links->Place({0.5f, 0.06f}, {1000, 120});
    // The two link buttons share the row: 440 + 440 takes 880 of its 1000 width, which limits how
    // far either can grow.
    auto privacy = engine::ui::CreateButton(scene, "PrivacyPolicyButton", &links->Owner(), "Privacy policy",
                                            palette::Deep, palette::TextMuted, typography::Caption);
    RectOf(*privacy).Place({0.25f, 0.5f}, {440, 110});
    privacy->Owner().AddComponent<PrivacyPolicyButton>()->_privacyPolicyButton = privacy;
    auto terms = engine::ui::CreateButton(scene, "TermsOfServiceButton", &links->Owner(), "Terms of service",
                                          palette::Deep, palette::TextMuted, typography::Caption);
    RectOf(*terms).Place({0.75f, 0.5f}, {440, 110});
    terms->Owner().AddComponent<TermsOfServiceButton>()->_termsOfServiceButton = terms;

    auto screen = screenObject.AddComponent<MainMenuScreen>();
    // MainMenuScreen::OnCreate reads both handles and silently skips an empty one, so they must be
    // set before it runs; otherwise Play would raise nothing.
    screen->playButton = play;
    screen->highScoreText = highScore;
    return screenObject.Self();
}

// The constant exists only so that its initializer runs the registration during static
// initialization, before any menu is requested. The name must equal
// MainMenuState::MainMenuScreenKey, which is the key used to load the template.
const bool kRegistered = [] {
    engine::assets::AssetSystem::Instance().RegisterTemplate("MainMenu", BuildMainMenu);
    return true;
}();

}  // namespace
}  // namespace game
