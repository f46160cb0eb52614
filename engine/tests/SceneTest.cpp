/*
 * Drives a scene through a test loop and compares the exact order in which component hooks run as
 * objects are created, shown, moved, hidden and destroyed. Recorder components append one entry
 * per hook to a single global log, which the fixture empties before each test and tests empty
 * again when just the later part matters. Creating, activating and moving objects takes effect
 * inside the call, whereas start, update and deferred destruction show up once RunFrames has run.
 * Other tests check transform arithmetic, transform listeners and queries over child objects with
 * direct value checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestLoop.h"

using namespace engine;

namespace {

// Shared by all recorders, so entries from different objects fall into one sequence and a test can
// compare order across objects, not just within one.
std::vector<std::string> g_log;

// Logs "name:hook" for the hooks overridden here; the name tells components apart in the shared
// log. The overrides are protected, so tests cause them by changing the scene or running frames,
// not by calling them.
class Recorder : public Component {
  public:
    explicit Recorder(std::string name = "r") : _name(std::move(name)) {}
    int field = 0;
    // Copy of field taken when OnCreate runs. It stays -1 if the hook never ran, which keeps "not
    // created" distinct from "created with field at 0".
    int fieldAtCreate = -1;

  protected:
    void OnCreate() override {
        fieldAtCreate = field;
        g_log.push_back(_name + ":create");
    }
    void OnShow() override { g_log.push_back(_name + ":show"); }
    void OnStart() override { g_log.push_back(_name + ":start"); }
    void OnUpdate() override { g_log.push_back(_name + ":update"); }
    void OnHide() override { g_log.push_back(_name + ":hide"); }
    void OnDestroy() override { g_log.push_back(_name + ":destroy"); }
    void OnParentChanged() override { g_log.push_back(_name + ":moved"); }

  private:
    std::string _name;
};

// Shows or hides another object from its own show and hide hooks.
class Toggler : public Recorder {
  public:
    using Recorder::Recorder;
    // Held as a handle because it reads null once the object is destroyed; the hooks then skip the
    // toggle.
    Handle<SceneObject> other;

  protected:
    void OnShow() override {
        // Logs before toggling, so this component's entry precedes those of the subtree shown by
        // the nested SetActive call.
        Recorder::OnShow();
        if (auto* o = other.Get()) o->SetActive(true);
    }
    void OnHide() override {
        Recorder::OnHide();
        if (auto* o = other.Get()) o->SetActive(false);
    }
};

class SceneTest : public ::testing::Test {
  protected:
    // The log outlives the fixture, so whatever an earlier test left behind, even while its loop
    // was torn down, has to be dropped here.
    void SetUp() override { g_log.clear(); }
    // googletest builds a new fixture for each test, so every test starts with its own loop and
    // scene.
    engine::testkit::TestLoop loop;
    Scene& scene() { return loop.GetScene(); }
};

}  // namespace

TEST_F(SceneTest, Hello) {
    auto root = scene().CreateObject("root");
    auto child = scene().CreateObject("child", root);
    // On an active object, create and show run inside AddComponent. Start waits for the next
    // frame, where it comes just before the first update.
    auto recorder = child->AddComponent<Recorder>("c");
    EXPECT_EQ(child->Parent(), root.Get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"c:create", "c:show"}));
    loop.RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c:create", "c:show", "c:start", "c:update"}));
    EXPECT_EQ(scene().Find("child"), child);
}

TEST_F(SceneTest, AMovedObjectTellsItsSubtreeInHierarchyOrderCreatedOrNot) {
    auto a = scene().CreateObject("a");
    auto b = scene().CreateObject("b");
    auto moved = scene().CreateObject("moved", a);
    moved->AddComponent<Recorder>("m");
    auto child = scene().CreateObject("child", moved);
    child->SetActive(false);
    child->AddComponent<Recorder>("c");  // not created: inactive
    // Recorders on the old and the new parent would appear in the log if a move notified anything
    // outside the moved subtree.
    b->AddComponent<Recorder>("b");
    a->AddComponent<Recorder>("a");
    g_log.clear();
    moved->SetParent(b.Get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"m:moved", "c:moved"}));
    g_log.clear();
    moved->SetParent(b.Get());  // where it is already
    EXPECT_TRUE(g_log.empty());
}

TEST_F(SceneTest, InstantiateRunsCreationHooksAfterTheWholeTreeIsBuilt) {
    // Instantiate holds the hooks back until this returns, so the builder may set fields after
    // AddComponent: field becomes 42 late in the builder and OnCreate still reads 42.
    ObjectBuilder builder = [](Scene& s, SceneObject* parent) {
        auto root = s.CreateObject("tmpl", parent);
        auto r = root->AddComponent<Recorder>("a");
        auto child = s.CreateObject("tmplChild", root);
        child->AddComponent<Recorder>("b");
        EXPECT_TRUE(g_log.empty());  // nothing runs while the builder works
        r->field = 42;
        return root;
    };
    auto parent = scene().CreateObject("parent");
    auto instance = scene().Instantiate(builder, parent.Get());
    EXPECT_EQ(instance->Parent(), parent.Get());
    // All creates come before the first show, each pass going parent first, so a show hook can
    // rely on the whole tree having been created.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:create", "b:create", "a:show", "b:show"}));
    EXPECT_EQ(instance->GetComponent<Recorder>()->fieldAtCreate, 42);
}

TEST_F(SceneTest, InactiveObjectsWaitForActivation) {
    auto obj = scene().CreateObject("obj");
    // Hidden before the component is added, so even create is held back, and running frames does
    // not release it.
    obj->SetActive(false);
    auto r = obj->AddComponent<Recorder>("x");
    loop.RunFrames(1);
    EXPECT_TRUE(g_log.empty());
    obj->SetActive(true);
    loop.RunFrames(1);
    obj->SetActive(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"x:create", "x:show", "x:start", "x:update", "x:hide"}));
    g_log.clear();
    loop.RunFrames(1);
    EXPECT_TRUE(g_log.empty());  // no per-frame hooks while hidden
    r->SetEnabled(false);
    obj->SetActive(true);
    EXPECT_TRUE(g_log.empty());  // disabled components stay hidden
}

// A hook that shows or hides another subtree mid-walk: that subtree is walked then and there (a
// large one, so that its snapshots outgrow what the outer walk had), and the outer walk goes on
// with its own components and children, in order.
TEST_F(SceneTest, AHookMayShowOrHideAnotherSubtreeWhileOneIsWalked) {
    auto b = scene().CreateObject("b");
    b->AddComponent<Recorder>("b");
    std::vector<std::string> bChildren;
    for (int i = 0; i < 40; ++i) {
        bChildren.push_back("b" + std::to_string(i));
        scene().CreateObject(bChildren.back(), b)->AddComponent<Recorder>(bChildren.back());
    }
    b->SetActive(false);
    auto a = scene().CreateObject("a");
    a->AddComponent<Recorder>("a");
    // AddComponent runs the show hook before other is assigned, so b stays hidden at this point.
    // Placed after a's recorder and ahead of a's children, the toggler must put b's subtree
    // between "a", "t" and "a1", "a2".
    a->AddComponent<Toggler>("t")->other = b;
    scene().CreateObject("a1", a)->AddComponent<Recorder>("a1");
    scene().CreateObject("a2", a)->AddComponent<Recorder>("a2");
    // Both subtrees are hidden from here on, so the first pass of the loop shows them and the
    // second hides them again; the passes cannot be swapped.
    a->SetActive(false);
    for (const char* hook : {"show", "hide"}) {
        SCOPED_TRACE(hook);
        std::vector<std::string> expected = {"a", "t", "b"};
        expected.insert(expected.end(), bChildren.begin(), bChildren.end());
        expected.insert(expected.end(), {"a1", "a2"});
        // Turns the 45 names (a, t, b, forty children, a1, a2) into entries: "t" becomes "t:show"
        // in the first pass and "t:hide" in the second.
        for (auto& e : expected) e += std::string(":") + hook;
        g_log.clear();
        a->SetActive(std::string(hook) == "show");
        EXPECT_EQ(g_log, expected);
    }
}

// A pooled object shown and hidden before its first frame (a bullet, a ball) starts when it is
// next shown, once, before its first update; hiding and showing it again does not start it again.
TEST_F(SceneTest, AComponentHiddenBeforeItsStartStartsOnceWhenShownAgain) {
    auto obj = scene().CreateObject("pooled");
    auto r = obj->AddComponent<Recorder>("p");
    obj->SetActive(false);
    loop.RunFrames(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:create", "p:show", "p:hide"}));
    g_log.clear();
    // Disabled before activation, so that activating the object alone neither shows nor starts the
    // component.
    r->SetEnabled(false);
    obj->SetActive(true);
    loop.RunFrames(1);
    EXPECT_TRUE(g_log.empty());  // active but disabled: still waiting
    r->SetEnabled(true);
    loop.RunFrames(1);
    // Start has run by now, so this hide and show must add "p:hide", "p:show" and a further
    // update, but no second start.
    obj->SetActive(false);
    obj->SetActive(true);
    loop.RunFrames(1);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"p:show", "p:start", "p:update", "p:hide", "p:show", "p:update"}));
}
TEST_F(SceneTest, DestructionIsDeferredToTheEndOfTheFrameAndHandlesReadNull) {
    auto root = scene().CreateObject("root");
    auto child = scene().CreateObject("child", root);
    auto r = child->AddComponent<Recorder>("c");
    // Taken while the component lives. The token can still be asked after r reads null, which lets
    // outside work learn of the end.
    auto token = r->DestroyCancellationToken();
    loop.RunFrames(1);
    g_log.clear();
    const auto before = scene().ObjectCount();

    // Only the root is named, but its child goes with it: the count drops by two and both handles
    // read null.
    scene().Destroy(root);
    EXPECT_TRUE(root);  // still there until the frame ends
    EXPECT_TRUE(root->IsPendingDestroy());
    loop.RunFrames(1);
    EXPECT_FALSE(root);
    EXPECT_FALSE(child);
    EXPECT_FALSE(r);
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_EQ(scene().ObjectCount(), before - 2);
    // The frame's update ran first, then hide and destroy at its end.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c:update", "c:hide", "c:destroy"}));
}

TEST_F(SceneTest, DelayedDestroyWaitsForGameTime) {
    auto obj = scene().CreateObject("obj");
    scene().Destroy(obj, 0.1f);  // 6 frames of 1/60 s
    // Five frames make about 0.083 s, short of the delay. The sixth lands right on 0.1 s, where
    // rounding could go either way, so the next check waits for the seventh.
    loop.RunFrames(5);
    EXPECT_TRUE(obj);
    loop.RunFrames(2);
    EXPECT_FALSE(obj);
}

TEST_F(SceneTest, ComponentsInChildrenInHierarchyOrder) {
    auto a = scene().CreateObject("a");
    a->AddComponent<Recorder>("a");
    auto b = scene().CreateObject("b", a);
    b->AddComponent<Recorder>("b");
    auto c = scene().CreateObject("c", b);
    c->AddComponent<Recorder>("c");
    auto d = scene().CreateObject("d", a);
    d->AddComponent<Recorder>("d");
    // Hides c as well, since it sits below b: the plain query finds a and d. Passing true returns
    // all four, with b's whole subtree ahead of its sibling d.
    b->SetActive(false);
    EXPECT_EQ(a->GetComponentsInChildren<Recorder>().size(), 2u);
    auto all = a->GetComponentsInChildren<Recorder>(true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1]->OwnerHandle(), b);
    EXPECT_EQ(all[2]->OwnerHandle(), c);
    EXPECT_EQ(all[3]->OwnerHandle(), d);
}

TEST_F(SceneTest, TransformComposesThroughParents) {
    auto parent = scene().CreateObject("p");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalRotation(90);
    parent->GetTransform().SetLocalScale({2, 2, 1});
    auto child = scene().CreateObject("c", parent);
    child->GetTransform().SetLocalPosition({1, 0, 0});
    // Scaling (1, 0, 0) by 2 gives (2, 0, 0), turning it by 90 degrees gives (0, 2, 0), and adding
    // the parent's position gives (10, 2, 0).
    Vec3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    // The same steps backwards: less the parent's position (0, -4, 0), turned back (-4, 0, 0),
    // halved (-2, 0, 0).
    child->GetTransform().SetPosition({10, -4, 0});
    EXPECT_NEAR(child->GetTransform().LocalPosition().x, -2, 1e-4);
    EXPECT_NEAR(child->GetTransform().LocalPosition().y, 0, 1e-4);
}

// A transform's listener hears each change of the transform's own (values set, a new parent), with
// its cookie, but not its parents' moves; it hears of the transform's end unless it left first.
TEST_F(SceneTest, ATransformsListenerHearsItsOwnChangesAndItsEnd) {
    // Registered by address, so it has to outlive the transforms it listens to or be taken off
    // them first.
    struct Heard final : TransformListener {
        std::vector<std::string> log;
        void OnTransformChanged(std::uint32_t cookie) override {
            log.push_back("changed " + std::to_string(cookie));
        }
        void OnTransformGone(std::uint32_t cookie) override {
            log.push_back("gone " + std::to_string(cookie));
        }
    } heard;
    auto parent = scene().CreateObject("p");
    auto other = scene().CreateObject("o");
    auto child = scene().CreateObject("c", parent);
    Transform& t = child->GetTransform();
    // The cookie comes back with every callback, so one listener can serve several transforms and
    // tell them apart, here by 7 and 8.
    t.SetListener(&heard, 7);
    EXPECT_EQ(t.Listener(), &heard);
    t.SetLocalPosition({1, 0, 0});
    t.SetLocalRotation(30);
    t.SetLocalScale({2, 2, 1});
    parent->GetTransform().SetLocalPosition({5, 0, 0});  // not its own
    child->SetParent(other.Get());
    // Three setters and the new parent make four entries; the parent's move adds none although it
    // shifts the child's world position.
    EXPECT_EQ(heard.log, (std::vector<std::string>{"changed 7", "changed 7", "changed 7", "changed 7"}));
    heard.log.clear();
    scene().Destroy(child);
    loop.RunFrames(1);
    EXPECT_EQ(heard.log, (std::vector<std::string>{"gone 7"}));

    auto left = scene().CreateObject("left");
    left->GetTransform().SetListener(&heard, 8);
    // Null takes the listener off before the change and the destroy below, so no entry with 8
    // appears.
    left->GetTransform().SetListener(nullptr);
    left->GetTransform().SetLocalPosition({1, 0, 0});
    scene().Destroy(left);
    loop.RunFrames(1);
    EXPECT_EQ(heard.log, (std::vector<std::string>{"gone 7"}));
}

TEST_F(SceneTest, ClearRunsDestroyHooksOfEveryCreatedComponent) {
    auto a = scene().CreateObject("a");
    a->AddComponent<Recorder>("a");
    auto hidden = scene().CreateObject("hidden");
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>("never");
    // Works at once, without waiting for a frame to end. The hidden object's component was never
    // created, so it is owed neither hide nor destroy.
    scene().Clear();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:create", "a:show", "a:hide", "a:destroy"}));
    EXPECT_EQ(scene().ObjectCount(), 0u);
}
