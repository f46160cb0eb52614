// The combat area as the player sees it, on the shipped level: the boss banner's intro that clears
// the area by itself, weapons that reach no farther than where an enemy is wholly on screen, the
// fallen hero, and damage numbers that stay apart. The frames are kept in the test's build folder:
// combat-damage-numbers.png (a burst of hits on the hero and on a goblin, close up) and
// combat-fallen-hero.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CombatWorld.h"
#include "DrawnBounds.h"
#include "OffscreenShots.h"
#include "core/level/BossIntro.h"
#include "core/level/characters/CharacterTemplates.h"
#include "engine/render/WorldText.h"
#include "game_configuration/api/OfflineConfigDataLoader.h"
#include "palette/Palette.h"

using namespace game;
using namespace combattest;

namespace {

// The run's camera as the camera template fits it to 9:19.5: centred, half height 6.5.
constexpr float kAspect = 9.0f / 19.5f;

engine::Handle<engine::render::Camera> RunCamera(CombatWorld& w) {
    auto camera = w.loop.GetScene().CreateObject("Camera")->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(6.5f);
    camera->SetBackgroundColor(palette::Night);
    return camera;
}

// A first wave of one goblin and a last wave of a goblin and the boss, walking in.
Roster TwoWaves() {
    Roster r;
    r.enemies = {{"goblin", EnemyType::Goblin, 0.7f, 5}, {"boss", EnemyType::GoblinBoss, 0.35f, 50}};
    r.waves = {{0, "goblin", 0, 0}, {1, "goblin", 0, 1}, {1, "boss", 0.3f, 0}};
    return r;
}

// Kills the first wave's goblin: the last wave starts and the waves service shows the banner.
engine::SceneObject& StartTheLastWave(CombatWorld& w) {
    EXPECT_TRUE(w.SpawnUntil(1));
    w.Enemies()[0]->Damage(100);
    engine::SceneObject& banner = *w.level->BossIntroBanner();
    EXPECT_TRUE(banner.ActiveSelf());
    return banner;
}

// What the banner covers of the hero and the enemies now.
bool CoversACharacter(CombatWorld& w, const engine::SceneObject& banner) {
    const drawn::Box picture = drawn::Of(banner);
    bool covers = picture.Overlaps(drawn::Of(w.Hero().Owner()));
    for (const auto& enemy : w.EnemyObjects()) covers = covers || picture.Overlaps(drawn::Of(enemy->Owner()));
    return covers;
}

}  // namespace

TEST(BossIntro, Hello) {
    CombatWorld w(TwoWaves());
    w.Start();
    engine::SceneObject& banner = *w.level->BossIntroBanner();
    EXPECT_FALSE(banner.ActiveSelf());  // hidden until the last wave
    StartTheLastWave(w);
    w.Frames(1);
    auto intro = banner.GetComponent<BossIntro>();
    ASSERT_TRUE(intro);
    EXPECT_TRUE(intro->IsPlaying());
    auto words = banner.GetComponentsInChildren<engine::render::WorldText>();
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0]->GetText(), "THE BOSS IS COMING!");
}

TEST(BossIntro, TheBannerCrossesTheCombatAreaAndLeavesTheCharactersWithinItsTime) {
    CombatWorld w(TwoWaves());
    auto camera = RunCamera(w);
    w.Start();
    engine::SceneObject& banner = StartTheLastWave(w);
    const drawn::Box view = drawn::View(*camera, kAspect);

    float lastCovering = -1, t = 0;
    bool wholeOnScreen = false;
    for (; t < 2.5f; t += w.step()) {
        w.Frames(1);
        const drawn::Box picture = drawn::Of(banner);
        wholeOnScreen = wholeOnScreen || picture.Inside(view);
        if (CoversACharacter(w, banner)) lastCovering = t;
    }
    EXPECT_TRUE(wholeOnScreen) << "the words were never wholly shown";
    EXPECT_GE(lastCovering, 0) << "the banner crosses where the hero stands";
    EXPECT_TRUE(drawn::Of(banner).Empty()) << "still drawn after 2.5 s: " << drawn::Of(banner).Describe();
    // The object stays as the waves service left it; nothing of it is drawn over the fight again.
    EXPECT_TRUE(banner.ActiveSelf());
    ASSERT_EQ(w.EnemyObjects().size(), 2u);
    for (int i = 0; i < 300; ++i) {
        w.Frames(1);
        ASSERT_TRUE(drawn::Of(banner).Empty()) << "frame " << i << " after its time";
    }
}

