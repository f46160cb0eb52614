/*
 * Paints the equipment icons in code and offers them to the asset system under string keys.
 * Register adds one loader per kind and level; when a loader runs, it calls Icon, which paints a
 * badge for the level, then the equipment on top, and caches the sprite. Levels are grouped into
 * four tiers that drive the badge colour and the details. Painting order matters, since later
 * shapes cover earlier ones; y grows downwards. The cache has no lock, so Icon must run on the
 * main thread.
 */
#include "core/level/EquipmentIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/AssetSystem.h"
#include "engine/core/MainThread.h"
#include "palette/Palette.h"
#include "raster/Raster.h"

namespace game::equipment_icons {
namespace {

using engine::Color;
using engine::Vec2;
using namespace game::palette;

constexpr float kPi = 3.14159265358979f;
constexpr Color Wood = Color::Rgba(0x9a6238ff);  // the palette's orange, darkened and warmed

constexpr Color Darker(Color c, float by) {
    return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a};
}
// The source's alpha is put back, so blending with white changes only the colour.
Color Lighter(Color c, float by) {
    return Color::Lerp(c, Color::White(), by).WithAlpha(c.a);
}

// Levels 1-3, 4-6, 7-9 and the last one.
int TierOf(int level) {
    // Integer division groups by three: level 4 gives 3 / 3 = 1, level 9 gives 8 / 3 = 2. The
    // result must stay within 0..3, as TierColor uses it as an array index.
    return level >= kIconLevels ? 3 : (level - 1) / 3;
}
Color TierColor(int tier) {
    static const std::array<Color, 4> colors{Lighter(Outline, 0.25f), Secondary, Coin, Experience};
    return colors[static_cast<std::size_t>(tier)];
}

// Points of a star around (cx, cy), the first one straight up.
std::vector<Vec2> Star(float cx, float cy, float outer, float inner, int points) {
    std::vector<Vec2> out;
    // Outer and inner points alternate in steps of pi / points; with 4 points that is 45 degrees,
    // and i = 2 lies at (cx + outer, cy).
    for (int i = 0; i < points * 2; ++i) {
        float a = kPi * static_cast<float>(i) / static_cast<float>(points);
        float r = i % 2 == 0 ? outer : inner;
        out.push_back({cx + std::sin(a) * r, cy - std::cos(a) * r});
    }
    return out;
}

void PaintBadge(Raster& r, int level) {
    const int tier = TierOf(level);
    const Color c = TierColor(tier);
    const float centre = kIconPixels / 2.0f;
    if (tier == 3) {  // the last level glows
        // Radii 19.8, 18.6, 17.4 and 16.2; the badge disc of radius 18 is then painted over the
        // middle, leaving the glow around the rim.
        for (int i = 4; i >= 1; --i)
            r.Disc(centre, centre, 15.0f + static_cast<float>(i) * 1.2f, c.WithAlpha(0.12f));
    }
    r.Disc(centre, centre, 18, Darker(c, 0.72f));
    r.Ring(centre, centre, 16.2f, 18.6f, c);
    // Pips along the lower rim: one, two or three within a tier; the last level has a star.
    const int step = tier == 3 ? 0 : (level - 1) % 3;
    if (tier == 3) {
        r.Polygon(Star(centre, centre + 16.0f, 3.8f, 1.6f, 5), Lighter(c, 0.5f));
        return;
    }
    for (int i = 0; i <= step; ++i) {
        // Angles are centred on pi / 2, the bottom of the badge. Level 6 has step 2 and three
        // pips, at -0.45, 0 and +0.45 radians from it; level 4 has one right at the bottom.
        float a = kPi / 2 + (static_cast<float>(i) - static_cast<float>(step) / 2) * 0.45f;
        r.Disc(centre + std::cos(a) * 16.1f, centre + std::sin(a) * 16.1f, 2.2f, Lighter(c, 0.55f));
    }
}

// The metal of blades and tips: steel tinted towards the tier's colour as the level grows.
Color Metal(int level) {
    // The tier colour's share goes from 0.18 in the first tier to 0.48 in the last.
    return Color::Lerp(Peg, TierColor(TierOf(level)), 0.18f + 0.1f * static_cast<float>(TierOf(level)));
}

void PaintMagicWand(Raster& r, int level) {
    const Color gem = Lighter(Experience, 0.1f * static_cast<float>(TierOf(level)));
    // A short rod with a big star-shaped gem: the star is what sets it apart from the spear.
    r.Capsule({13, 29}, {23, 18}, 2.4f, Darker(Wood, 0.25f));
    // Narrower than the dark stroke beneath, which stays visible as an outline.
    r.Capsule({13, 29}, {23, 18}, 1.5f, Wood);
    r.Capsule({21, 20}, {23.5f, 17.5f}, 2.7f, Coin);  // the collar under the gem
    // Six faint discs of radius 10 down to 5 overlap towards the centre, so the glow fades
    // outwards.
    for (int i = 0; i < 6; ++i) r.Disc(25.5f, 14.5f, 10.0f - static_cast<float>(i), gem.WithAlpha(0.08f));
    r.Polygon(Star(25.5f, 14.5f, 8.5f, 3.4f, 4), gem);
    r.Polygon(Star(25.5f, 14.5f, 4.0f, 1.5f, 4), Lighter(gem, 0.6f));
    if (TierOf(level) >= 1) {  // sparkles from the second tier on
        r.Polygon(Star(13, 12, 3.0f, 1.0f, 4), TextPrimary.WithAlpha(0.9f));
        r.Polygon(Star(31, 26, 2.4f, 0.8f, 4), TextPrimary.WithAlpha(0.8f));
    }
}

void PaintJavelin(Raster& r, int level) {
    // A long thin shaft with a broad, long spearhead.
    const Vec2 tail{8, 32}, head{23.5f, 16.5f};
    r.Capsule(tail, head, 1.6f, Darker(Wood, 0.3f));
    r.Capsule(tail, head, 0.9f, Wood);
    // d runs along the shaft and n across it, so the parts below are placed by offsets from the
    // axis and follow if `tail` or `head` moves.
    const Vec2 d = (head - tail).Normalized(), n{-d.y, d.x};
    const Vec2 base = head - d * 1.0f, point = head + d * 12.5f;
    const Color metal = Metal(level);
    r.Polygon({base + n * 4.6f, point, base - n * 4.6f, base - d * 2.5f}, Darker(metal, 0.3f));
    r.Polygon({base + n * 3.2f, point - d * 1.5f, base - n * 0.2f}, metal);
    r.Capsule(base - d * 2.0f, base - d * 4.0f, 1.9f, Darker(Health, 0.2f));  // the binding
    // Fletching at the tail.
    const Color feather = TierOf(level) >= 2 ? Coin : Secondary;
    for (float side : {1.0f, -1.0f}) {
        Vec2 root = tail + d * 4.0f;
        r.Polygon(
            {root, root + n * (4.2f * side) - d * 2.5f, root + n * (4.2f * side) - d * 6.5f, root - d * 4.5f},
            feather);
    }
}

void PaintSword(Raster& r, int level) {
    const Vec2 hilt{13, 27}, tip{30, 10};
    const Vec2 d = (tip - hilt).Normalized(), n{-d.y, d.x};
    const Color metal = Metal(level);
    // The blade is painted before the guard, which covers its square base.
    r.Polygon({hilt + n * 3.0f, tip - d * 3.5f + n * 3.0f, tip, tip - d * 3.5f - n * 3.0f, hilt - n * 3.0f},
              Darker(metal, 0.35f));
    r.Polygon({hilt + n * 1.6f, tip - d * 3.5f + n * 1.6f, tip - d * 0.8f, hilt}, metal);  // the lit edge
    r.Capsule(hilt + n * 6.0f, hilt - n * 6.0f, 1.9f, Coin);                               // the guard
    r.Capsule(hilt, hilt - d * 6.0f, 1.8f, Darker(Wood, 0.2f));                            // the grip
    r.Disc(hilt.x - d.x * 7.5f, hilt.y - d.y * 7.5f, 2.6f, Coin);                          // the pommel
    if (TierOf(level) >= 2) r.Disc(hilt.x, hilt.y, 1.6f, Health);  // a gem in the guard
}

// A round flask with a neck and a cork: `liquid` fills its lower part.
void PaintFlask(Raster& r, Color liquid, float cx, float cy, float radius) {
    // (cx, cy) is the centre of the round body. The neck reaches 2 pixels into it and the cork
    // half a pixel into the neck, so no gap shows between them.
    const Color glass = Lighter(Panel, 0.55f);
    r.Polygon({{cx - 3.2f, cy - radius - 6},
               {cx + 3.2f, cy - radius - 6},
               {cx + 3.2f, cy - radius + 2},
               {cx - 3.2f, cy - radius + 2}},
              glass);
    r.Disc(cx, cy, radius, glass);
    r.Disc(cx, cy + 0.8f, radius - 1.8f, liquid);
    r.Disc(cx - radius * 0.4f, cy - radius * 0.35f, radius * 0.22f,
           TextPrimary.WithAlpha(0.7f));  // the shine
    r.Polygon({{cx - 4, cy - radius - 10},
               {cx + 4, cy - radius - 10},
               {cx + 3.4f, cy - radius - 5.5f},
               {cx - 3.4f, cy - radius - 5.5f}},
              Wood);
}

void PaintHealPotion(Raster& r, int level) {
    PaintFlask(r, Health, 20, 24, 10.5f);
    const Color cross = TierOf(level) >= 2 ? Lighter(Coin, 0.4f) : TextPrimary;
    r.Capsule({20, 20.5f}, {20, 28.5f}, 1.7f, cross);
    r.Capsule({16, 24.5f}, {24, 24.5f}, 1.7f, cross);
}

void PaintPoisonVial(Raster& r, int level) {
    // A tall vial, its green brew bubbling; more bubbles as it grows stronger.
    const Color glass = Lighter(Panel, 0.55f);
    r.Capsule({20, 15}, {20, 30}, 7.5f, glass);
    r.Capsule({20, 19}, {20, 30}, 5.8f, Success);
    r.Polygon({{16.5f, 5}, {23.5f, 5}, {23, 9.5f}, {17, 9.5f}}, Wood);
    r.Polygon({{17, 9.5f}, {23, 9.5f}, {23, 11}, {17, 11}}, glass);
    const int bubbles = 2 + TierOf(level);
    for (int i = 0; i < bubbles; ++i) {
        // (i * 5) % 7 scatters the bubbles without randomness: x is 17, 22, 20, 18, 23 for i from
        // 0 to 4, while each one sits 2.6 higher than the last.
        float x = 17.0f + static_cast<float>((i * 5) % 7);
        float y = 27.0f - static_cast<float>(i) * 2.6f;
        r.Ring(x, y, 0.6f, 1.5f, Lighter(Success, 0.6f));
    }
    r.Capsule({16.5f, 17}, {16.5f, 24}, 0.9f, TextPrimary.WithAlpha(0.6f));  // the shine
}

}  // namespace

