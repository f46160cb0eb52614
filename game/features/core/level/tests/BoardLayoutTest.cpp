// The board files: the shipped ones load and hold what a run needs; broken ones are refused with
// the file and the problem named.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/level/BoardLayout.h"

namespace game {
namespace {

::testing::AssertionResult Refused(const std::string& json, const std::string& fragment) {
    // The broken text is parsed against the shipped board, so the limits that refuse it are the
    // real ones.
    BoardSpec board = LoadBoardSpec();
    try {
        ParseBoardLayout(json, "Broken", board);
    } catch (const std::runtime_error& e) {
        std::string what = e.what();
        // The message must name the layout as well as the problem. A refusal for some other reason
        // fails the test and prints what was said instead.
        if (what.find("Board layout 'Broken'") != std::string::npos &&
            what.find(fragment) != std::string::npos) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "refused with: " << what;
    }
    return ::testing::AssertionFailure() << "accepted";
}

TEST(BoardLayout, Hello) {
    BoardSpec board = LoadBoardSpec();
    BoardLayout layout = LoadBoardLayout(board.layouts[0], board);
    EXPECT_FALSE(layout.pegs.empty());
}

TEST(BoardLayout, ShippedFilesHoldWhatARunNeeds) {
    BoardSpec board = LoadBoardSpec();
    EXPECT_EQ(board.bucketRow.equipment.size(), 5u);
    EXPECT_EQ(board.layouts.size(), 3u);
    // The buckets tile the board's width between the dividers.
    EXPECT_FLOAT_EQ(board.BucketLeft(0), board.bounds.left);
    EXPECT_FLOAT_EQ(board.BucketRight(4), board.bounds.right);
    // Five buckets have four gaps, so i runs from 0 to 3, and each gap must be one divider wide.
    for (std::size_t i = 0; i + 1 < 5; ++i) {
        EXPECT_NEAR(board.BucketLeft(i + 1) - board.BucketRight(i), board.bucketRow.dividerWidth, 1e-5);
    }
    int total = 0;
    for (const auto& key : board.layouts) {
        SCOPED_TRACE(key);
        BoardLayout layout = LoadBoardLayout(key, board);
        EXPECT_GE(layout.pegs.size(), 50u);
        EXPECT_LE(layout.pegs.size(), 110u);
        EXPECT_GE(layout.breakablePegs.size(), 2u);
        EXPECT_GE(layout.multiplierGates.size(), 2u);
        total += static_cast<int>(layout.pegs.size());
    }
    // Three layouts at the floor of 50 pegs would make only 150, so this asks for more than the
    // checks on the single layouts do.
    EXPECT_GE(total, 200);
}

TEST(BoardLayout, BrokenLayoutsAreRefusedWithTheProblemNamed) {
    // A layout without a counter is refused for that alone, as the "{}" case shows. The later
    // cases therefore carry this one, so that their own mistake is what gets reported.
    const std::string counter = R"("bonusCounter": {"position": [0.5, -1]})";
    EXPECT_TRUE(Refused("{ nope", "parse"));
    EXPECT_TRUE(Refused("{}", "missing \"bonusCounter\""));
    // The two pegs are only 0.2 apart.
    EXPECT_TRUE(Refused(R"({"pegs": [[0.5, 1], [0.7, 1]], )" + counter + "}", "too close"));
    EXPECT_TRUE(Refused(R"({"pegs": [[5, 1]], )" + counter + "}", "outside the board"));
    EXPECT_TRUE(Refused(R"({"pegs": [[0.5, -4.4]], )" + counter + "}", "too close to the buckets"));
    EXPECT_TRUE(Refused(R"({"pegs": [[-2.7, 0]], )" + counter + "}", "no room for a ball at the side"));
    EXPECT_TRUE(Refused(R"({"pegs": [[0, 1]], )" + counter + "}", "straight under the spawner"));
    // The wall runs along y 0.9 from x 0.8 to 1.2, which puts it 0.1 below the peg at (1, 1).
    EXPECT_TRUE(Refused(R"({"pegs": [[1, 1]], "walls": [[[0.8, 0.9], [1.2, 0.9]]], )" + counter + "}",
                        "too close to a wall"));
    // Peg and gate share the centre (1, 1).
    EXPECT_TRUE(Refused(R"({"pegs": [[1, 1]], "multiplierGates": [{"position": [1, 1]}], )" + counter + "}",
                        "lies in a gate"));
    EXPECT_TRUE(Refused(R"({"pegs": [[1, "a"]], )" + counter + "}", "a point is [x, y]"));
    EXPECT_TRUE(
        Refused(R"({"pegRows": [{"y": 1, "x": -1, "step": 0.6}], )" + counter + "}", "missing \"count\""));
    // Zero is the edge case here: a sweep needs a speed above it.
    EXPECT_TRUE(
        Refused(R"({"multiplierGates": [{"position": [1, 1], "sweep": {"distance": 1, "speed": 0}}], )" +
                    counter + "}",
                "positive speed"));
}

TEST(BoardLayout, BrokenBoardFilesAreRefused) {
    // The first two cases check only the type of the exception; the one after them also reads its
    // message.
    EXPECT_THROW(ParseBoardSpec("{}", "Board"), std::runtime_error);
    EXPECT_THROW(ParseBoardSpec(R"({"bounds": {"left": 1, "right": -1, "top": 1, "bottom": -1}})", "Board"),
                 std::runtime_error);
    // EXPECT_THROW cannot look at the message, hence the try block. FAIL leaves the test at once
    // if the parser accepts the text.
    try {
        ParseBoardSpec(
            R"({"bounds": {"left": -1, "right": 1, "top": 1, "bottom": -1}, "frame": [[0, 0], [1, 1]],
                           "bucketRow": {"top": 0, "equipment": ["Hammer"]}, "layouts": ["a", "b", "c"]})",
            "Board");
        FAIL() << "accepted an unknown equipment";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("unknown equipment \"Hammer\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(LoadBoardLayout("NoSuchLayout", LoadBoardSpec()), std::runtime_error);
}

}  // namespace
}  // namespace game
