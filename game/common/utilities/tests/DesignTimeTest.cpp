// The design-time helpers: plain types that the editor reads and the running game ignores.
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/testing/TestLoop.h"
#include "utilities/ButtonAttribute.h"
#include "utilities/Comment.h"
#include "utilities/EmptyMarker.h"
#include "utilities/ReadOnlyAttribute.h"

// Checks the attribute types as plain values first, then attaches the two component types to an
// object in a running scene.
TEST(DesignTimeHelpers, Hello) {
    const game::ButtonAttribute grouped("Reset", "Debug", 4.5f);
    EXPECT_EQ(grouped.Name, "Reset");
    EXPECT_EQ(grouped.Row, "Debug");
    // Exact comparison holds because 4.5 has an exact binary float form and the constructor stores
    // it unchanged.
    EXPECT_EQ(grouped.Space, 4.5f);
    EXPECT_TRUE(grouped.HasRow());
    EXPECT_FALSE(game::ButtonAttribute("Reset", "", 0).HasRow());
    // Evaluated at compile time, so adding a data member to the type stops this test from
    // building.
    static_assert(std::is_empty_v<game::ReadOnlyAttribute>);

    engine::testkit::TestLoop loop;
    auto object = loop.GetScene().CreateObject("marked");
    object->AddComponent<game::Comment>()->text = "kept for the editor";
    EXPECT_TRUE(object->AddComponent<game::EmptyMarker>());
    // Frames run before the lookup, so it shows the marker is still attached after updates, not
    // just after being added.
    loop.RunFrames(2);
    EXPECT_TRUE(object->GetComponent<game::EmptyMarker>());
}
