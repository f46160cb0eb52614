/*
 * Runs the frame loop one frame at a time and checks which hooks it calls, in which order and how
 * often. Component and system probes append a word per call to one shared list, which the tests
 * clear before the frames they measure and then compare. Systems are registered by plain pointer
 * and stay the test's property, so they are taken out of the loop before they are destroyed.
 * Further tests cover the fixed-step count under a changed time scale and a hook that throws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/DebugLog.h"
#include "engine/tasks/Awaiters.h"
#include "engine/tasks/Task.h"
#include "engine/testing/TestLoop.h"

using namespace engine;

namespace {
// Shared by all probes and kept from one test to the next, so each test has to clear it first.
std::vector<std::string> g_order;

class PhaseProbe : public Component {
  protected:
    void OnStart() override { g_order.push_back("start"); }
    void OnFixedStep() override { g_order.push_back("fixed"); }
    void OnUpdate() override { g_order.push_back("update"); }
    void OnLateUpdate() override { g_order.push_back("late"); }
    void OnDestroy() override { g_order.push_back("destroy"); }
};

class Thrower : public Component {
  protected:
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

// Uses other words than the component probe, so that "physics" and "fixed" show which of the two
// goes first within a fixed step.
struct SystemProbe : loop::IFrameSystem {
    void OnPlatformEvents() override { g_order.push_back("events"); }
    void OnFixedStep(float) override { g_order.push_back("physics"); }
    void OnTweens() override { g_order.push_back("tweens"); }
    void OnRender() override { g_order.push_back("render"); }
};
}  // namespace

TEST(FrameLoop, RunsThePhasesInOrder) {
    g_order.clear();
    // A frame of 0.02 s is as long as one fixed step, so each frame holds exactly one.
    engine::testkit::TestLoop loop(0.02f);
    SystemProbe system;
    loop.Loop().AddSystem(&system);
    auto obj = loop.GetScene().CreateObject("probe");
    obj->AddComponent<PhaseProbe>();
    loop.RunFrames(1);
    // Fixed steps reach only started components: the first frame starts the probe.
    EXPECT_EQ(g_order,
              (std::vector<std::string>{"events", "physics", "start", "update", "late", "tweens", "render"}));
    g_order.clear();
    auto routine = [&]() -> tasks::Task<void> {
        co_await tasks::NextFrame();
        g_order.push_back("task");
    };
    // Runs up to its first await now; the rest resumes in the next frame, between the update and
    // the late update.
    auto t = routine();
    // Destruction is deferred: the probe still gets all its hooks in the coming frame, and
    // "destroy" follows the render.
    loop.GetScene().Destroy(obj);
    loop.RunFrames(1);
    EXPECT_EQ(g_order, (std::vector<std::string>{"events", "fixed", "physics", "update", "task", "late",
                                                 "tweens", "render", "destroy"}));
    // `system` was declared after the loop and is destroyed before it, so the loop must not keep
    // the pointer.
    loop.Loop().RemoveSystem(&system);
}

TEST(FrameLoop, SystemsAddedOrRemovedDuringAFrameWaitOrStopAtOnce) {
    // A system that, on its platform events, takes a second one out and puts a third one in.
    struct Changer : loop::IFrameSystem {
        loop::FrameLoop* frameLoop = nullptr;
        loop::IFrameSystem* remove = nullptr;
        loop::IFrameSystem* add = nullptr;
        void OnPlatformEvents() override {
            // The exchange empties the field before the call, so the change is made once, in the
            // first frame only.
            if (remove) frameLoop->RemoveSystem(std::exchange(remove, nullptr));
            if (add) frameLoop->AddSystem(std::exchange(add, nullptr));
        }
    };
    g_order.clear();
    engine::testkit::TestLoop loop(0.02f);
    Changer changer;
    auto removed = std::make_unique<SystemProbe>();
    SystemProbe added;
    changer.frameLoop = &loop.Loop();
    changer.remove = removed.get();
    changer.add = &added;
    // Added first, so its platform events run before those of the system it removes, which then
    // must not get even that call.
    loop.Loop().AddSystem(&changer);
    loop.Loop().AddSystem(removed.get());
    // Taken out and added again outside a frame: an entry left over from the first registration
    // would show up as a call after the later removal.
    loop.Loop().RemoveSystem(removed.get());
    loop.Loop().AddSystem(removed.get());
    loop.RunFrames(1);
    removed.reset();  // freed after its removal: never called again
    // Nothing from the added system either: it sits out the whole frame in which it was added,
    // even the phases still to come.
    EXPECT_TRUE(g_order.empty());
    loop.RunFrames(1);
    EXPECT_EQ(g_order, (std::vector<std::string>{"events", "physics", "tweens", "render"}));
    loop.Loop().RemoveSystem(&added);
    loop.Loop().RemoveSystem(&changer);
    g_order.clear();
    loop.RunFrames(1);
    EXPECT_TRUE(g_order.empty());
}

TEST(FrameLoop, NoFixedStepsAtTimeScaleZeroAndTimeAdvances) {
    g_order.clear();
    engine::testkit::TestLoop loop(0.05f);
    loop.GetScene().CreateObject("probe")->AddComponent<PhaseProbe>();
    loop.RunFrames(1);
    g_order.clear();
    // The first frame's 0.05 s gave two steps and left 0.01 s. With 0.1 s more there is 0.11 s,
    // which makes five steps.
    loop.RunFrames(2);  // 0.1 s at 0.02 s per fixed step
    EXPECT_EQ(std::count(g_order.begin(), g_order.end(), "fixed"), 5);
    Time::SetTimeScale(0);
    g_order.clear();
    loop.RunFrames(3);
    EXPECT_EQ(std::count(g_order.begin(), g_order.end(), "fixed"), 0);
    // Game time stands still at the three unscaled frames, 3 x 0.05 s, while real time counts all
    // six, 6 x 0.05 s.
    EXPECT_NEAR(Time::GameTime(), 0.15, 1e-6);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.3, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 6);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    // The scale is global and would otherwise carry over into later tests.
    Time::SetTimeScale(1);
}

TEST(FrameLoop, AHookThatThrowsIsLoggedAndTheFrameGoesOn) {
    g_order.clear();
    engine::log::ScopedLogCapture capture;
    engine::testkit::TestLoop loop;
    // Created before the good one, so its exception comes while the other's update is still to run
    // in the same pass.
    loop.GetScene().CreateObject("bad")->AddComponent<Thrower>();
    loop.GetScene().CreateObject("good")->AddComponent<PhaseProbe>();
    loop.RunFrames(1);
    EXPECT_TRUE(capture.Contains(log::LogType::Exception, "boom"));
    // The late update follows the pass that threw, so finding it shows that the frame was carried
    // on to later phases.
    EXPECT_NE(std::find(g_order.begin(), g_order.end(), "late"), g_order.end());
}
