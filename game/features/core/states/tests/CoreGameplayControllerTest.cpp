/*
 * Runs the real controller in a test loop's scene and checks three things: what a finished run
 * contains, how a failed or cancelled build reports itself, and what is left after Dispose. The
 * setup asset is served from an editable JSON value, so a test provokes a failure by changing that
 * value before it starts the run. Leftovers are found by comparing object counts, with extra
 * frames in between because scene objects go only at the end of a frame. The JSON and the audio
 * manager belong to the process, not to one test, so TearDown restores the first and the counts
 * allow for the second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application_root_api/MainCanvas.h"
#include "asset_provider/AssetProviderFactory.h"
#include "component_tracker/ComponentTracker.h"
#include "config/IConfigService.h"
#include "core/audio/AudioManager.h"
#include "core/camera/CoreGameplayCamera.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/services/game_actions/GameActionsService.h"
#include "core/services/hero/HeroService.h"
#include "core/services/waves/WavesService.h"
#include "core/states/CoreGameplayController.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/DeferredAssetLoads.h"
#include "engine/testing/TestLoop.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace game;

namespace {

// The setup asset the controller loads: the shipped file unless a test names other templates.
nlohmann::json& SetupFile() {
    // Parsed on the first call and handed out by mutable reference, so that an edit made by a test
    // is what the loader below reads.
    static nlohmann::json file = nlohmann::json::parse(
        std::string(*engine::assets::EmbeddedFiles::Find("settings/GameplaySetupScriptable.json")));
    return file;
}

// The constant exists for its initialiser, which registers the loader at start-up. The loader
// calls SetupFile() at load time, not at registration, so later edits take effect.
const bool kSetupOverride = [] {
    engine::assets::AssetSystem::Instance().RegisterLoader(
        CoreGameplayController::CoreGameplaySetupScriptableKey,
        [] { return engine::assets::SettingsRegistry::Instance().Create(SetupFile()); });
    return true;
}();

// Counts the object itself and all its descendants: a root with two childless children gives 3.
std::size_t CountSubtree(const engine::SceneObject& object) {
    std::size_t n = 1;
    for (const auto& child : object.Children()) n += CountSubtree(*child);
    return n;
}

// The scene's objects apart from the process's audio manager, which outlives every run.
std::size_t RunObjects(engine::Scene& scene) {
    std::size_t n = scene.ObjectCount();
    // Keeps two counts comparable when the manager is created between them: 10 objects before,
    // then 13 with a manager of 3 objects, give 10 both times.
    if (auto* audio = AudioManager::Instance()) n -= CountSubtree(audio->Owner());
    return n;
}

// The message of a task's std::runtime_error; empty when it failed otherwise or did not fail.
std::string FailureOf(engine::tasks::Task<void>& task) {
    try {
        task.GetResult();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// Gives each test its own loop, scene and service context, with just the parts Initialize looks
// up: the provider factory and a tracker that knows the canvas.
class CoreGameplayControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A deep copy, so a test's edits to the shared JSON do not reach it.
        _savedSetup = SetupFile();
        auto& scene = loop.GetScene();
        auto canvasObject = scene.CreateObject("MainCanvas");
        auto canvas = canvasObject->AddComponent<MainCanvas>();
        canvas->_mainParent = scene.CreateObject("MainParent", canvasObject);
        auto tracker = std::make_shared<ComponentTracker>();
        // The controller finds the parent for the interface through the tracker, so the canvas has
        // to be tracked before a run starts.
        tracker->Track(canvas);
        context->Set(std::make_shared<AssetProviderFactory>());
        context->Set(tracker);
        context->CompleteComposition();
        _canvas = canvas;
    }

    void TearDown() override {
        // Restored first, so the next test gets the original setup even if the disposal below
        // throws.
        SetupFile() = _savedSetup;
        engine::Time::SetTimeScale(1);
        // Also runs after tests that disposed the controller themselves, so Dispose has to
        // tolerate a second call.
        if (controller) controller->Dispose();
        loop.RunFrames(2);
    }

    // Starts Initialize and runs frames until it ends; returns the task to inspect.
    engine::tasks::Task<void> Initialize(engine::tasks::CancellationToken token = {}) {
        // Replaces the previous controller, and TearDown reaches only the latest one, so a test
        // that starts two runs disposes the first itself. The null device data provider is passed
        // on to the services as it is.
        controller = std::make_shared<CoreGameplayController>(context, nullptr);
        auto task = controller->Initialize(token);
        // The wait is bounded, so tests check IsCompleted or IsFaulted before they read the
        // result.
        loop.RunUntil([&] { return task.IsCompleted(); }, 30);
        return task;
    }

    engine::SceneObject* MainParent() { return _canvas->MainParent(); }

    engine::testkit::TestLoop loop;
    // Built from the loop and declared after it, so it is destroyed before the loop.
    engine::physics::PhysicsWorld physics{loop.Loop()};
    std::shared_ptr<qmodules::service_locator::ServiceLocatorContext> context =
        std::make_shared<qmodules::service_locator::ServiceLocatorContext>();
    std::shared_ptr<CoreGameplayController> controller;
    engine::Handle<MainCanvas> _canvas;
    nlohmann::json _savedSetup;
};

}  // namespace

TEST_F(CoreGameplayControllerTest, Hello) {
    auto task = Initialize();
    ASSERT_TRUE(task.IsCompleted());
    // Rethrows the exception of a failed build, so the test reports the cause and does not go on
    // to a null context.
    task.GetResult();
    // The reference stays valid after Dispose because the controller keeps its context; the last
    // check relies on that.
    const CoreGameplayContext& run = *controller->CoreGameplayContext();
    EXPECT_TRUE(run.CoreGameplayCamera());
    EXPECT_TRUE(run.CoreGameplayLevel());
    EXPECT_TRUE(run.HeroService());
    controller->Dispose();
    loop.RunFrames(1);
    EXPECT_FALSE(run.CoreGameplayLevel());  // the run's objects are gone with it
}

TEST_F(CoreGameplayControllerTest, PlacesThePartsAndFillsTheContext) {
    auto task = Initialize();
    ASSERT_TRUE(task.IsCompleted());
    task.GetResult();
    const CoreGameplayContext& run = *controller->CoreGameplayContext();

    // A null parent means the object sits at the scene root.
    EXPECT_EQ(run.CoreGameplayCamera()->Owner().Parent(), nullptr);
    EXPECT_EQ(run.CoreGameplayLevel()->Owner().Parent(), nullptr);
    EXPECT_EQ(run.CoreGameplayUIContainer()->Owner().Parent(), MainParent());
    EXPECT_TRUE(run.AssetProvider());
    EXPECT_TRUE(run.ScriptableConfig());
    ASSERT_TRUE(run.ConfigService());
    EXPECT_TRUE(run.ConfigService()->ConfigData());  // the built-in configuration was read
    EXPECT_TRUE(run.GameActionsService());
    EXPECT_TRUE(run.PerksService());
    ASSERT_TRUE(run.WavesService());
    EXPECT_TRUE(run.WavesService()->CurrentWaveData());  // the built-in table has a first wave
    EXPECT_TRUE(run.EnemiesService());
    ASSERT_TRUE(run.HeroService());
    EXPECT_FLOAT_EQ(run.HeroService()->HeroMovementSpeed(),
                    run.ScriptableConfig()->GameSettings().HeroMovementSpeed());
    EXPECT_FALSE(run.CancellationToken().IsCancellationRequested());
    // The camera was fitted by its Init (the default frame is 9 : 19.5).
    EXPECT_FLOAT_EQ(run.CoreGameplayCamera()->Camera()->GetOrthographicSize(), 6.5f);
    // The audio manager exists before the level's first sound.
    EXPECT_NE(AudioManager::Instance(), nullptr);
}

TEST_F(CoreGameplayControllerTest, DisposeLeavesOnlyTheProcessAudioManagerAndRestoresTime) {
    const std::size_t before = loop.GetScene().ObjectCount();
    auto task = Initialize();
    ASSERT_TRUE(task.IsCompleted());
    task.GetResult();
    EXPECT_GT(loop.GetScene().ObjectCount(), before);
    // Taken while the run is alive, as the upper bound for the check after disposal.
    const int liveHandles = engine::assets::AssetSystem::Instance().LiveHandleCount();
    EXPECT_GT(liveHandles, 0);

    engine::Time::SetTimeScale(0);  // a popup paused the run
    controller->Dispose();
    // Checked before any frame runs: the time scale is restored inside Dispose itself, while the
    // objects need the frames that follow.
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    loop.RunFrames(2);
    ASSERT_NE(AudioManager::Instance(), nullptr);
    // The expected total counts the audio manager as having joined the scene during this run, with
    // its whole subtree.
    EXPECT_EQ(loop.GetScene().ObjectCount(), before + CountSubtree(AudioManager::Instance()->Owner()));
    EXPECT_LT(engine::assets::AssetSystem::Instance().LiveHandleCount(), liveHandles);  // released

    // A second run on the same scene starts cleanly and leaves as much behind.
    const std::size_t between = loop.GetScene().ObjectCount();
    // The manager is already part of `between`, so this run must add nothing and the final count
    // is compared without a correction.
    auto second = Initialize();
    ASSERT_TRUE(second.IsCompleted());
    second.GetResult();
    EXPECT_TRUE(controller->CoreGameplayContext()->CoreGameplayLevel());
    controller->Dispose();
    loop.RunFrames(2);
    EXPECT_EQ(loop.GetScene().ObjectCount(), between);
}

TEST_F(CoreGameplayControllerTest, MissingTemplateFailsAndWhatWasMadeIsUndoneOnDispose) {
    // Only the level key is given a bad name. The camera is still created, so the build fails at
    // the second template with something to undo.
    SetupFile()["gameplayTemplates"] = {{"gameplayTemplates", {{"coreGameplayLevel", "NoSuchLevel"}}}};
    // Uses RunObjects because the audio manager is ensured just before the level fails and may
    // therefore appear between the two counts.
    const std::size_t before = RunObjects(loop.GetScene());
    auto task = Initialize();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_NE(FailureOf(task).find("NoSuchLevel"), std::string::npos);
    EXPECT_EQ(controller->CoreGameplayContext(), nullptr);
    auto camera = loop.GetScene().Find("CoreGameplayCamera");
    EXPECT_TRUE(camera);  // instantiated before the failure, undone only by Dispose
    controller->Dispose();
    loop.RunFrames(1);
    EXPECT_FALSE(camera);
    EXPECT_EQ(RunObjects(loop.GetScene()), before);
}

TEST_F(CoreGameplayControllerTest, TemplateWithoutItsRootComponentFails) {
    // The key names an existing object template, so RequireTemplate accepts it and the failure
    // comes from RequireRoot, which finds no camera component on the interface's root.
    SetupFile()["gameplayTemplates"] = {
        {"gameplayTemplates", {{"gameplayCamera", "CoreGameplayUIContainer"}}}};
    auto task = Initialize();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.GetResult(), std::runtime_error);
}

TEST_F(CoreGameplayControllerTest, CancelledLoadMakesNothing) {
    engine::testkit::DeferredAssetLoads deferred;  // cancelled while the setup asset loads
    const std::size_t before = loop.GetScene().ObjectCount();
    engine::tasks::CancellationTokenSource source;
    // Starts the run by hand: the fixture's Initialize would run frames until the task ended,
    // leaving no moment to cancel in between.
    controller = std::make_shared<CoreGameplayController>(context, nullptr);
    auto task = controller->Initialize(source.Token());
    source.Cancel();
    loop.RunUntil([&] { return task.IsCompleted(); }, 30);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.GetResult(), engine::tasks::OperationCanceledException);
    controller->Dispose();
    loop.RunFrames(1);
    // The plain object count is enough here, since the build stops before it reaches the audio
    // manager.
    EXPECT_EQ(loop.GetScene().ObjectCount(), before);
}

TEST_F(CoreGameplayControllerTest, NoSetupAssetIsAClearError) {
    // The key can still be loaded, but its content is of another class, so no setup comes out of
    // it and the error has to name the key.
    SetupFile() = {{"class", "GameSettings"}};
    auto task = Initialize();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_NE(FailureOf(task).find("GameplaySetupScriptable"), std::string::npos);
}
