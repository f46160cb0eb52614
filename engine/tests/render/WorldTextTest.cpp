// World-space text and partial fills, drawn offscreen and read back: where the glyphs land for each
// alignment and height, their place among the sprites, the outline, the fade of a clip, the glyph
// cache; and which part of a shape or sprite each fill method draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "OffscreenFixture.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/WorldText.h"

namespace engine::render {
namespace {

// The bounding box of the pixels near `color`, in image pixels (y down); empty when there are none.
struct Ink {
    // The bounds start inverted, the minima far beyond any image here and the maxima at -1, so the
    // first matching pixel sets all four.
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1, count = 0;
    bool Empty() const { return count == 0; }
    // Both bounds are inclusive, hence the 1: columns 60 to 139 are 80 wide. For an empty box the
    // result is a large negative number, so check Empty() first.
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    // Halves are kept: columns 60 to 139 have their centre at 99.5.
    float CentreX() const { return (left + right) * 0.5f; }
    float CentreY() const { return (top + bottom) * 0.5f; }
};

// Scans the whole image, so everything drawn in a like colour ends up in one box. Tests that
// measure several things in one capture give each its own colour. Smoothed edge pixels blended
// beyond the tolerance are left out.
Ink InkOf(const FrameImage& image, Color color, float tolerance = 0.1f) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!Near(image.At(x, y), color, tolerance)) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ++ink.count;
        }
    }
    return ink;
}

class WorldTextTest : public OffscreenTest {
  protected:
    // Puts the text on a new object of its own. The height is that of one line in world units, so
    // 1 is 20 pixels in the fixture's frame. Alignment, outline and sorting order keep their
    // defaults until a test sets them.
    Handle<WorldText> AddText(const char* name, std::string text, Vec2 position, float height,
                              Color color = Color::White()) {
        auto o = loop.GetScene().CreateObject(name);
        o->GetTransform().SetLocalPosition(position);
        auto t = o->AddComponent<WorldText>();
        t->SetText(std::move(text));
        t->SetHeight(height);
        t->SetColor(color);
        return t;
    }
};

TEST_F(WorldTextTest, Hello) {
    // "12" one world unit tall at the origin: centred on the frame's centre (100, 200).
    auto text = AddText("Count", "12", {0, 0}, 1.0f);
    FrameImage image = CaptureOrFail();
    Ink ink = InkOf(image, Color::White());
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.CentreX(), 100, 2);
    // The vertical tolerance is wider because it is the line that is centred, and digits need not
    // fill it evenly above and below.
    EXPECT_NEAR(ink.CentreY(), 200, 4);
    EXPECT_LT(ink.Height(), 20);  // digits take most of a 20-pixel line, not more
    EXPECT_GT(ink.Height(), 11);
    // The second capture must lose the ink of the first, so this also shows that a changed text
    // replaces what was drawn before.
    text->SetText("");  // nothing to draw
    EXPECT_TRUE(InkOf(CaptureOrFail(), Color::White()).Empty());
}

TEST_F(WorldTextTest, AlignmentPlacesEachLineAgainstTheObject) {
    struct Case {
        TextAlignment alignment;
        const char* name;
    };
    // The object stands at column 100 in each case. Left puts the start of the ink there, centre
    // its middle and right its end.
    for (Case c : {Case{TextAlignment::Left, "left"}, Case{TextAlignment::Center, "centre"},
                   Case{TextAlignment::Right, "right"}}) {
        SCOPED_TRACE(c.name);
        auto text = AddText("Label", "MAX", {0, 0}, 1.0f);
        text->SetAlignment(c.alignment);
        Ink ink = InkOf(CaptureOrFail(), Color::White());
        ASSERT_FALSE(ink.Empty());
        // Three letters wider than 30 pixels set the cases clearly apart: a centred text would
        // begin about 15 pixels or more left of the object, well beyond the tolerance of 3.
        EXPECT_GT(ink.Width(), 30);
        switch (c.alignment) {
            case TextAlignment::Left:
                EXPECT_NEAR(ink.left, 100, 3);
                break;
            case TextAlignment::Center:
                EXPECT_NEAR(ink.CentreX(), 100, 2);
                break;
            case TextAlignment::Right:
                EXPECT_NEAR(ink.right, 100, 3);
                break;
        }
        // The label has to be gone before the next one is captured, or the white ink of both would
        // merge into one box.
        loop.GetScene().Destroy(&text->Owner());
        loop.RunFrames(1);
    }
}

