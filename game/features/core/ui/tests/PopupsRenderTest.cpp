// The four popups drawn offscreen over a run at 450 x 975 and in a 3:4 window: every text is drawn
// inside its own rectangle and inside its popup's panel, at a readable size, and no word is broken
// across lines. The frames are kept in
// the test's build folder as popup-<name>-<width>x<height>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "PopupsRun.h"
#include "core/ui/PerkIcons.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "palette/Palette.h"

#ifndef POPUPS_TEST_ARTIFACT_DIR
// The build may name the folder for the pictures; without a definition they go to the working
// directory.
#define POPUPS_TEST_ARTIFACT_DIR "."
#endif

using namespace game;
using popupstest::PopupsRun;

namespace {

// A rectangle of pixels of the captured frame (origin at its top-left corner), edges included.
struct Box {
    // The default box is empty, with right and bottom one less than left and top. As edges are
    // included, a box of a single pixel has left equal to right.
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left || bottom < top; }
    // `slack` widens the outer box on every side: with a slack of 1, a left edge at 9 still fits
    // an outer left edge at 10.
    bool Inside(const Box& outer, int slack = 0) const {
        return left >= outer.left - slack && right <= outer.right + slack && top >= outer.top - slack &&
               bottom <= outer.bottom + slack;
    }
    std::string ToString() const {
        return "[" + std::to_string(left) + ", " + std::to_string(top) + " .. " + std::to_string(right) +
               ", " + std::to_string(bottom) + "]";
    }
};

// The frame pixels an interface element covers.
Box FrameBox(const engine::render::RenderSystem& display, const engine::ui::RectTransform& rect) {
    auto corners = rect.GetWorldCorners();  // screen pixels, y up from the frame's bottom
    const float frameHeight = display.FrameSize().y;
    // The extremes are taken over all corners, so a rotated rectangle still gets a box that
    // encloses it.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Flips y, because frame rows count down from the top, and rounds outwards so that partly
    // covered pixels belong to the box. The 1 comes off since edges are included: x from 10.2 to
    // 20.5 gives 10 to 20, and in a frame 800 high y from 700 to 750 gives rows 50 to 99.
    return {static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(frameHeight - maxY)),
            static_cast<int>(std::ceil(maxX)) - 1, static_cast<int>(std::ceil(frameHeight - minY)) - 1};
}

// Where two frames differ.
Box Difference(const engine::render::FrameImage& a, const engine::render::FrameImage& b) {
    // Starts inside out, so the first differing pixel sets all four edges and equal frames leave a
    // box that Empty reports. Both frames must have the same size, since one index serves both.
    Box box{a.width, a.height, -1, -1};
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            bool same = true;
            // The fourth byte of a pixel is not compared, and a channel may differ by up to 2: 100
            // and 102 count as the same, 100 and 103 do not.
            for (int k = 0; k < 3; ++k) same = same && std::abs(a.rgba[i + k] - b.rgba[i + k]) <= 2;
            if (same) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// The space added at the end closes the last word. Words are measured in bytes, not in drawn
// width, and of equally long words the first is returned.
std::string LongestWord(const std::string& text) {
    std::string longest, word;
    for (char c : text + " ") {
        if (c == ' ' || c == '\n') {
            if (word.size() > longest.size()) longest = word;
            word.clear();
        } else {
            word += c;
        }
    }
    return longest;
}

struct Shot {
    const char* name;
    PopupType type;
    // Stored before the popup is shown; without a value the preference is left as it is.
    std::optional<int> gameVolume;
};

// Captures the popup once for reference, then takes further captures in which a single text is
// changed. The pixels that differ show where the letters really land, which the layout rectangles
// alone cannot tell.
void DrawAndCheck(const Shot& shot, int width, int height) {
    SCOPED_TRACE(std::string(shot.name) + " at " + std::to_string(width) + " x " + std::to_string(height));
    PopupsRun run;
    if (shot.gameVolume)
        engine::prefs::StoredPreferences::Instance().SetInt(SettingsPopup::GameVolume, *shot.gameVolume);
    auto cameraObject = run.world.loop.GetScene().CreateObject("Camera");
    auto camera = cameraObject->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(6.5f);
    camera->SetBackgroundColor(palette::Night);
    run.Show(shot.type);
    run.RunFrames(3);  // the perk icons arrive

    engine::render::RenderOptions options;
    options.mode = engine::render::DisplayMode::Offscreen;
    options.width = width;
    options.height = height;
    engine::render::RenderSystem display(options);
    // Works on the display above, so it is declared after it and destroyed before it.
    engine::ui::UiSystem ui(&display);
    auto frame = display.Capture();
    ASSERT_TRUE(frame.has_value());
    const std::string path = std::string(POPUPS_TEST_ARTIFACT_DIR) + "/popup-" + shot.name + "-" +
                             std::to_string(width) + "x" + std::to_string(height) + ".png";
    std::string error;
    EXPECT_TRUE(engine::render::WritePng(path, *frame, &error)) << error;

    auto& popup = *run.popups->GetPopup(shot.type);
    auto* panel = popup.Owner().FindChild("Panel");
    ASSERT_NE(panel, nullptr);
    const Box panelBox = FrameBox(display, *panel->GetComponentPtr<engine::ui::RectTransform>());
    // Turns font sizes from canvas units into screen pixels: a size of 20 at a factor of 0.6 is 12
    // pixels, which is below the limit of 13.
    const float scale = run.canvas->ScaleFactor();
    int checked = 0;
    for (auto& text : popup.Owner().GetComponentsInChildren<engine::ui::Text>()) {
        if (text->GetText().empty()) continue;
        SCOPED_TRACE("'" + text->GetText() + "' (" + text->Owner().Name() + ")");
        EXPECT_GE(text->GetFontSize() * scale, 13.f) << "too small to read";
        const Box own = FrameBox(display, *text->Rect());
        EXPECT_TRUE(own.Inside(panelBox)) << own.ToString() << " in " << panelBox.ToString();

        const engine::Color color = text->GetColor();
        // Only the alpha changes, so the layout stays as it was. The colour is put back before the
        // assertion, which leaves the function when it fails.
        text->SetColor(color.WithAlpha(0));
        auto without = display.Capture();
        text->SetColor(color);
        ASSERT_TRUE(without.has_value());
        const Box drawn = Difference(*frame, *without);
        ASSERT_FALSE(drawn.Empty()) << "not drawn";
        // Letters may spill one pixel over their own rectangle, but none over the panel.
        EXPECT_TRUE(drawn.Inside(own, 1))
            << "drawn at " << drawn.ToString() << ", its rectangle " << own.ToString();
        EXPECT_TRUE(drawn.Inside(panelBox)) << drawn.ToString();

        // Wrapping breaks lines between words only: the longest word fits the rectangle's width.
        const std::string full = text->GetText();
        const bool wrap = text->GetWrap();
        // Drawn on one line without wrapping, a word that is too wide runs past its rectangle and
        // shows its full width. The text and its wrapping are restored before the assertion can
        // leave the function.
        text->SetText(LongestWord(full));
        text->SetWrap(false);
        auto word = display.Capture();
        text->SetText(full);
        text->SetWrap(wrap);
        ASSERT_TRUE(word.has_value());
        const Box wordBox = Difference(*word, *without);
        // Both sides are widths less one, as edges are included. A rectangle from 100 to 199 gives
        // 99 + 1, so the word may cover at most 101 pixels.
        EXPECT_LE(wordBox.right - wordBox.left, own.right - own.left + 1)
            << "'" << LongestWord(full) << "' is wider than its rectangle";
        ++checked;
    }
    // Keeps the test from passing when the popup had hardly any text to check.
    EXPECT_GE(checked, 3);
}

}  // namespace

