/*
 * Paints the backdrop layers and board pictures into rasters and keeps the finished sprites in
 * static maps. On a miss, BackdropLayer sizes a raster, takes the colours from ThemeOf, runs the
 * painter for the wanted layer and stores the resulting sprite; BoardPicture does the same through
 * PaintBoard. The landscape painters draw their outlines with Ridge, and whatever stands on a
 * ridge asks it for the height again with the same phase. Placement ties pictures to the world:
 * its height sets the raster's rows, and its lower edge decides where the ground line falls in the
 * near layer.
 */
#include "LevelArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/core/MainThread.h"
#include "palette/Palette.h"
#include "raster/Raster.h"

namespace game::level_art {
namespace {

using engine::Color;
using engine::render::SpritePtr;

constexpr float kPi = 3.14159265358979f;
// Raster sizes and the sprites made from them use this same scale, so a picture of 640 by 232
// pixels comes out as 8 by 2.9 world units. Sizes given in plain pixels below look smaller if it
// grows.
constexpr float kPixelsPerUnit = 80;

// A ridge line that repeats every `width` pixels: a sum of sines with whole numbers of periods.
struct Ridge {
    float base;                                  // rows from the top
    std::array<std::pair<int, float>, 3> waves;  // (periods across the width, amplitude in rows)
    // Rows count downward, so a smaller result is a higher peak. The phase is multiplied by k
    // along with x, which slides the whole outline sideways without changing its shape. Since k is
    // whole, x = width adds full turns to each sine and gives the height at x = 0 again; a
    // fractional k would leave a step at the seam.
    float Height(float x, float width, float phase = 0) const {
        float y = base;
        for (auto [k, a] : waves) y += a * std::sin(2 * kPi * static_cast<float>(k) * x / width + phase * k);
        return y;
    }
};

// The glow colours the sun or moon, the accent marks small details such as flowers, dune
// highlights and the board's dots, and stars chooses between a starry sky and drifting clouds in
// PaintClouds.
struct Theme {
    Color skyTop, skyBottom, glow, far, mid, near, accent, boardTop, boardBottom;
    bool stars;
};

// Scales the three colour channels and leaves alpha alone, so by = 0.55 keeps 45 percent of the
// brightness. It expects by between 0 and 1.
constexpr Color Darker(Color c, float by) {
    return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a};
}

// Every colour is one of the game's palette, mixed or darkened, so backdrops and board sit with the
// interface.
const Theme& ThemeOf(int theme) {
    using namespace palette;
    static const std::array<Theme, 3> themes{{
        // 1: a meadow at dusk.
        {Color::Lerp(Deep, Experience, 0.25f), Color::Lerp(Primary, Health, 0.35f), Coin,
         Color::Lerp(Outline, Experience, 0.3f), Darker(Secondary, 0.55f), Darker(Success, 0.45f), Coin,
         Color::Lerp(Deep, Panel, 0.4f), Night, false},
        // 2: a forest at night.
        {Night, Color::Lerp(PanelRaised, Secondary, 0.2f), TextPrimary, Panel, Darker(Slime, 0.68f),
         Darker(Success, 0.6f), Secondary, Color::Lerp(Night, Secondary, 0.08f), Night, true},
        // 3: a canyon in the desert.
        {Color::Lerp(Deep, Experience, 0.4f), Color::Lerp(Primary, Coin, 0.3f),
         Color::Lerp(Coin, TextPrimary, 0.5f), Color::Lerp(Health, Deep, 0.45f), Darker(Primary, 0.3f),
         Darker(Color::Lerp(Primary, Health, 0.4f), 0.55f), Coin, Color::Lerp(Deep, Health, 0.1f), Night,
         false},
    }};
    // An out-of-range theme takes the nearest entry's colours: 0 gives the first, 7 the third. The
    // painters compare the unclamped number with 1, 2 and 3 to choose shapes, so callers should
    // still pass 1 to 3.
    return themes[static_cast<std::size_t>(std::clamp(theme, 1, 3) - 1)];
}

// Rounds to the nearest pixel and returns at least 1, so that even a zero height yields a raster
// with one row.
int PixelsOf(float units) {
    return std::max(1, static_cast<int>(std::lround(units * kPixelsPerUnit)));
}

// The glow is built from six faint discs with radii from 52 down to 17 pixels; they overlap, so it
// thickens toward the centre. In theme 2 a disc in the sky's top colour, shifted right and up,
// covers most of the moon.
void PaintSky(Raster& r, const Theme& t, int theme) {
    r.VerticalGradient(t.skyTop, t.skyBottom);
    float cx = r.Width() * 0.68f, cy = r.Height() * 0.42f;
    // A soft glow around the sun or the moon.
    for (int i = 6; i >= 1; --i) r.Disc(cx, cy, 10.0f + 7.0f * i, t.glow.WithAlpha(0.05f));
    r.Disc(cx, cy, 16, t.glow);
    if (theme == 2) r.Disc(cx + 6, cy - 4, 13, t.skyTop.WithAlpha(0.85f));  // a crescent
}

void PaintClouds(Raster& r, const Theme& t, int theme) {
    // The seed depends on the theme alone, so a theme's stars or clouds are scattered the same way
    // on each run. Adding or removing a draw shifts all the ones after it.
    std::mt19937 rng(1234u + static_cast<unsigned>(theme));
    std::uniform_real_distribution<float> u(0, 1);
    if (t.stars) {
        for (int i = 0; i < 90; ++i) {
            float x = u(rng) * r.Width(), y = u(rng) * r.Height() * 0.7f;
            r.Disc(x, y, 0.6f + u(rng) * 1.0f, Color::White().WithAlpha(0.4f + 0.5f * u(rng)));
        }
    } else {
        Color cloud = Color::Lerp(t.skyBottom, Color::White(), 0.55f).WithAlpha(0.35f);
        for (int i = 0; i < 7; ++i) {
            float x = u(rng) * r.Width(), y = (0.15f + 0.4f * u(rng)) * r.Height();
            // Five discs form one cloud: offsets -26, -13, 0, 13 and 26, radii 6, 8, 10, 8 and 6,
            // with the outer ones sitting up to 6 rows lower.
            for (int k = 0; k < 5; ++k) {
                r.Disc(x + (k - 2) * 13.0f, y + std::fabs(k - 2.0f) * 3.0f,
                       10.0f - std::fabs(k - 2.0f) * 2.0f, cloud);
            }
        }
    }
}

void PaintFar(Raster& r, const Theme& t, int theme) {
    float w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
    Ridge ridge{h * 0.45f, {{{2, h * 0.16f}, {5, h * 0.08f}, {11, h * 0.03f}}}};
    for (int x = 0; x < r.Width(); ++x) {
        // The phase depends on the theme, so the three themes show the same range of hills slid to
        // different places.
        float top = ridge.Height(static_cast<float>(x), w, 0.7f * theme);
        // Rounding to steps of 0.12 h turns the curve into terraces. With h = 108 a step is 12.96
        // rows, so row 48.6 is 3.75 steps and becomes 4, which is row 51.84.
        if (theme == 3) top = std::round(top / (h * 0.12f)) * (h * 0.12f);  // flat-topped mesas
        r.FillBelow(x, top, t.far);
        // Whitens the top three rows where the ridge rises above 0.36 h, giving the high peaks
        // snow caps.
        if (theme == 2 && top < h * 0.36f) {
            for (int y = static_cast<int>(top); y < static_cast<int>(top) + 3; ++y)
                r.Blend(x, y, Color::White(), 0.55f);
        }
    }
}

void PaintMid(Raster& r, const Theme& t, int theme) {
    float w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
    Ridge ridge{h * 0.62f, {{{3, h * 0.1f}, {7, h * 0.05f}, {13, h * 0.02f}}}};
    // The phase 1.3 is repeated in the calls below that place pines, trees and highlights; change
    // one alone and they float above the ridge or sink into it.
    for (int x = 0; x < r.Width(); ++x) r.FillBelow(x, ridge.Height(static_cast<float>(x), w, 1.3f), t.mid);
    if (theme == 2) {  // pines along the ridge
        for (int i = 0; i < 26; ++i) {
            float x = w * (static_cast<float>(i) + 0.3f * std::sin(i * 2.1f)) / 26.0f;
            // The extra 4 rows sink the foot of the pine into the hill, so no gap shows where the
            // ridge slopes beneath it.
            float base = ridge.Height(x, w, 1.3f) + 4;
            float tall = h * (0.35f + 0.12f * std::sin(i * 1.7f));
            r.Spike(x, base - tall, base, tall * 0.28f, Darker(t.mid, 0.25f));
        }
    } else if (theme == 1) {  // round trees
        for (int i = 0; i < 12; ++i) {
            // Trees stand in the middle of twelve equal slots. At 640 pixels the first centre is
            // about 27 pixels from the edge and the largest radius is 9, so no tree crosses the
            // seam.
            float x = w * (static_cast<float>(i) + 0.5f) / 12.0f;
            float base = ridge.Height(x, w, 1.3f);
            r.Disc(x, base - 6, 7 + 2 * std::sin(i * 2.3f), Darker(t.mid, 0.2f));
        }
    } else {  // dune highlights
        for (int x = 0; x < r.Width(); ++x) {
            float top = ridge.Height(static_cast<float>(x), w, 1.3f);
            r.Blend(x, static_cast<int>(top) + 1, t.accent, 0.35f);
        }
    }
}

void PaintNear(Raster& r, const Theme& t, int theme) {
    float w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
    // The ground line where the hero stands, in rows from the top of this image.
    const LayerPlacement p = Placement(Layer::Near);
    // Turns the world ground line into a row: the image's upper edge is at 3.1 + 0.6 = 3.7, and
    // (3.7 - 3.42) * 80 = 22.4 rows below it. The ridge strays at most 2.2 rows from there, so
    // characters appear to stand on it.
    float ground = (p.bottom + p.height - kGroundY) * kPixelsPerUnit;
    Ridge ridge{ground, {{{4, 1.2f}, {9, 0.6f}, {17, 0.4f}}}};
    for (int x = 0; x < r.Width(); ++x) {
        float top = ridge.Height(static_cast<float>(x), w);
        r.FillBelow(x, top, t.near);
        r.Blend(x, static_cast<int>(top), Color::Lerp(t.near, Color::White(), 0.3f), 0.8f);
        for (int y = static_cast<int>(top) + 6; y < r.Height(); ++y) {
            // Shades the soil darker with depth. The first row can lie slightly above the start
            // because top is truncated: for top = 22.4, y = 28 gives -0.4, which the clamp turns
            // into 0.
            r.Blend(x, y, Darker(t.near, 0.35f), std::clamp((y - top - 6) / (h - top), 0.0f, 1.0f));
        }
    }
    // Tufts, flowers or stones along the ground, repeating with the image.
    for (int i = 0; i < 40; ++i) {
        // The sine moves each item up to 0.3 of a slot off centre, so the row looks uneven while
        // the centres stay inside their slots, clear of the image's edges.
        float x = w * (static_cast<float>(i) + 0.5f + 0.3f * std::sin(i * 3.7f)) / 40.0f;
        float top = ridge.Height(x, w);
        if (theme == 3) {
            r.Disc(x, top + 1, 2.5f + 1.5f * std::fabs(std::sin(i * 1.3f)), Darker(t.near, 0.3f));
        } else {
            r.Spike(x, top - 5, top + 1, 2, Darker(t.near, 0.25f));
            if (i % 3 == 0) r.Disc(x + 3, top - 2, 1.6f, t.accent);
        }
    }
}

SpritePtr PaintBoard(int theme) {
    const Theme& t = ThemeOf(theme);
    Raster r(232, 332);
    r.VerticalGradient(t.boardTop, t.boardBottom);
    // Faint diagonal bands and a grid of dots: texture without competing with pegs and balls.
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x) {
            // The sum x + y is constant along a diagonal, so sums 0 to 13 are lightened, 14 to 27
            // are left alone, and so on.
            if (((x + y) / 14) % 2 == 0) r.Blend(x, y, Color::White(), 0.018f);
        }
    }
    for (int y = 8; y < r.Height(); y += 16) {
        for (int x = 8; x < r.Width(); x += 16)
            r.Disc(static_cast<float>(x), static_cast<float>(y), 0.9f, t.accent.WithAlpha(0.09f));
    }
    return r.ToSprite("board" + std::to_string(theme), kPixelsPerUnit);
}

}  // namespace

