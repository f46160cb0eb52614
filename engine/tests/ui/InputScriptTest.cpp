// Scripted presses: the file format, and presses on named objects and at window points.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/testing/TempFolder.h"
#include "engine/ui/InputScript.h"

namespace engine::ui {
namespace {

using testing::UiFixture;

// Checks how text becomes a list of scripted presses and how those presses reach the interface.
// Parse reads the lines, sorts them by frame and rejects bad ones with their line number, Load
// adds the checks on the file itself, and TakeDue hands out what is due up to a frame and drops it
// from the list. In the last two tests a UiSystem owns the script, and running the loop frame by
// frame turns its entries into presses.
TEST(InputScriptParse, Hello) {
    InputScript script = InputScript::Parse(
        "# press Play, then a point\n"
        "30 @PlayButton\n"
        "\n"
        "  12 225 487.5  \n"
        "40 @ Settings Button\n");
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(script.Presses().size(), 3u);
    EXPECT_EQ(script.Presses()[0].frame, 12);  // sorted by frame
    EXPECT_EQ(*script.Presses()[0].windowPosition, (Vec2{225, 487.5f}));
    EXPECT_EQ(script.Presses()[1].objectName, "PlayButton");
    // Blanks right after the '@' are dropped, while the one inside the name is kept.
    EXPECT_EQ(script.Presses()[2].objectName, "Settings Button");
    // Lines count from 1 and include the comment and the blank line, so the number matches what an
    // editor shows.
    EXPECT_EQ(script.Presses()[2].line, 5);
    // Frame 12 is due by 29 and frame 30 is not. Presses from frames already passed are still
    // handed out, which is why 100 yields both that are left.
    EXPECT_EQ(script.TakeDue(29).size(), 1u);
    EXPECT_EQ(script.TakeDue(100).size(), 2u);
    EXPECT_TRUE(script.Empty());
}

TEST(InputScriptParse, TakingDuePressesLeavesTheOthersWhereTheyAre) {
    std::string text;
    for (int frame = 1; frame <= 100; ++frame)
        text += std::to_string(frame) + " @Button" + std::to_string(frame) + "\n";
    InputScript script = InputScript::Parse(text);
    // The address of the last entry stands in for the whole list. Erasing from the front of a
    // vector would shift the rest down on each call and change this address.
    const ScriptedPress* last = &script.Presses().back();
    for (long long frame = 1; frame <= 99; ++frame) {
        auto due = script.TakeDue(frame);
        ASSERT_EQ(due.size(), 1u);
        EXPECT_EQ(due[0].objectName, "Button" + std::to_string(frame));
        EXPECT_EQ(&script.Presses().back(), last) << "moved at frame " << frame;
    }
    // Asking again for the same frame gives nothing, because a press is handed out once; just the
    // one for frame 100 remains.
    EXPECT_EQ(script.TakeDue(99).size(), 0u);
    EXPECT_EQ(script.Presses().size(), 1u);
}

TEST(InputScriptParse, RejectsMalformedLinesNamingThem) {
    struct Case {
        const char* text;
        // Matched as a part of the error text, so wording around it may change. A missing second
        // coordinate shows up as an empty token, ''.
        const char* message;
    };
    for (const Case& c :
         {Case{"x @A", "line 1: 'x' is not a frame number"},
          Case{"0 @A", "line 1: '0' is not a frame number"},
          Case{"# ok\n5 click", "line 2: 'click' is not a coordinate"},
          Case{"5 1", "line 1: '' is not a coordinate"}, Case{"5 1 y", "line 1: 'y' is not a coordinate"},
          Case{"5 1 2 3", "line 1: unexpected '3'"}, Case{"5 @   ", "line 1: '@' needs an object name"},
          Case{"5", "line 1: expected '<x> <y>' or '@<name>'"}}) {
        try {
            InputScript::Parse(c.text);
            // Reached when the text is accepted. It records a failure and lets the remaining cases
            // run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A file that cannot be read is a runtime_error, unlike the invalid_argument for bad text.
    EXPECT_THROW(InputScript::Load("no/such/script.txt"), std::runtime_error);
}

TEST(InputScriptLoad, ReadsOnlyRegularFilesOfAtMostOneMebibyte) {
    testkit::TempFolder folder{"input-script"};
    const std::string dir = folder.Path();
    const std::string press = "1 @PlayButton\n";
    // Writes one press line and pads it with newlines to exactly the given size. Blank lines are
    // skipped by the parser, so the result stays a valid script with one press.
    auto fill = [&](const std::string& name, std::size_t size) {
        std::string text = press;
        text.resize(size, '\n');
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is loaded.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    };
    // The limit itself is still accepted; one byte more is refused below.
    const std::string atLimit = fill("at-limit.txt", InputScript::kMaxFileBytes);
    EXPECT_EQ(InputScript::Load(atLimit).Presses().size(), 1u);
    std::filesystem::create_symlink(atLimit, dir + "/link.txt");  // a name the player chose for it
    EXPECT_EQ(InputScript::Load(dir + "/link.txt").Presses().size(), 1u);

    // Without the pipe its case would be refused merely for being missing, so a failure ends the
    // test.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* refusal;
    };
    const Case cases[] = {
        {"/dev/zero", "is not a regular file"},    // endless
        {dir + "/fifo", "is not a regular file"},  // would wait for a writer
        {dir, "is not a regular file"},
        {fill("over-limit.txt", InputScript::kMaxFileBytes + 1), "is larger than 1 MiB (1048576 bytes)"},
        {dir + "/missing.txt", "cannot read the input script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            InputScript::Load(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            // The message must also quote the path exactly as it was passed in.
            EXPECT_NE(std::string(e.what()).find("'" + c.path + "'"), std::string::npos) << e.what();
        }
    }
}

using ScriptedInputTest = UiFixture;

TEST_F(ScriptedInputTest, PressesNamedObjectsAndWindowPointsOnTheirFrames) {
    int play = 0, corner = 0;
    AddButton("PlayButton", root(), {540, 1170}, {400, 200}, &play);
    AddButton("Corner", root(), {100, 2240}, {200, 200}, &corner);  // near the top-left
    const std::string path = "ui_test_input.txt";
    std::ofstream(path) << "3 @PlayButton\n4 100 100\n5 @Missing\n";
    UiSystem ui;
    ui.SetInputScript(InputScript::Load(path));
    loop.Loop().AddSystem(&ui);
    log::ScopedLogCapture capture;
    // Frames count from 1: two frames pass without a press, and the third delivers the one marked
    // 3.
    loop.RunFrames(2);
    EXPECT_EQ(play, 0);
    loop.RunFrames(1);
    EXPECT_EQ(play, 1);
    loop.RunFrames(1);
    EXPECT_EQ(corner, 1);  // window (100, 100) from the top-left is screen (100, 2240)
    loop.RunFrames(1);
    EXPECT_TRUE(
        capture.Contains(log::LogType::Warning, "line 3 (frame 5): no active object named 'Missing'"));
    loop.Loop().RemoveSystem(&ui);
}

TEST_F(ScriptedInputTest, APressOnANamedObjectIsStillStoppedByAnOverlay) {
    int play = 0;
    AddButton("PlayButton", root(), {540, 1170}, {400, 200}, &play);
    CreateImage(scene(), "Overlay", root(), Color::Black())->Rect()->Stretch();
    UiSystem ui;
    ui.SetInputScript(InputScript::Parse("1 @PlayButton"));
    loop.Loop().AddSystem(&ui);
    // The press is due in the first frame. Naming the object picks where to press, and the usual
    // routing then finds the overlay, the later sibling, on top.
    loop.RunFrames(2);
    EXPECT_EQ(play, 0);
    loop.Loop().RemoveSystem(&ui);
}

}  // namespace
}  // namespace engine::ui
