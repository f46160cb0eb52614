/*
 * Paints the perk icons in code and offers them to the asset system as sprites. Register adds one
 * loader per named perk type under the key from KeyOf; when a loader runs it calls Paint, which
 * draws the icon on first use and hands back the cached sprite after that. PaintIcon chooses the
 * drawing: a coloured badge first, then the symbol over it. All shapes are given as fractions of
 * the icon's width, which IconPainter scales to pixels.
 */
#include "core/ui/PerkIcons.h"

#include <cmath>
#include <map>
#include <memory>

#include "engine/core/MainThread.h"
#include "engine/render/Sprite.h"
#include "palette/Palette.h"
#include "raster/Raster.h"

namespace game {

using config::PerkType;
using engine::Color;
using engine::Vec2;

namespace {

constexpr int kIconPixels = 128;
constexpr Color kInk = Color::Rgba(0xfffaf0ff);
constexpr Color kShadow = Color::Rgba(0x0f142499);

// Scales the colour channels and keeps alpha: by = 0.35 leaves 65% of each channel.
Color Darker(Color c, float by) {
    return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a};
}

// Paints in unit coordinates (0..1 across the icon, y down) on a square raster.
class IconPainter {
  public:
    explicit IconPainter(Raster& raster) : _r(raster), _s(static_cast<float>(raster.Width())) {}
    void Circle(Vec2 c, float radius, Color color) { _r.Disc(c.x * _s, c.y * _s, radius * _s, color); }
    // Width is centred on the radius: 0.16 with width 0.035 covers 0.1425 to 0.1775, or about 18.2
    // to 22.7 pixels on a 128-pixel raster.
    void Ring(Vec2 c, float radius, float width, Color color) {
        _r.Ring(c.x * _s, c.y * _s, (radius - width / 2) * _s, (radius + width / 2) * _s, color);
    }
    void Capsule(Vec2 a, Vec2 b, float radius, Color color) {
        _r.Capsule(a * _s, b * _s, radius * _s, color);
    }
    void Polygon(std::vector<Vec2> points, Color color) {
        // The points are taken by value, so scaling them in place leaves the caller's list alone.
        for (Vec2& p : points) p = p * _s;
        _r.Polygon(points, color);
    }