TEST(BossIntro, APauseHoldsTheIntroAndNothingOfItShowsMeanwhile) {
    CombatWorld w(TwoWaves());
    w.Start();
    engine::SceneObject& banner = StartTheLastWave(w);
    w.Seconds(0.5f);
    const drawn::Box before = drawn::Of(banner);
    ASSERT_FALSE(before.Empty());

    engine::Time::SetTimeScale(0);  // as every popup does
    w.Frames(1);
    EXPECT_TRUE(drawn::Of(banner).Empty()) << "drawn behind the popup";
    w.Seconds(3);
    EXPECT_TRUE(drawn::Of(banner).Empty());
    engine::Time::SetTimeScale(1);
    w.Frames(1);
    const drawn::Box after = drawn::Of(banner);
    EXPECT_NEAR(after.left, before.left, 0.05f) << "the intro went on during the pause";
    w.Seconds(2);
    EXPECT_TRUE(drawn::Of(banner).Empty());

    // Shown again (a level that starts its last wave twice), it plays again from its start.
    banner.SetActive(false);
    banner.SetActive(true);
    w.Frames(1);
    EXPECT_FALSE(drawn::Of(banner).Empty());
}

// For every equipment row of every configuration the game ships, the weapon's longest reach (and
// the poison's splash around its target) ends where the widest enemy, bar included, is still on
// screen: the enemies service measures from the weapon's node, which the hero's template places.
TEST(CombatArea, NoWeaponReachesPastWhereAnEnemyIsWhollyOnScreen) {
    Roster none;
    CombatWorld w(none);
    auto camera = RunCamera(w);
    w.Start();
    const drawn::Box view = drawn::View(*camera, kAspect);
    // The most any enemy's picture reaches right of its feet, with the hurt recoil it starts on a hit.
    // And the most a common enemy's picture reaches left of its feet.
    float widest = 0, behind = 0;
    for (EnemyType type : {EnemyType::Eyeball, EnemyType::Goblin, EnemyType::Mage, EnemyType::Skeleton,
                           EnemyType::Slime, EnemyType::GoblinBoss}) {
        auto enemy = w.loop.GetScene().Instantiate(
            [&](engine::Scene& s, engine::SceneObject* p) { return BuildEnemy(s, p, type); });
        const drawn::Box box = drawn::Of(*enemy);
        widest = std::max(widest, box.right + 0.07f);
        if (type != EnemyType::GoblinBoss) behind = std::max(behind, -box.left);
        w.loop.GetScene().Destroy(enemy);
    }
    const float lastX = view.right - widest;

    auto loader = std::dynamic_pointer_cast<qmodules::game_configuration::OfflineConfigDataLoader>(
        engine::assets::SettingsRegistry::Instance().Load(config::ConfigService::DEFAULT_LOADER_KEY));
    ASSERT_TRUE(loader);
    std::vector<std::shared_ptr<config::ConfigData>> shipped = {loader->LoadDefault<config::ConfigData>()};
    for (const char* variant : {"A", "B"})
        shipped.push_back(loader->LoadVariant<config::ConfigData>(variant));
    for (std::size_t c = 0; c < shipped.size(); ++c) {
        ASSERT_TRUE(shipped[c]) << c;
        for (const auto& row : shipped[c]->characterEquipmentSettings) {
            if (row->type == config::EquipmentType::HealPotion) continue;  // it heals the hero
            SCOPED_TRACE(row->id + " of configuration " + std::to_string(c));
            const float from = w.WeaponOf(row->type).GetTransform().Position().x;
            const float splash = row->type == config::EquipmentType::PoisonVial ? row->areaDamageRange : 0;
            EXPECT_LE(from + row->range + splash, lastX);
        }
    }
    // The enemies walk in: their lanes start where nothing of a common enemy shows yet.
    for (const auto& lane : w.Spawner()._enemiesPositions)
        EXPECT_GE(lane->GetTransform().Position().x - behind, view.right);
}

namespace {

bool Standing(const drawn::Box& b) {
    return b.top - b.bottom > b.right - b.left;
}

}  // namespace

