// The level drawn offscreen at 450 x 975 with balls launched through TrySpawn: the balls show on
// the board, over the pegs, with the hero on its backdrop above; and the board's numbers drawn where
// its parts are. The frames are kept in the test's build folder: level-with-balls.png (backdrop and
// layout 1), level-backdrop2-layout2.png, level-backdrop3-layout3.png, board-numbers.png (the whole
// frame) and board-numbers-zoomed.png (the lower board and the buckets, closer).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "LevelWorld.h"
#include "core/level/BoardLayout.h"
#include "core/level/EquipmentIcons.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "palette/Palette.h"

#ifndef LEVEL_TEST_ARTIFACT_DIR
#define LEVEL_TEST_ARTIFACT_DIR "."
#endif

namespace game {
namespace {

bool Near(engine::Color a, engine::Color b, float tolerance = 0.06f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

engine::render::RenderOptions Offscreen(int width, int height, float aspect) {
    engine::render::RenderOptions options;
    options.mode = engine::render::DisplayMode::Offscreen;
    options.width = width;
    options.height = height;
    options.aspect = aspect;
    return options;
}

// The scene drawn once offscreen and kept as `name` in the test's build folder. The display joins
// for that one frame (drawing every frame offscreen is slow) and stays while the shot lives, so the
// camera maps world points to the image's pixels meanwhile.
struct Shot {
    explicit Shot(const std::string& name, int width = 450, int height = 975, float aspect = 9.0f / 19.5f)
        : display(Offscreen(width, height, aspect)), image(display.Capture()) {
        std::string error;
        EXPECT_TRUE(image && engine::render::WritePng(std::string(LEVEL_TEST_ARTIFACT_DIR) + "/" + name,
                                                      *image, &error))
            << name << ": " << error;
    }
    engine::render::RenderSystem display;
    std::optional<engine::render::FrameImage> image;
};

void RenderWithBalls(int variant) {
    SCOPED_TRACE("backdrop and layout " + std::to_string(variant));
    leveltest::LevelWorld w;
    w.prefs->SetInt("BackgroundNum", variant);
    // The run's camera as the camera template fits it to 9:19.5: centred, half height 6.5.
    auto cameraObject = w.loop.GetScene().CreateObject("Camera");
    auto camera = cameraObject->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(6.5f);
    camera->SetBackgroundColor(palette::Night);

    w.Start();
    for (int i = 1; i < variant; ++i) w.level->ChangePachinkoLevel();
    auto& spawner = w.Spawner();
    for (int i = 0; i < 6; ++i) {
        w.loop.RunFrames(25);
        ASSERT_TRUE(spawner.TrySpawn(true, {}));
    }
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(spawner.TrySpawn(false, {-1.5f + 0.6f * i, 0.4f, 0}));
    w.loop.RunFrames(20);

    Shot shot(variant == 1 ? "level-with-balls.png"
                           : "level-backdrop" + std::to_string(variant) + "-layout" +
                                 std::to_string(variant) + ".png");
    ASSERT_TRUE(shot.image);
    const engine::render::FrameImage* image = &*shot.image;

    int ballsSeen = 0, shown = 0;
    for (const auto& ball : spawner.BallPool()) {
        if (!ball->Owner().ActiveSelf()) continue;
        ++shown;
        engine::Vec2 at = camera->WorldToScreenPoint(ball->GetTransform().Position().xy());
        engine::Color pixel = image->At(static_cast<int>(at.x), image->height - 1 - static_cast<int>(at.y));
        if (Near(pixel, palette::Ball)) ++ballsSeen;
    }
    EXPECT_GE(shown, 12);  // the multiplier gates may have released more
    EXPECT_GE(ballsSeen, 10) << "balls drawn where they are";

    // The hero stands on its backdrop, above the board.
    engine::Vec2 hero =
        camera->WorldToScreenPoint(w.level->Hero()->GetTransform().Position().xy() + engine::Vec2{0, 0.42f});
    EXPECT_TRUE(Near(image->At(static_cast<int>(hero.x), image->height - 1 - static_cast<int>(hero.y)),
                     palette::Hero));
}

TEST(Level, BallsLaunchedThroughTrySpawnShowOnTheBoard) {
    for (int variant = 1; variant <= 3; ++variant) RenderWithBalls(variant);
}

// Pixels near `color` inside the world rectangle around `centre` (half extents `half`).
int InkAround(const engine::render::FrameImage& image, const engine::render::Camera& camera,
              engine::Vec2 centre, engine::Vec2 half, engine::Color color) {
    engine::Vec2 a = camera.WorldToScreenPoint(centre - half), b = camera.WorldToScreenPoint(centre + half);
    int n = 0;
    for (int y = static_cast<int>(a.y); y <= static_cast<int>(b.y); ++y) {
        for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); ++x) {
            if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                Near(image.At(x, image.height - 1 - y), color, 0.08f))
                ++n;
        }
    }
    return n;
}

