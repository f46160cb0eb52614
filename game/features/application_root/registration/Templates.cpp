// The object templates of the application frame: the event system, the main canvas with its
// parents, and the loading overlay.
#include "application_root/LoadingScreen.h"
#include "application_root_api/MainCanvas.h"
#include "engine/assets/AssetSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "palette/Palette.h"

namespace game {
namespace {

using engine::Handle;
using engine::Scene;
using engine::SceneObject;

// Only the EventSystem component is added, so input handling depends on this object being
// instantiated next to the canvas.
Handle<SceneObject> BuildEventSystem(Scene& scene, SceneObject* parent) {
    auto root = scene.CreateObject("EventSystem", parent);
    root->AddComponent<engine::ui::EventSystem>();
    return root;
}

// Hands back the handle of the owning object instead of the RectTransform, because MainCanvas
// keeps its parents as object handles.
Handle<SceneObject> StretchedChild(Scene& scene, const char* name, SceneObject* parent) {
    auto element = engine::ui::CreateElement(scene, name, parent);
    element->Stretch();
    return element->OwnerHandle();
}

// Fills the fields that MainCanvas's accessors read; a handle left unset here would give callers
// such as RootGameController a null parent for their screens.
Handle<SceneObject> BuildMainCanvas(Scene& scene, SceneObject* parent) {
    auto canvas = engine::ui::CreateCanvas(scene, "MainCanvas", parent);
    SceneObject& root = canvas->Owner();
    auto mainCanvas = root.AddComponent<MainCanvas>();
    mainCanvas->_uiCamera = scene.CreateObject("UICamera", &root);
    // Later children draw over earlier ones: background, screens, then the loading overlay.
    mainCanvas->_backgroundParent = StretchedChild(scene, "BackgroundParent", &root);
    mainCanvas->_mainParent = StretchedChild(scene, "MainParent", &root);
    mainCanvas->_loadingParent = StretchedChild(scene, "LoadingParent", &root);
    return root.Self();
}

Handle<SceneObject> BuildLoadingScreen(Scene& scene, SceneObject* parent) {
    auto canvas = engine::ui::CreateCanvas(scene, "LoadingScreen", parent);
    SceneObject& root = canvas->Owner();
    // This canvas is nested under another object, so its root has to stretch as well; stretching
    // only the background would fill the root's own rectangle and not the parent's.
    root.GetComponent<engine::ui::RectTransform>()->Stretch();
    // The group sits on the root, above both background and label, so a single alpha value fades
    // the whole overlay.
    auto group = root.AddComponent<engine::ui::CanvasGroup>();
    auto background = engine::ui::CreateImage(scene, "Background", &root, palette::Deep);
    background->OwnerHandle()->GetComponent<engine::ui::RectTransform>()->Stretch();
    auto label =
        engine::ui::CreateText(scene, "Label", &root, "Loading…", typography::Heading, palette::TextMuted);
    label->OwnerHandle()->GetComponent<engine::ui::RectTransform>()->Place({0.5f, 0.5f}, {900, 160});
    auto screen = root.AddComponent<LoadingScreen>();
    screen->_canvasGroup = group;
    screen->_canvas = canvas;
    return root.Self();
}

// The initializer runs during static initialization, so the templates register without a call from
// elsewhere. The first two names must equal RootGameController's EventSystemKey and MainCanvasKey.
// Nothing refers to this constant, so a linker that drops unreferenced objects from a static
// library would drop the registrations too.
const bool kRegistered = [] {
    auto& assets = engine::assets::AssetSystem::Instance();
    assets.RegisterTemplate("EventSystem", BuildEventSystem);
    assets.RegisterTemplate("MainCanvas", BuildMainCanvas);
    assets.RegisterTemplate("LoadingScreen", BuildLoadingScreen);
    return true;
}();

}  // namespace
}  // namespace game