TEST(Popups, EveryPopupIsLegibleAtThePhoneSizeAndInA3To4Window) {
    const Shot shots[] = {{"settings", PopupType::Settings, std::nullopt},
                          {"settings-music-off", PopupType::Settings, 0},
                          {"lose", PopupType::Lose, std::nullopt},
                          {"win", PopupType::Win, std::nullopt},
                          {"perks", PopupType::Perks, std::nullopt}};
    // Five shots in two window sizes make ten runs, each with a PopupsRun of its own.
    for (auto [width, height] : {std::pair{450, 975}, std::pair{600, 800}}) {
        for (const Shot& shot : shots) DrawAndCheck(shot, width, height);
    }
}

TEST(Popups, EveryPerkTypeHasItsOwnIcon) {
    // One sheet of every icon, side by side, kept as perk-icons.png.
    std::vector<engine::render::SpritePtr> icons;
    // Goes by the name table, so a perk type added there is checked here as well.
    for (const auto& [type, name] : config::PerkTypeNames) {
        auto icon = PerkIcons::Paint(type);
        if (type == config::PerkType::None) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr) << name;
        EXPECT_EQ(icon->name, PerkIcons::KeyOf(type));
        // Each new icon is compared with those accepted before it, so every pair is compared once.
        for (const auto& other : icons)
            EXPECT_NE(other->rgba, icon->rgba) << name << " looks like " << other->name;
        icons.push_back(icon);
    }
    // The sheet relies on square icons that all have the first one's size.
    const int size = icons.front()->width;
    engine::render::FrameImage sheet;
    sheet.width = size * static_cast<int>(icons.size());
    sheet.height = size;
    sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 0);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        for (int y = 0; y < size; ++y) {
            // Copies one row of four-byte pixels. Row y of icon i starts at pixel y * sheet width
            // + i * size: with three icons of 64 pixels, row 1 of icon 2 starts at 192 + 128 =
            // 320.
            std::copy_n(&icons[i]->rgba[static_cast<std::size_t>(y) * size * 4], size * 4,
                        &sheet.rgba[(static_cast<std::size_t>(y) * sheet.width + i * size) * 4]);
        }
    }
    std::string error;
    EXPECT_TRUE(
        engine::render::WritePng(std::string(POPUPS_TEST_ARTIFACT_DIR) + "/perk-icons.png", sheet, &error))
        << error;
}