  private:
    Raster& _r;
    float _s;
};

// A round badge in the perk's colour; the symbol sits on it.
void Badge(IconPainter& p, Color color) {
    // Painted from back to front: the shadow sits 0.02 lower than the disc so that a sliver shows
    // beneath it, and the smaller top disc leaves a darker rim 0.06 wide.
    p.Circle({0.5f, 0.52f}, 0.46f, kShadow);
    p.Circle({0.5f, 0.5f}, 0.46f, Darker(color, 0.35f));
    p.Circle({0.5f, 0.5f}, 0.4f, color);
}

void Star(IconPainter& p, Vec2 c, float r, Color color) {
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between the outer radius and 42% of it, giving
        // five points. Since y runs down, starting at -90 degrees puts the first point at the top.
        float a = (-90.f + 36.f * static_cast<float>(i)) * engine::kDeg2Rad;
        float radius = i % 2 == 0 ? r : r * 0.42f;
        points.push_back(c + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    p.Polygon(std::move(points), color);
}

void Flask(IconPainter& p, Color liquid) {
    p.Capsule({0.5f, 0.24f}, {0.5f, 0.42f}, 0.075f, kInk);  // neck
    p.Circle({0.5f, 0.6f}, 0.2f, kInk);
    // Smaller than the ink disc under it, so 0.045 of that disc stays visible as the glass wall.
    p.Circle({0.5f, 0.6f}, 0.155f, liquid);
    p.Capsule({0.43f, 0.2f}, {0.57f, 0.2f}, 0.045f, Darker(kInk, 0.3f));  // stopper
    p.Circle({0.44f, 0.55f}, 0.035f, kInk.WithAlpha(0.8f));               // shine
}

void Sword(IconPainter& p) {
    p.Polygon({{0.72f, 0.2f}, {0.8f, 0.28f}, {0.44f, 0.64f}, {0.36f, 0.56f}}, kInk);  // blade
    p.Polygon({{0.72f, 0.2f}, {0.82f, 0.18f}, {0.8f, 0.28f}}, kInk);                  // point
    p.Capsule({0.3f, 0.5f}, {0.5f, 0.7f}, 0.04f, palette::Coin);                      // guard
    p.Capsule({0.38f, 0.62f}, {0.26f, 0.74f}, 0.035f, Darker(palette::Coin, 0.4f));   // grip
    p.Circle({0.24f, 0.76f}, 0.045f, palette::Coin);                                  // pommel
}

// Later shapes cover earlier ones, so each case must paint its badge before its symbol.
void PaintIcon(IconPainter& p, PerkType type) {
    switch (type) {
        case PerkType::MoreDamageAll:
            Badge(p, palette::Danger);
            Star(p, {0.5f, 0.52f}, 0.27f, kInk);
            break;
        case PerkType::MoreDamageMagicWand:
            Badge(p, palette::Experience);
            p.Capsule({0.3f, 0.72f}, {0.6f, 0.42f}, 0.045f, Darker(kInk, 0.15f));
            Star(p, {0.66f, 0.34f}, 0.15f, palette::Coin);
            break;
        case PerkType::MoreDamageHealPotion:
            Badge(p, palette::Health);
            Flask(p, palette::Danger);
            break;
        case PerkType::MoreDamageJavelin:
            Badge(p, palette::Secondary);
            p.Capsule({0.24f, 0.76f}, {0.66f, 0.34f}, 0.035f, Darker(kInk, 0.1f));
            p.Polygon({{0.78f, 0.22f}, {0.6f, 0.3f}, {0.7f, 0.4f}}, kInk);
            break;
        case PerkType::MoreDamageSword:
            Badge(p, palette::Hero);
            Sword(p);
            break;
        case PerkType::MoreDamagePoisonVial:
            Badge(p, palette::Goblin);
            Flask(p, palette::Slime);
            break;
        case PerkType::MoreCoinsOnKill:
            Badge(p, palette::PanelRaised);
            p.Circle({0.5f, 0.5f}, 0.26f, Darker(palette::Coin, 0.3f));
            p.Circle({0.5f, 0.48f}, 0.24f, palette::Coin);
            p.Ring({0.5f, 0.48f}, 0.16f, 0.035f, Darker(palette::Coin, 0.25f));
            break;
        case PerkType::MoreXpOnKill:
            Badge(p, palette::Experience);
            p.Polygon({{0.5f, 0.2f}, {0.74f, 0.48f}, {0.26f, 0.48f}}, kInk);
            p.Capsule({0.5f, 0.46f}, {0.5f, 0.76f}, 0.08f, kInk);
            break;
        case PerkType::MoreBonusBalls:
            Badge(p, palette::BonusCounter);
            p.Circle({0.5f, 0.34f}, 0.12f, kInk);
            p.Circle({0.34f, 0.62f}, 0.12f, kInk);
            p.Circle({0.66f, 0.62f}, 0.12f, kInk);
            break;
        case PerkType::IncreasePachinkoMultiplier:
            Badge(p, palette::Primary);
            p.Capsule({0.33f, 0.33f}, {0.67f, 0.67f}, 0.07f, kInk);
            p.Capsule({0.67f, 0.33f}, {0.33f, 0.67f}, 0.07f, kInk);
            break;
        case PerkType::None:
            break;
    }
}

}  // namespace

// Gives an empty key for None and for a value without a name; Paint and Register both build on
// this, so the registered key and the sprite's name stay the same.
std::string PerkIcons::KeyOf(PerkType type) {
    if (type == PerkType::None) return {};
    std::string_view name = EnumName(type);
    return name.empty() ? std::string() : KeyPrefix + std::string(name);
}

engine::render::SpritePtr PerkIcons::Paint(PerkType type) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Shared by all callers for the life of the program and not locked, which is why Paint insists
    // on the main thread.
    static std::map<PerkType, engine::render::SpritePtr> cache;
    const std::string key = KeyOf(type);
    // Checked before the map is indexed, so a type without a key never adds an empty slot.
    if (key.empty()) return nullptr;
    auto& slot = cache[type];
    if (!slot) {
        Raster raster(kIconPixels, kIconPixels);
        IconPainter painter(raster);
        PaintIcon(painter, type);
        slot = raster.ToSprite(key, kIconPixels);
    }
    return slot;
}

void PerkIcons::Register(engine::assets::AssetSystem& assets) {
    ENGINE_ASSERT_MAIN_THREAD();
    for (const auto& [type, name] : config::PerkTypeNames) {
        if (type == PerkType::None) continue;
        // The loader captures just the type, so nothing is painted until the asset is asked for.
        // The capture is spelled out because a structured binding cannot portably be captured by
        // name before C++20.
        assets.RegisterLoader(KeyOf(type), [type = type] {
            return std::make_shared<engine::render::SpriteAsset>(PerkIcons::Paint(type));
        });
    }
}

}  // namespace game
