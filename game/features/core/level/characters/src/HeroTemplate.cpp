// The hero's template: the knight, its movement trigger and health bar, and its five weapons with
// their projectiles and hit effects.
#include <cmath>
#include <memory>

#include "CharacterArt.h"
#include "core/level/characters/CharacterLayers.h"
#include "core/level/characters/CharacterTemplates.h"
#include "core/level/characters/HeroMovementController.h"
#include "core/level/characters/JavelinHeroEquipment.h"
#include "core/level/characters/MagicWandHeroEquipment.h"
#include "core/level/characters/PoisonVialHeroEquipment.h"
#include "core/level/characters/ShurikenHeroEquipment.h"
#include "core/level/characters/SwordHeroEquipment.h"
#include "engine/assets/Asset.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ClipAnimation.h"
#include "palette/Palette.h"

namespace game {

using namespace character_art;
using engine::render::Effect;
using engine::render::ParticleBurstSettings;
using engine::render::ParticleShape;

namespace {

constexpr float kPi = 3.14159265358979f;

// Wraps a builder that takes a scene and a parent and returns the projectile's root. A weapon
// instantiates the template whenever its pool has no free entry.
template <class Build>
std::shared_ptr<const engine::assets::ObjectTemplate> Template(Build build) {
    return std::make_shared<engine::assets::ObjectTemplate>(build);
}

// A projectile's root: the bullet component with its flight clip.
Handle<HeroEquipmentBullet> BulletRoot(Scene& scene, SceneObject* parent, const std::string& name,
                                       std::vector<Effect> flight) {
    auto root = Node(scene, name, parent);
    auto bullet = root->AddComponent<HeroEquipmentBullet>();
    // An empty flight leaves _flightAnimation unset, which HeroEquipmentBullet::SetActive accepts:
    // the projectile then just appears.
    if (!flight.empty()) {
        auto clip = root->AddComponent<engine::render::ClipAnimation>();
        clip->SetClip(engine::render::MakeClip(name + "Flight", std::move(flight)));
        bullet->_flightAnimation = clip;
    }
    return bullet;
}

Handle<SceneObject> BuildWandBolt(Scene& scene, SceneObject* parent) {
    auto bolt = BulletRoot(scene, parent, "WandBolt", {Effect::Squash({0.35f, 0.35f}, 0.25f)});
    SceneObject* o = &bolt->Owner();
    const int z = order::Projectile;
    Shape(scene, "Glow", o, ShapeKind::Circle, {}, {0.34f, 0.34f}, palette::Experience.WithAlpha(0.3f), z);
    auto star = Node(scene, "Star", o);
    // The centre comes first, so that the outline can be filled as a fan around it.
    std::vector<Vec2> points{{0, 0}};
    // Eleven points, 36 degrees apart, alternate between the tips at 0.15 and the notches at
    // 0.065. They start straight up: i = 0 is a tip at 90 degrees, i = 1 a notch at 126, and i =
    // 10 is back at 450, the same direction as 90, which closes the star.
    for (int i = 0; i <= 10; ++i) {
        const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float r = i % 2 == 0 ? 0.15f : 0.065f;
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    Polygon(scene, "Points", star.Get(), {}, points, palette::Experience, z + 1);
    Shape(scene, "Core", o, ShapeKind::Circle, {}, {0.07f, 0.07f}, palette::TextPrimary, z + 2);
    return o->Self();
}

Handle<SceneObject> BuildVial(Scene& scene, SceneObject* parent) {
    // The flight callback has to exist before the flask does, because BulletRoot takes the flight
    // and the flask needs the root as its parent. Both share this slot, which is filled once the
    // flask is built; a handle captured by value would stay empty.
    auto spin = std::make_shared<Handle<SceneObject>>();
    auto vial = BulletRoot(scene, parent, "PoisonVial", {Effect::Callback(0.55f, [spin](float p) {
                               // One and a half turns clockwise over the flight: halfway, at p =
                               // 0.5, the flask stands at -270 degrees. Only the Flask child
                               // turns, so the root's own rotation is left alone.
                               if (auto* o = spin->Get()) o->GetTransform().SetLocalRotation(-540 * p);
                           })});
    auto flask = Node(scene, "Flask", &vial->Owner());
    *spin = flask;
    const int z = order::Projectile;
    Shape(scene, "Neck", flask.Get(), ShapeKind::Rectangle, {0, 0.09f}, {0.07f, 0.08f}, palette::TextMuted,
          z);
    Shape(scene, "Cork", flask.Get(), ShapeKind::Rectangle, {0, 0.14f}, {0.09f, 0.04f},
          Color::Rgba(0x9a6a3aff), z + 1);
    Shape(scene, "Bulb", flask.Get(), ShapeKind::Circle, {0, -0.02f}, {0.22f, 0.22f}, palette::Success,
          z + 1);
    Shape(scene, "Shine", flask.Get(), ShapeKind::Circle, {-0.04f, 0.01f}, {0.06f, 0.06f},
          palette::TextPrimary.WithAlpha(0.8f), z + 2);
    return vial->OwnerHandle();
}

// The spear flies ahead along an arc, pointing where it goes, and lands `distance` ahead.
Handle<SceneObject> BuildJavelin(Scene& scene, SceneObject* parent, float flightTime) {
    // The height is a parabola that peaks at 0.55 halfway, minus a steady drop, so the spear lands
    // 0.35 below its start. At p = 0.5 it is at (1.3, 0.375), at p = 1 at (2.6, -0.35).
    constexpr float distance = 2.6f, height = 0.55f, drop = 0.35f;
    // Filled after BulletRoot returns, since the spear's parent is the root that already carries
    // this callback.
    auto spear = std::make_shared<Handle<SceneObject>>();
    auto fly = [spear](float p) {
        auto* o = spear->Get();
        if (!o) return;
        o->GetTransform().SetLocalPosition(Vec2{distance * p, 4 * height * p * (1 - p) - drop * p});
        // The derivative of the height above; the matching one for x is simply distance. The spear
        // thus starts at about 35 degrees up and lands at about 44 degrees down. A change to the
        // height formula has to be made here too.
        const float dy = 4 * height * (1 - 2 * p) - drop;
        o->GetTransform().SetLocalRotation(std::atan2(dy, distance) * 180 / kPi);
    };
    auto javelin = BulletRoot(scene, parent, "Javelin", {Effect::Callback(flightTime, fly)});
    *spear = Node(scene, "Spear", &javelin->Owner());
    const int z = order::Projectile;
    // The spear is drawn along +x, tip ahead and fletching behind, so that a rotation of 0 means
    // level flight and the computed angle can be used as it is.
    Shape(scene, "Shaft", spear->Get(), ShapeKind::Rectangle, {-0.12f, 0}, {0.62f, 0.045f},
          Color::Rgba(0xb88a55ff), z);
    Polygon(scene, "Tip", spear->Get(), {0.22f, 0}, {{0.13f, 0}, {0, 0.06f}, {0, -0.06f}}, palette::Secondary,
            z + 1);
    Polygon(scene, "Fletch", spear->Get(), {-0.42f, 0}, {{0.06f, 0}, {-0.04f, 0.06f}, {-0.04f, -0.06f}},
            palette::Danger, z + 1);
    return javelin->OwnerHandle();
}

// A sweep of the blade from high to low with a fading fan behind it.
Handle<SceneObject> BuildSlash(Scene& scene, SceneObject* parent, float swingTime) {
    // Shared slots for parts that are created after the swing callback, since both need the root
    // that BulletRoot makes.
    auto blade = std::make_shared<Handle<SceneObject>>();
    auto fan = std::make_shared<Handle<SpriteRenderer>>();
    auto swing = [blade, fan](float p) {
        // The blade goes from 75 degrees down to -35 while the fan's alpha goes from 0.45 to 0. At
        // p = 0.5 the blade is at 20 degrees and the alpha is 0.225.
        if (auto* o = blade->Get()) o->GetTransform().SetLocalRotation(75 - 110 * p);
        if (auto* f = fan->Get()) f->SetColor(palette::Peg.WithAlpha(0.45f * (1 - p)));
    };
    auto slash = BulletRoot(scene, parent, "SwordSlash", {Effect::Callback(swingTime, swing)});
    SceneObject* o = &slash->Owner();
    const int z = order::Projectile;
    std::vector<Vec2> arc{{0, 0}};
    for (int i = 0; i <= 8; ++i) {
        // The same angles as in the swing, with i / 8 in place of p: nine rim points 13.75 degrees
        // apart, from 75 to -35. The two formulas must change together, or the blade leaves its
        // fan.
        const float a = (75 - 110 * static_cast<float>(i) / 8) * kPi / 180;
        arc.push_back({0.7f * std::cos(a), 0.7f * std::sin(a)});
    }
    *fan = Polygon(scene, "Fan", o, {}, arc, palette::Peg.WithAlpha(0.45f), z);
    *blade = Node(scene, "Blade", o);
    // The steel covers 0.08 to 0.64 from the pivot and the point reaches 0.72, just past the fan's
    // radius of 0.7. The node's origin is the pivot of the swing.
    Shape(scene, "Steel", blade->Get(), ShapeKind::Rectangle, {0.36f, 0}, {0.56f, 0.07f}, palette::Peg,
          z + 1);
    Polygon(scene, "Point", blade->Get(), {0.64f, 0}, {{0.08f, 0}, {0, 0.035f}, {0, -0.035f}}, palette::Peg,
            z + 1);
    Shape(scene, "Guard", blade->Get(), ShapeKind::Rectangle, {0.07f, 0}, {0.05f, 0.2f}, palette::Coin,
          z + 2);
    return o->Self();
}

// The potion rises over the hero's head and bursts into sparkles, then fades.
Handle<SceneObject> BuildPotion(Scene& scene, SceneObject* parent, float riseTime) {
    // Both handles are filled after BulletRoot, for the callbacks already stored in the clip.
    auto flask = std::make_shared<Handle<SceneObject>>();
    auto sparkles = std::make_shared<Handle<engine::render::ParticleBurst>>();
    auto rise = [flask](float p) {
        if (auto* o = flask->Get()) {
            o->GetTransform().SetLocalPosition(Vec2{0, 0.35f * p});
            // Half a sine wave swells the flask to 1.15 times its size at mid-rise and brings it
            // back to 1 at the end, so no scale is carried over into the next use.
            const float s = 1 + 0.15f * std::sin(kPi * p);
            o->GetTransform().SetLocalScale({s, s, 1});
        }
    };
    auto pop = [sparkles] {
        if (auto* s = sparkles->Get()) s->Play();
    };
    // The leading Fade(1, 0) restores full opacity at once. A pooled potion ended its last flight
    // faded to 0 and would otherwise stay invisible when it is used again.
    auto potion =
        BulletRoot(scene, parent, "HealPotion",
                   {Effect::Fade(1, 0), Effect::Callback(riseTime, rise, pop), Effect::Fade(0, 0.3f)});
    SceneObject* o = &potion->Owner();
    *flask = Node(scene, "Flask", o);
    const int z = order::Projectile;
    Shape(scene, "Neck", flask->Get(), ShapeKind::Rectangle, {0, 0.1f}, {0.08f, 0.09f}, palette::TextMuted,
          z);
    Shape(scene, "Cork", flask->Get(), ShapeKind::Rectangle, {0, 0.155f}, {0.1f, 0.045f},
          Color::Rgba(0x9a6a3aff), z + 1);
    // The bulb is drawn over the lower end of the neck, and both bars of the cross lie one layer
    // above the bulb.
    Shape(scene, "Bulb", flask->Get(), ShapeKind::Circle, {0, -0.03f}, {0.26f, 0.26f}, palette::Health,
          z + 1);
    Shape(scene, "CrossH", flask->Get(), ShapeKind::Rectangle, {0, -0.03f}, {0.13f, 0.04f},
          palette::TextPrimary, z + 2);
    Shape(scene, "CrossV", flask->Get(), ShapeKind::Rectangle, {0, -0.03f}, {0.04f, 0.13f},
          palette::TextPrimary, z + 2);
    ParticleBurstSettings s;
    s.count = 14;
    s.color = palette::Success;
    s.size = 0.09f;
    s.speedMin = 0.8f;
    s.speedMax = 1.8f;
    s.lifetimeMin = 0.4f;
    s.lifetimeMax = 0.7f;
    s.gravity = -1.5f;  // sparkles drift up
    *sparkles = Burst(scene, "Sparkles", o, s);
    (*sparkles)->GetTransform().SetLocalPosition(Vec2{0, 0.35f});
    return o->Self();
}

// A weapon's range counts from its node's x. The nodes of the long-range weapons sit behind the hero,
// by these distances, so that their longest range (with the poison's splash) ends where an enemy with
// its health bar is still wholly on screen: nothing is hit before the player can see it.
constexpr float kWandReachFrom = -2.8f;
constexpr float kJavelinReachFrom = -1.35f;
constexpr float kPoisonVialReachFrom = -3.3f;

// The weapon's node at `reachFrom` along x from the hero; its fire point at `firePoint` from the
// hero, where the hand is.
template <class Weapon>
Handle<Weapon> AddWeapon(Scene& scene, SceneObject* hero, const std::string& name, config::EquipmentType type,
                         float reachFrom, Vec2 firePoint, Handle<SceneObject>& firePointNode) {
    // Negative values put the node behind the hero; its height is the hero's own.
    auto node = Node(scene, name, hero, {reachFrom, 0});
    auto weapon = node->AddComponent<Weapon>();
    // Set while building, because HeroEquipment::Init looks up the settings and the icon by this
    // type.
    weapon->_equipmentType = type;
    // Taking reachFrom off again keeps the hand in place however far back the node is. For the
    // wand, 0.3 - (-2.8) gives a local x of 3.1, which is 0.3 ahead of the hero.
    firePointNode = Node(scene, "FirePoint", node.Get(), firePoint - Vec2{reachFrom, 0});
    return weapon;
}

void BuildWeapons(Scene& scene, SceneObject* heroObject, Hero& hero) {
    using config::EquipmentType;
    // One variable serves all the weapons: each AddWeapon call overwrites it, so it has to be
    // copied into _firePoint before the next call.
    Handle<SceneObject> fire;

    auto wand = AddWeapon<MagicWandHeroEquipment>(scene, heroObject, "MagicWand", EquipmentType::MagicWand,
                                                  kWandReachFrom, {0.3f, 0.62f}, fire);
    wand->_firePoint = fire;
    wand->_bulletTemplate = Template(BuildWandBolt);
    // Belongs to the weapon, not to a projectile, so a burst can play on after the projectile has
    // been hidden.
    wand->_hitParticles = Burst(scene, "HitSparks", &wand->Owner(), Sparks(palette::Experience, 10));

    auto javelin = AddWeapon<JavelinHeroEquipment>(scene, heroObject, "Javelin", EquipmentType::Javelin,
                                                   kJavelinReachFrom, {0.28f, 0.58f}, fire);
    javelin->_firePoint = fire;
    javelin->_cooldownToApplyDamage = 0.34f;  // the spear lands as the hit does
    // The template passes only a scene and a parent, so the lambda supplies the flight time. It
    // has to equal _cooldownToApplyDamage, or the spear lands before or after its damage.
    javelin->_bulletTemplate = Template([](Scene& s, SceneObject* p) { return BuildJavelin(s, p, 0.34f); });
    javelin->_hitParticles =
        Burst(scene, "HitSplinters", &javelin->Owner(), Sparks(palette::Secondary, 8, ParticleShape::Square));

    auto vial = AddWeapon<PoisonVialHeroEquipment>(scene, heroObject, "PoisonVial", EquipmentType::PoisonVial,
                                                   kPoisonVialReachFrom, {0.22f, 0.7f}, fire);
    vial->_firePoint = fire;
    vial->_bulletTemplate = Template(BuildVial);
    ParticleBurstSettings cloud;
    cloud.count = 24;
    cloud.color = palette::Success.WithAlpha(0.75f);
    cloud.size = 0.17f;
    cloud.emitRadius = 0.3f;
    cloud.speedMin = 0.2f;
    cloud.speedMax = 0.9f;
    cloud.lifetimeMin = 0.6f;
    cloud.lifetimeMax = 1.1f;
    cloud.gravity = -0.6f;  // the cloud rises
    cloud.endSize = 0.4f;
    // The vial has its own particle and area members; _hitParticles stays unset, in which case
    // PlayHitEffect does nothing.
    vial->_poisonParticles = Burst(scene, "PoisonCloud", &vial->Owner(), cloud);
    auto puddle = Node(scene, "PoisonArea", &vial->Owner());
    // Starts at alpha 0, so that the puddle is unseen until its clip is played.
    Paint(*puddle, ShapeKind::Circle, {1, 0.35f}, Color::Rgba(0x3fae5aff).WithAlpha(0), order::Shadow);
    auto spread = puddle->AddComponent<engine::render::ClipAnimation>();
    // Fades in to half opacity in 0.08 s, holds for 0.45 s and fades out in 0.5 s, about 1.03 s in
    // all. Ending at 0 leaves the puddle hidden for the next throw.
    spread->SetClip(engine::render::MakeClip(
        "PoisonArea", {Effect::Fade(0.5f, 0.08f), Effect::Wait(0.45f), Effect::Fade(0, 0.5f)}));
    vial->_poisonArea = spread;

    // A reachFrom of 0 makes the sword's range count from the hero itself.
    auto sword = AddWeapon<SwordHeroEquipment>(scene, heroObject, "Sword", EquipmentType::Sword, 0,
                                               {0.2f, 0.42f}, fire);
    sword->_firePoint = fire;
    // Equal to the swing time given to BuildSlash below, so the damage falls at the end of the
    // sweep.
    sword->_cooldownToApplyDamage = 0.2f;
    sword->_bulletTemplate = Template([](Scene& s, SceneObject* p) { return BuildSlash(s, p, 0.2f); });
    sword->_hitParticles =
        Burst(scene, "HitSparks", &sword->Owner(), Sparks(palette::TextPrimary, 10, ParticleShape::Square));

    // The potion is a weapon like the others as far as the pool and the cooldown go. Its fire
    // point is above the head, as the helmet ends at about 1.01, and its sparkles are part of the
    // projectile, so no hit particles are set.
    auto potion = AddWeapon<ShurikenHeroEquipment>(scene, heroObject, "HealPotion", EquipmentType::HealPotion,
                                                   0, {0, 1.55f}, fire);
    potion->_firePoint = fire;
    potion->_cooldownToApplyDamage = 0.45f;  // the potion bursts as the heal lands
    potion->_bulletTemplate = Template([](Scene& s, SceneObject* p) { return BuildPotion(s, p, 0.45f); });
    // This weapon needs the hero as well as the services, and gets it as a handle while both are
    // being built.
    potion->_hero = hero.Self<Hero>();

    // Hero::Init goes through this list and through nothing else: a weapon left out of it would
    // get neither its services nor the attack callback. The weapons are initialised in this order.
    for (const Handle<HeroEquipment>& weapon :
         {Handle<HeroEquipment>(wand), Handle<HeroEquipment>(javelin), Handle<HeroEquipment>(vial),
          Handle<HeroEquipment>(sword), Handle<HeroEquipment>(potion)})
        hero._heroEquipments.push_back(weapon);
}

// The knight: legs, cape, armour, head with helmet, a sword in hand and the shield on the back.
void DrawKnight(Scene& scene, SceneObject* figure) {
    // Offsets count from a point between the feet: the legs, centred at 0.13 and 0.26 tall, stand
    // on y = 0. Layers run from o + 1 for legs, cape and shield to o + 4 for the helmet, the eye
    // and the sword's guard.
    const int o = order::Character;
    const Color armour = palette::Hero, dark = Color::Rgba(0x2a4f8aff), skin = Color::Rgba(0xf2c9a0ff);
    for (float x : {-0.09f, 0.09f})
        Rounded(scene, "Leg", figure, {x, 0.13f}, {0.11f, 0.26f}, 0.04f, dark, o + 1);
    Polygon(scene, "Cape", figure, {-0.12f, 0.42f}, {{0.06f, 0.2f}, {0.1f, -0.22f}, {-0.2f, -0.18f}},
            palette::Danger, o + 1);
    // Covers y from 0.23 to 0.61 and so overlaps the tops of the legs, which end at 0.26, leaving
    // no gap at the hips.
    Rounded(scene, "Body", figure, {0, 0.42f}, {0.36f, 0.38f}, 0.1f, armour, o + 2);
    Shape(scene, "Belt", figure, ShapeKind::Rectangle, {0, 0.3f}, {0.36f, 0.05f}, palette::Coin, o + 3);
    Shape(scene, "Head", figure, ShapeKind::Circle, {0.02f, 0.78f}, {0.3f, 0.3f}, skin, o + 3);
    Polygon(scene, "Helmet", figure, {0.02f, 0.86f},
            {{-0.17f, -0.02f}, {-0.12f, 0.1f}, {0, 0.15f}, {0.12f, 0.1f}, {0.17f, -0.02f}}, armour, o + 4);
    Shape(scene, "Eye", figure, ShapeKind::Circle, {0.09f, 0.77f}, {0.05f, 0.05f}, palette::TextOnAccent,
          o + 4);
    // BuildHero finds this node by its name to animate it separately from the body, so a new name
    // has to be changed there too. Its origin is the grip, about which the sword turns.
    auto sword = Node(scene, "Sword", figure, {0.24f, 0.44f});
    // Tilts the blade forward, since it is drawn pointing straight up.
    sword->GetTransform().SetLocalRotation(-35);
    Shape(scene, "Blade", sword.Get(), ShapeKind::Rectangle, {0, 0.22f}, {0.06f, 0.42f}, palette::Peg, o + 3);
    Shape(scene, "Guard", sword.Get(), ShapeKind::Rectangle, {0, 0.02f}, {0.18f, 0.05f}, palette::Coin,
          o + 4);
    // One layer below the body, whose left edge is at -0.18. The shield reaches out to -0.33, so a
    // strip of 0.15 shows behind the back, with the boss inside it.
    Shape(scene, "Shield", figure, ShapeKind::Circle, {-0.19f, 0.45f}, {0.28f, 0.28f}, palette::Coin, o + 1);
    Shape(scene, "Boss", figure, ShapeKind::Circle, {-0.24f, 0.45f}, {0.1f, 0.1f}, dark, o + 1);
}

}  // namespace

// Builds the hero's objects and links them; the services arrive later through Hero::Init, which
// relies on the handles set here. The root holds what has to stay in place, while Figure holds the
// drawing that the animation moves.
Handle<Hero> BuildHero(Scene& scene, SceneObject* parent, Vec2 position) {
    auto root = Node(scene, "Hero", parent, position);
    // A child of the root rather than of Figure, so the shadow stays on the ground while the body
    // hops or falls.
    Shape(scene, "Shadow", root.Get(), ShapeKind::Circle, {0, 0.01f}, {0.6f, 0.1f},
          Color::Black().WithAlpha(0.3f), order::Shadow);
    auto figure = Node(scene, "Figure", root.Get());
    DrawKnight(scene, figure.Get());
    auto hero = root->AddComponent<Hero>();
    hero->_spriteFlasher = AddFlasher(*root, *figure);

    auto animator = root->AddComponent<engine::render::Animator>();
    Motion motion;
    motion.bobSquash = 0.035f;
    motion.bobPeriod = 0.45f;
    motion.bobHop = 0.035f;
    motion.lunge = -0.09f;  // the hero faces right
    motion.lungeTime = 0.2f;
    motion.recoil = -0.07f;
    // Falls on its back, sliding forward so that its head stays on screen, then lies faded.
    motion.topple = -85;
    motion.fallSlide = 0.3f;
    motion.fallLift = 0.26f;
    motion.fadeTo = 0.55f;
    // Works only after DrawKnight, which creates the node, and the result is used without a check.
    motion.held = figure->FindChild("Sword")->Self();
    motion.heldTurn = 40;  // the sword falls level with the body
    AnimateFigure(*animator, *figure, motion);
    hero->_animator = animator;

    // Three damage slots (enemies strike it together) and the heal number of its potion.
    hero->_characterHealthDisplay = BuildHealthDisplay(scene, root.Get(), {{0, 1.2f}, 0.8f, 0.2f, 3, true});

    // The trigger in front of the hero that enemies walk into.
    auto trigger = Node(scene, "MovementTrigger", root.Get(), {0.75f, 0.4f});
    // The layer that HeroMovementController::Init restricts to enemies. On another layer the
    // trigger would not get that mask.
    trigger->SetLayer(character_layers::kHeroMovementTrigger);
    // As a trigger it reports contacts without pushing anything; stopping the hero is left to the
    // controller.
    trigger->AddComponent<engine::physics::BoxCollider>(Vec2{1.3f, 0.9f})->SetTrigger(true);
    // On the same node as the collider, whose contacts it handles in OnTriggerEnter.
    hero->_heroMovementController = trigger->AddComponent<HeroMovementController>();

    // Needs the Hero component to exist already, because the potion takes a handle to it and the
    // weapons are added to its list.
    BuildWeapons(scene, root.Get(), *hero);
    return hero;
}

}  // namespace game
