// A fight drawn offscreen: the hero with all five weapons at work against one enemy of each kind.
// The frames are kept in the test's build folder: combat-fight-<n>.png (the game's 450 x 975
// frame) and combat-closeup-<n>.png (the combat area, larger).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CombatWorld.h"
#include "OffscreenShots.h"
#include "core/level/characters/CharacterTemplates.h"
#include "engine/render/Camera.h"
#include "palette/Palette.h"

using namespace game;
using namespace combattest;

namespace {

bool Near(engine::Color a, engine::Color b, float tolerance = 0.08f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

struct Kind {
    EnemyType type;
    int lane;
    float x;            // right of the hero
    engine::Vec2 body;  // a point of the body, from the feet
    engine::Color color;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {EnemyType::GoblinBoss, 0, 1.15f, {-0.04f, 0.95f}, palette::GoblinBoss},
        {EnemyType::Goblin, 1, 2.05f, {0.02f, 0.5f}, palette::Goblin},
        {EnemyType::Slime, 2, 2.75f, {0.22f, 0.1f}, palette::Slime},
        {EnemyType::Skeleton, 0, 3.45f, {0.03f, 0.74f}, palette::Skeleton},
        {EnemyType::Eyeball, 1, 4.2f, {0.f, 0.67f}, palette::Eyeball},
        {EnemyType::Mage, 2, 4.65f, {0.1f, 0.2f}, palette::Mage},
    };
    return kinds;
}

Roster Fight() {
    Roster r;
    for (const Kind& k : Kinds()) {
        const std::string id(config::EnumName(k.type));
        // They stand where they are put, already in range, and strike now and then.
        r.enemies.push_back({id, k.type, 0, 500, 1, 1.1f, 10});
        r.waves.push_back({0, id, 0, k.lane});
    }
    r.weapons = {
        {EquipmentType::MagicWand, 1, 3, 0.6f, 7, 1.6f, 2, 0.15f},
        {EquipmentType::PoisonVial, 1, 2, 0.9f, 7, 1.4f, 1, 0, 1.1f, 0.9f},
        {EquipmentType::Javelin, 1, 4, 0.7f, 6, 0, 1, 0, 1.1f, 0, {0, 1, 2}},
        {EquipmentType::Sword, 1, 5, 0.55f, 1.5f},
        {EquipmentType::HealPotion, 1, 3, 0.8f, 0, 0, 1, 0, 1},
    };
    return r;
}

}  // namespace

TEST(CombatRender, EveryEnemyKindAndEveryWeaponOnScreen) {
    CombatWorld w(Fight());
    auto cameraObject = w.loop.GetScene().CreateObject("Camera");
    auto camera = cameraObject->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(6.5f);
    camera->SetBackgroundColor(palette::Night);
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(Kinds().size()));
    auto enemies = w.Enemies();
    for (std::size_t i = 0; i < enemies.size(); ++i)
        CombatWorld::Place(*enemies[i], CombatWorld::kHeroX + Kinds()[i].x);
    w.Frames(1);

    // Before the first blow: each enemy stands in its own colour where it was put.
    {
        auto display = Display(450, 975);
        auto image = display->Capture();
        ASSERT_TRUE(image.has_value());
        Save(*image, "combat-fight-0.png");
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            const Kind& k = Kinds()[i];
            SCOPED_TRACE(config::EnumName(k.type));
            const engine::Vec2 at =
                camera->WorldToScreenPoint(enemies[i]->GetTransform().Position().xy() + k.body);
            EXPECT_TRUE(
                Near(image->At(static_cast<int>(at.x), image->height - 1 - static_cast<int>(at.y)), k.color))
                << "drawn where it stands";
        }
    }

    // The fight, at a few moments, from afar and close up.
    camera->GetTransform().SetPosition({0, 4.45f, 0});
    camera->SetOrthographicSize(1.8f);
    const float moments[] = {0.3f, 0.45f, 0.3f};
    for (int shot = 0; shot < 3; ++shot) {
        w.Seconds(moments[shot]);
        auto close = Display(1000, 600)->Capture();
        ASSERT_TRUE(close.has_value());
        Save(*close, "combat-closeup-" + std::to_string(shot + 1) + ".png");
        camera->GetTransform().SetPosition({0, 0, 0});
        camera->SetOrthographicSize(6.5f);
        auto full = Display(450, 975)->Capture();
        ASSERT_TRUE(full.has_value());
        Save(*full, "combat-fight-" + std::to_string(shot + 1) + ".png");
        camera->GetTransform().SetPosition({0, 4.45f, 0});
        camera->SetOrthographicSize(1.8f);
    }
    // Everybody took hits and shows it on the bar.
    for (const auto& e : enemies) EXPECT_LT(e->Health()->CurrentHealth(), 500);
    EXPECT_LT(w.Hero().Health()->CurrentHealth(), 100);
}

