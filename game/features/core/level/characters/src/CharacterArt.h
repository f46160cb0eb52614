#pragma once
// Drawing and animating the combat area's characters: procedural shapes in the game's palette,
// animator effects that move a character's figure (so its health bar stays still), and the health
// bar with its floating numbers. Used by the hero's and the enemies' templates. Main thread only.
#include <string>
#include <vector>

#include "core/level/characters/CharacterHealthDisplay.h"
#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/Effect.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SpriteRenderer.h"
#include "utilities/ShapeKit.h"
#include "utilities/SpriteFlasher.h"

namespace game::character_art {

// Drawing order, back to front (the board's pieces sit below 20, the boss banner at 40).
namespace order {
inline constexpr int Shadow = 19;
inline constexpr int Character = 20;  // a character's parts take Character + 0..8
inline constexpr int Projectile = 30;
inline constexpr int HealthBar = 33;
inline constexpr int Numbers = 36;
}  // namespace order

using engine::Color;
using engine::Handle;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::render::ShapeKind;
using engine::render::SpriteRenderer;

using shape_kit::Node;
using shape_kit::Paint;
using shape_kit::Polygon;
using shape_kit::Rounded;
using shape_kit::Shape;

Color Darker(Color c, float factor = 0.7f);

// A sprite flasher over every sprite renderer below `figure`.
Handle<SpriteFlasher> AddFlasher(SceneObject& root, SceneObject& figure);

// How a figure moves: its rest pose is its local transform when the effects are made.
struct Motion {
    float bobSquash = 0.06f;  // walking: scale punch per step
    float bobPeriod = 0.4f;
    float bobHop = 0;     // walking: height of a hop per step (slimes, eyeballs)
    float lunge = 0.16f;  // attack: distance toward -x (negative: toward +x)
    float lungeTime = 0.24f;
    float recoil = 0.07f;  // hurt: distance toward +x (negative: toward -x)
    float topple = -80;    // dying: degrees turned clockwise; the default falls forward, to the left
    float fallSlide = 0;   // dying: how far the feet slide along x while it falls
    float fallLift = 0;    // dying: how far it rises, so that what it falls onto rests on the ground
    float fadeTo = 0;      // dead: the alpha the whole character fades to
    // A part of the figure (a weapon in hand) that turns by heldTurn degrees as it falls, so that it
    // comes to lie along the ground; none by default.
    Handle<SceneObject> held;
    float heldTurn = 0;
};

// Declares "IsWalking", "IsDead", "Attack", "Hurt" and "Die" on `animator` with effects on
// `figure`: a bob while walking, a lunge on attack, a recoil when hurt, a fall on "Die" (after which
// it walks no more) and a fade while "IsDead" (both on real time, so they play behind the popup a
// death opens).
// `onAttack`, when set, also runs at the attack's height (a spell, a swing).
void AnimateFigure(engine::render::Animator& animator, SceneObject& figure, const Motion& motion,
                   std::function<void()> onAttack = {});

struct HealthBarLook {
    Vec2 at;  // its centre, above the character
    float width = 0.56f;
    float textHeight = 0.17f;
    int damageSlots = 2;  // floating damage numbers, used in turn
    bool healNumber = false;
    // Where the first damage number starts, above the bar's centre; a character whose bar stands
    // close to the top bar of the interface has its numbers start below the bar, over its body.
    float numbersFrom = 0.18f;
};

// The health bar with its number, the damage-number slots and, when asked, the heal number;
// returns its display.
Handle<CharacterHealthDisplay> BuildHealthDisplay(Scene& scene, SceneObject* parent,
                                                  const HealthBarLook& look);

// A quick spray of `count` small sparks, around `direction` degrees within `spread`: a hit, a blow.
engine::render::ParticleBurstSettings Sparks(
    Color color, int count, engine::render::ParticleShape shape = engine::render::ParticleShape::Circle,
    float direction = 90, float spread = 360);

// A one-shot spray of small particles.
Handle<engine::render::ParticleBurst> Burst(Scene& scene, const std::string& name, SceneObject* parent,
                                            const engine::render::ParticleBurstSettings& settings,
                                            int sortingOrder = order::Projectile + 2);

}  // namespace game::character_art
