// The scene's per-hook lists: a pass visits the components whose class overrides its hook, in the
// order they were added, and copes with components added, switched off or destroyed while it runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/testing/TestLoop.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

class Plain : public Component {};

class Named : public Component {
  public:
    explicit Named(std::string name) : name(std::move(name)) {}
    std::string name;

  protected:
    void Log(const char* hook) { g_log.push_back(name + ":" + hook); }
};

class Updates : public Named {
  public:
    using Named::Named;
    std::function<void()> onUpdate;

  protected:
    void OnUpdate() override {
        Log("update");
        // A copy: the handler may replace itself.
        if (auto handler = onUpdate) handler();
    }
};

// Inherits its hook: still on the update list.
class UpdatesToo : public Updates {
  public:
    using Updates::Updates;
};

class LateOnly : public Named {
  public:
    using Named::Named;

  protected:
    void OnLateUpdate() override { Log("late"); }
};

// Its override is private: the scene cannot name it, and still visits it.
class FixedPrivately : public Named {
  public:
    using Named::Named;

  private:
    void OnFixedStep() override { Log("fixed"); }
};

class AllPasses : public Named {
  public:
    using Named::Named;

  protected:
    void OnFixedStep() override { Log("fixed"); }
    void OnUpdate() override { Log("update"); }
    void OnLateUpdate() override { Log("late"); }
    void OnApplicationPause(bool paused) override { Log(paused ? "pause" : "resume"); }
};

// Says when its late hook has nothing to do, as the animation components do.
class Sleeper : public Named {
  public:
    explicit Sleeper(std::string name, bool idle = false) : Named(std::move(name)) {
        SetLateUpdateIdle(idle);
    }
    void Sleep(bool idle) { SetLateUpdateIdle(idle); }
    std::function<void()> onLate;

  protected:
    void OnLateUpdate() override {
        Log("late");
        if (onLate) onLate();
    }
};

class SceneHookLists : public ::testing::Test {
  protected:
    void SetUp() override { g_log.clear(); }
    // A frame of 0.02 s steps once.
    engine::testkit::TestLoop loop{0.02f};
    Scene& scene() { return loop.GetScene(); }

    template <class T>
    Handle<T> Add(const std::string& name) {
        return scene().CreateObject(name)->AddComponent<T>(name);
    }
    // Runs one frame and returns what it logged.
    std::vector<std::string> Frame() {
        g_log.clear();
        loop.RunFrames(1);
        return g_log;
    }
};

}  // namespace

TEST_F(SceneHookLists, Hello) {
    auto a = Add<Updates>("a");
    scene().CreateObject("quiet")->AddComponent<Plain>();
    EXPECT_EQ(scene().UpdateListSize(), 1u);  // only the component that has an update hook
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:update"}));
}

TEST_F(SceneHookLists, EachListHoldsTheClassesThatOverrideItsHook) {
    struct Case {
        std::function<void()> add;
        std::size_t updates, lates, fixeds;
    };
    const std::vector<Case> cases = {
        {[&] { scene().CreateObject("p")->AddComponent<Plain>(); }, 0, 0, 0},
        {[&] { Add<Updates>("u"); }, 1, 0, 0},
        {[&] { Add<UpdatesToo>("inherited"); }, 1, 0, 0},
        {[&] { Add<LateOnly>("l"); }, 0, 1, 0},
        {[&] { Add<FixedPrivately>("f"); }, 0, 0, 1},
        {[&] { Add<AllPasses>("all"); }, 1, 1, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        scene().Clear();
        cases[i].add();
        EXPECT_EQ(scene().UpdateListSize(), cases[i].updates) << "case " << i;
        EXPECT_EQ(scene().LateUpdateListSize(), cases[i].lates) << "case " << i;
        EXPECT_EQ(scene().FixedStepListSize(), cases[i].fixeds) << "case " << i;
    }
    // Destroyed components leave the lists at the end of the frame.
    scene().Destroy(scene().Find("all"));
    loop.RunFrames(1);
    EXPECT_EQ(scene().UpdateListSize() + scene().LateUpdateListSize() + scene().FixedStepListSize(), 0u);
}

TEST_F(SceneHookLists, PassesRunInTheDocumentedOrderAndComponentsInTheOrderAdded) {
    auto b = Add<AllPasses>("b");
    Add<LateOnly>("l");
    auto a = Add<AllPasses>("a");
    Add<FixedPrivately>("f");
    Add<Updates>("u");
    loop.RunFrames(1);  // start hooks
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b:fixed", "a:fixed", "f:fixed", "b:update", "a:update",
                                                 "u:update", "b:late", "l:late", "a:late"}));
    // Hidden and shown again, a component keeps its place.
    b->Owner().SetActive(false);
    b->Owner().SetActive(true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b:fixed", "a:fixed", "f:fixed", "b:update", "a:update",
                                                 "u:update", "b:late", "l:late", "a:late"}));
    g_log.clear();
    scene().BroadcastApplicationPause(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:pause", "a:pause"}));
}