TEST_F(WorldTextTest, HeightAndTheObjectsScaleSizeTheGlyphs) {
    // The three texts show the same digit, so their ink heights can be compared directly, and each
    // has its own colour so that one capture is enough.
    auto small = AddText("Small", "8", {-2.5f, 5}, 1.0f, kRed);
    auto large = AddText("Large", "8", {2.5f, 5}, 2.0f, kGreen);
    auto scaled = AddText("Scaled", "8", {0, -5}, 1.0f, Color::White());
    // The text height stays at 1, so the threefold size can come only from the object's scale.
    scaled->GetTransform().SetLocalScale({3, 3, 1});
    FrameImage image = CaptureOrFail();
    Ink s = InkOf(image, kRed), l = InkOf(image, kGreen), x = InkOf(image, Color::White());
    ASSERT_FALSE(s.Empty() || l.Empty() || x.Empty());
    // Ink is measured in whole pixels, so the ratio is only near 2: glyphs of 14 and 29 pixels,
    // for example, give 2.07.
    EXPECT_NEAR(static_cast<float>(l.Height()) / s.Height(), 2.0f, 0.2f);
    EXPECT_NEAR(static_cast<float>(x.Height()) / s.Height(), 3.0f, 0.3f);
    EXPECT_NEAR(s.CentreX(), 50, 2);   // world x -2.5
    EXPECT_NEAR(l.CentreX(), 150, 2);  // world x 2.5
}

TEST_F(WorldTextTest, LinesStackDownwardsAroundTheObject) {
    auto one = AddText("One", "8", {-2.5f, 0}, 1.0f);
    auto two = AddText("Two", "8\n8", {2.5f, 0}, 1.0f, kGreen);
    FrameImage image = CaptureOrFail();
    Ink a = InkOf(image, Color::White()), b = InkOf(image, kGreen);
    // The second digit sits one line, 20 pixels, below the first, so the ink spans that step plus
    // one glyph: 34 pixels for a glyph of 14.
    EXPECT_NEAR(b.Height(), 20 + a.Height(), 3);  // two lines of 20 pixels
    EXPECT_NEAR(b.CentreY(), 200, 4);             // centred as a block
}

TEST_F(WorldTextTest, SortsWithSpritesAndIsCulledByLayer) {
    // A text above one box and below another, all at the same place.
    AddShape("Under", ShapeKind::Rectangle, {-2.5f, 0}, {3, 3}, kRed, 0);
    // Order 1 lies between the box at 0 and the one at 2, so texts and shapes must be sorted
    // together. Drawing all texts after the shapes would let the hidden one show through.
    AddText("Over", "8", {-2.5f, 0}, 2.0f)->SetSortingOrder(1);
    AddShape("Cover", ShapeKind::Rectangle, {2.5f, 0}, {3, 3}, kRed, 2);
    AddText("Hidden", "8", {2.5f, 0}, 2.0f, kGreen)->SetSortingOrder(1);
    // Has the same colour as the hidden text, so the single check for green ink covers both.
    auto culled = AddText("Culled", "8", {0, 6}, 2.0f, kGreen);
    culled->Owner().SetLayer(5);
    camera->SetCullingMask(~(1u << 5));
    FrameImage image = CaptureOrFail();
    Ink over = InkOf(image, Color::White());
    ASSERT_FALSE(over.Empty());
    EXPECT_NEAR(over.CentreX(), 50, 3);
    EXPECT_TRUE(InkOf(image, kGreen).Empty());  // under the cover, or culled
}