// The hero dies and its lose popup pauses the game in the same frame: the hero falls and fades all
// the same, stays on screen, and blows taken while lying (enemies strike on if time runs) leave it
// lying.
TEST(Hero, TheFallenHeroLiesFadedOnScreenBehindThePauseItsDeathOpens) {
    CombatWorld w(Roster{});
    auto camera = RunCamera(w);
    w.Start();
    Hero& hero = w.Hero();
    engine::SceneObject& figure = *hero.Owner().FindChild("Figure");
    auto body = figure.FindChild("Body")->GetComponent<engine::render::SpriteRenderer>();
    w.Frames(1);
    const drawn::Box standing = drawn::Of(figure);
    ASSERT_TRUE(Standing(standing)) << standing.Describe();
    EXPECT_FLOAT_EQ(body->GetColor().a, 1);

    hero.Damage(1000);
    engine::Time::SetTimeScale(0);
    w.Seconds(1.5f);
    const drawn::Box lying = drawn::Of(figure);
    EXPECT_FALSE(Standing(lying)) << lying.Describe();
    EXPECT_LT(lying.top - lying.bottom, (standing.top - standing.bottom) * 0.75f);
    EXPECT_GE(lying.bottom, standing.bottom - 0.05f) << "sunk into the ground";
    EXPECT_TRUE(lying.Inside(drawn::View(*camera, kAspect))) << lying.Describe();
    EXPECT_LT(body->GetColor().a, 0.7f);
    {
        auto display = Display(800, 500);
        camera->GetTransform().SetPosition({-1.6f, 4.3f, 0});
        camera->SetOrthographicSize(1.0f);
        auto image = display->Capture();
        ASSERT_TRUE(image);
        Save(*image, "combat-fallen-hero.png");
    }

    engine::Time::SetTimeScale(1);
    for (int blow = 0; blow < 4; ++blow) {
        hero.Damage(5);
        w.Seconds(0.3f);
    }
    const drawn::Box still = drawn::Of(figure);
    EXPECT_FALSE(Standing(still)) << still.Describe();
    EXPECT_NEAR(still.left, lying.left, 0.02f);
}

// Hits in quick succession, on the hero (three damage slots) and on a goblin (two): the numbers of
// one character shown within 0.1 s of each other are drawn apart, each measured on its own from the
// pixels it adds to the frame.
TEST(DamageNumbers, NumbersShownWithinATenthOfASecondDoNotOverlap) {
    Roster r;
    r.heroHealth = 500;
    r.enemies = {{"goblin", EnemyType::Goblin, 0, 500}};
    r.waves = {{0, "goblin", 0, 0}};
    CombatWorld w(r);
    auto camera = RunCamera(w);
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(1));
    Enemy& goblin = *w.Enemies()[0];
    CombatWorld::Place(goblin, CombatWorld::kHeroX + 1.2f);
    w.Frames(1);

    Hero& hero = w.Hero();
    hero.Damage(12);
    goblin.Damage(21);
    w.Frames(2);
    hero.Damage(23);
    goblin.Damage(33);
    w.Frames(2);
    hero.Damage(18);
    w.Frames(1);  // 0.083 s from the first number to the last

    camera->GetTransform().SetPosition({-1.45f, 4.6f, 0});
    camera->SetOrthographicSize(0.9f);
    auto display = Display(900, 540);
    const auto burst = display->Capture();
    ASSERT_TRUE(burst);
    Save(*burst, "combat-damage-numbers.png");

    struct Shown {
        engine::Handle<engine::render::WorldText> text;
        engine::Color color;
    };
    auto numbersOf = [](const CharacterHealthDisplay& d) {
        std::vector<Shown> shown;
        for (const auto& t : d._damageNumbersTexts) shown.push_back({t, t->GetColor()});
        return shown;
    };
    const std::vector<std::vector<Shown>> characters = {numbersOf(*hero._characterHealthDisplay),
                                                        numbersOf(*goblin._characterHealthDisplay)};
    auto showOnly = [&](const Shown* only) {
        for (const auto& numbers : characters) {
            for (const Shown& s : numbers) s.text->SetColor(s.color.WithAlpha(&s == only ? s.color.a : 0));
        }
    };
    showOnly(nullptr);
    const auto background = display->Capture();
    ASSERT_TRUE(background);
    const std::vector<std::vector<std::string>> expected = {{"-12", "-23", "-18"}, {"-21", "-33"}};
    for (std::size_t c = 0; c < characters.size(); ++c) {
        std::vector<drawn::Box> boxes;
        for (std::size_t i = 0; i < characters[c].size(); ++i) {
            const Shown& s = characters[c][i];
            SCOPED_TRACE(s.text->GetText());
            EXPECT_EQ(s.text->GetText(), expected[c][i]);
            showOnly(&s);
            const auto alone = display->Capture();
            ASSERT_TRUE(alone);
            drawn::Box ink;
            for (int y = 0; y < alone->height; ++y) {
                for (int x = 0; x < alone->width; ++x) {
                    const engine::Color a = alone->At(x, y), b = background->At(x, y);
                    if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.1f) {
                        ink.Add(engine::Vec2{static_cast<float>(x), static_cast<float>(y)});
                        ink.Add(engine::Vec2{static_cast<float>(x + 1), static_cast<float>(y + 1)});
                    }
                }
            }
            ASSERT_FALSE(ink.Empty()) << "not drawn";
            for (std::size_t j = 0; j < boxes.size(); ++j)
                EXPECT_FALSE(ink.Overlaps(boxes[j])) << "overlaps " << characters[c][j].text->GetText();
            boxes.push_back(ink);
        }
    }
    showOnly(nullptr);
    for (const auto& numbers : characters) {
        for (const Shown& s : numbers) s.text->SetColor(s.color);
    }
}
