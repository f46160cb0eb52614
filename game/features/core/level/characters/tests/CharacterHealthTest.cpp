// Character health and its display, through the hero and enemies of the shipped templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CombatWorld.h"
#include "core/level/characters/CharacterHealth.h"
#include "core/level/characters/CharacterHealthDisplay.h"

using namespace game;
using namespace combattest;

namespace {

const CharacterHealthDisplay& DisplayOf(Hero& hero) {
    return *hero._characterHealthDisplay;
}

// An empty handle yields a marker, so a missing text fails the comparison instead of being
// dereferenced.
std::string TextOf(const engine::Handle<engine::render::WorldText>& text) {
    return text ? text->GetText() : "<none>";
}

}  // namespace

TEST(CharacterHealth, Hello) {
    CharacterHealth health(10);
    int deaths = 0;
    auto subscription = health.CharacterDead.Add([&] { ++deaths; });
    health.ApplyDamage(4);
    EXPECT_EQ(health.CurrentHealth(), 6);
    health.ApplyDamage(7);
    EXPECT_EQ(health.CurrentHealth(), -1);  // the killing blow goes below 0
    EXPECT_TRUE(health.IsDead());
    EXPECT_EQ(deaths, 1);
}

TEST(CharacterHealth, DamageAndHealsChangeTheHealthAndReportTheirDelta) {
    struct Step {
        const char* what;
        bool heal;
        int amount;
        int health;  // afterwards
        int delta;   // reported, 0: none
        bool dead;
    };
    // The steps share one health and run in order, so each row starts from the health the previous
    // one left: 10, 6, 8, 10, 10, 10, -2, -2, -2. Moving or adding a row changes the values
    // expected after it.
    const std::vector<Step> steps = {
        {"a hit", false, 4, 6, -4, false},
        {"a heal under the cap", true, 2, 8, 2, false},
        {"a heal cut by the cap reports what was asked", true, 5, 10, 5, false},
        {"a heal at full health", true, 3, 10, 3, false},
        {"a hit of 0", false, 0, 10, 0, false},
        {"the killing blow", false, 12, -2, -12, true},
        {"a hit on the dead", false, 3, -2, 0, true},
        {"a heal on the dead", true, 5, -2, 0, true},
    };
    CharacterHealth health(10);
    std::vector<int> deltas;
    int deaths = 0;
    auto changed = health.HealthChanged.Add([&](int d) { deltas.push_back(d); });
    auto dead = health.CharacterDead.Add([&] { ++deaths; });
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Emptied before each step so that the size check below counts only the events of this
        // step.
        deltas.clear();
        s.heal ? health.Heal(s.amount) : health.ApplyDamage(s.amount);
        EXPECT_EQ(health.CurrentHealth(), s.health);
        EXPECT_EQ(health.IsDead(), s.dead);
        // A delta of 0 is ambiguous: a hit of 0 on the living still raises the event with 0, while
        // a hit or heal on the dead raises none. The killing blow leaves the character dead but
        // has a delta of -12, so it counts as reported.
        const bool reported = !(s.dead && s.delta == 0);
        // Stops the test on a wrong count, so deltas[0] is not read from an empty list.
        ASSERT_EQ(deltas.size(), reported ? 1u : 0u);
        if (reported) EXPECT_EQ(deltas[0], s.delta);
    }
    EXPECT_EQ(health.MaxHealth(), 10);
    // The hit and the heal that follow the killing blow must not announce the death again.
    EXPECT_EQ(deaths, 1);
}

TEST(CharacterHealthDisplay, TheHerosBarShowsEachHitThenZeroAtItsDeathAndOneLoseRequest) {
    Roster roster;
    roster.heroHealth = 10;
    CombatWorld w(roster);
    w.Start();
    Hero& hero = w.Hero();
    const CharacterHealthDisplay& display = DisplayOf(hero);
    EXPECT_EQ(TextOf(display._healthText), "10");
    EXPECT_FLOAT_EQ(display._fillImage->GetFillAmount(), 1.f);

    // What the bar shows while each blow is reported (the display hears it first), and after it.
    std::vector<std::string> during;
    // Subscribed after Start, once the display is already listening, so the text read here is the
    // one the display has just written for this blow.
    auto watch =
        hero.Health()->HealthChanged.Add([&](int) { during.push_back(TextOf(display._healthText)); });
    std::vector<std::string> after;
    for (int i = 0; i < 3; ++i) {
        hero.Damage(4);
        after.push_back(TextOf(display._healthText));
    }
    // Three blows of 4 take 10 to 6, 2 and -2. While the last one is reported the text still holds
    // the raw -2; by the time Damage returns, the death has set it to 0.
    EXPECT_EQ(during, (std::vector<std::string>{"6", "2", "-2"}));
    EXPECT_EQ(after, (std::vector<std::string>{"6", "2", "0"}));
    EXPECT_FLOAT_EQ(display._fillImage->GetFillAmount(), 0.f);
    EXPECT_TRUE(hero.Dead());
    EXPECT_EQ(hero.LoseRequests(), 1);
    hero.Damage(4);  // hurt again once dead: nothing more
    EXPECT_EQ(hero.LoseRequests(), 1);
    // The second blow after death is ignored, so health stays at -2 instead of dropping to -6,
    // even though the bar reads 0.
    EXPECT_EQ(hero.Health()->CurrentHealth(), -2);
}

