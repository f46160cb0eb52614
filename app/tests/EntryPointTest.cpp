// The entry point over the shipped processor list: what its start hook composes and starts, how an
// unset list entry stops it, and the order of its destroy hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameHarness.h"
#include "application_flow_tracker/api/FlowTracker.h"
#include "asset_provider/AssetProviderFactory.h"
#include "component_tracker/ComponentTracker.h"
#include "device/DeviceDataProvider.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "secure_storage/api/AbstractSecureStorage.h"
#include "timer/TimerHandler.h"

using apptest::GameHarness;
using namespace game;

TEST(EntryPoint, Hello) {
    // The scene holds one entry point with its processor list; its start hook starts the program.
    GameHarness h;
    // Start alone composes nothing; the entry point's start hook runs within the first frame.
    h.Start();
    h.RunFrames(1);
    ASSERT_TRUE(h.Entry()->Context());
    EXPECT_TRUE(h.Entry()->Context()->IsComposed());
    ASSERT_NE(h.Controller(), nullptr);
}

TEST(EntryPoint, StartComposesTheListAndTheRootServicesThenInitialisesTheController) {
    GameHarness h;
    // Set to something other than 60, so that the 60 read later must come from the controller's
    // initialisation and not from an earlier value.
    engine::Time::SetTargetFrameRate(30);
    h.Start();
    EXPECT_FALSE(h.Entry()->Context()) << "nothing happens before the start hook";
    h.RunFrames(1);
    auto context = h.Entry()->Context();
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->IsComposed());
    // The environment first, then the modules' assets over it, then the root registrations.
    EXPECT_EQ(context->Get<engine::platform::Environment>().get(), &h.Environment());
    // Asserted, not just expected, because the next line dereferences the service.
    ASSERT_TRUE(context->Get<qmodules::persistent_storage::PersistentStorage>());
    EXPECT_EQ(context->Get<qmodules::persistent_storage::PersistentStorage>()->StoragePath(), h.DataDir());
    EXPECT_TRUE(context->Get<qmodules::secure_storage::AbstractSecureStorage>());
    EXPECT_TRUE(context->Get<qmodules::installation_token::InstallationTokenProvider>());
    EXPECT_TRUE(context->Get<qmodules::application_flow_tracker::FlowTracker>());
    EXPECT_TRUE(context->Get<AssetProviderFactory>());
    EXPECT_TRUE(context->Get<TimerHandler>());
    EXPECT_TRUE(context->Get<ComponentTracker>());
    EXPECT_TRUE(context->Get<DeviceDataProvider>());
    // Init ran: the frame rate, and the start-up that builds and starts the state machine.
    ASSERT_NE(h.Controller(), nullptr);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    ASSERT_NE(h.Controller()->StateMachine(), nullptr);
    // One frame is enough for the state machine to have entered a state.
    EXPECT_NE(h.Controller()->StateMachine()->CurrentState().Instance, nullptr);
}

// Checks the same five-entry list twice: through validation alone, and then through a real start,
// which must keep what came before the gap and add nothing after it.
TEST(EntryPoint, AnUnsetEntryStopsTheStartAtThatEntry) {
    // As the settings asset reads it: a null entry is an unset one.
    auto asset = engine::assets::SettingsRegistry::Instance().Create(
        {{"class", "ApplicationEntryPointSettings"},
         {"scriptableContextProcessors",
          {"PersistentStorageContextProcessorScriptable", "SecureStorageContextProcessorScriptable", nullptr,
           "InstallationTokenContextProcessorScriptable",
           "ApplicationFlowTrackerContextProcessorScriptable"}}});
    auto settings = std::dynamic_pointer_cast<ApplicationEntryPointSettings>(asset);
    ASSERT_TRUE(settings);
    ProcessorList processors = RootContext::LoadProcessors(settings->scriptableContextProcessors);
    // The null keeps its place in the loaded list instead of being dropped, so the index in the
    // log message, 2, matches the position in the asset.
    ASSERT_EQ(processors.size(), 5u);
    EXPECT_EQ(processors[2], nullptr);

    // Opened before both halves of the test, so it collects the validation's Error entry as well
    // as the Exception entry of the real start.
    engine::log::ScopedLogCapture capture;
    EXPECT_FALSE(ApplicationEntryPoint::ValidateRootContext(processors, {}));
    EXPECT_TRUE(capture.Contains(engine::log::LogType::Error, "entry 2 is not set"));

    GameHarness h;
    h.Start(processors);
    h.RunFrames(3);
    auto context = h.Entry()->Context();
    ASSERT_TRUE(context);
    // The two processors ahead of the gap have run and their services stay registered; the start
    // is not rolled back. The two behind it never get their turn.
    EXPECT_TRUE(context->Get<qmodules::persistent_storage::PersistentStorage>());
    EXPECT_TRUE(context->Get<qmodules::secure_storage::AbstractSecureStorage>());
    EXPECT_FALSE(context->Get<qmodules::installation_token::InstallationTokenProvider>());
    EXPECT_FALSE(context->Get<qmodules::application_flow_tracker::FlowTracker>());
    EXPECT_FALSE(context->Get<TimerHandler>()) << "no root registration after the unset entry";
    EXPECT_FALSE(context->IsComposed());
    // Without a composed context no controller is made, so the game itself does not begin.
    EXPECT_EQ(h.Controller(), nullptr);
    EXPECT_TRUE(capture.Contains(engine::log::LogType::Exception, "entry 2 is not set"));
}

TEST(EntryPoint, DestroyDisposesTheContextBeforeTheController) {
    GameHarness h;
    h.Start();
    // Waits for the menu's button so that the state machine has a live state for the destroy hook
    // to end.
    ASSERT_TRUE(h.RunUntil([&] { return h.Controller() && h.Scene().Find("PlayButton"); }));
    // Both are held locally because the entry point is about to be destroyed, while the callback
    // and the final checks still need them.
    auto context = h.Entry()->Context();
    auto controller = h.Entry()->Controller();
    bool controllerDisposed = false;
    bool contextWasDisposed = false;
    // The callback runs at the moment the controller's token is cancelled, and so records the
    // order of the two disposals. A composed context returns a TimerHandler; getting null here
    // means the context was already disposed. Were the controller to go first, the handler would
    // still be found and contextWasDisposed would stay false.
    auto registration = controller->Token().Register([&] {
        controllerDisposed = true;
        contextWasDisposed = context->Get<TimerHandler>() == nullptr;
    });
    h.Scene().Destroy(h.Entry()->OwnerHandle());
    // The destroy hook has run by the end of this frame, so the flags are read only after it.
    h.RunFrames(1);
    EXPECT_TRUE(controllerDisposed);
    EXPECT_TRUE(contextWasDisposed);
    // Disposal must also leave the state machine without a current state, not merely cancel the
    // token.
    EXPECT_EQ(controller->StateMachine()->CurrentState().Instance, nullptr);
}