TEST_F(SceneHookLists, AComponentAddedDuringAPassWaitsForTheNextFrame) {
    auto a = Add<Updates>("a");
    a->onUpdate = [&] {
        a->onUpdate = nullptr;
        Add<Updates>("late-comer");
    };
    loop.RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:update"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:update", "late-comer:update"}));
}

TEST_F(SceneHookLists, AComponentSwitchedOffDuringAPassIsSkipped) {
    auto a = Add<Updates>("a");
    auto b = Add<Updates>("b");
    auto c = Add<Updates>("c");
    loop.RunFrames(1);
    a->onUpdate = [&] {
        b->SetEnabled(false);
        c->Owner().SetActive(false);
    };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:update"}));
    a->onUpdate = [&] { b->SetEnabled(true); };
    // Shown again mid-pass, b is already started and takes its turn.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:update", "b:update"}));
}

TEST_F(SceneHookLists, AComponentDestroyedDuringAPassGetsTheRestOfTheFrameThenNothing) {
    auto a = Add<Updates>("a");
    auto b = Add<Updates>("b");
    loop.RunFrames(1);
    a->onUpdate = [&] {
        a->onUpdate = nullptr;
        scene().Destroy(b->OwnerHandle());
    };
    // Destroy is deferred: b still runs this frame, and is gone at its end.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:update", "b:update"}));
    EXPECT_FALSE(b);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:update"}));
    EXPECT_EQ(scene().UpdateListSize(), 1u);
}

TEST_F(SceneHookLists, ClearingTheSceneFromInsideAPassSkipsWhatItDestroyed) {
    auto a = Add<AllPasses>("a");
    auto b = Add<AllPasses>("b");
    loop.RunFrames(1);
    auto killer = Add<Updates>("killer");
    loop.RunFrames(1);
    // Added last, the killer runs after a and b in the update pass; its Clear hides b's late hook.
    killer->onUpdate = [&] { scene().Clear(); };
    EXPECT_EQ(Frame(),
              (std::vector<std::string>{"a:fixed", "b:fixed", "a:update", "b:update", "killer:update"}));
    EXPECT_FALSE(a);
    EXPECT_EQ(scene().ObjectCount(), 0u);
    EXPECT_EQ(scene().UpdateListSize() + scene().LateUpdateListSize() + scene().FixedStepListSize(), 0u);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(SceneHookLists, AnIdleComponentIsSkippedByTheLatePassUntilItWakes) {
    auto a = Add<Sleeper>("a");
    auto b = Add<Sleeper>("b");
    auto c = Add<Sleeper>("c");
    b->Sleep(true);
    c->Sleep(true);
    Frame();
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:late"}));
    // Woken by an earlier hook of the same pass: it runs in that pass, as without the hint.
    a->onLate = [&] { c->Sleep(false); };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:late", "c:late"}));
    a->onLate = nullptr;
    // A destroyed neighbour compacts the list: the flags stay with their components.
    scene().Destroy(&a->Owner());
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a:late", "c:late"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"c:late"}));
    b->Sleep(false);
    c->Sleep(true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b:late"}));
    // Idle from its constructor, before it joins the scene.
    auto d = scene().CreateObject("d")->AddComponent<Sleeper>("d", true);
    Frame();
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b:late"}));
    d->Sleep(false);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b:late", "d:late"}));
}

// The idle hints are read many to a word: busy components at and across the word edges, one woken
// further on by an earlier hook of the pass, and the list compacted so that flags move across words.
TEST_F(SceneHookLists, IdleHintsHoldAcrossALongLateList) {
    std::vector<Handle<Sleeper>> sleepers;
    for (int i = 0; i < 150; ++i) sleepers.push_back(Add<Sleeper>(std::to_string(i)));
    for (auto& s : sleepers) s->Sleep(true);
    for (int i : {0, 63, 64, 100, 149}) sleepers[static_cast<std::size_t>(i)]->Sleep(false);
    Frame();
    EXPECT_EQ(Frame(), (std::vector<std::string>{"0:late", "63:late", "64:late", "100:late", "149:late"}));
    sleepers[63]->onLate = [&] { sleepers[140]->Sleep(false); };
    sleepers[100]->onLate = [&] { sleepers[149]->Sleep(true); };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"0:late", "63:late", "64:late", "100:late", "140:late"}));
    sleepers[63]->onLate = nullptr;
    sleepers[100]->onLate = nullptr;
    for (int i = 0; i < 70; ++i) scene().Destroy(&sleepers[static_cast<std::size_t>(i)]->Owner());
    Frame();  // the destroyed ones still take this frame's turn, then the list is compacted
    EXPECT_EQ(scene().LateUpdateListSize(), 80u);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"100:late", "140:late"}));
    sleepers[149]->Sleep(false);
    sleepers[70]->Sleep(false);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"70:late", "100:late", "140:late", "149:late"}));
}