TEST(CharacterTemplates, EachEnemyKindHasItsOwnShapeColourAndSize) {
    engine::testkit::TestLoop loop;
    struct Look {
        float height = 0, width = 0;
    };
    std::vector<Look> looks;
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(config::EnumName(k.type));
        auto root = loop.GetScene().Instantiate(
            [&](engine::Scene& s, engine::SceneObject* p) { return BuildEnemy(s, p, k.type); });
        ASSERT_TRUE(root);
        auto enemy = root->GetComponent<Enemy>();
        ASSERT_TRUE(enemy);
        EXPECT_TRUE(enemy->_animator);
        EXPECT_TRUE(enemy->_spriteFlasher);
        EXPECT_FALSE(enemy->_spriteFlasher->_spriteRenderers.empty());
        EXPECT_TRUE(enemy->_characterHealthDisplay);
        // Its extent, from the figure's shapes.
        float top = 0, left = 0, right = 0;
        int ofItsColour = 0;
        for (const auto& r :
             root->FindChild("Figure")->GetComponentsInChildren<engine::render::SpriteRenderer>()) {
            const engine::Vec2 p = r->GetTransform().Position().xy();
            const engine::Vec2 half = r->GetSize() * 0.5f * r->GetTransform().LossyScale().y;
            if (r->GetShape() != engine::render::ShapeKind::Polygon) {
                top = std::max(top, p.y + half.y);
                left = std::min(left, p.x - half.x);
                right = std::max(right, p.x + half.x);
            }
            ofItsColour += Near(r->GetColor(), k.color, 0.02f) ? 1 : 0;
        }
        EXPECT_GT(ofItsColour, 0) << "drawn in its palette colour";
        looks.push_back({top, right - left});
        loop.GetScene().Destroy(root);
        loop.RunFrames(1);
    }
    // The boss stands out: the tallest, covering twice the area of any other kind.
    for (std::size_t i = 1; i < looks.size(); ++i) {
        EXPECT_GT(looks[0].height, looks[i].height);
        EXPECT_GT(looks[0].height * looks[0].width, 2 * looks[i].height * looks[i].width);
    }
    // The slime is the flattest, the mage the tallest of the others.
    for (std::size_t i = 1; i < looks.size(); ++i) {
        if (Kinds()[i].type != EnemyType::Slime) EXPECT_LT(looks[2].height, looks[i].height);
        if (Kinds()[i].type != EnemyType::Mage) EXPECT_GT(looks[5].height, looks[i].height);
    }
    // The shipped enemy table gives each kind its template.
    auto table = std::dynamic_pointer_cast<EnemiesVisualsSettings>(
        engine::assets::SettingsRegistry::Instance().Load("EnemiesVisualsSettings"));
    ASSERT_TRUE(table);
    for (const Kind& k : Kinds()) {
        auto made = table->GetEnemyTemplate(k.type);
        ASSERT_TRUE(made) << config::EnumName(k.type);
        auto root = made->Instantiate(loop.GetScene());
        EXPECT_EQ(root->Name(), std::string(config::EnumName(k.type)));
        EXPECT_TRUE(root->GetComponent<Enemy>());
    }
    EXPECT_EQ(EnemyTemplateKey(EnemyType::GoblinBoss), "GoblinBossEnemy");
    EXPECT_EQ(EnemyTemplateKey(EnemyType::None), "");
}