TEST_F(WorldTextTest, OutlineRimsTheGlyphsAndFadesWithThem) {
    // At 20 pixels a unit this covers the whole 200 x 400 frame, so black pixels can come only
    // from the outline.
    AddShape("Back", ShapeKind::Rectangle, {0, 0}, {10, 20}, kRed, -1);
    auto text = AddText("Count", "8", {0, 0}, 2.0f);
    const Color rim = Color::Black();
    EXPECT_TRUE(InkOf(CaptureOrFail(), rim, 0.05f).Empty());  // no outline by default
    text->SetOutlineColor(rim);
    FrameImage image = CaptureOrFail();
    Ink glyph = InkOf(image, Color::White()), outline = InkOf(image, rim, 0.05f);
    ASSERT_FALSE(outline.Empty());
    // The rim has to reach beyond the fill on the left, right and top; black merely inside the
    // glyph would not pass.
    EXPECT_LT(outline.left, glyph.left);
    EXPECT_GT(outline.right, glyph.right);
    EXPECT_LT(outline.top, glyph.top);
    // The outline colour itself stays opaque. The rim vanishes because it takes on the alpha of
    // the text colour as well.
    text->SetColor(Color::White().WithAlpha(0));
    EXPECT_TRUE(InkOf(CaptureOrFail(), rim, 0.05f).Empty());  // an invisible text has no rim either
}

TEST_F(WorldTextTest, AFadeClipOnTheObjectFadesItsTexts) {
    auto peg = loop.GetScene().CreateObject("Peg");
    auto body = peg->AddComponent<SpriteRenderer>();
    body->SetColor(kRed);
    // The label is on a child of the object that plays the clip, so the fade has to reach down the
    // hierarchy as well as the sprite beside it.
    auto label = loop.GetScene().CreateObject("Label", peg.Get())->AddComponent<WorldText>();
    label->SetText("3");
    auto clip = peg->AddComponent<ClipAnimation>();
    // Fade takes the alpha to reach and the time to reach it. The ten frames run below are enough
    // for the clip to end, so the final values can be compared exactly.
    clip->SetClip(MakeClip("break", {Effect::Fade(0, 0.1f)}));
    clip->Play();
    loop.RunFrames(10);
    EXPECT_FLOAT_EQ(label->GetColor().a, 0);
    EXPECT_FLOAT_EQ(body->GetColor().a, 0);
    // Starts from the alpha of 0 that the first clip left behind, so a text that has been faded
    // out can be brought back.
    clip->SetClip(MakeClip("appear", {Effect::Fade(1, 0.1f)}));
    clip->Play();
    loop.RunFrames(10);
    EXPECT_FLOAT_EQ(label->GetColor().a, 1);
    EXPECT_EQ(label->GetColor().r, 1);  // only the alpha moves
}

TEST_F(WorldTextTest, ANumberChangingEveryFrameRasterisesOnlyNewCharacters) {
    auto text = AddText("Damage", "0123456789", {0, 0}, 1.0f);
    // The image is not needed; drawing the text is what fills the glyph cache with the ten digits.
    CaptureOrFail();
    const std::size_t seen = display->RasterisedGlyphs();
    EXPECT_GE(seen, 10u);
    // Draws 29 numbers, from 0 to 196 * 131 = 25676. They consist of digits already in the cache
    // and the height does not change, so the count must stand still.
    for (int n = 0; n < 200; n += 7) {
        text->SetText(std::to_string(n * 131));
        CaptureOrFail();
    }
    EXPECT_EQ(display->RasterisedGlyphs(), seen);
    // The 9 is in the cache already and only the x is new, so the count rises by one, not by two.
    text->SetText("x9");  // one new character
    CaptureOrFail();
    EXPECT_EQ(display->RasterisedGlyphs(), seen + 1);
}

