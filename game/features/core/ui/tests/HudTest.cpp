/*
 * Drives the heads-up interface over real services and checks what a player would see after each
 * change. A test builds a Hud, sets the starting balance or a display field, calls Start to
 * initialise the interface, then presses the button or changes a service and reads back texts,
 * colours, positions and scales. The order matters: a balance set before Start is the starting
 * state, while a change after it reaches the displays through their subscriptions. Animations
 * advance with the fixture's loop, so a check straight after a call sees an effect's first state
 * and a check after RunFrames sees a later one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "LevelWorld.h"
#include "config/ConfigService.h"
#include "core/popups/PopupManager.h"
#include "core/services/currency/CurrencyService.h"
#include "core/services/experience/ExperienceService.h"
#include "core/services/waves/WavesService.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "core/ui/CurrencyDisplay.h"
#include "core/ui/ExperienceLevelDisplay.h"
#include "core/ui/LaunchBallButton.h"
#include "core/ui/ProgressBar.h"
#include "core/ui/UIContainerTemplate.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace game;
using engine::Color;

namespace {

// Allows 0.001 per channel, because animated colours end on computed floats. Alpha is left out, so
// two colours that differ only in transparency count as equal.
bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

// Builds a configuration with experience rows alone, one per {level, points needed} pair: {2, 20}
// becomes the row "level_2" needing 20. An empty list gives an empty table, which the maximum
// level test relies on.
std::shared_ptr<config::ConfigService> ExperienceTable(std::vector<std::pair<int, int>> levels) {
    auto data = std::make_shared<config::ConfigData>();
    for (auto [level, needed] : levels) {
        auto row = std::make_shared<config::ExperienceSettings>();
        row->id = "level_" + std::to_string(level);
        row->level = level;
        row->neededXp = needed;
        data->experienceSettings.push_back(row);
    }
    return std::make_shared<config::ConfigService>(data);
}

// A run's level and interface over real services: the level's spawner, a coin balance, an experience
// table of two levels (10 and 20 points) and a waves service whose event the tests raise.
struct Hud {
    // `addToTemplate` may add objects to the shipped template before its creation hooks run.
    explicit Hud(std::vector<std::pair<int, int>> levels = {{1, 10}, {2, 20}},
                 std::function<void(CoreGameplayUIContainer&)> addToTemplate = {}) {
        auto logger = qmodules::value_logger::Logger("HudTest", false);
        currency = std::make_shared<CurrencyService>(*world.config, nullptr, logger);
        experience = std::make_shared<ExperienceService>(ExperienceTable(std::move(levels)), nullptr, logger);
        waves = std::make_shared<WavesService>(nullptr, nullptr, nullptr,
                                               engine::Handle<engine::SceneObject>(), logger);
        // The level is built before the context, which takes world.level, and is given that
        // context only by Init at the end.
        world.Instantiate();
        auto root = world.loop.GetScene().Instantiate([&](engine::Scene& scene, engine::SceneObject* parent) {
            auto made = BuildCoreGameplayUIContainer(scene, parent);
            if (addToTemplate) addToTemplate(*made->GetComponent<CoreGameplayUIContainer>());
            return made;
        });
        ui = root->GetComponent<CoreGameplayUIContainer>();
        // The null arguments are parts of a run this fixture leaves out, so nothing a test
        // triggers may depend on them.
        context = std::make_unique<CoreGameplayContext>(
            engine::tasks::CancellationToken{}, nullptr, nullptr, world.config, world.level, ui, nullptr,
            nullptr, nullptr, currency, experience, nullptr, waves, world.heroService, nullptr);
        // Only the level is initialised here. The interface waits for Start, so that a test can
        // still set the balance or a display's field first.
        world.level->Init(*context);
    }
    // The service takes changes, not totals, so the total is reached by the difference: with 10
    // coins held, SetCoins(3) changes the amount by -7. After Start the same call would count as a
    // change that the display animates.
    void SetCoins(std::int64_t coins) {
        currency->ChangeCurrencyAmount(Currency::Coins, coins - currency->GetCurrencyAmount(Currency::Coins));
    }
    void Start() { ui->Init(*context); }
    LaunchBallButton& Launch() { return *ui->LaunchBallButton(); }
    engine::ui::Button& Button() { return *Launch()._button; }
    engine::ui::Text& CoinText() { return *ui->CurrencyDisplay()->_totalCurrencyText; }
    engine::ui::Image& ButtonImage() { return *Launch()._buttonBackgroundImage; }
    engine::Vec2 ButtonPos() { return Launch()._buttonRect->GetAnchoredPosition(); }
    engine::Vec2 CoinPos() { return CoinText().Rect()->GetAnchoredPosition(); }
    engine::Vec3 CoinScale() { return CoinText().Owner().GetTransform().LocalScale(); }
    int Balls() { return world.Spawner().ActiveBallCount(); }
    std::int64_t Coins() { return currency->GetCurrencyAmount(Currency::Coins); }

    leveltest::LevelWorld world;
    // Members are built in declaration order and destroyed in reverse, so the tween manager gets a
    // living loop from the world above and goes before it.
    engine::tween::TweenManager tweens{world.loop.Loop()};
    std::shared_ptr<CurrencyService> currency;
    std::shared_ptr<ExperienceService> experience;
    std::shared_ptr<WavesService> waves;
    // A handle can tell that its object is gone: one test destroys the interface and then expects
    // this to read as false.
    engine::Handle<CoreGameplayUIContainer> ui;
    // Made in the constructor's body, because it takes the level and the interface, which do not
    // exist while the members are being initialised.
    std::unique_ptr<CoreGameplayContext> context;
};

}  // namespace

// One press from end to end. No frame is run after it, so the spending, the new text and the
// launched ball must all happen inside Click.
TEST(Hud, Hello) {
    Hud hud;
    hud.SetCoins(3);
    hud.Start();
    EXPECT_EQ(hud.CoinText().GetText(), "3");

    hud.Button().Click();  // spends a coin, then launches a ball from the arrow

    EXPECT_EQ(hud.Coins(), 2);
    EXPECT_EQ(hud.CoinText().GetText(), "2");
    EXPECT_EQ(hud.Balls(), 1);
    EXPECT_EQ(hud.Launch().Owner().Name(), "LaunchBallButton");
}

// The coin is taken before the spawner is asked and is not given back on a refusal: 5 coins and
// two presses leave 3, though only the first press made a ball.
TEST(Hud, ARefusedSpawnKeepsTheCoinSpent) {
    Hud hud;
    hud.SetCoins(5);
    hud.Start();
    hud.Button().Click();
    hud.Button().Click();  // within the launch cooldown: the spawner refuses
    EXPECT_EQ(hud.Balls(), 1);
    EXPECT_EQ(hud.Coins(), 3);
    EXPECT_EQ(hud.CoinText().GetText(), "3");
}

// A press with nothing to spend may change neither the balls nor the spawner's timer. It starts a
// warning on the button and on the coin text, and both must end with the colours and places
// recorded before it.
TEST(Hud, WithoutCoinsThePressWarnsAndNeverReachesTheSpawner) {
    Hud hud;
    hud.SetCoins(1);
    hud.Start();
    const Color base = hud.ButtonImage().GetColor();
    const engine::Vec2 rest = hud.ButtonPos();
    const engine::Vec2 coinRest = hud.CoinPos();

    hud.Button().Click();  // the last coin: a ball and 0 on the display
    EXPECT_EQ(hud.CoinText().GetText(), "0");
    hud.world.loop.RunFrames(120);  // past the launch cooldown
    // Both values are read after the wait and no frame runs before they are compared, so a
    // difference could only come from the next press. That is also why the timer can be compared
    // exactly.
    const int balls = hud.Balls();
    const float timer = hud.world.Spawner().SpawnTimer();

    hud.Button().Click();
    EXPECT_EQ(hud.Coins(), 0);
    EXPECT_EQ(hud.Balls(), balls);
    EXPECT_EQ(hud.world.Spawner().SpawnTimer(), timer);
    EXPECT_TRUE(Near(hud.ButtonImage().GetColor(), hud.Launch()._noCurrencyWarningColor));
    EXPECT_TRUE(Near(hud.CoinText().GetColor(), Color{1, 0, 0, 1}));
    EXPECT_TRUE(hud.Launch().WarningSequence().IsActive());

    hud.Button().Click();  // a second warning restarts from the resting place
    // Compared exactly, since no frame has moved the button since the restart.
    EXPECT_EQ(hud.ButtonPos().x, rest.x);
    EXPECT_EQ(hud.ButtonPos().y, rest.y);

    // By now both warnings are over. Places are compared with a tolerance, as the animation brings
    // them back through float arithmetic.
    hud.world.loop.RunFrames(45);
    EXPECT_TRUE(Near(hud.ButtonImage().GetColor(), base));
    EXPECT_TRUE(Near(hud.CoinText().GetColor(), Color::White()));
    EXPECT_NEAR(hud.ButtonPos().x, rest.x, 1e-3f);
    EXPECT_NEAR(hud.ButtonPos().y, rest.y, 1e-3f);
    EXPECT_NEAR(hud.CoinPos().x, coinRest.x, 1e-3f);
    EXPECT_NEAR(hud.CoinPos().y, coinRest.y, 1e-3f);
}

// A time scale of 0 holds the button's sequence but not the coin text's: after 45 frames the
// button still has the warning colour while the text is white again. With the scale at 1, another
// 45 frames finish the button's sequence too.
TEST(Hud, ButtonWarningRunsOnGameTimeAndCoinWarningOnRealTime) {
    Hud hud;
    hud.SetCoins(0);
    hud.Start();
    const Color base = hud.ButtonImage().GetColor();
    engine::Time::SetTimeScale(0);
    hud.Button().Click();
    hud.world.loop.RunFrames(45);
    EXPECT_TRUE(Near(hud.ButtonImage().GetColor(), hud.Launch()._noCurrencyWarningColor));  // held
    EXPECT_TRUE(Near(hud.CoinText().GetColor(), Color::White()));                           // played
    engine::Time::SetTimeScale(1);
    hud.world.loop.RunFrames(45);
    EXPECT_TRUE(Near(hud.ButtonImage().GetColor(), base));
}

// The balance goes 10, 15, 20, 19. An increase tints the text green and punches its scale, a
// decrease shakes it. Each change first puts the text back to its resting scale, since effects
// that interrupt each other would otherwise add up.
TEST(Hud, CoinDisplayAnimatesChangesFromItsRestingPlace) {
    Hud hud;
    hud.SetCoins(10);
    hud.Start();
    const engine::Vec2 rest = hud.CoinPos();
    const engine::Vec3 scale = hud.CoinScale();
    EXPECT_FALSE(
        hud.ui->CurrencyDisplay()->CurrentSequence().IsValid());  // the starting balance is not animated

    hud.currency->ChangeCurrencyAmount(Currency::Coins, 5);
    EXPECT_TRUE(Near(hud.CoinText().GetColor(), Color{0, 1, 0, 1}));
    hud.world.loop.RunFrames(6);
    EXPECT_NE(hud.CoinScale().x, scale.x);  // mid-punch

    hud.currency->ChangeCurrencyAmount(Currency::Coins, 5);  // a kill reward during the punch
    // Exact, because the second reward cuts the punch short and restores the scale before its own
    // punch has run a frame.
    EXPECT_EQ(hud.CoinScale().x, scale.x);
    hud.world.loop.RunFrames(6);
    // Six frames into the fade the colour lies between green and white.
    const Color tinted = hud.CoinText().GetColor();

    hud.currency->ChangeCurrencyAmount(Currency::Coins, -1);  // a decrease: shake, colour left alone
    EXPECT_EQ(hud.CoinText().GetText(), "19");
    EXPECT_EQ(hud.CoinScale().x, scale.x);
    hud.world.loop.RunFrames(60);
    // Even 60 frames later the text keeps its half-faded colour: the decrease replaced the
    // sequence that was leading it back to white and starts no colour change of its own.
    EXPECT_TRUE(Near(hud.CoinText().GetColor(), tinted));
    EXPECT_FALSE(Near(tinted, Color::White()));
    EXPECT_NEAR(hud.CoinPos().x, rest.x, 1e-3f);
    EXPECT_NEAR(hud.CoinPos().y, rest.y, 1e-3f);
    EXPECT_NEAR(hud.CoinScale().x, scale.x, 1e-3f);
}

// SetCoins is not called, so the balance is the service's own starting amount plus 7, and the text
// is compared with the service and not with a fixed number.
TEST(Hud, CoinDisplayWithoutAnimationOnlyChangesTheText) {
    Hud hud;
    hud.ui->CurrencyDisplay()->_animate = false;
    hud.Start();
    hud.currency->ChangeCurrencyAmount(Currency::Coins, 7);
    EXPECT_EQ(hud.CoinText().GetText(), std::to_string(hud.Coins()));
    EXPECT_FALSE(hud.ui->CurrencyDisplay()->CurrentSequence().IsValid());
    EXPECT_TRUE(Near(hud.CoinText().GetColor(), Color::White()));
}

// Level 1 needs 10 points, so 5 fill half the bar. Another 7 make 12, which completes level 1 and
// carries 2 over, and 2 of the 20 for level 2 is 0.1.
TEST(Hud, ExperienceDisplayFollowsTheService) {
    Hud hud;
    hud.Start();
    auto& display = *hud.ui->ExperienceLevelDisplay();
    EXPECT_EQ(display._levelText->GetText(), "Lv 1");
    EXPECT_FLOAT_EQ(display._experienceProgressFillImage->GetFillAmount(), 0);

    hud.experience->ExperienceEarned(5);
    EXPECT_FLOAT_EQ(display._experienceProgressFillImage->GetFillAmount(), 0.5f);

    hud.experience->ExperienceEarned(7);  // level 2 with 2 of 20 left over
    EXPECT_EQ(display._levelText->GetText(), "Lv 2");
    EXPECT_FLOAT_EQ(display._experienceProgressFillImage->GetFillAmount(), 0.1f);
}

// With nothing needed, earned over needed has no meaningful value, so the bar is expected to be
// full.
TEST(Hud, ExperienceDisplayAtTheMaximumLevelShowsAFullBar) {
    Hud hud(
        std::vector<std::pair<int, int>>{});  // no table: the maximum level from the start, nothing needed
    hud.Start();
    EXPECT_FLOAT_EQ(hud.ui->ExperienceLevelDisplay()->_experienceProgressFillImage->GetFillAmount(), 1);
}

// A wave turns on the list named after the next one: wave 1 the wave 2 list, wave 4 the wave 5
// list. Waves 0, 5 and 9 match no list. All cases run on one bar, so each expectation includes
// what earlier cases turned on.
TEST(Hud, WaveProgressTurnsOnTheObjectsOfEachNewWave) {
    Hud hud;
    hud.Start();
    auto& bar = *hud.ui->ProgressBar();
    // In the order of the expected values: index 0 is the wave 2 list and index 3 the wave 5 list.
    const std::vector<engine::Handle<engine::SceneObject>>* lists[] = {
        &bar._wave2ObjectsToTurnOn, &bar._wave3ObjectsToTurnOn, &bar._wave4ObjectsToTurnOn,
        &bar._wave5ObjectsToTurnOn};
    auto shown = [&] {
        std::vector<bool> result;
        // The first object stands for its whole list. An empty list reads as not shown, so a
        // template without these objects fails the later cases.
        for (auto* list : lists) result.push_back(!list->empty() && list->front()->ActiveSelf());
        return result;
    };
    struct Case {
        int wave;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {0, {false, false, false, false}}, {5, {false, false, false, false}},
        {1, {true, false, false, false}},  {3, {true, false, true, false}},
        {2, {true, true, true, false}},    {4, {true, true, true, true}},
        {9, {true, true, true, true}},  // nothing is hidden again
    };
    for (const Case& c : cases) {
        auto wave = std::make_shared<WaveData>();
        wave->WaveNumber = c.wave;
        hud.waves->NewWaveStarted.Invoke(wave);
        EXPECT_EQ(shown(), c.shown) << "wave " << c.wave;
    }
}

// The services outlive the interface here, so a subscription left behind would call into destroyed
// displays. The final 2 + 3 = 5 coins show that the services themselves carry on.
TEST(Hud, DestroyedInterfaceNoLongerFollowsTheServices) {
    Hud hud;
    hud.SetCoins(2);
    hud.Start();
    hud.world.loop.GetScene().Destroy(hud.ui->OwnerHandle());
    hud.world.loop.RunFrames(1);
    ASSERT_FALSE(hud.ui);
    hud.currency->ChangeCurrencyAmount(Currency::Coins, 3);
    hud.experience->ExperienceEarned(3);
    auto wave = std::make_shared<WaveData>();
    wave->WaveNumber = 1;
    hud.waves->NewWaveStarted.Invoke(wave);
    // Further frames give any animation started by these events the chance to touch a destroyed
    // object.
    hud.world.loop.RunFrames(30);
    EXPECT_EQ(hud.Coins(), 5);
}

namespace {

// A popup that runs `onInit` when the popup manager initialises it.
class ProbePopup : public BasePopup {
  public:
    // Runs after the base class has received the context, and may be left empty.
    std::function<void()> onInit;
    void Init(const CoreGameplayContext& context) override {
        BasePopup::Init(context);
        if (onInit) onInit();
    }
};

}  // namespace

// The interface initialises its popup manager (and so every popup) before the HUD's parts.
TEST(Hud, ThePopupManagerIsInitialisedBeforeTheRestOfTheHud) {
    // A list and not a single string, so the comparison also proves that the popup was initialised
    // exactly once.
    std::vector<std::string> coinTextAtPopupInit;
    Hud hud({{1, 10}, {2, 20}}, [&](CoreGameplayUIContainer& ui) {
        // The probe becomes a child of the popup manager's object, and nothing else is done to
        // make it known to the manager.
        auto& popups = ui.PopupManager()->Owner();
        auto probe = ui.Owner().GetScene().CreateObject("ProbePopup", &popups)->AddComponent<ProbePopup>();
        // This runs later, inside Start, when the parameter `ui` no longer exists, so the
        // container is kept by handle. The list is captured by reference and is declared before
        // the Hud, so it outlives it.
        probe->onInit = [&, container = ui.OwnerHandle()] {
            auto* coins = container->GetComponent<CoreGameplayUIContainer>()->CurrencyDisplay().Get();
            coinTextAtPopupInit.push_back(coins->_totalCurrencyText->GetText());
        };
    });
    hud.SetCoins(3);
    hud.Start();
    EXPECT_EQ(coinTextAtPopupInit, std::vector<std::string>{"0"});  // the coin display not initialised yet
    EXPECT_EQ(hud.CoinText().GetText(), "3");
}
