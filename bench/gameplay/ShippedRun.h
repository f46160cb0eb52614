#pragma once
// The run as the player gets it, headless on the fixed-step clock: the event system, the main canvas
// and the loading overlay from their templates, the interface system in the loop after the display,
// and the run built by the gameplay controller (camera, level, HUD and popups, every gameplay
// service) over the shipped configuration. A stand-in player keeps the board full (see
// KeepBoardFull) and, whenever the perk choice is open, presses its first SELECT button through the
// interface. The weapons level up from the buckets, kill enemies for coins and experience, and the
// waves advance; a run that ends (the win or lose popup is open) is torn down and a new one built.
// Measurements start after one whole run (WarmUp), once what a session paints only the first time
// (perk and equipment icons) is behind it.
//
// A frame here is the loop's whole frame on the null display: platform events and the interface's
// presses, fixed steps, hooks, tweens, and the render phase up to what a window would draw (the
// interface laid out), but nothing drawn.
#include <memory>
#include <stdexcept>
#include <string>

#include "GameplayBench.h"
#include "application_root/LoadingStateMachineHook.h"
#include "application_root/RootGameController.h"
#include "application_root_api/MainCanvas.h"
#include "asset_provider/AssetProviderFactory.h"
#include "component_tracker/ComponentTracker.h"
#include "core/popups/PopupManager.h"
#include "core/states/CoreGameplayController.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "core/ui/LaunchBallButton.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "service_locator/api/ServiceLocatorContext.h"

namespace gameplay_bench {

class ShippedRun {
  public:
    static constexpr int kBalls = 30;  // the shipped cap
    static constexpr int kMaxBuildFrames = 60;
    static constexpr int kMaxRunFrames = 60000;

    ShippedRun() : headless(true), loop(headless.loop), ui(*headless.ui), world(headless.world) {
        eventSystem = Instantiate(game::RootGameController::EventSystemKey);
        auto canvasObject = Instantiate(game::RootGameController::MainCanvasKey);
        canvas = canvasObject->GetComponent<game::MainCanvas>();
        Instantiate(game::LoadingStateMachineHook::LoadingScreenKey, canvas->LoadingParent());
        auto tracker = std::make_shared<game::ComponentTracker>();
        tracker->Track(canvas);
        context->Set(std::make_shared<game::AssetProviderFactory>());
        context->Set(tracker);
        context->CompleteComposition();
        Build();
    }
    ~ShippedRun() {
        _watch.reset();
        if (controller) controller->Dispose();
        headless.Shutdown();
    }
    ShippedRun(const ShippedRun&) = delete;
    ShippedRun& operator=(const ShippedRun&) = delete;

    // One measured frame, added to the tallies (kept out of line, so that an instruction count
    // can be taken of exactly these frames).
    [[gnu::noinline]] void Frame(FrameTally& tally, FightTally& fight) {
        PickAPerk();
        _watch->BeforeFrame();
        headless.Frame(tally);
        tally.inPlay += Run().CoreGameplayLevel()->PachinkoBallSpawner()->ActiveBallCount();
        _watch->AfterFrame(fight);
    }
    // A frame that is not measured; a run that ends is replaced.
    void Play() {
        PickAPerk();
        loop.RunFrame();
        if (Ended()) Restart();
    }
    // Plays one whole run to its end and the start of the next: what a session paints once (perk
    // and equipment icons as they first appear) is then behind it.
    void WarmUp(int framesIntoTheNextRun) {
        const int run = runs;
        for (int i = 0; i < kMaxRunFrames && runs == run; ++i) Play();
        for (int i = 0; i < framesIntoTheNextRun; ++i) Play();
    }

    // True once the win or the lose popup is open: the run waits for its button.
    bool Ended() const {
        auto* popups = Run().PopupManager().Get();
        return popups && (popups->IsShown(game::PopupType::Win) || popups->IsShown(game::PopupType::Lose));
    }
    // Frames (not measured) until the HUD is shown and no popup holds the run; at least one.
    void PlayUntilTheHudTakesPresses() {
        do {
            Play();
        } while (!HudTakesPresses());
    }
    bool HudTakesPresses() const {
        auto* popups = Run().PopupManager().Get();
        return LaunchButton().Owner().ActiveInHierarchy() && !(popups && popups->IsGamePausedByPopup());
    }

    // Tears the run down and builds the next one, as leaving for the menu and playing again does.
    void Restart() {
        _watch.reset();
        controller->Dispose();
        for (int i = 0; i < 2; ++i) loop.RunFrame();
        Build();
        ++runs;
    }

    const game::CoreGameplayContext& Run() const { return *controller->CoreGameplayContext(); }
    game::LaunchBallButton& LaunchButton() const {
        return *Run().CoreGameplayUIContainer()->LaunchBallButton();
    }
    engine::ui::EventSystem& Events() const { return *eventSystem->GetComponent<engine::ui::EventSystem>(); }

    HeadlessEngine headless;
    engine::loop::FrameLoop& loop;
    engine::ui::UiSystem& ui;
    engine::physics::PhysicsWorld& world;
    std::shared_ptr<qmodules::service_locator::ServiceLocatorContext> context =
        std::make_shared<qmodules::service_locator::ServiceLocatorContext>();
    engine::Handle<engine::SceneObject> eventSystem;
    engine::Handle<game::MainCanvas> canvas;
    std::shared_ptr<game::CoreGameplayController> controller;
    int runs = 1;

  private:
    engine::Handle<engine::SceneObject> Instantiate(const char* key, engine::SceneObject* parent = nullptr) {
        auto asset = engine::assets::AssetSystem::Instance().LoadNow(key);
        auto objectTemplate = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(asset);
        if (!objectTemplate) throw std::runtime_error(std::string("no object template ") + key);
        return objectTemplate->Instantiate(loop.GetScene(), parent);
    }

    void Build() {
        controller = std::make_shared<game::CoreGameplayController>(context, nullptr);
        auto task = controller->Initialize({});
        for (int i = 0; i < kMaxBuildFrames && !task.IsCompleted(); ++i) loop.RunFrame();
        task.GetResult();  // throws what the build threw
        auto& level = *Run().CoreGameplayLevel();
        auto keeper = level.Owner().AddComponent<KeepBoardFull>();
        keeper->spawner = level.PachinkoBallSpawner();
        keeper->board = &_board;
        auto& spawner = *level.PachinkoBallSpawner();
        for (int i = 0; i < kBalls; ++i) spawner.TrySpawn(false, RespawnPoint(i, _board));
        _watch = std::make_unique<FightWatch>(*level.Hero(), *Run().EnemiesService());
    }

    // The player's pick: the first card, pressed where it is shown, routed in the next input phase.
    void PickAPerk() {
        auto* popups = Run().PopupManager().Get();
        if (!popups || !popups->IsShown(game::PopupType::Perks)) return;
        engine::ui::ScriptedPress press;
        press.objectName = "SelectButton1";
        if (auto point = ui.Resolve(press)) ui.InjectPress(*point);
    }

    game::BoardSpec _board = game::LoadBoardSpec();
    std::unique_ptr<FightWatch> _watch;
};

}  // namespace gameplay_bench