TEST(CharacterHealthDisplay, DamageNumbersTakeTheSlotsInTurnAndHealsShowTheirOwnNumber) {
    Roster roster;
    roster.heroHealth = 100;
    CombatWorld w(roster);
    w.Start();
    Hero& hero = w.Hero();
    const CharacterHealthDisplay& display = DisplayOf(hero);
    // Both lists are indexed by slot below, so a wrong size has to end the test here.
    ASSERT_EQ(display._damageNumbersTexts.size(), 3u);
    ASSERT_EQ(display._damageNumbersAnimations.size(), 3u);
    // The index names the slot the next hit will use, not the last one used.
    EXPECT_EQ(display.CurrentDamageAnimation(), 0);

    for (int hit : {1, 2, 3}) hero.Damage(hit);
    EXPECT_EQ(TextOf(display._damageNumbersTexts[0]), "-1");
    EXPECT_EQ(TextOf(display._damageNumbersTexts[1]), "-2");
    EXPECT_EQ(TextOf(display._damageNumbersTexts[2]), "-3");
    for (const auto& slot : display._damageNumbersAnimations) EXPECT_TRUE(slot->IsPlaying());
    hero.Damage(4);  // the fourth hit reuses the first slot
    EXPECT_EQ(TextOf(display._damageNumbersTexts[0]), "-4");
    EXPECT_EQ(TextOf(display._damageNumbersTexts[1]), "-2");
    // Four hits over three slots wrap round: 0, 1, 2, 0, which leaves slot 1 next.
    EXPECT_EQ(display.CurrentDamageAnimation(), 1);
    // 100 less 1 + 2 + 3 + 4 is 90, so reusing a slot loses none of the damage.
    EXPECT_EQ(TextOf(display._healthText), "90");
    EXPECT_FLOAT_EQ(display._fillImage->GetFillAmount(), 0.9f);

    // Heal 5 at 88 of 100, then 5 at 98 (capped), then 5 at full health: the number shows each.
    hero.Damage(2);
    // The cap limits the health but not the number: going from 98 to 100 adds 2, and at 100
    // nothing, yet the text reads 5 each time.
    for (int expected : {93, 98, 100, 100}) {
        hero.Heal(5);
        EXPECT_EQ(hero.Health()->CurrentHealth(), expected);
        EXPECT_EQ(TextOf(display._healNumberText), "5");
        EXPECT_TRUE(display._healNumberAnimation->IsPlaying());
    }
    EXPECT_EQ(TextOf(display._healthText), "100");

    // The floating numbers rise and fade out.
    const engine::Vec3 start = display._healNumberText->GetTransform().LocalPosition();
    // Checked in two halves: by 0.5 s the number must have risen by more than 0.1, and by 1 s its
    // animation must have ended with the text fully transparent.
    w.Seconds(0.5f);
    EXPECT_GT(display._healNumberText->GetTransform().LocalPosition().y, start.y + 0.1f);
    w.Seconds(0.5f);
    EXPECT_FALSE(display._healNumberAnimation->IsPlaying());
    EXPECT_FLOAT_EQ(display._healNumberText->GetColor().a, 0.f);
}

TEST(CharacterHealthDisplay, ABarOverAMaximumOfZeroIsFull) {
    CharacterHealthDisplay display;  // no visuals: the values it would show
    CharacterHealth none(0), half(10);
    // A maximum of 0 gives no usable ratio of health to maximum, so the expected fill is 1
    // although the text reads 0.
    display.Init(none);
    EXPECT_EQ(display.HealthText(), "0");
    EXPECT_FLOAT_EQ(display.FillAmount(), 1.f);
    // The same display is initialised a second time and must now follow the new health: 5 of 10
    // fills half.
    display.Init(half);
    half.ApplyDamage(5);
    EXPECT_FLOAT_EQ(display.FillAmount(), 0.5f);
    // Health goes from 5 to -2, but both the text and the fill stop at 0.
    half.ApplyDamage(7);
    EXPECT_EQ(display.HealthText(), "0");
    EXPECT_FLOAT_EQ(display.FillAmount(), 0.f);
}
