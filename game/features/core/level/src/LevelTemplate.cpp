#include "core/level/LevelTemplate.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LevelArt.h"
#include "core/level/BoardLayout.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/PachinkoHorizontalMover.h"
#include "core/level/characters/CharacterTemplates.h"
#include "engine/assets/Asset.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "palette/Palette.h"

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
constexpr int BoardPicture = -50;
constexpr int Wall = 0;
constexpr int Bucket = 1;
constexpr int Gate = 2;
constexpr int Peg = 3;
constexpr int Ball = 10;
constexpr int Arrow = 12;
constexpr int Banner = 40;
}  // namespace order

constexpr float kWallThickness = 0.07f;

Handle<SceneObject> Node(Scene& scene, const std::string& name, SceneObject* parent, Vec2 position = {}) {
    auto o = scene.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(position);
    return o;
}

Handle<SpriteRenderer> Paint(SceneObject& object, ShapeKind shape, Vec2 size, Color color, int sortingOrder) {
    auto r = object.AddComponent<SpriteRenderer>();
    r->SetShape(shape);
    r->SetSize(size);
    r->SetColor(color);
    r->SetSortingOrder(sortingOrder);
    return r;
}

Handle<SpriteRenderer> Shape(Scene& scene, const std::string& name, SceneObject* parent, ShapeKind shape,
                             Vec2 position, Vec2 size, Color color, int sortingOrder) {
    auto o = Node(scene, name, parent, position);
    return Paint(*o, shape, size, color, sortingOrder);
}

Handle<SpriteRenderer> Polygon(Scene& scene, const std::string& name, SceneObject* parent, Vec2 position,
                               std::vector<Vec2> points, Color color, int sortingOrder) {
    auto r = Shape(scene, name, parent, ShapeKind::Polygon, position, {1, 1}, color, sortingOrder);
    r->SetPolygon(std::move(points));
    return r;
}

// A polyline wall: one edge collider for the physics, one thin bar per segment for the eye.
Handle<SceneObject> Wall(Scene& scene, const std::string& name, SceneObject* parent,
                         const std::vector<Vec2>& points, const physics::PhysicsMaterial& material,
                         Color color) {
    auto wall = Node(scene, name, parent);
    wall->AddComponent<physics::EdgeCollider>(points)->SetMaterial(material);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Vec2 a = points[i], b = points[i + 1];
        Vec2 d = b - a;
        auto bar = Shape(scene, "Segment", wall.Get(), ShapeKind::RoundedRectangle, (a + b) * 0.5f,
                         {d.Length() + kWallThickness, kWallThickness}, color, order::Wall);
        bar->SetCornerRadius(kWallThickness / 2);
        bar->GetTransform().SetLocalRotation(std::atan2(d.y, d.x) * engine::kRad2Deg);
    }
    return wall;
}

// --- the board -----------------------------------------------------------------------------------

void BuildPeg(Scene& scene, SceneObject* parent, Vec2 at, float radius, const BoardSpec& board) {
    auto peg = Node(scene, "Peg", parent, at);
    peg->AddComponent<physics::CircleCollider>(radius)->SetMaterial(board.pegMaterial);
    Paint(*peg, ShapeKind::Circle, {2 * radius, 2 * radius}, palette::Peg, order::Peg);
}

Handle<PachinkoBonusBreakable> BuildBreakablePeg(Scene& scene, SceneObject* parent, Vec2 at, float radius,
                                                 const BoardSpec& board) {
    auto peg = Node(scene, "BreakablePeg", parent, at);
    auto collider = peg->AddComponent<physics::CircleCollider>(radius);
    collider->SetMaterial(board.pegMaterial);
    Paint(*peg, ShapeKind::Circle, {2 * radius, 2 * radius}, palette::BreakablePeg, order::Peg);
    Shape(scene, "Core", peg.Get(), ShapeKind::Circle, {}, {radius, radius}, palette::Panel, order::Peg + 1);
    auto breakable = peg->AddComponent<PachinkoBonusBreakable>();
    breakable->_collider = collider;
    return breakable;
}

