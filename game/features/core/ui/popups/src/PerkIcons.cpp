/*
 * Paints 128 x 128 icons for the perk types from circles, capsules and convex polygons, and offers
 * them to the asset system by key. Registering only installs loaders; a load calls Paint, which on
 * first use draws a coloured badge with a symbol over it and then keeps the sprite for later
 * calls. Shapes use unit coordinates with y pointing down, and later shapes cover earlier ones, so
 * the order of the calls is part of each picture.
 */
#include "core/ui/popups/PerkIcons.h"

#include <cmath>
#include <map>
#include <memory>

#include "core/ui/IconPainter.h"
#include "engine/render/Sprite.h"
#include "palette/Palette.h"

namespace game {

using config::PerkType;
using engine::Color;
using engine::Vec2;

namespace {

constexpr int kIconPixels = 128;
constexpr Color kInk = Color::Rgba(0xfffaf0ff);
constexpr Color kShadow = Color::Rgba(0x0f142499);

// `by` is the share of brightness taken away, from 0 (unchanged) to 1 (black): 0.35 leaves 65% of
// each channel. Alpha is kept.
Color Darker(Color c, float by) {
    return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a};
}

// A round badge in the perk's colour; the symbol sits on it.
void Badge(IconPainter& p, Color color) {
    // The shadow sits 0.02 lower than the badge and shows as a crescent; its bottom edge, 0.52 +
    // 0.46 = 0.98, still fits the canvas.
    p.Circle({0.5f, 0.52f}, 0.46f, kShadow);
    p.Circle({0.5f, 0.5f}, 0.46f, Darker(color, 0.35f));
    p.Circle({0.5f, 0.5f}, 0.4f, color);
}

void Star(IconPainter& p, Vec2 c, float r, Color color) {
    // Five points, drawn as a pentagon core and five triangles so each piece is convex.
    std::vector<Vec2> core;
    for (int i = 0; i < 5; ++i) {
        // With y down, -90 degrees points straight up, so the tips lie at -90, -18, 54, 126 and
        // 198 degrees. The notches sit 36 degrees to either side of a tip, at 42% of the radius.
        float outer = (-90.f + 72.f * i) * engine::kDeg2Rad;
        float inner = outer + 36.f * engine::kDeg2Rad;
        Vec2 tip = c + Vec2{std::cos(outer), std::sin(outer)} * r;
        Vec2 left =
            c + Vec2{std::cos(inner - 72.f * engine::kDeg2Rad), std::sin(inner - 72.f * engine::kDeg2Rad)} *
                    (r * 0.42f);
        Vec2 right = c + Vec2{std::cos(inner), std::sin(inner)} * (r * 0.42f);
        p.Polygon({left, tip, right}, color);
        // One point's right notch is the next point's left notch, so collecting only the right
        // ones outlines the core in order and without repeats.
        core.push_back(right);
    }
    p.Polygon(core, color);
}

void Flask(IconPainter& p, Color liquid) {
    p.Capsule({0.5f, 0.24f}, {0.5f, 0.42f}, 0.075f, kInk);  // neck
    p.Circle({0.5f, 0.6f}, 0.2f, kInk);
    // The smaller radius leaves 0.2 - 0.155 = 0.045 of the ink disc visible as the glass.
    p.Circle({0.5f, 0.6f}, 0.155f, liquid);
    p.Capsule({0.43f, 0.2f}, {0.57f, 0.2f}, 0.045f, Darker(kInk, 0.3f));  // stopper
    p.Circle({0.44f, 0.55f}, 0.035f, kInk.WithAlpha(0.8f));               // shine
}

void Sword(IconPainter& p) {
    // Shares the edge from (0.72, 0.2) to (0.8, 0.28) with the point, so two convex pieces join
    // into one blade.
    p.Polygon({{0.72f, 0.2f}, {0.8f, 0.28f}, {0.44f, 0.64f}, {0.36f, 0.56f}}, kInk);  // blade
    p.Polygon({{0.72f, 0.2f}, {0.82f, 0.18f}, {0.8f, 0.28f}}, kInk);                  // point
    p.Capsule({0.3f, 0.5f}, {0.5f, 0.7f}, 0.04f, palette::Coin);                      // guard
    p.Capsule({0.38f, 0.62f}, {0.26f, 0.74f}, 0.035f, Darker(palette::Coin, 0.4f));   // grip
    p.Circle({0.24f, 0.76f}, 0.045f, palette::Coin);                                  // pommel
}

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
            // The darker disc is larger and lower, so the rim is 0.04 thick at the bottom (0.76
            // against 0.72) and vanishes at the top, where both reach 0.24.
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
            Badge(p, palette::Gate);
            p.Capsule({0.33f, 0.33f}, {0.67f, 0.67f}, 0.07f, kInk);
            p.Capsule({0.67f, 0.33f}, {0.33f, 0.67f}, 0.07f, kInk);
            break;
        case PerkType::None:
            break;
    }
}

}  // namespace

std::string PerkIcons::KeyOf(PerkType type) {
    if (type == PerkType::None) return {};
    std::string_view name = EnumName(type);
    return name.empty() ? std::string() : KeyPrefix + std::string(name);
}

engine::render::SpritePtr PerkIcons::Paint(PerkType type) {
    static std::map<PerkType, engine::render::SpritePtr> cache;
    const std::string key = KeyOf(type);
    if (key.empty()) return nullptr;
    // Looked up only after the key check, so None and unknown values leave no entry. The map has
    // no lock, which ties Paint to one thread.
    auto& slot = cache[type];
    if (!slot) {
        IconPainter painter(kIconPixels);
        PaintIcon(painter, type);
        slot = painter.ToSprite(key);
    }
    return slot;
}

void PerkIcons::Register(engine::assets::AssetSystem& assets) {
    for (const auto& [type, name] : config::PerkTypeNames) {
        if (type == PerkType::None) continue;
        // Nothing is painted here: the lambda keeps its own copy of the type and paints when the
        // loader runs. Repeated loads wrap the same cached sprite in a new asset.
        assets.RegisterLoader(KeyOf(type), [type = type] {
            return std::make_shared<engine::render::SpriteAsset>(PerkIcons::Paint(type));
        });
    }
}

}  // namespace game