// A run in progress: buckets at various levels (one at MAX), pegs hit or broken, the counter part
// filled and a multiplier perk chosen, drawn by the shipped template.
TEST(Level, TheBoardShowsItsNumbers) {
    leveltest::LevelWorld w({.configData = leveltest::LevelWorld::ShippedConfigData()});
    auto cameraObject = w.loop.GetScene().CreateObject("Camera");
    auto camera = cameraObject->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(6.5f);
    camera->SetBackgroundColor(palette::Night);
    CoreGameplayLevel& level = w.Start();
    PachinkoBonusManager& layout = w.Layout(1);

    // The multiplier perk: every gate shows one more.
    for (const auto& perk : w.configService->ConfigData()->perkSettings) {
        if (perk->perkType == config::PerkType::IncreasePachinkoMultiplier) {
            w.perksService->PerkSelected(perk->id);
            break;
        }
    }
    // Balls into some buckets; the sword is levelled almost to the top first, so its next level is
    // the last.
    auto drop = [&](config::EquipmentType type, int balls) {
        for (int i = 0; i < balls; ++i) {
            ASSERT_TRUE(w.DropBall(
                {w.Bucket(type).GetTransform().Position().x, LoadBoardSpec().bucketRow.top + 0.3f}));
            ASSERT_TRUE(w.loop.RunUntil([&] { return w.Spawner().ActiveBallCount() == 0; }, 240));
        }
    };
    while (w.heroService->GetCurrentEquipmentSettings(config::EquipmentType::Sword)->level < 9)
        w.heroService->LevelUpEquipment(config::EquipmentType::Sword);
    const int swordBalls = w.Bucket(config::EquipmentType::Sword).CurrentLevelBallsToUpgrade();
    drop(config::EquipmentType::Sword, swordBalls);
    const int wandBalls = w.Bucket(config::EquipmentType::MagicWand).CurrentLevelBallsToUpgrade();
    drop(config::EquipmentType::MagicWand, wandBalls + 1);
    drop(config::EquipmentType::Javelin, 2);
    // One peg hit once, one broken; the counter two hits short of its burst.
    auto probe = w.DropBall({0, 2.2f});
    w.world.SetGravity({0, 0});
    auto contact = [&](engine::Component& target) {
        engine::Collision c;
        c.other = probe->OwnerHandle();
        c.otherCollider = probe->Collider();
        w.loop.GetScene().DeliverCollisionEnter(target.Owner(), c);
    };
    PachinkoBonusBreakable& hitPeg = *layout._pachinkoBonusBreakables[0];
    PachinkoBonusBreakable& brokenPeg = *layout._pachinkoBonusBreakables[1];
    contact(hitPeg);
    while (!brokenPeg.IsBroken()) contact(brokenPeg);
    PachinkoBonusCounter& counter = *layout._pachinkoBonusCounter;
    while (counter.CurrentCollisions() < counter.NeededCollisions() - 2) contact(counter);
    w.Spawner().HideBall(probe->BallId());
    w.loop.RunFrames(40);  // the broken peg fades out, the sparkles settle

    EXPECT_EQ(w.Bucket(config::EquipmentType::Sword).LevelText(), "MAX");
    EXPECT_EQ(w.Bucket(config::EquipmentType::MagicWand)._levelText->GetText(), "Lv 1");
    EXPECT_EQ(hitPeg._neededCollisionsText->GetText(),
              std::to_string(w.Settings().BreakablePegNeededCollisions() - 1));
    EXPECT_FLOAT_EQ(counter._fillImage->GetFillAmount(), static_cast<float>(counter.NeededCollisions() - 2) /
                                                             static_cast<float>(counter.NeededCollisions()));
    for (const auto& gate : layout._multipliers)
        EXPECT_EQ(gate->_multiplierText->GetText(), "x" + std::to_string(gate->_initialMultiplier + 1));

    {
        Shot shot("board-numbers.png");
        ASSERT_TRUE(shot.image);
        const engine::render::FrameImage* image = &*shot.image;

        // Every number is drawn on its part: light glyphs on the buckets and gates, dark ones on the
        // pegs; the broken peg is gone.
        for (const auto& bucket : level._pachinkoEquipmentController->_equipments) {
            if (bucket->LevelText().empty()) continue;
            SCOPED_TRACE(bucket->Owner().Name());
            engine::Vec2 text = bucket->_levelText->GetTransform().Position().xy();
            EXPECT_GT(InkAround(*image, *camera, text, {0.25f, 0.1f}, palette::TextPrimary), 8);
        }
        for (const auto& gate : layout._multipliers) {
            EXPECT_GT(InkAround(*image, *camera, gate->GetTransform().Position().xy(), {0.2f, 0.1f},
                                palette::TextPrimary),
                      5);
        }
        engine::Vec2 peg = hitPeg.GetTransform().Position().xy();
        EXPECT_GT(InkAround(*image, *camera, peg, {0.08f, 0.08f}, palette::TextOnAccent), 3);
        EXPECT_GT(InkAround(*image, *camera, peg, {0.1f, 0.1f}, palette::BreakablePeg), 10);
        EXPECT_EQ(InkAround(*image, *camera, brokenPeg.GetTransform().Position().xy(), {0.09f, 0.09f},
                            palette::BreakablePeg),
                  0);
        EXPECT_GT(
            InkAround(*image, *camera, counter.GetTransform().Position().xy(), {0.12f, 0.12f}, palette::Coin),
            8);
    }

    // The bucket row closer, on a wide frame, for a look at the icons and texts.
    camera->SetOrthographicSize(1.0f);
    cameraObject->GetTransform().SetLocalPosition({0, -4.6f, 0});
    Shot zoomed("board-numbers-zoomed.png", 900, 300, 3);
}

// Every equipment icon, kinds in rows and levels 1 to 10 left to right, for a look:
// equipment-icons.png in the build folder.
TEST(Level, EquipmentIconsSheet) {
    engine::testkit::TestLoop loop;
    auto camera = loop.GetScene().CreateObject("Camera")->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(1.5f);
    camera->SetBackgroundColor(palette::Bucket);
    const config::EquipmentType kinds[] = {config::EquipmentType::PoisonVial, config::EquipmentType::Sword,
                                           config::EquipmentType::MagicWand, config::EquipmentType::Javelin,
                                           config::EquipmentType::HealPotion};
    for (int row = 0; row < 5; ++row) {
        for (int level = 1; level <= equipment_icons::kIconLevels; ++level) {
            auto o = loop.GetScene().CreateObject("Icon");
            o->GetTransform().SetLocalPosition(
                {-2.7f + 0.6f * static_cast<float>(level - 1), 1.2f - 0.6f * row});
            o->AddComponent<engine::render::SpriteRenderer>()->SetSprite(
                equipment_icons::Icon(kinds[row], level));
        }
    }
    { Shot sheet("equipment-icons.png", 800, 400, 2); }
    loop.GetScene().Clear();
}
}  // namespace
}  // namespace game