Handle<PachinkoBonusMultiplier> BuildGate(Scene& scene, SceneObject* parent, const GateSpec& desc) {
    auto gate = Node(scene, "MultiplierGate_x" + std::to_string(desc.multiplier), parent, desc.position);
    auto trigger = gate->AddComponent<physics::BoxCollider>(desc.size);
    trigger->SetTrigger(true);
    auto fill =
        Paint(*gate, ShapeKind::RoundedRectangle, desc.size, palette::Gate.WithAlpha(0.3f), order::Gate);
    fill->SetCornerRadius(desc.size.y / 2);
    for (float side : {-1.0f, 1.0f}) {
        auto rim = Shape(scene, "Rim", gate.Get(), ShapeKind::RoundedRectangle, {0, side * desc.size.y / 2},
                         {desc.size.x, 0.035f}, palette::Gate, order::Gate + 1);
        rim->SetCornerRadius(0.0175f);
    }
    // One dot per multiple, so the gate's worth reads without text.
    const float dot = 0.07f, gap = 0.05f;
    float x0 = -(static_cast<float>(desc.multiplier) * (dot + gap) - gap) / 2 + dot / 2;
    for (int i = 0; i < desc.multiplier; ++i) {
        Shape(scene, "Mark", gate.Get(), ShapeKind::Circle, {x0 + static_cast<float>(i) * (dot + gap), 0},
              {dot, dot}, palette::TextPrimary, order::Gate + 1);
    }
    auto multiplier = gate->AddComponent<PachinkoBonusMultiplier>();
    multiplier->_collider = trigger;
    multiplier->_initialMultiplier = desc.multiplier;
    auto pulse = gate->AddComponent<engine::render::ClipAnimation>();
    pulse->SetClip(
        engine::render::MakeClip("GatePass", {engine::render::Effect::Flash(Color::White(), 0.15f)}));
    multiplier->_animation = pulse;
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
    auto collider = object->AddComponent<physics::CircleCollider>(desc.radius);
    collider->SetMaterial(board.pegMaterial);
    const float d = 2 * desc.radius;
    Paint(*object, ShapeKind::Circle, {d, d}, palette::BonusCounter, order::Peg);
    Shape(scene, "Face", object.Get(), ShapeKind::Circle, {}, {d * 0.78f, d * 0.78f}, palette::Panel,
          order::Peg + 1);
    Shape(scene, "Core", object.Get(), ShapeKind::Circle, {}, {d * 0.36f, d * 0.36f}, palette::BonusCounter,
          order::Peg + 2);
    auto counter = object->AddComponent<PachinkoBonusCounter>();
    counter->_collider = collider;
    counter->_cameraZoomAmount = desc.cameraZoomAmount;
    counter->_cameraMovementYAmount = desc.cameraMovementYAmount;
    // A hit punches the counter; broken it fades out until it appears again.
    auto animator = object->AddComponent<engine::render::Animator>();
    animator
        ->OnTrigger(PachinkoBonusCounter::BounceTrigger, engine::render::Effect::Squash({0.15f, 0.15f}, 0.2f))
        .OnTrigger(PachinkoBonusCounter::BreakTrigger, engine::render::Effect::Fade(0.15f, 0.2f))
        .OnTrigger(PachinkoBonusCounter::AppearTrigger, engine::render::Effect::Fade(1, 0.25f));
    counter->_animator = animator;
    return counter;
}

