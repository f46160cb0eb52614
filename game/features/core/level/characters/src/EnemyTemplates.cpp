// The six enemy templates: each a distinct figure in its own palette colour and size, with its
// animations, hurt flash, trigger and health bar.
#include <cmath>
#include <functional>

#include "CharacterArt.h"
#include "core/level/characters/CharacterLayers.h"
#include "core/level/characters/CharacterTemplates.h"
#include "core/level/characters/Enemy.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "palette/Palette.h"

namespace game {

using namespace character_art;
using config::EnemyType;
using engine::render::ParticleBurstSettings;

namespace {

const Color kBrown = Color::Rgba(0x7a5230ff);
const Color kDarkBrown = Color::Rgba(0x4e321cff);
const Color kInk = Color::Rgba(0x1b1424ff);
const Color kGlow = Color::Rgba(0xffe36aff);

// Like the other figures, drawn in the figure's local space: the origin is between the feet, y
// goes up and the face looks left, toward the hero. The body spans y 0.2 to 0.7, so it hovers
// above its shadow; iris and pupil are shifted left to give the gaze its direction.
void DrawEyeball(Scene& scene, SceneObject* f) {
    const int o = order::Character;
    const Color c = palette::Eyeball, wing = Darker(palette::Eyeball, 0.62f);
    // Takes the lowest order, behind the body, while the front wing is drawn over it. Darkened
    // twice, to 0.62 * 0.8, about half of the eyeball's colour, so it reads as the far side.
    Polygon(scene, "BackWing", f, {0.16f, 0.52f}, {{-0.02f, 0}, {0.26f, 0.2f}, {0.2f, 0.02f}, {0.24f, -0.1f}},
            Darker(wing, 0.8f), o);
    Shape(scene, "Body", f, ShapeKind::Circle, {0, 0.45f}, {0.5f, 0.5f}, c, o + 1);
    Shape(scene, "White", f, ShapeKind::Circle, {-0.04f, 0.46f}, {0.38f, 0.38f}, palette::TextPrimary, o + 2);
    Shape(scene, "Iris", f, ShapeKind::Circle, {-0.1f, 0.45f}, {0.2f, 0.2f}, Darker(c, 0.75f), o + 3);
    Shape(scene, "Pupil", f, ShapeKind::Circle, {-0.12f, 0.45f}, {0.09f, 0.09f}, kInk, o + 4);
    Shape(scene, "Shine", f, ShapeKind::Circle, {-0.07f, 0.5f}, {0.045f, 0.045f}, palette::TextPrimary,
          o + 5);
    Polygon(scene, "FrontWing", f, {0.1f, 0.4f},
            {{-0.02f, 0}, {0.24f, 0.12f}, {0.2f, -0.04f}, {0.22f, -0.16f}}, wing, o + 5);
}

// Draws both the goblin and its boss. The flag only adds the cape, crown and spikes and changes
// the tunic and belt colours; the boss's greater size comes from the scale in LookOf, so the
// coordinates here suit both.
void DrawGoblin(Scene& scene, SceneObject* f, Color skin, bool boss) {
    const int o = order::Character;
    if (boss) {
        Polygon(scene, "Cape", f, {0.1f, 0.36f},
                {{-0.08f, 0.14f}, {0.12f, 0.12f}, {0.14f, -0.3f}, {-0.12f, -0.34f}}, palette::Danger, o);
    }
    for (float x : {-0.06f, 0.06f})
        Rounded(scene, "Leg", f, {x, 0.08f}, {0.08f, 0.17f}, 0.03f, Darker(skin), o + 1);
    Rounded(scene, "Tunic", f, {0, 0.27f}, {0.29f, 0.25f}, 0.07f, boss ? kDarkBrown : kBrown, o + 2);
    Shape(scene, "Belt", f, ShapeKind::Rectangle, {0, 0.2f}, {0.29f, 0.035f},
          boss ? palette::Coin : kDarkBrown, o + 3);
    Polygon(scene, "EarFront", f, {-0.13f, 0.53f}, {{-0.12f, 0.05f}, {0.02f, 0.04f}, {0.02f, -0.04f}}, skin,
            o + 3);
    Polygon(scene, "EarBack", f, {0.12f, 0.54f}, {{0.11f, 0.06f}, {-0.02f, 0.04f}, {-0.02f, -0.04f}},
            Darker(skin, 0.85f), o + 2);
    Shape(scene, "Head", f, ShapeKind::Circle, {-0.02f, 0.5f}, {0.28f, 0.28f}, skin, o + 4);
    Shape(scene, "Eye", f, ShapeKind::Circle, {-0.09f, 0.53f}, {0.065f, 0.065f}, kGlow, o + 5);
    Shape(scene, "Pupil", f, ShapeKind::Circle, {-0.105f, 0.53f}, {0.03f, 0.03f}, kInk, o + 6);
    Shape(scene, "Mouth", f, ShapeKind::Rectangle, {-0.08f, 0.43f}, {0.08f, 0.025f}, kInk, o + 5);
    Polygon(scene, "Tooth", f, {-0.06f, 0.43f}, {{-0.015f, 0}, {0.015f, 0}, {0, 0.03f}}, palette::TextPrimary,
            o + 6);
    if (boss) {
        // Three peaks with dips between them. The base lies at y 0.63, just under the head's top
        // at 0.64, so no gap shows.
        Polygon(scene, "Crown", f, {-0.02f, 0.66f},
                {{-0.12f, -0.03f},
                 {0.12f, -0.03f},
                 {0.13f, 0.1f},
                 {0.06f, 0.04f},
                 {0, 0.12f},
                 {-0.06f, 0.04f},
                 {-0.13f, 0.1f}},
                palette::Coin, o + 6);
    }
    // A node of its own, so that one rotation tilts handle and head together around the grip.
    // Positive angles turn counterclockwise: 25 degrees brings the club's head from straight above
    // the grip to about (-0.28, 0.51), in front of the goblin.
    auto club = Node(scene, "Club", f, {-0.17f, 0.28f});
    club->GetTransform().SetLocalRotation(25);
    Shape(scene, "Handle", club.Get(), ShapeKind::Rectangle, {0, 0.1f}, {0.05f, 0.26f}, kBrown, o + 6);
    Shape(scene, "Head", club.Get(), ShapeKind::Circle, {0, 0.25f}, {0.13f, 0.13f}, kDarkBrown, o + 7);
    if (boss) {
        for (float a : {-60.f, 0.f, 60.f}) {
            // The node sits at the centre of the club's head and only turns; the point is drawn
            // 0.06 out from it, just inside the head's radius of 0.065, so the three spikes fan
            // out from the rim.
            auto spike = Node(scene, "Spike", club.Get(), {0, 0.25f});
            spike->GetTransform().SetLocalRotation(a);
            Polygon(scene, "Point", spike.Get(), {0, 0.06f}, {{-0.025f, 0}, {0.025f, 0}, {0, 0.06f}},
                    palette::Peg, o + 7);
        }
    }
}

void DrawMage(Scene& scene, SceneObject* f) {
    const int o = order::Character;
    const Color robe = palette::Mage, dark = Darker(palette::Mage, 0.6f);
    Polygon(scene, "Robe", f, {}, {{-0.21f, 0}, {0.21f, 0}, {0.11f, 0.56f}, {-0.11f, 0.56f}}, robe, o + 1);
    Shape(scene, "Trim", f, ShapeKind::Rectangle, {0, 0.03f}, {0.4f, 0.045f}, palette::Coin, o + 2);
    Shape(scene, "Face", f, ShapeKind::Circle, {-0.01f, 0.62f}, {0.23f, 0.23f}, Color::Rgba(0x2a1f40ff),
          o + 2);
    for (float x : {-0.07f, 0.01f})
        Shape(scene, "Eye", f, ShapeKind::Circle, {x, 0.63f}, {0.045f, 0.045f}, kGlow, o + 3);
    Shape(scene, "Brim", f, ShapeKind::Rectangle, {0, 0.71f}, {0.36f, 0.045f}, dark, o + 3);
    Polygon(scene, "Hat", f, {0, 0.72f},
            {{-0.15f, 0}, {0.15f, 0}, {0.08f, 0.22f}, {0.14f, 0.34f}, {0, 0.24f}}, dark, o + 3);
    Shape(scene, "Staff", f, ShapeKind::Rectangle, {-0.22f, 0.38f}, {0.04f, 0.76f}, kBrown, o + 4);
    // The orb's centre is at the height from which LookOf starts the spell; move both together, or
    // the sparks will no longer leave the staff.
    Shape(scene, "OrbGlow", f, ShapeKind::Circle, {-0.22f, 0.8f}, {0.22f, 0.22f},
          palette::Experience.WithAlpha(0.35f), o + 4);
    Shape(scene, "Orb", f, ShapeKind::Circle, {-0.22f, 0.8f}, {0.11f, 0.11f}, Color::Rgba(0xd9c8ffff), o + 5);
    Shape(scene, "Hand", f, ShapeKind::Circle, {-0.19f, 0.42f}, {0.07f, 0.07f}, Color::Rgba(0x2a1f40ff),
          o + 5);
}

void DrawSkeleton(Scene& scene, SceneObject* f) {
    const int o = order::Character;
    const Color bone = palette::Skeleton, shade = Darker(palette::Skeleton, 0.72f);
    for (float x : {-0.05f, 0.05f})
        Shape(scene, "Leg", f, ShapeKind::Rectangle, {x, 0.13f}, {0.045f, 0.26f}, shade, o + 1);
    Rounded(scene, "Pelvis", f, {0, 0.27f}, {0.17f, 0.06f}, 0.02f, bone, o + 2);
    Shape(scene, "Spine", f, ShapeKind::Rectangle, {0, 0.39f}, {0.04f, 0.22f}, bone, o + 2);
    // The ribs narrow upwards: 0.22, 0.202 and 0.184 wide at y 0.34, 0.4 and 0.46.
    for (float y : {0.34f, 0.4f, 0.46f})
        Rounded(scene, "Rib", f, {0, y}, {0.22f - (y - 0.34f) * 0.3f, 0.032f}, 0.015f, bone, o + 3);
    // The node is the shoulder and the bone hangs below it, so turning the node swings the arm. At
    // -30 degrees its lower end moves 0.1 to the left, toward the blade.
    auto arm = Node(scene, "Arm", f, {-0.09f, 0.44f});
    arm->GetTransform().SetLocalRotation(-30);
    Shape(scene, "Bone", arm.Get(), ShapeKind::Rectangle, {0, -0.1f}, {0.035f, 0.2f}, bone, o + 4);
    auto blade = Node(scene, "Blade", f, {-0.16f, 0.36f});
    // Turns around the hilt, which lies at the node's origin: the tip, 0.33 above it, leans
    // forward to about (-0.35, 0.63).
    blade->GetTransform().SetLocalRotation(35);
    Shape(scene, "Steel", blade.Get(), ShapeKind::Rectangle, {0, 0.16f}, {0.05f, 0.34f},
          Color::Rgba(0x8f98b3ff), o + 5);
    Shape(scene, "Hilt", blade.Get(), ShapeKind::Rectangle, {0, 0}, {0.14f, 0.035f}, kDarkBrown, o + 5);
    Shape(scene, "Skull", f, ShapeKind::Circle, {-0.01f, 0.65f}, {0.27f, 0.27f}, bone, o + 4);
    Rounded(scene, "Jaw", f, {-0.03f, 0.53f}, {0.15f, 0.07f}, 0.02f, bone, o + 4);
    for (float x : {-0.08f, 0.02f}) {
        Shape(scene, "Socket", f, ShapeKind::Circle, {x, 0.66f}, {0.075f, 0.075f}, kInk, o + 5);
        Shape(scene, "Ember", f, ShapeKind::Circle, {x - 0.005f, 0.66f}, {0.025f, 0.025f}, palette::Danger,
              o + 6);
    }
    for (float x : {-0.07f, -0.03f, 0.01f})
        Shape(scene, "Tooth", f, ShapeKind::Rectangle, {x, 0.53f}, {0.012f, 0.04f}, kInk, o + 5);
}

void DrawSlime(Scene& scene, SceneObject* f) {
    const int o = order::Character;
    const Color c = palette::Slime.WithAlpha(0.92f);
    // Base and dome share one colour and order so that they merge into one body; the base reaches
    // from y 0 to 0.28 and so rests on the ground.
    Rounded(scene, "Base", f, {0, 0.14f}, {0.62f, 0.28f}, 0.13f, c, o + 1);
    Shape(scene, "Dome", f, ShapeKind::Circle, {0.02f, 0.24f}, {0.44f, 0.4f}, c, o + 1);
    Shape(scene, "Core", f, ShapeKind::Circle, {0.06f, 0.17f}, {0.16f, 0.16f}, Darker(palette::Slime, 0.8f),
          o + 2);
    Shape(scene, "Shine", f, ShapeKind::Circle, {0.12f, 0.34f}, {0.08f, 0.06f},
          palette::TextPrimary.WithAlpha(0.75f), o + 3);
    for (float x : {-0.15f, -0.02f}) {
        Shape(scene, "Eye", f, ShapeKind::Circle, {x, 0.27f}, {0.1f, 0.1f}, palette::TextPrimary, o + 3);
        Shape(scene, "Pupil", f, ShapeKind::Circle, {x - 0.02f, 0.265f}, {0.05f, 0.05f}, kInk, o + 4);
    }
    Rounded(scene, "Mouth", f, {-0.09f, 0.16f}, {0.1f, 0.035f}, 0.017f, Darker(palette::Slime, 0.45f), o + 3);
}

// A blow's sparks, thrown forward (to the left, where the hero is).
ParticleBurstSettings Impact(Color color) {
    return Sparks(color, 6, engine::render::ParticleShape::Circle, 180, 110);
}

// The mage's spell: a short stream of sparks flying left over the distance it keeps.
ParticleBurstSettings Spell() {
    // Speed times lifetime gives the reach: from 6.5 * 0.4 = 2.6 to 7.2 * 0.44, about 3.2 units.
    // Change them together to keep it. At 188 degrees the stream sinks 8 degrees below level,
    // which takes it from the orb's 0.8 down to roughly 0.4 at its end.
    ParticleBurstSettings s;
    s.count = 6;
    s.color = Color::Rgba(0xd9c8ffff);
    s.size = 0.12f;
    s.directionDegrees = 188;
    s.spreadDegrees = 6;
    s.speedMin = 6.5f;
    s.speedMax = 7.2f;
    s.lifetimeMin = 0.4f;
    s.lifetimeMax = 0.44f;
    s.gravity = 0;
    // The sparks keep their size to the end, so the spell does not dwindle before it arrives.
    s.shrink = false;
    return s;
}

// LookOf fills this by position, so the order of the fields matters; trailing fields left out keep
// their defaults. An empty `draw` marks a type without a look.
struct EnemyLook {
    const char* name;
    game::EnemyClass enemyClass;
    std::function<void(Scene&, SceneObject*)> draw;
    // Applies to the drawn figure and to attackFrom only. The trigger, the bar and the motion's
    // distances are given at final size, so a change of scale means adjusting those by hand.
    float scale = 1;
    Vec2 body;  // the trigger's size; its bottom at the feet
    float barY;
    float barWidth = 0.56f;
    // Takes the health bar's own default, so a look that sets nothing follows it.
    float numbersFrom = HealthBarLook{}.numbersFrom;
    Motion motion;
    ParticleBurstSettings attack;
    Vec2 attackFrom;
};

// Assigning the braced list replaces the whole struct, motion and attack included, so the
// single-field changes in a case must come after it.
EnemyLook LookOf(EnemyType type) {
    EnemyLook look;
    switch (type) {
        case EnemyType::Eyeball:
            look = {"Eyeball", EnemyClass::Melee, DrawEyeball, 1, {0.46f, 0.5f}, 0.88f};
            look.motion.bobSquash = 0.05f;
            look.motion.bobHop = 0.08f;
            look.attack = Impact(palette::Eyeball);
            look.attackFrom = {-0.3f, 0.45f};
            break;
        case EnemyType::Goblin:
            look = {"Goblin",
                    EnemyClass::Melee,
                    [](Scene& s, SceneObject* f) { DrawGoblin(s, f, palette::Goblin, false); },
                    1,
                    {0.34f, 0.62f},
                    0.8f};
            look.attack = Impact(palette::TextPrimary);
            look.attackFrom = {-0.3f, 0.35f};
            break;
        case EnemyType::Mage:
            look = {"Mage", EnemyClass::Distance, DrawMage, 1, {0.38f, 0.9f}, 1.14f};
            // A shorter step than the default 0.16: it fights from a distance, and the spell
            // carries the attack.
            look.motion.lunge = 0.07f;
            look.attack = Spell();
            look.attackFrom = {-0.24f, 0.8f};
            break;
        case EnemyType::Skeleton:
            look = {"Skeleton", EnemyClass::Melee, DrawSkeleton, 1, {0.3f, 0.8f}, 0.96f};
            look.motion.bobSquash = 0.03f;
            look.attack = Impact(palette::Skeleton);
            look.attackFrom = {-0.32f, 0.4f};
            break;
        case EnemyType::Slime:
            look = {"Slime", EnemyClass::Jumping, DrawSlime, 1, {0.58f, 0.4f}, 0.62f, 0.6f};
            // With 0.16 the slime is 1.16 times as wide and 0.84 times as high a quarter into a
            // step, and the reverse at three quarters; at the top of the hop, halfway, it has its
            // plain shape.
            look.motion.bobSquash = 0.16f;
            look.motion.bobHop = 0.1f;
            look.motion.bobPeriod = 0.55f;
            look.motion.lunge = 0.22f;
            look.attack = Impact(palette::Slime);
            look.attackFrom = {-0.34f, 0.2f};
            break;
        case EnemyType::GoblinBoss:
            // The crown's highest point is (0.66 + 0.12) * 1.8 = 1.404, and the bar, 0.13 high
            // around 1.47, begins just above it.
            look = {"GoblinBoss",
                    EnemyClass::Melee,
                    [](Scene& s, SceneObject* f) { DrawGoblin(s, f, palette::GoblinBoss, true); },
                    1.8f,
                    {0.66f, 1.0f},
                    1.47f,
                    0.95f};
            look.motion.bobSquash = 0.04f;
            look.motion.bobPeriod = 0.6f;
            look.motion.lunge = 0.25f;
            look.motion.lungeTime = 0.34f;
            look.numbersFrom = -0.5f;  // the boss is tall: its numbers start over its chest
            look.attack = Impact(palette::Coin);
            // Overrides the 6 sparks that Impact sets, so it has to follow that call.
            look.attack.count = 14;
            look.attackFrom = {-0.55f, 0.5f};
            break;
        default:
            break;
    }
    return look;
}

}  // namespace

std::string EnemyTemplateKey(EnemyType type) {
    // The registration and the visuals settings meet on this key, so changing the suffix here
    // means changing the keys in the settings too. None has no template and gets an empty key.
    return type == EnemyType::None ? std::string() : std::string(config::EnumName(type)) + "Enemy";
}

// The root carries the physics, Enemy, flasher and animator, while the drawing sits in a "Figure"
// child. The animator's motions move only that child, so trigger, shadow and health bar hold still
// through a hop, lunge or fall. A type without a look returns an empty handle before anything is
// added to the scene.
Handle<SceneObject> BuildEnemy(Scene& scene, SceneObject* parent, EnemyType type) {
    const EnemyLook look = LookOf(type);
    if (!look.draw) return {};
    auto root = Node(scene, std::string(look.name), parent);
    root->SetLayer(character_layers::kEnemies);
    auto body = root->AddComponent<engine::physics::Body>(engine::physics::BodyType::Dynamic);
    // The colliders are triggers and hold nothing up, so with gravity the enemy would drop out of
    // its lane.
    body->SetGravityScale(0);
    body->SetFixedRotation(true);
    auto trigger = root->AddComponent<engine::physics::BoxCollider>(look.body);
    // The box is centred on its offset, so half its height puts the bottom at the feet: the
    // slime's 0.4 gives an offset of 0.2 and a span from 0 to 0.4.
    trigger->SetOffset({0, look.body.y / 2});
    trigger->SetTrigger(true);
    if (type == EnemyType::GoblinBoss) {
        // The boss's head has a collider of its own: the hero still counts the boss once.
        auto head = root->AddComponent<engine::physics::CircleCollider>(0.28f);
        // Covers y 0.72 to 1.28, overlapping the body's box, which ends at 1.0.
        head->SetOffset({-0.04f, 1.0f});
        head->SetTrigger(true);
    }

    // Hangs on the root and not on the figure, so it stays on the ground during a hop and is left
    // out of the hurt flash.
    Shape(scene, "Shadow", root.Get(), ShapeKind::Circle, {0, 0.01f}, {look.body.x * 1.4f, 0.1f},
          Color::Black().WithAlpha(0.3f), order::Shadow);
    auto figure = Node(scene, "Figure", root.Get());
    // Must be set before AnimateFigure, which records the current scale as the rest pose and
    // returns to it after a step; set later, the boss would shrink to normal size once it walks.
    figure->GetTransform().SetLocalScale({look.scale, look.scale, 1});
    look.draw(scene, figure.Get());

    auto enemy = root->AddComponent<Enemy>();
    enemy->_enemyClass = look.enemyClass;
    // Collects the sprites that exist at this moment, so it has to come after the drawing; parts
    // added later would not flash.
    enemy->_spriteFlasher = AddFlasher(*root, *figure);
    auto attack = Burst(scene, "AttackEffect", root.Get(), look.attack);
    // Scaled by hand because the effect is not below the scaled figure: the boss's (-0.55, 0.5)
    // becomes (-0.99, 0.9).
    attack->GetTransform().SetLocalPosition(look.attackFrom * look.scale);
    auto animator = root->AddComponent<engine::render::Animator>();
    // Runs once per attack, halfway through the lunge: after 0.12 s by default, 0.17 s for the
    // boss. It captures a handle, so an effect destroyed in the meantime is skipped.
    AnimateFigure(*animator, *figure, look.motion, [attack] {
        if (auto* a = attack.Get()) a->Play();
    });
    enemy->_animator = animator;
    // Enemies are never healed: damage numbers only.
    enemy->_characterHealthDisplay = BuildHealthDisplay(
        scene, root.Get(), {.at = {0, look.barY}, .width = look.barWidth, .numbersFrom = look.numbersFrom});
    return root;
}

}  // namespace game