// Nearer layers have higher speeds and sorting orders, which gives the parallax and the right
// overlap. The sky's speed of 0 means that it gets no scroller in the level template.
LayerPlacement Placement(Layer layer) {
    switch (layer) {
        case Layer::Sky:
            return {3.1f, 2.9f, 0, 0, -100};
        case Layer::Clouds:
            return {3.1f, 2.9f, 0.01f, 0.005f, -99};
        case Layer::Far:
            return {3.45f, 1.35f, 0.015f, 0.01f, -98};
        case Layer::Mid:
            return {3.3f, 1.05f, 0.03f, 0.04f, -97};
        case Layer::Near:
            return {3.1f, 0.6f, 0.06f, 0.1f, -96};
    }
    return {};
}

SpritePtr BackdropLayer(int theme, Layer layer) {
    ENGINE_ASSERT_MAIN_THREAD();
    static std::map<std::pair<int, int>, SpritePtr> cache;
    // The reference creates an empty slot for a new pair, and an empty slot means not painted yet.
    // The map has no lock, hence the main thread check above.
    auto& slot = cache[{theme, static_cast<int>(layer)}];
    if (!slot) {
        Raster r(PixelsOf(kBackdropWidth), PixelsOf(Placement(layer).height), true);
        const Theme& t = ThemeOf(theme);
        switch (layer) {
            case Layer::Sky:
                PaintSky(r, t, theme);
                break;
            case Layer::Clouds:
                PaintClouds(r, t, theme);
                break;
            case Layer::Far:
                PaintFar(r, t, theme);
                break;
            case Layer::Mid:
                PaintMid(r, t, theme);
                break;
            case Layer::Near:
                PaintNear(r, t, theme);
                break;
        }
        // Indexed by the enum's value, so the names must keep the order of Layer.
        static const char* const kNames[] = {"sky", "clouds", "far", "mid", "near"};
        const char* name = kNames[static_cast<int>(layer)];
        slot = r.ToSprite("backdrop" + std::to_string(theme) + "-" + name, kPixelsPerUnit);
    }
    return slot;
}

SpritePtr BoardPicture(int theme) {
    ENGINE_ASSERT_MAIN_THREAD();
    static std::map<int, SpritePtr> cache;
    // Same scheme as BackdropLayer, keyed by the theme alone.
    auto& slot = cache[theme];
    if (!slot) slot = PaintBoard(theme);
    return slot;
}

}  // namespace game::level_art
