/*
 * Exercises the tracker with components that live on objects of a test loop's scene. The fixture
 * tests make their components through one helper, track them and compare the pointers that lookups
 * by type return. The last test needs no scene: it checks the type ids, whose counter is static
 * and so shared by the whole process.
 */
#include <gtest/gtest.h>

#include <set>

#include "component_tracker/ComponentTracker.h"
#include "engine/testing/TestLoop.h"

namespace {

using game::ComponentTracker;

struct CanvasLike : engine::Component {};
struct OtherComponent : engine::Component {};
struct NeverTracked : engine::Component {};
// Only its base is tracked in the tests, which shows that a tracked base does not answer a lookup
// for the derived type.
struct DerivedCanvas : CanvasLike {};

class ComponentTrackerTest : public ::testing::Test {
  protected:
    template <class T>
    engine::Handle<T> Make(const char* name) {
        return loop.GetScene().CreateObject(name)->AddComponent<T>();
    }
    // Declared before the tracker, so the tracker is destroyed first, while the scene still
    // exists.
    engine::testkit::TestLoop loop;
    ComponentTracker tracker;
};

TEST_F(ComponentTrackerTest, Hello) {
    // One part tracks the component it instantiated; another finds it by type.
    auto canvas = Make<CanvasLike>("MainCanvas");
    tracker.Track(canvas);
    EXPECT_EQ(tracker.Get<CanvasLike>().Get(), canvas.Get());
}

TEST_F(ComponentTrackerTest, TheFirstTrackedInstanceOfATypeStays) {
    auto first = Make<CanvasLike>("First");
    auto second = Make<CanvasLike>("Second");
    tracker.Track(first);
    tracker.Track(second);
    EXPECT_EQ(tracker.Get<CanvasLike>().Get(), first.Get());
}

TEST_F(ComponentTrackerTest, UntrackedTypesAndUntrackYieldNull) {
    auto canvas = Make<CanvasLike>("Canvas");
    auto other = Make<OtherComponent>("Other");
    tracker.Track(canvas);
    tracker.Track(other);
    EXPECT_FALSE(tracker.Get<NeverTracked>());
    EXPECT_FALSE(tracker.Get<DerivedCanvas>()) << "entries are per exact type";

    tracker.Untrack<CanvasLike>();
    EXPECT_FALSE(tracker.Get<CanvasLike>());
    EXPECT_EQ(tracker.Get<OtherComponent>().Get(), other.Get()) << "other types are untouched";
    tracker.Untrack<NeverTracked>();  // nothing tracked: nothing happens

    auto again = Make<CanvasLike>("Again");
    tracker.Track(again);
    EXPECT_EQ(tracker.Get<CanvasLike>().Get(), again.Get()) << "after Untrack a type can be tracked anew";
}

TEST_F(ComponentTrackerTest, ADestroyedComponentReadsNullAndIsNotKeptAlive) {
    auto canvas = Make<CanvasLike>("Canvas");
    tracker.Track(canvas);
    loop.GetScene().Destroy(&canvas->Owner());
    loop.RunFrames(1);
    // Null is expected after one more frame although Untrack was not called.
    EXPECT_FALSE(tracker.Get<CanvasLike>());
}

TEST(ComponentTrackerIds, EachTypeKeepsOneIdFromTheTrackersOwnCounter) {
    const auto a = ComponentTracker::ContextEntity<CanvasLike>::Id();
    const auto b = ComponentTracker::ContextEntity<OtherComponent>::Id();
    // LocalType is declared on the spot and has no definition, so an id needs no complete type.
    const auto c = ComponentTracker::ContextEntity<struct LocalType>::Id();
    EXPECT_EQ(ComponentTracker::ContextEntity<CanvasLike>::Id(), a);
    EXPECT_EQ(std::set<std::uint16_t>({a, b, c}).size(), 3u);
    const auto next = ComponentTracker::ContextData::GetNextId();
    // The cast wraps the sum the way the counter does: after 65535 comes 0, not 65536.
    EXPECT_EQ(ComponentTracker::ContextData::GetNextId(), static_cast<std::uint16_t>(next + 1));
    EXPECT_GT(next, c) << "ids are handed out in order of first use";
}

}  // namespace
