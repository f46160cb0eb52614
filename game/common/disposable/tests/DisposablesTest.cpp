/*
 * Checks the disposables together with the stack that runs them, mostly by letting callbacks
 * append to a string or list and comparing the order afterwards. Entries go in through the helpers
 * or a direct Push, DisposeAll walks them, and the assertions then look at both the effects and
 * what the stack still holds. Tests that touch scene objects or loads create a TestLoop first and
 * step it by hand, because destruction only shows after a frame has run.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "disposable/DisposablesExtensions.h"
#include "engine/testing/TestLoop.h"

namespace {

using engine::DisposableStack;
using game::AddDisposable;
using game::AddToDisposables;

// The push order is subscription, box, child, so the walk runs child, box, subscription. The box
// leaves no text in the list, which is why only two names are expected for three entries.
TEST(Disposables, Hello) {
    engine::testkit::TestLoop loop;
    DisposableStack disposables;
    std::vector<std::string> undone;

    // Acquire and register the undo step in one expression; dispose everything at the end.
    AddDisposable(disposables, [&] { undone.push_back("subscription"); });
    auto box = AddToDisposables(loop.GetScene().CreateObject("Box"), disposables);
    auto child =
        AddToDisposables(std::make_shared<game::Disposable>([&] { undone.push_back("child"); }), disposables);

    disposables.DisposeAll();
    EXPECT_EQ(undone, (std::vector<std::string>{"child", "subscription"}));
    EXPECT_TRUE(box.IsAlive()) << "scene objects go at the end of the frame";
    loop.RunFrames(1);
    EXPECT_FALSE(box.IsAlive());
    // DisposeAll does not pop, so the count is still three and the newest entry is still the
    // child.
    EXPECT_EQ(disposables.Count(), 3u);
    EXPECT_EQ(disposables.Peek(), child);
}

TEST(Disposables, StackDisposesNewestFirstAndKeepsItsEntries) {
    DisposableStack stack;
    std::string order;
    // The name is captured by value because the loop variable is gone by the time the callbacks
    // run.
    for (char name : std::string("ABC")) AddDisposable(stack, [&, name] { order += name; });
    stack.DisposeAll();
    EXPECT_EQ(order, "CBA");
    EXPECT_EQ(stack.Count(), 3u);
    stack.DisposeAll();  // the entries are still there and run again
    EXPECT_EQ(order, "CBACBA");
}

// The walk goes C, B, A: C appends its letter, B throws, and A is never reached.
TEST(Disposables, AnEntryThatThrowsEndsTheWalkAndReachesTheCaller) {
    DisposableStack stack;
    std::string order;
    AddDisposable(stack, [&] { order += 'A'; });
    AddDisposable(stack, [] { throw std::runtime_error("B failed"); });
    AddDisposable(stack, [&] { order += 'C'; });
    EXPECT_THROW(stack.DisposeAll(), std::runtime_error);
    EXPECT_EQ(order, "C") << "older entries stay undisposed";
}

TEST(Disposables, EntriesPushedDuringTheWalkAreNotPartOfIt) {
    DisposableStack stack;
    int late = 0;
    // The outer callback pushes onto the stack that is being walked. The new entry is stored,
    // giving a count of two, but it does not run in this walk, so late stays 0.
    AddDisposable(stack, [&] { AddDisposable(stack, [&] { ++late; }); });
    stack.DisposeAll();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(stack.Count(), 2u);
}

TEST(Disposables, EdgeCases) {
    DisposableStack stack;
    EXPECT_NO_THROW(game::Disposable(nullptr).Dispose()) << "no callback: nothing happens";
    EXPECT_THROW(stack.Push(nullptr), std::invalid_argument);
    // Peek on an empty stack throws, while DisposeAll on the same empty stack simply does nothing.
    EXPECT_THROW((void)stack.Peek(), std::out_of_range);
    EXPECT_NO_THROW(stack.DisposeAll());
}

TEST(Disposables, SceneObjectDisposableDestroysAtTheEndOfTheFrameAndToleratesAGoneObject) {
    engine::testkit::TestLoop loop;
    auto object = loop.GetScene().CreateObject("Screen");
    // The child is parented to the object, so destroying the object alone must take both away.
    auto child = loop.GetScene().CreateObject("Child", object);
    game::SceneObjectDisposable disposable(object);
    disposable.Dispose();
    disposable.Dispose();  // twice in one frame: one destruction
    EXPECT_TRUE(object.IsAlive());
    loop.RunFrames(1);
    EXPECT_FALSE(object.IsAlive());
    EXPECT_FALSE(child.IsAlive());
    EXPECT_NO_THROW(disposable.Dispose()) << "already gone";
    EXPECT_NO_THROW(game::SceneObjectDisposable(nullptr).Dispose());
}

TEST(Disposables, AssetReferenceDisposableReleasesItsHandle) {
    engine::testkit::TestLoop loop;
    engine::assets::AssetSystem system;
    system.RegisterTemplate(
        "Box", [](engine::Scene& s, engine::SceneObject* p) { return s.CreateObject("Box", p); });
    DisposableStack stack;
    auto handle = system.LoadAsync("Box");
    // The disposable keeps a plain pointer to this local system, so the system has to outlive its
    // Dispose calls.
    stack.Push(std::make_shared<game::AssetReferenceDisposable>(handle, system));
    EXPECT_EQ(system.LiveHandleCount(), 1);
    stack.DisposeAll();
    EXPECT_TRUE(handle->IsReleased());
    EXPECT_EQ(system.LiveHandleCount(), 0);
    stack.DisposeAll();
    EXPECT_EQ(system.LiveHandleCount(), 0) << "a second release is ignored";
    loop.RunFrames(1);  // let the load finish so nothing stays suspended
}

TEST(Disposables, AddDisposableOfALoadHandleUsesTheProcessAssetSystem) {
    engine::testkit::TestLoop loop;
    auto& system = engine::assets::AssetSystem::Instance();
    system.RegisterTemplate("DisposablesTestBox", [](engine::Scene& s, engine::SceneObject* p) {
        return s.CreateObject("Box", p);
    });
    DisposableStack stack;
    // The process-wide system may already hold handles from elsewhere, so the test compares
    // against this starting count instead of zero.
    const int before = system.LiveHandleCount();
    auto handle = AddDisposable(system.LoadAsync("DisposablesTestBox"), stack);
    EXPECT_EQ(system.LiveHandleCount(), before + 1);
    stack.DisposeAll();
    EXPECT_TRUE(handle->IsReleased());
    EXPECT_EQ(system.LiveHandleCount(), before);
    loop.RunFrames(1);
}

}  // namespace