std::string Key(config::EquipmentType type, int level) {
    return "Equipment/" + std::string(config::EnumName(type)) + "_" + std::to_string(level);
}

engine::render::SpritePtr Icon(config::EquipmentType type, int level) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Clamped before the cache lookup, so level 0 shares the entry of level 1 and no extra sprite
    // is painted.
    level = std::clamp(level, 1, kIconLevels);
    static std::map<std::pair<config::EquipmentType, int>, engine::render::SpritePtr> cache;
    // A new key inserts a null sprite, which the test below takes as not painted yet. The
    // reference stays valid, as map nodes do not move.
    auto& slot = cache[{type, level}];
    if (slot) return slot;
    Raster r(kIconPixels, kIconPixels);
    PaintBadge(r, level);
    switch (type) {
        case config::EquipmentType::MagicWand:
            PaintMagicWand(r, level);
            break;
        case config::EquipmentType::Javelin:
            PaintJavelin(r, level);
            break;
        case config::EquipmentType::Sword:
            PaintSword(r, level);
            break;
        case config::EquipmentType::HealPotion:
            PaintHealPotion(r, level);
            break;
        case config::EquipmentType::PoisonVial:
            PaintPoisonVial(r, level);
            break;
        case config::EquipmentType::None:
            break;
    }
    slot = r.ToSprite(Key(type, level), kIconPixels / kIconWorldSize);
    return slot;
}

void Register() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto& catalogue = engine::assets::AssetSystem::Instance();
    for (const auto& [type, name] : config::EquipmentTypeNames) {
        if (type == config::EquipmentType::None) continue;
        for (int level = 1; level <= kIconLevels; ++level) {
            // Captured by copy because the loader outlives the loop; `type = type` is needed since
            // a C++17 lambda cannot capture a structured binding by name. Nothing is painted until
            // the loader runs.
            catalogue.RegisterLoader(Key(type, level), [type = type, level] {
                return std::make_shared<engine::render::SpriteAsset>(Icon(type, level));
            });
        }
    }
}

}  // namespace game::equipment_icons
