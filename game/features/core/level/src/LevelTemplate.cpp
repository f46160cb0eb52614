/*
 * Builds the whole object tree of a gameplay level, and the single ball, from the board spec. The
 * level builder loads the spec once and passes it down, making the combat area first and then the
 * board with its three layouts, the shared bucket row and the spawner. Each helper creates its
 * nodes and components, writes their handles into the editor fields and returns the handle its
 * caller stores in turn. No component's Init is called here, so texts, levels and counts stay
 * unset until the level initialises its parts. Anything that is linked to must be built first, as
 * the hero is before the enemy spawner's link to it.
 */
#include "core/level/LevelTemplate.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LevelArt.h"
#include "core/level/BoardLayout.h"
#include "core/level/BossIntro.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/EquipmentIcons.h"
#include "core/level/PachinkoHorizontalMover.h"
#include "core/level/characters/CharacterTemplates.h"
#include "engine/assets/Asset.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "palette/Palette.h"
#include "utilities/ShapeKit.h"

namespace game {
namespace {

using engine::Color;
using engine::Handle;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::render::ShapeKind;
using engine::render::SpriteRenderer;
namespace physics = engine::physics;

// Drawing order, back to front.
namespace order {
// Parts with several layers count up from their own value: the bonus counter takes Peg to Peg + 2,
// that is 3 to 5, which is why Label starts at 6, and a bucket takes 1 to 3. Keep those offsets in
// mind when changing a number.
constexpr int BoardPicture = -50;
constexpr int Wall = 0;
constexpr int Bucket = 1;
constexpr int Gate = 2;
constexpr int Peg = 3;
constexpr int Label = 6;  // numbers on the board parts, over their pictures
constexpr int Ball = 10;
constexpr int Effects = 11;  // level-up sparkles, over the balls
constexpr int Arrow = 12;
constexpr int Banner = 40;
}  // namespace order

// Used by the picture alone: the edge collider gets the bare points, so the drawn bar reaches
// 0.035 to either side of the line that the physics knows.
constexpr float kWallThickness = 0.07f;
// The boss banner's height: the middle of the combat area that shows under the top bar.
constexpr float kBannerY = 4.35f;

using shape_kit::Node;
using shape_kit::Paint;
using shape_kit::Polygon;
using shape_kit::Shape;

// A polyline wall: one edge collider for the physics, one thin bar per segment for the eye.
Handle<SceneObject> Wall(Scene& scene, const std::string& name, SceneObject* parent,
                         const std::vector<Vec2>& points, const physics::PhysicsMaterial& material,
                         Color color) {
    auto wall = Node(scene, name, parent);
    wall->AddComponent<physics::EdgeCollider>(points)->SetMaterial(material);
    // N points give N - 1 bars. Comparing i + 1 keeps an empty list at no bars, where
    // points.size() - 1 would wrap round to a huge unsigned number.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Vec2 a = points[i], b = points[i + 1];
        Vec2 d = b - a;
        // Each bar is centred on its segment and longer by one thickness, half at each end. From
        // (0, 0) to (3, 4) the length is 5, so the bar is 5.07 by 0.07, centred at (1.5, 2) and
        // turned by about 53 degrees. With the corner radius at half the thickness its round ends
        // are centred on the two points, so neighbouring bars meet at a corner without a notch.
        auto bar = Shape(scene, "Segment", wall.Get(), ShapeKind::RoundedRectangle, (a + b) * 0.5f,
                         {d.Length() + kWallThickness, kWallThickness}, color, order::Wall);
        bar->SetCornerRadius(kWallThickness / 2);
        bar->GetTransform().SetLocalRotation(std::atan2(d.y, d.x) * engine::kRad2Deg);
    }
    return wall;
}

// --- the board -----------------------------------------------------------------------------------

void BuildPeg(Scene& scene, SceneObject* parent, Vec2 at, float radius, const BoardSpec& board) {
    // The circle is drawn at the collider's diameter, so a ball visibly bounces where the picture
    // ends; change both together.
    auto peg = Node(scene, "Peg", parent, at);
    peg->AddComponent<physics::CircleCollider>(radius)->SetMaterial(board.pegMaterial);
    Paint(*peg, ShapeKind::Circle, {2 * radius, 2 * radius}, palette::Peg, order::Peg);
}

// A number on a board part: bold, with a dark rim so that it reads over balls and backdrops.
Handle<engine::render::WorldText> Label(Scene& scene, SceneObject* parent, Vec2 at, float height, Color color,
                                        Color rim = palette::Night) {
    // The text itself is left to the component that receives the handle, which writes its number
    // there later.
    auto text = Node(scene, "Label", parent, at)->AddComponent<engine::render::WorldText>();
    text->SetHeight(height);
    text->SetColor(color);
    text->SetOutlineColor(rim);
    text->SetBold(true);
    text->SetSortingOrder(order::Label);
    return text;
}

Handle<PachinkoBonusBreakable> BuildBreakablePeg(Scene& scene, SceneObject* parent, Vec2 at, float radius,
                                                 const BoardSpec& board) {
    auto peg = Node(scene, "BreakablePeg", parent, at);
    auto collider = peg->AddComponent<physics::CircleCollider>(radius);
    collider->SetMaterial(board.pegMaterial);
    // The picture and its count live on a child, which the clips fade and punch without touching
    // the collider.
    auto visual = Node(scene, "Visual", peg.Get());
    Paint(*visual, ShapeKind::Circle, {2 * radius, 2 * radius}, palette::BreakablePeg, order::Peg);
    auto breakable = peg->AddComponent<PachinkoBonusBreakable>();
    breakable->_collider = collider;
    // The label hangs under the visual rather than the peg, so the count fades and squashes
    // together with the circle. A clear rim switches off the dark outline that Label gives by
    // default.
    breakable->_neededCollisionsText =
        Label(scene, visual.Get(), {0, 0}, 1.9f * radius, palette::TextOnAccent, Color::Clear());
    breakable->_animation = visual->AddComponent<engine::render::ClipAnimation>();
    // Effects in a clip run one after the other: the squash takes 0.12 s and the fade another 0.18
    // s, so the peg is gone from view after 0.3 s.
    breakable->_breakAnimClip = engine::render::MakeClip(
        "BreakablePegBreak",
        {engine::render::Effect::Squash({0.35f, 0.35f}, 0.12f), engine::render::Effect::Fade(0, 0.18f)});
    // The break clip leaves the visual at alpha 0, so this clip must bring it back to 1, and does
    // so first: a squash played before the fade would not be seen.
    breakable->_appearAnimClip = engine::render::MakeClip(
        "BreakablePegAppear",
        {engine::render::Effect::Fade(1, 0.25f), engine::render::Effect::Squash({0.3f, 0.3f}, 0.2f)});
    return breakable;
}

Handle<PachinkoBonusMultiplier> BuildGate(Scene& scene, SceneObject* parent, const GateSpec& desc) {
    auto gate = Node(scene, "MultiplierGate_x" + std::to_string(desc.multiplier), parent, desc.position);
    // The trigger covers exactly the drawn bar, and being a trigger it reports balls without
    // deflecting them.
    auto trigger = gate->AddComponent<physics::BoxCollider>(desc.size);
    trigger->SetTrigger(true);
    auto fill =
        Paint(*gate, ShapeKind::RoundedRectangle, desc.size, palette::Gate.WithAlpha(0.3f), order::Gate);
    fill->SetCornerRadius(desc.size.y / 2);
    // One thin line along the lower edge (side -1) and one along the upper edge (side 1), each
    // centred on the edge, so that half its 0.035 height lies outside the trigger.
    for (float side : {-1.0f, 1.0f}) {
        auto rim = Shape(scene, "Rim", gate.Get(), ShapeKind::RoundedRectangle, {0, side * desc.size.y / 2},
                         {desc.size.x, 0.035f}, palette::Gate, order::Gate + 1);
        rim->SetCornerRadius(0.0175f);
    }
    auto multiplier = gate->AddComponent<PachinkoBonusMultiplier>();
    // "x{0}" over the gate; Init writes the multiplier with the perk.
    multiplier->_multiplierText = Label(scene, gate.Get(), {0, 0}, 0.22f, palette::TextPrimary);
    multiplier->_collider = trigger;
    multiplier->_initialMultiplier = desc.multiplier;
    auto pulse = gate->AddComponent<engine::render::ClipAnimation>();
    pulse->SetClip(
        engine::render::MakeClip("GatePass", {engine::render::Effect::Flash(Color::White(), 0.15f)}));
    multiplier->_animation = pulse;
    // A distance of 0 means a gate that stands still. It gets no mover at all, because the mover
    // needs a distance other than 0. The mover moves the gate's own node, so trigger, rims and
    // label travel together.
    if (desc.sweepDistance != 0) {
        auto mover = gate->AddComponent<PachinkoHorizontalMover>();
        mover->_movedNode = gate;
        mover->_distance = desc.sweepDistance;
        mover->_speed = desc.sweepSpeed;
    }
    return multiplier;
}

Handle<PachinkoBonusCounter> BuildBonusCounter(Scene& scene, SceneObject* parent,
                                               const BonusCounterSpec& desc, const BoardSpec& board) {
    auto object = Node(scene, "PachinkoBonusCounter", parent, desc.position);
    // The solid collider has the full outer radius, so balls bounce off the ring and not off the
    // smaller face inside it.
    auto collider = object->AddComponent<physics::CircleCollider>(desc.radius);
    collider->SetMaterial(board.pegMaterial);
    const float d = 2 * desc.radius;
    // A ring that fills clockwise with the hits around the burst it will release.
    Paint(*object, ShapeKind::Circle, {d, d}, palette::Outline, order::Peg);
    auto fill = Shape(scene, "Fill", object.Get(), ShapeKind::Circle, {}, {d, d}, palette::BonusCounter,
                      order::Peg + 1);
    // The fill is a full disc cut to a sector by its fill amount. It starts at 0, an empty ring,
    // and the counter changes the amount as hits arrive.
    fill->SetFillMethod(engine::render::FillMethod::Radial360);
    fill->SetFillAmount(0);
    // The face covers the middle 74 percent of the disc and leaves a visible ring 0.13 d wide all
    // round: with a radius of 0.5, d is 1 and the ring is 0.13 wide. It must be drawn above the
    // fill, or the sector would show as a pie.
    Shape(scene, "Face", object.Get(), ShapeKind::Circle, {}, {d * 0.74f, d * 0.74f}, palette::Panel,
          order::Peg + 2);
    auto counter = object->AddComponent<PachinkoBonusCounter>();
    counter->_fillImage = fill;
    counter->_rewardText = Label(scene, object.Get(), {0, 0}, d * 0.42f, palette::Coin);
    counter->_collider = collider;
    counter->_cameraZoomAmount = desc.cameraZoomAmount;
    counter->_cameraMovementYAmount = desc.cameraMovementYAmount;
    // A hit punches the counter; broken it fades out until it appears again.
    auto animator = object->AddComponent<engine::render::Animator>();
    // The trigger ids are the counter's own constants, so the effects answer the triggers it sets.
    // A break fades to 0.15 and not to 0, leaving a faint ghost where the counter will return, and
    // the appear effect has to lift it back to 1.
    animator
        ->OnTrigger(PachinkoBonusCounter::BounceTrigger, engine::render::Effect::Squash({0.15f, 0.15f}, 0.2f))
        .OnTrigger(PachinkoBonusCounter::BreakTrigger, engine::render::Effect::Fade(0.15f, 0.2f))
        .OnTrigger(PachinkoBonusCounter::AppearTrigger, engine::render::Effect::Fade(1, 0.25f));
    counter->_animator = animator;
    return counter;
}

Handle<PachinkoBonusManager> BuildLayout(Scene& scene, SceneObject* parent, int number,
                                         const BoardLayout& layout, const BoardSpec& board) {
    // Everything of one layout hangs under this root, so switching the root on or off shows or
    // hides walls, pegs, gates and counter at once. The number in the name counts from 1.
    auto root = Node(scene, "PachinkoLevel" + std::to_string(number), parent);
    auto manager = root->AddComponent<PachinkoBonusManager>();
    auto walls = Node(scene, "Walls", root.Get());
    for (const auto& wall : layout.walls)
        Wall(scene, "Wall", walls.Get(), wall, board.wallMaterial, palette::Wall);
    auto pegs = Node(scene, "Pegs", root.Get());
    for (Vec2 p : layout.pegs) BuildPeg(scene, pegs.Get(), p, layout.pegRadius, board);
    auto breakables = Node(scene, "BreakablePegs", root.Get());
    // Breakable pegs and gates go into the manager's lists as they are built, since its Init works
    // through those lists; plain pegs have no component to initialise and are not kept.
    for (Vec2 p : layout.breakablePegs) {
        manager->_pachinkoBonusBreakables.push_back(
            BuildBreakablePeg(scene, breakables.Get(), p, layout.breakablePegRadius, board));
    }
    auto gates = Node(scene, "MultiplierGates", root.Get());
    for (const GateSpec& g : layout.multiplierGates)
        manager->_multipliers.push_back(BuildGate(scene, gates.Get(), g));
    manager->_pachinkoBonusCounter = BuildBonusCounter(scene, root.Get(), layout.bonusCounter, board);
    return manager;
}

Color EquipmentColor(config::EquipmentType type) {
    switch (type) {
        case config::EquipmentType::MagicWand:
            return palette::Experience;
        case config::EquipmentType::HealPotion:
            return palette::Health;
        case config::EquipmentType::Javelin:
            return palette::Secondary;
        case config::EquipmentType::Sword:
            return palette::Peg;
        // Any kind without a case of its own, None included, falls back to this colour, so a newly
        // added kind still gets a usable bar.
        default:
            return palette::Success;
    }
}

Handle<PachinkoEquipmentController> BuildBucketRow(Scene& scene, SceneObject* parent,
                                                   const BoardSpec& board) {
    auto row = Node(scene, "EquipmentBuckets", parent);
    auto controller = row->AddComponent<PachinkoEquipmentController>();
    const BoardBounds& b = board.bounds;
    // The bucket height is the distance from the board's lower edge to the row's top; with a
    // bottom of -5 and a top of -4 it is 1. The top has to lie above the bottom, since this value
    // sizes the triggers and the pictures.
    const float top = board.bucketRow.top, height = top - b.bottom;
    Wall(scene, "BucketFloor", row.Get(), {{b.left, b.bottom}, {b.right, b.bottom}}, board.floorMaterial,
         palette::Wall);
    // Buckets are built in the spec's order, left to right, and pushed to the controller in the
    // same order. That position becomes the bucket's index when the controller numbers them, so
    // the order must be kept.
    for (std::size_t i = 0; i < board.bucketRow.equipment.size(); ++i) {
        config::EquipmentType type = board.bucketRow.equipment[i];
        float left = board.BucketLeft(i), right = board.BucketRight(i), width = right - left;
        // The node sits at the centre of its bucket, so all the offsets below are measured from
        // there and the trigger box reaches exactly from the floor to the row's top.
        auto bucket = Node(scene, std::string("Bucket_") + std::string(config::EnumName(type)), row.Get(),
                           {(left + right) / 2, b.bottom + height / 2});
        auto trigger = bucket->AddComponent<physics::BoxCollider>(Vec2{width, height});
        trigger->SetTrigger(true);
        auto equipment = bucket->AddComponent<PachinkoEquipment>();
        equipment->_type = type;
        equipment->_collider = trigger;

        // The picture on a child that the ball-enter clip punches, the trigger staying as it is: the
        // well, the progress bar along its top, the icon on the left and the level on the right.
        auto visual = Node(scene, "Visual", bucket.Get());
        auto well = Paint(*visual, ShapeKind::RoundedRectangle, {width - 0.04f, height - 0.02f},
                          palette::Bucket, order::Bucket);
        well->SetCornerRadius(0.08f);
        const Color color = EquipmentColor(type);
        // The bar is 0.08 high with its centre 0.07 under the bucket's top, so its upper edge is
        // 0.03 under it and 0.02 inside the well, which itself ends 0.01 short. At each side it
        // stays 0.06 inside the well.
        const Vec2 barSize{width - 0.16f, 0.08f}, barAt{0, height / 2 - 0.07f};
        Shape(scene, "ProgressTrack", visual.Get(), ShapeKind::RoundedRectangle, barAt, barSize,
              palette::Deep, order::Bucket + 1)
            ->SetCornerRadius(barSize.y / 2);
        // Track and fill share place and size; the fill is drawn one step higher and cut
        // horizontally, so the track shows where progress is still lacking.
        auto fill = Shape(scene, "ProgressFill", visual.Get(), ShapeKind::RoundedRectangle, barAt, barSize,
                          color, order::Bucket + 2);
        fill->SetCornerRadius(barSize.y / 2);
        fill->SetFillMethod(engine::render::FillMethod::Horizontal);
        fill->SetFillAmount(0);
        equipment->_fillImage = fill;
        auto icon = Shape(scene, "Icon", visual.Get(), ShapeKind::Sprite, {-width * 0.24f, -0.05f},
                          {0.42f, 0.42f}, Color::White(), order::Bucket + 2);
        // The level-1 icon gives the bucket a picture from the start; later icons come through the
        // renderer handle stored next.
        icon->SetSprite(equipment_icons::Icon(type, 1));
        equipment->_iconRenderer = icon;
        equipment->_levelText =
            Label(scene, visual.Get(), {width * 0.2f, -0.05f}, 0.2f, palette::TextPrimary);
        auto bounce = visual->AddComponent<engine::render::ClipAnimation>();
        bounce->SetClip(engine::render::MakeClip("BucketBallEnter",
                                                 {engine::render::Effect::Squash({0.08f, -0.12f}, 0.18f)}));
        equipment->_animation = bounce;

        // Sparkles rising from the bucket on every level change.
        engine::render::ParticleBurstSettings sparkle;
        sparkle.count = 18;
        sparkle.color = Color::Lerp(color, palette::Coin, 0.35f);
        sparkle.size = 0.08f;
        sparkle.directionDegrees = 90;
        sparkle.spreadDegrees = 110;
        sparkle.speedMin = 1.2f;
        sparkle.speedMax = 2.6f;
        sparkle.lifetimeMin = 0.45f;
        sparkle.lifetimeMax = 0.8f;
        sparkle.gravity = 3;
        sparkle.emitRadius = width * 0.3f;
        // Room for four bursts of 18 at once. Particles live 0.8 s at most, so several quick
        // level-ups can overlap.
        sparkle.maxParticles = 72;
        auto particles = Node(scene, "LevelUpParticles", bucket.Get(), {0, 0.1f})
                             ->AddComponent<engine::render::ParticleBurst>(sparkle);
        particles->SetSortingOrder(order::Effects);
        equipment->_levelUpParticles = particles;
        controller->_equipments.push_back(equipment);

        // Dividers stand only between buckets, so four buckets get three of them; the outer sides
        // are not closed here. Each is placed halfway between one bucket's right edge and the next
        // one's left edge: edges at 0.9 and 1.1 put it at x = 1.
        if (i + 1 < board.bucketRow.equipment.size()) {
            float x = (right + board.BucketLeft(i + 1)) / 2;
            Wall(scene, "BucketDivider", row.Get(), {{x, b.bottom}, {x, top}}, board.wallMaterial,
                 palette::Outline);
        }
    }
    return controller;
}

Handle<SceneObject> MakeBall(Scene& scene, SceneObject* parent, const BallSpec& ball) {
    auto o = Node(scene, "PachinkoBall", parent);
    // All balls share this layer, so collision rules for balls can be set by layer.
    o->SetLayer(PachinkoBall::kLayer);
    auto body = o->AddComponent<physics::Body>(physics::BodyType::Dynamic);
    body->SetGravityScale(ball.gravityScale);
    auto collider = o->AddComponent<physics::CircleCollider>(ball.radius);
    collider->SetMaterial(ball.material);
    Paint(*o, ShapeKind::Circle, {2 * ball.radius, 2 * ball.radius}, palette::Ball, order::Ball);
    auto component = o->AddComponent<PachinkoBall>();
    component->_rb = body;
    component->_collider = collider;
    return o;
}

Handle<PachinkoBallSpawner> BuildSpawner(Scene& scene, SceneObject* board, const BoardSpec& desc) {
    auto object = Node(scene, "PachinkoBallSpawner", board);
    auto spawner = object->AddComponent<PachinkoBallSpawner>();
    // The balls' parent is a sibling of the spawner's node and not its child, so turning the
    // launcher does not swing the balls already in play.
    auto balls = Node(scene, "Balls", board);
    spawner->_ballsParent = balls;
    // The lambda below must own its copy of the ball spec: the template lives on in the spawner,
    // while the board spec is a local of the level builder and is gone once the level is built.
    const BallSpec ball = desc.ball;
    spawner->_ballTemplate = std::make_shared<engine::assets::ObjectTemplate>(
        [ball](Scene& s, SceneObject* parent) { return MakeBall(s, parent, ball); });

    // The launcher: a base at the pivot and the arrow, which points along the spawner's down axis.
    Shape(scene, "LauncherBase", object.Get(), ShapeKind::Circle, {}, {0.34f, 0.34f}, palette::PanelRaised,
          order::Arrow);
    Shape(scene, "LauncherCore", object.Get(), ShapeKind::Circle, {}, {0.2f, 0.2f}, palette::Primary,
          order::Arrow + 1);
    auto arrow = Node(scene, "LaunchArrow", object.Get());
    // The shaft spans y -0.2 to -0.52, beginning just outside the base's radius of 0.17. The
    // head's back edge lies at -0.56 + 0.04 = -0.52, where the shaft ends, and its tip at -0.7;
    // move or resize the two together.
    Shape(scene, "Shaft", arrow.Get(), ShapeKind::Rectangle, {0, -0.36f}, {0.06f, 0.32f},
          palette::Primary.WithAlpha(0.85f), order::Arrow);
    Polygon(scene, "Head", arrow.Get(), {0, -0.56f}, {{0, -0.14f}, {0.11f, 0.04f}, {-0.11f, 0.04f}},
            palette::Primary, order::Arrow);
    return spawner;
}

// --- the combat area -----------------------------------------------------------------------------

Handle<SceneObject> BuildBackdrop(Scene& scene, SceneObject* parent, int theme,
                                  std::vector<Handle<ScrollingBackground>>& layers) {
    auto backdrop = Node(scene, "CombatAreaBackground_" + std::to_string(theme), parent);
    // Indexed by the Layer value, so the names must follow the enum's order and there must be
    // kLayerCount of them.
    const char* names[] = {"Sky", "Clouds", "Far", "Mid", "Near"};
    for (int i = 0; i < level_art::kLayerCount; ++i) {
        auto layer = static_cast<level_art::Layer>(i);
        level_art::LayerPlacement p = level_art::Placement(layer);
        // A placement gives the lower edge, while a node is placed by its centre, hence the added
        // half height.
        auto o = Node(scene, names[i], backdrop.Get(), {0, p.bottom + p.height / 2});
        auto r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(level_art::BackdropLayer(theme, layer));
        r->SetSize({level_art::kBackdropWidth, p.height});
        r->SetSortingOrder(p.sortingOrder);
        // A layer with speed 0 gets no scrolling component and stays still even when the hero
        // walks. The others join one list that collects the layers of all three backdrops, hidden
        // ones included, so the level can initialise them together.
        if (p.scrollSpeed > 0) {
            auto scroll = o->AddComponent<ScrollingBackground>();
            scroll->_scrollSpeed = p.scrollSpeed;
            scroll->_heroMovementSpeedMultiplier = p.heroSpeedMultiplier;
            layers.push_back(scroll);
        }
    }
    return backdrop;
}

Handle<game::EnemySpawner> BuildEnemySpawner(Scene& scene, SceneObject* parent) {
    auto object = Node(scene, "EnemySpawner", parent);
    auto spawner = object->AddComponent<game::EnemySpawner>();
    spawner->_enemiesParent = Node(scene, "Enemies", object.Get());
    // Lanes just past the right edge, so that enemies walk in; the back ones a little higher.
    for (int lane = 0; lane < 3; ++lane) {
        // With the ground at 3.42 the lanes lie at y 3.42, 3.57 and 3.72. Their x of 3.45 is still
        // inside the backdrop, whose half width is 4.
        spawner->_enemiesPositions.push_back(
            Node(scene, "EnemyLane_" + std::to_string(lane), object.Get(),
                 {3.45f, level_art::kGroundY + 0.15f * static_cast<float>(lane)}));
    }
    return spawner;
}

// The boss banner: a ribbon with its words, which the intro sweeps in from the right, holds and sweeps
// out to the left; off screen at both ends, so that it enters and clears the combat area.
Handle<SceneObject> BuildBossBanner(Scene& scene, SceneObject* parent) {
    constexpr float kWidth = 4.9f, kHeight = 0.66f;
    constexpr float kEnter = 0.35f, kHold = 1.35f, kLeave = 0.4f;  // 2.1 s in all
    // Past the backdrop's edge, which lies beyond the view's on any screen.
    constexpr float kOffScreen = level_art::kBackdropWidth / 2 + kWidth / 2;
    // Two nodes share the work: the banner carries the intro component and its clip, and the
    // picture below it is what slides and gets hidden. The component must not sit on the picture,
    // because hiding that would switch the component off too.
    auto banner = Node(scene, "BossIntroBanner", parent, {0, kBannerY});
    auto picture = Node(scene, "Picture", banner.Get());
    auto ribbon = Shape(scene, "Ribbon", picture.Get(), ShapeKind::RoundedRectangle, {}, {kWidth, kHeight},
                        Color::Lerp(palette::Danger, palette::Night, 0.25f), order::Banner);
    ribbon->SetCornerRadius(0.12f);
    for (float side : {-1.0f, 1.0f}) {
        Shape(scene, "Stripe", picture.Get(), ShapeKind::Rectangle, {0, side * (kHeight / 2 - 0.07f)},
              {kWidth - 0.1f, 0.04f}, palette::Coin, order::Banner + 1);
    }
    auto words = Node(scene, "Words", picture.Get())->AddComponent<engine::render::WorldText>();
    words->SetText("THE BOSS IS COMING!");
    words->SetHeight(0.34f);
    words->SetBold(true);
    words->SetColor(palette::TextPrimary);
    words->SetOutlineColor(palette::Night);
    words->SetSortingOrder(order::Banner + 2);

    using engine::render::Effect;
    // The clip's callbacks hold a handle and not a pointer, so a callback that runs after the
    // picture is destroyed finds null and does nothing.
    const Handle<SceneObject> moved = picture;
    auto at = [moved](float x) {
        if (auto* o = moved.Get()) o->GetTransform().SetLocalPosition(Vec2{x, 0});
    };
    auto intro = banner->AddComponent<BossIntro>();
    intro->_picture = picture;
    intro->_animation = banner->AddComponent<engine::render::ClipAnimation>();
    // The distance off screen is 4 + 2.45 = 6.45. Entering, x goes 6.45, 1.61 at half time, 0, so
    // the ribbon slows as it arrives; leaving, it goes 0, -1.61, -6.45 and speeds up. The squash
    // uses 0.3 s of the hold, so the wait is only the remaining 1.05 s; leaving out that
    // subtraction would lengthen the banner's showing to 2.4 s.
    intro->_animation->SetClip(engine::render::MakeClip(
        "BossIntro", {Effect::Callback(kEnter, [at](float p) { at(kOffScreen * (1 - p) * (1 - p)); }),
                      Effect::Squash({0.06f, 0.12f}, 0.3f), Effect::Wait(kHold - 0.3f),
                      Effect::Callback(kLeave, [at](float p) { at(-kOffScreen * p * p); })}));
    // Built switched off: the intro starts its clip when the banner is shown, so the level replays
    // it by activating this node.
    banner->SetActive(false);
    return banner;
}

}  // namespace