Handle<PachinkoBonusManager> BuildLayout(Scene& scene, SceneObject* parent, int number,
                                         const BoardLayout& layout, const BoardSpec& board) {
    auto root = Node(scene, "PachinkoLevel" + std::to_string(number), parent);
    auto manager = root->AddComponent<PachinkoBonusManager>();
    auto walls = Node(scene, "Walls", root.Get());
    for (const auto& wall : layout.walls)
        Wall(scene, "Wall", walls.Get(), wall, board.wallMaterial, palette::Wall);
    auto pegs = Node(scene, "Pegs", root.Get());
    for (Vec2 p : layout.pegs) BuildPeg(scene, pegs.Get(), p, layout.pegRadius, board);
    auto breakables = Node(scene, "BreakablePegs", root.Get());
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

// A small picture of each kind of equipment, about 0.4 units across, for its bucket.
void BuildEquipmentIcon(Scene& scene, SceneObject* parent, config::EquipmentType type, Color color) {
    auto icon = Node(scene, "Icon", parent);
    const int o = order::Bucket + 2;
    switch (type) {
        case config::EquipmentType::MagicWand:
            Shape(scene, "Stick", icon.Get(), ShapeKind::Rectangle, {0, -0.07f}, {0.05f, 0.3f},
                  palette::TextMuted, o)
                ->GetTransform()
                .SetLocalRotation(-30);
            Polygon(scene, "Gem", icon.Get(), {0.07f, 0.1f},
                    {{0, 0.12f}, {0.09f, 0}, {0, -0.12f}, {-0.09f, 0}}, color, o + 1);
            break;
        case config::EquipmentType::HealPotion:
            Shape(scene, "Flask", icon.Get(), ShapeKind::Circle, {0, -0.05f}, {0.28f, 0.28f}, color, o);
            Shape(scene, "Neck", icon.Get(), ShapeKind::Rectangle, {0, 0.12f}, {0.09f, 0.12f},
                  palette::TextMuted, o);
            Shape(scene, "Cross", icon.Get(), ShapeKind::Rectangle, {0, -0.05f}, {0.14f, 0.04f},
                  palette::TextPrimary, o + 1);
            Shape(scene, "Cross", icon.Get(), ShapeKind::Rectangle, {0, -0.05f}, {0.04f, 0.14f},
                  palette::TextPrimary, o + 1);
            break;
        case config::EquipmentType::Javelin: {
            auto spear = Node(scene, "Spear", icon.Get());
            spear->GetTransform().SetLocalRotation(40);
            Shape(scene, "Shaft", spear.Get(), ShapeKind::Rectangle, {0, -0.03f}, {0.04f, 0.36f},
                  palette::TextMuted, o);
            Polygon(scene, "Tip", spear.Get(), {0, 0.17f}, {{0, 0.09f}, {0.06f, -0.03f}, {-0.06f, -0.03f}},
                    color, o);
            break;
        }
        case config::EquipmentType::Sword:
            Shape(scene, "Blade", icon.Get(), ShapeKind::Rectangle, {0, 0.05f}, {0.07f, 0.28f}, color, o);
            Polygon(scene, "Point", icon.Get(), {0, 0.19f}, {{0, 0.06f}, {0.035f, 0}, {-0.035f, 0}}, color,
                    o);
            Shape(scene, "Guard", icon.Get(), ShapeKind::Rectangle, {0, -0.1f}, {0.2f, 0.045f}, palette::Coin,
                  o + 1);
            Shape(scene, "Grip", icon.Get(), ShapeKind::Rectangle, {0, -0.16f}, {0.045f, 0.09f},
                  palette::TextMuted, o);
            break;
        default: {  // the poison vial
            auto vial = Shape(scene, "Vial", icon.Get(), ShapeKind::RoundedRectangle, {0, -0.04f},
                              {0.2f, 0.26f}, color, o);
            vial->SetCornerRadius(0.07f);
            Shape(scene, "Cork", icon.Get(), ShapeKind::Rectangle, {0, 0.13f}, {0.1f, 0.07f},
                  palette::TextMuted, o);
            Shape(scene, "Bubble", icon.Get(), ShapeKind::Circle, {0.04f, -0.02f}, {0.05f, 0.05f},
                  palette::TextPrimary, o + 1);
            break;
        }
    }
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
        default:
            return palette::Success;
    }
}