TEST(NullDisplay, WorldTextsAndFillsDrawNothingAndCostNothing) {
    testkit::TestLoop loop;
    RenderSystem display(RenderOptions{.mode = DisplayMode::Null});
    loop.Loop().AddSystem(&display);
    auto o = loop.GetScene().CreateObject("Label");
    o->AddComponent<WorldText>()->SetText("Lv 2");
    auto bar = o->AddComponent<SpriteRenderer>();
    // A partial radial fill is set so that the null display also meets a sprite that needs more
    // than a plain rectangle.
    bar->SetFillMethod(FillMethod::Radial360);
    bar->SetFillAmount(0.3f);
    loop.RunFrames(3);
    EXPECT_FALSE(display.Capture().has_value());
    // Zero after three frames means that no glyph was prepared for a text that nobody will see.
    EXPECT_EQ(display.RasterisedGlyphs(), 0u);
    loop.Loop().RemoveSystem(&display);
}

// ---- Fills ----------------------------------------------------------------------------------------

TEST(Fill, AmountIsClampedAndNotANumberReadsAsFull) {
    SpriteRenderer r;
    EXPECT_EQ(r.GetFillMethod(), FillMethod::None);
    EXPECT_FLOAT_EQ(r.GetFillAmount(), 1);
    struct Case {
        float set;
        float read;
    };
    // NaN needs a case of its own, since its comparisons are all false and a plain clamp would let
    // it through. The same component is used throughout, so the closing 0 also shows that an empty
    // fill can follow a full one.
    for (Case c :
         {Case{0.25f, 0.25f}, Case{-1, 0}, Case{3, 1}, Case{std::numeric_limits<float>::quiet_NaN(), 1},
          Case{std::numeric_limits<float>::infinity(), 1}, Case{0, 0}}) {
        r.SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(r.GetFillAmount(), c.read) << c.set;
    }
}

TEST(Fill, RatioOfAValueToItsMaximumIsFullWhenThereIsNothingToReach) {
    struct Case {
        float value, maximum, ratio;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A maximum of zero, below zero or NaN counts as reached and gives 1, where dividing would
    // give 0 / 0 = NaN or 3 / 0 = infinity. A NaN value reads as full too, and other results are
    // held to 0..1.
    for (Case c : {Case{2, 4, 0.5f}, Case{5, 4, 1}, Case{-1, 4, 0}, Case{0, 0, 1}, Case{3, 0, 1},
                   Case{1, -2, 1}, Case{nan, 4, 1}, Case{1, nan, 1}}) {
        float ratio = FillRatio(c.value, c.maximum);
        EXPECT_FALSE(std::isnan(ratio));
        EXPECT_FLOAT_EQ(ratio, c.ratio) << c.value << " of " << c.maximum;
    }
}

// A 4 x 4 unit box at the centre covers image pixels 60..140 x 160..240; these are the centres of
// its four quadrants and the middles of its left and right edges.
struct Probe {
    const char* name;
    int x, y;
};
// Each point is 20 pixels off both centre lines, about 28 from the middle. That is inside a circle
// of radius 40, so the same four points serve every shape.
constexpr Probe kTopLeft{"top left", 80, 180}, kTopRight{"top right", 120, 180},
    kBottomRight{"bottom right", 120, 220}, kBottomLeft{"bottom left", 80, 220};

TEST_F(OffscreenTest, FillMethodsDrawTheirPartOfEveryShape) {
    struct Case {
        const char* name;
        FillMethod method;
        float amount;
        bool topLeft, topRight, bottomRight, bottomLeft;
    };
    // None ignores the amount, so 0.1 still draws everything. Horizontal fills from the left: half
    // of 60..140 ends at column 100. Radial360 starts at the top and runs clockwise, so a quarter
    // is the top right, a half adds the bottom right and three quarters add the bottom left.
    const Case cases[] = {
        {"whole", FillMethod::None, 0.1f, true, true, true, true},
        {"horizontal half", FillMethod::Horizontal, 0.5f, true, false, false, true},
        {"horizontal empty", FillMethod::Horizontal, 0.0f, false, false, false, false},
        {"horizontal full", FillMethod::Horizontal, 1.0f, true, true, true, true},
        {"radial quarter", FillMethod::Radial360, 0.25f, false, true, false, false},
        {"radial half", FillMethod::Radial360, 0.5f, false, true, true, false},
        {"radial three quarters", FillMethod::Radial360, 0.75f, false, true, true, true},
        {"radial full", FillMethod::Radial360, 1.0f, true, true, true, true},
        {"radial empty", FillMethod::Radial360, 0.0f, false, false, false, false},
    };
    auto sprite = std::make_shared<Sprite>();
    sprite->width = sprite->height = 2;
    sprite->pixelsPerUnit = 1;
    // Four pixels of four bytes, all 255, make opaque white; tinted green it looks the same as the
    // plain shapes.
    sprite->rgba.assign(16, 255);
    for (ShapeKind shape :
         {ShapeKind::Rectangle, ShapeKind::RoundedRectangle, ShapeKind::Circle, ShapeKind::Sprite}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", shape " + std::to_string(static_cast<int>(shape)));
            auto r = AddShape("Bar", shape, {0, 0}, {4, 4}, kGreen);
            if (shape == ShapeKind::Sprite) r->SetSprite(sprite);
            r->SetFillMethod(c.method);
            r->SetFillAmount(c.amount);
            FrameImage image = CaptureOrFail();
            for (auto [probe, drawn] :
                 {std::pair{kTopLeft, c.topLeft}, std::pair{kTopRight, c.topRight},
                  std::pair{kBottomRight, c.bottomRight}, std::pair{kBottomLeft, c.bottomLeft}}) {
                EXPECT_TRUE(PixelIs(image, probe.x, probe.y, drawn ? kGreen : kBackground)) << probe.name;
            }
            // Without this the next case would be drawn over the old bar, whose pixels would show
            // through wherever the new fill leaves a gap.
            loop.GetScene().Destroy(&r->Owner());
            loop.RunFrames(1);
        }
    }
}