Handle<SceneObject> BuildPachinkoBall(Scene& scene, SceneObject* parent) {
    // Loaded on the first call and kept for the life of the process, so asking for many balls does
    // not load the spec again. A level's own spawner does not use this copy but the spec loaded
    // with that level.
    static const BallSpec ball = LoadBoardSpec().ball;
    return MakeBall(scene, parent, ball);
}

Handle<SceneObject> BuildCoreGameplayLevel(Scene& scene, SceneObject* parent) {
    const BoardSpec board = LoadBoardSpec();
    auto root = Node(scene, CoreGameplayLevel::TemplateKey, parent);
    auto level = root->AddComponent<CoreGameplayLevel>();

    // The combat area over the board: three backdrops (the chooser shows one), the hero on the left,
    // the enemies' lanes on the right and the boss banner.
    auto combat = Node(scene, "CombatArea", root.Get());
    auto chooser = combat->AddComponent<CombatAreaBackgroundController>();
    // The backdrops add their scrolling layers to the level's list in the order 1, 2, 3.
    chooser->_background1 = BuildBackdrop(scene, combat.Get(), 1, level->_scrollingBackgrounds);
    chooser->_background2 = BuildBackdrop(scene, combat.Get(), 2, level->_scrollingBackgrounds);
    chooser->_background3 = BuildBackdrop(scene, combat.Get(), 3, level->_scrollingBackgrounds);
    // The template shows backdrop 1; the chooser swaps in the run's own.
    chooser->_background2->SetActive(false);
    chooser->_background3->SetActive(false);
    chooser->_pachinkoBackgroundSprite1 = level_art::BoardPicture(1);
    chooser->_pachinkoBackgroundSprite2 = level_art::BoardPicture(2);
    chooser->_pachinkoBackgroundSprite3 = level_art::BoardPicture(3);
    level->_hero = BuildHero(scene, combat.Get(), {-2.05f, level_art::kGroundY});
    level->_enemySpawner = BuildEnemySpawner(scene, combat.Get());
    // The link can only be made here, once both sides exist.
    level->_enemySpawner->_hero = level->_hero;
    level->_bossIntroBanner = BuildBossBanner(scene, combat.Get());
    level->_combatAreaBackgroundController = chooser;

    // The board: its picture, the frame, the three layouts, the bucket row and the spawner.
    auto boardNode = Node(scene, "Board", root.Get());
    const BoardBounds& b = board.bounds;
    auto picture =
        Node(scene, "BoardBackground", boardNode.Get(), {(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    auto pictureRenderer = picture->AddComponent<SpriteRenderer>();
    // Takes the sprite from the chooser, so the chooser's board pictures must be assigned before
    // this point. It matches backdrop 1, the one left active above.
    pictureRenderer->SetSprite(chooser->_pachinkoBackgroundSprite1);
    pictureRenderer->SetSize({b.right - b.left, b.top - b.bottom});
    pictureRenderer->SetSortingOrder(order::BoardPicture);
    chooser->_pachinkoBackgroundRenderer = pictureRenderer;
    // The rim is centred 0.04 above the board's top and is 0.08 high, so its lower edge lies
    // exactly on the top edge and covers none of the board. Its width is the backdrop's, which
    // closes the seam between combat area and board.
    Shape(scene, "BoardRim", boardNode.Get(), ShapeKind::Rectangle, {0, b.top + 0.04f},
          {level_art::kBackdropWidth, 0.08f}, palette::Outline, order::Wall);
    Wall(scene, "BoardFrame", boardNode.Get(), board.frame, board.wallMaterial, palette::Wall);

    // Pointers to the level's own fields, so the loop below can fill three separately named pairs;
    // entry i of both arrays belongs to layout i + 1.
    Handle<SceneObject>* layoutNodes[] = {&level->_pachinkoLevel1, &level->_pachinkoLevel2,
                                          &level->_pachinkoLevel3};
    Handle<PachinkoBonusManager>* managers[] = {&level->_pachinkoBonusManagerLevel1,
                                                &level->_pachinkoBonusManagerLevel2,
                                                &level->_pachinkoBonusManagerLevel3};
    for (int i = 0; i < 3; ++i) {
        // The spec must list at least three layouts, as entries 0 to 2 are read here.
        BoardLayout layout = LoadBoardLayout(board.layouts[static_cast<std::size_t>(i)], board);
        *managers[i] = BuildLayout(scene, boardNode.Get(), i + 1, layout, board);
        *layoutNodes[i] = managers[i]->Get()->OwnerHandle();
        // shownLayout counts from 1: with 2, the layout at i = 1 stays active and the other two
        // are switched off. Hidden layouts are still fully built, so switching later only changes
        // which root is active.
        if (i + 1 != board.shownLayout) layoutNodes[i]->Get()->SetActive(false);
    }
    // Built once under the board and outside the layout roots, so the buckets and the spawner stay
    // when the layout changes.
    level->_pachinkoEquipmentController = BuildBucketRow(scene, boardNode.Get(), board);
    level->_pachinkoBallSpawner = BuildSpawner(scene, boardNode.Get(), board);
    return root;
}

}  // namespace game