Handle<PachinkoEquipmentController> BuildBucketRow(Scene& scene, SceneObject* parent,
                                                   const BoardSpec& board) {
    auto row = Node(scene, "EquipmentBuckets", parent);
    auto controller = row->AddComponent<PachinkoEquipmentController>();
    const BoardBounds& b = board.bounds;
    const float top = board.bucketRow.top, height = top - b.bottom;
    Wall(scene, "BucketFloor", row.Get(), {{b.left, b.bottom}, {b.right, b.bottom}}, board.floorMaterial,
         palette::Wall);
    for (std::size_t i = 0; i < board.bucketRow.equipment.size(); ++i) {
        config::EquipmentType type = board.bucketRow.equipment[i];
        float left = board.BucketLeft(i), right = board.BucketRight(i);
        auto bucket = Node(scene, std::string("Bucket_") + std::string(config::EnumName(type)), row.Get(),
                           {(left + right) / 2, b.bottom + height / 2});
        auto trigger = bucket->AddComponent<physics::BoxCollider>(Vec2{right - left, height});
        trigger->SetTrigger(true);
        auto well = Paint(*bucket, ShapeKind::RoundedRectangle, {right - left - 0.04f, height - 0.02f},
                          palette::Bucket, order::Bucket);
        well->SetCornerRadius(0.08f);
        Color color = EquipmentColor(type);
        Shape(scene, "Band", bucket.Get(), ShapeKind::Rectangle, {0, height / 2 - 0.04f},
              {right - left - 0.04f, 0.06f}, color, order::Bucket + 1);
        BuildEquipmentIcon(scene, bucket.Get(), type, color);
        auto equipment = bucket->AddComponent<PachinkoEquipment>();
        equipment->_type = type;
        equipment->_collider = trigger;
        controller->_equipments.push_back(equipment);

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
    auto balls = Node(scene, "Balls", board);
    spawner->_ballsParent = balls;
    const BallSpec ball = desc.ball;
    spawner->_ballTemplate = std::make_shared<engine::assets::ObjectTemplate>(
        [ball](Scene& s, SceneObject* parent) { return MakeBall(s, parent, ball); });

    // The launcher: a base at the pivot and the arrow, which points along the spawner's down axis.
    Shape(scene, "LauncherBase", object.Get(), ShapeKind::Circle, {}, {0.34f, 0.34f}, palette::PanelRaised,
          order::Arrow);
    Shape(scene, "LauncherCore", object.Get(), ShapeKind::Circle, {}, {0.2f, 0.2f}, palette::Primary,
          order::Arrow + 1);
    auto arrow = Node(scene, "LaunchArrow", object.Get());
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
    const char* names[] = {"Sky", "Clouds", "Far", "Mid", "Near"};
    for (int i = 0; i < level_art::kLayerCount; ++i) {
        auto layer = static_cast<level_art::Layer>(i);
        level_art::LayerPlacement p = level_art::Placement(layer);
        auto o = Node(scene, names[i], backdrop.Get(), {0, p.bottom + p.height / 2});
        auto r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(level_art::BackdropLayer(theme, layer));
        r->SetSize({level_art::kBackdropWidth, p.height});
        r->SetSortingOrder(p.sortingOrder);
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
    // Lanes just past the right edge, the back ones a little higher.
    for (int lane = 0; lane < 3; ++lane) {
        spawner->_enemiesPositions.push_back(
            Node(scene, "EnemyLane_" + std::to_string(lane), object.Get(),
                 {3.4f, level_art::kGroundY + 0.22f * static_cast<float>(lane)}));
    }
    return spawner;
}

Handle<SceneObject> BuildBossBanner(Scene& scene, SceneObject* parent) {
    auto banner = Node(scene, "BossIntroBanner", parent, {0, 4.55f});
    for (float side : {-1.0f, 1.0f}) {
        Polygon(scene, "Tail", banner.Get(), {side * 2.05f, -0.08f},
                {{side * -0.3f, 0.26f},
                 {side * 0.3f, 0.26f},
                 {side * 0.12f, 0},
                 {side * 0.3f, -0.26f},
                 {side * -0.3f, -0.26f}},
                Color::Rgba(0x8a1f2aff), order::Banner);
    }
    auto ribbon = Shape(scene, "Ribbon", banner.Get(), ShapeKind::RoundedRectangle, {}, {4.2f, 0.66f},
                        palette::Danger, order::Banner + 1);
    ribbon->SetCornerRadius(0.12f);
    Shape(scene, "Stripe", banner.Get(), ShapeKind::Rectangle, {0, 0.22f}, {4.2f, 0.05f}, palette::Coin,
          order::Banner + 2);
    Shape(scene, "Stripe", banner.Get(), ShapeKind::Rectangle, {0, -0.22f}, {4.2f, 0.05f}, palette::Coin,
          order::Banner + 2);
    Polygon(scene, "Skull", banner.Get(), {},
            {{0, 0.16f}, {0.14f, 0.06f}, {0.1f, -0.14f}, {-0.1f, -0.14f}, {-0.14f, 0.06f}},
            palette::TextPrimary, order::Banner + 3);
    banner->SetActive(false);
    return banner;
}

}  // namespace

Handle<SceneObject> BuildPachinkoBall(Scene& scene, SceneObject* parent) {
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
    chooser->_background1 = BuildBackdrop(scene, combat.Get(), 1, level->_scrollingBackgrounds);
    chooser->_background2 = BuildBackdrop(scene, combat.Get(), 2, level->_scrollingBackgrounds);
    chooser->_background3 = BuildBackdrop(scene, combat.Get(), 3, level->_scrollingBackgrounds);
    chooser->_pachinkoBackgroundSprite1 = level_art::BoardPicture(1);
    chooser->_pachinkoBackgroundSprite2 = level_art::BoardPicture(2);
    chooser->_pachinkoBackgroundSprite3 = level_art::BoardPicture(3);
    level->_hero = BuildHero(scene, combat.Get(), {-2.05f, level_art::kGroundY});
    level->_enemySpawner = BuildEnemySpawner(scene, combat.Get());
    level->_enemySpawner->_hero = level->_hero;
    level->_bossIntroBanner = BuildBossBanner(scene, combat.Get());
    level->_combatAreaBackgroundController = chooser;

    // The board: its picture, the frame, the three layouts, the bucket row and the spawner.
    auto boardNode = Node(scene, "Board", root.Get());
    const BoardBounds& b = board.bounds;
    auto picture =
        Node(scene, "BoardBackground", boardNode.Get(), {(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    auto pictureRenderer = picture->AddComponent<SpriteRenderer>();
    pictureRenderer->SetSprite(chooser->_pachinkoBackgroundSprite1);
    pictureRenderer->SetSize({b.right - b.left, b.top - b.bottom});
    pictureRenderer->SetSortingOrder(order::BoardPicture);
    chooser->_pachinkoBackgroundRenderer = pictureRenderer;
    Shape(scene, "BoardRim", boardNode.Get(), ShapeKind::Rectangle, {0, b.top + 0.04f},
          {level_art::kBackdropWidth, 0.08f}, palette::Outline, order::Wall);
    Wall(scene, "BoardFrame", boardNode.Get(), board.frame, board.wallMaterial, palette::Wall);

    Handle<SceneObject>* layoutNodes[] = {&level->_pachinkoLevel1, &level->_pachinkoLevel2,
                                          &level->_pachinkoLevel3};
    Handle<PachinkoBonusManager>* managers[] = {&level->_pachinkoBonusManagerLevel1,
                                                &level->_pachinkoBonusManagerLevel2,
                                                &level->_pachinkoBonusManagerLevel3};
    for (int i = 0; i < 3; ++i) {
        BoardLayout layout = LoadBoardLayout(board.layouts[static_cast<std::size_t>(i)], board);
        *managers[i] = BuildLayout(scene, boardNode.Get(), i + 1, layout, board);
        *layoutNodes[i] = managers[i]->Get()->OwnerHandle();
        if (i + 1 != board.shownLayout) layoutNodes[i]->Get()->SetActive(false);
    }
    level->_pachinkoEquipmentController = BuildBucketRow(scene, boardNode.Get(), board);
    level->_pachinkoBallSpawner = BuildSpawner(scene, boardNode.Get(), board);
    return root;
}

}  // namespace game