TEST_F(OffscreenTest, HorizontalFillShowsTheLeftPartOfTheImageAndRadialCutsAtItsAngle) {
    // The left half of the checker is red: a 0.5 fill shows exactly that half.
    auto sprite = AddShape("Bar", ShapeKind::Sprite, {0, 5}, {4, 2}, Color::White());
    auto checker = std::make_shared<Sprite>();
    checker->width = 4;
    checker->height = 1;
    checker->pixelsPerUnit = 1;
    // A single row of two red and two green pixels. Stretched over columns 60 to 140, each is 20
    // pixels wide and the colours meet at column 100, just where the half fill ends.
    for (int x = 0; x < 4; ++x) {
        Color c = x < 2 ? kRed : kGreen;
        for (float v : {c.r, c.g, c.b, c.a}) checker->rgba.push_back(static_cast<std::uint8_t>(v * 255));
    }
    sprite->SetSprite(checker);
    sprite->SetFillMethod(FillMethod::Horizontal);
    sprite->SetFillAmount(0.5f);
    // A radial eighth: from the top clockwise to 45 degrees.
    auto pie = AddShape("Pie", ShapeKind::Circle, {0, -4}, {8, 8}, kRed);
    pie->SetFillMethod(FillMethod::Radial360);
    pie->SetFillAmount(0.125f);
    FrameImage image = CaptureOrFail();
    EXPECT_TRUE(PixelIs(image, 70, 100, kRed));
    // Tells cutting from squeezing: if the whole image were squeezed into the filled half, red
    // would end at column 80 and this pixel would be green.
    EXPECT_TRUE(PixelIs(image, 95, 100, kRed));
    EXPECT_TRUE(PixelIs(image, 110, 100, kBackground));  // the green half is not drawn
    // Pie centre at image (100, 280), radius 80 pixels.
    EXPECT_TRUE(PixelIs(image, 110, 230, kRed));         // just right of the top: inside
    // 40 right and 50 up from the centre is about 64 pixels away, inside the radius, and short of
    // the 45-degree cut.
    EXPECT_TRUE(PixelIs(image, 140, 230, kRed));         // about 38 degrees
    EXPECT_TRUE(PixelIs(image, 150, 270, kBackground));  // about 80 degrees: outside
    // The mirror image of the first probe, at about 349 degrees clockwise. It would be filled if
    // the sweep ran the other way or were centred on the top.
    EXPECT_TRUE(PixelIs(image, 90, 230, kBackground));   // left of the top
}

}  // namespace
}  // namespace engine::render
