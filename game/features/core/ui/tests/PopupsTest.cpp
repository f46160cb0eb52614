// The run's popups as the interface template builds them: pausing and resuming, the end-of-run
// buttons and sounds, the sound switch and the layout button, the perk cards and their icons, and
// how the popups meet the bonus freeze.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ManualAssetProvider.h"
#include "PopupsRun.h"
#include "core/level/PachinkoBonusCounter.h"
#include "core/ui/LosePopup.h"
#include "core/ui/PerkIcons.h"
#include "core/ui/WinPopup.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "game_configuration/api/AConfigData.h"

using namespace game;
using popupstest::ManualAssetProvider;
using popupstest::PopupsRun;

namespace {

float TimeScale() {
    return engine::Time::TimeScale();
}

// `number` runs from 1 to 3, like the numbers in the select buttons' names, so card 1 is at index
// 0.
PerkDisplay& Card(PopupsRun& run, int number) {
    PerkPopup& perks = run.Perks();
    const engine::Handle<PerkDisplay>* cards[] = {&perks._perkDisplay1, &perks._perkDisplay2,
                                                  &perks._perkDisplay3};
    return **cards[number - 1];
}

// Frames until every card of the perk popup is armed (the icons load on later frames).
bool WaitForCards(PopupsRun& run) {
    // Frames keep running while the popup holds the time scale at 0, so this works on a paused
    // run. It gives up at the limit of 10, and the caller's assertion then fails.
    return run.world.loop.RunUntil(
        [&] { return Card(run, 1).IsArmed() && Card(run, 2).IsArmed() && Card(run, 3).IsArmed(); }, 10);
}

// Whether an effect source of the audio manager is playing the first clip of `collection`.
bool Playing(const SoundCollection& collection) {
    // The effect sources are direct children of the audio manager's object. Without a manager, or
    // for a collection without clips, the answer is false.
    auto* audio = AudioManager::Instance();
    if (!audio || collection.clips.empty()) return false;
    for (const auto& child : audio->Owner().Children()) {
        auto* source = child->GetComponentPtr<engine::audio::SoundSource>();
        if (source && source->IsPlaying() && source->Clip() == collection.clips.front()) return true;
    }
    return false;
}

// Counts the perks applied for as long as it exists. The handler holds `this`, so the counter has
// to stay where it was made; a copy or a move would leave the handler counting on the old object.
struct PerkCount {
    explicit PerkCount(PerksService& perks)
        : subscription(perks.PerkUpdated.Add([this](config::PerkType) { ++n; })) {}
    // Declared before the subscription, so it is set before the handler can run and is destroyed
    // after it.
    int n = 0;
    engine::events::Subscription subscription;
};

}  // namespace

TEST(Popups, Hello) {
    PopupsRun run;
    // The HUD's settings button opens the settings popup, which pauses the run until it is closed.
    EXPECT_TRUE(run.Press("SettingsButton").clicked);
    EXPECT_TRUE(run.Shown(PopupType::Settings));
    EXPECT_EQ(TimeScale(), 0.f);
    EXPECT_TRUE(run.Press("CloseButton").clicked);
    EXPECT_FALSE(run.Shown(PopupType::Settings));
    EXPECT_EQ(TimeScale(), 1.f);
}

// The bonus freeze deactivates the HUD's parent object, and a popup anywhere below it would vanish
// too. That is why all ancestors of each popup are checked and not just its direct parent.
TEST(Popups, AuthoredHiddenOutsideTheHudAndGivenTheContextFirst) {
    PopupsRun run;
    auto* hud = run.ui->HudParentObject().Get();
    ASSERT_NE(hud, nullptr);
    for (PopupType type : {PopupType::Settings, PopupType::Lose, PopupType::Win, PopupType::Perks}) {
        SCOPED_TRACE(std::string(EnumName(type)));
        auto popup = run.popups->GetPopup(type);
        ASSERT_TRUE(popup);
        EXPECT_FALSE(popup->IsShown());
        EXPECT_NE(popup->Context(), nullptr);  // the interface's Init reached the popup manager
        for (auto* o = popup->Owner().Parent(); o; o = o->Parent()) EXPECT_NE(o, hud);
    }
}

// Takes each pausing popup through showing, paused frames, a press and the resumed run. They
// differ in how they end: settings just closes, lose stays shown and raises GoToMainMenu once, and
// perks closes with one perk applied.
TEST(Popups, PausingPopupsPauseUntilTheirButtonResumes) {
    struct Case {
        PopupType type;
        const char* button;
        bool staysShown;   // the lose popup goes with the run
        int goToMainMenu;  // raised by the button
        int perksChosen;
    };
    for (const Case& c : {Case{PopupType::Settings, "CloseButton", false, 0, 0},
                          Case{PopupType::Lose, "RestartButton", true, 1, 0},
                          Case{PopupType::Perks, "SelectButton2", false, 0, 1}}) {
        SCOPED_TRACE(std::string(EnumName(c.type)));
        // A new run for each case, so one popup's leftovers cannot affect the next.
        PopupsRun run;
        int ends = 0;
        auto end = run.ui->GoToMainMenu.Add([&] { ++ends; });
        PerkCount chosen(*run.perks);
        run.Show(c.type);
        EXPECT_EQ(TimeScale(), 0.f);
        run.RunFrames(3);  // paused frames: the perk icons still arrive
        EXPECT_EQ(TimeScale(), 0.f);
        EXPECT_TRUE(run.Press(c.button).clicked);
        EXPECT_EQ(TimeScale(), 1.f);
        EXPECT_EQ(run.Shown(c.type), c.staysShown);
        EXPECT_EQ(ends, c.goToMainMenu);
        EXPECT_EQ(chosen.n, c.perksChosen);
    }
}

TEST(Popups, EndOfRunPopupsPlayTheirSoundAndEndTheRun) {
    PopupsRun run;
    auto* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    int ends = 0;
    auto end = run.ui->GoToMainMenu.Add([&] { ++ends; });

    // A scale of 0.5 tells "left alone" apart from both a pause, which would give 0, and a resume,
    // which would give 1.
    engine::Time::SetTimeScale(0.5f);  // the win popup leaves the time scale as it finds it
    run.Show(PopupType::Win);
    EXPECT_TRUE(Playing(audio->victorySound));
    EXPECT_FALSE(Playing(audio->defeatSound));
    EXPECT_EQ(TimeScale(), 0.5f);
    EXPECT_TRUE(run.Press("NextLevelButton").clicked);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(TimeScale(), 0.5f);

    // The defeat sound was found silent above, so it can only have been started by this request.
    run.Show(PopupType::Lose);
    EXPECT_TRUE(Playing(audio->defeatSound));
}

// The press is aimed at the launch button's centre while the lose popup is shown. The unchanged
// balance proves that the button did not act, whatever the press result says.
TEST(Popups, ScrimKeepsPressesFromTheGameBehind) {
    PopupsRun run;
    const auto coins = run.currency->GetCurrencyAmount(Currency::Coins);
    run.Show(PopupType::Lose);
    auto press = run.Press("LaunchBallButton");
    EXPECT_FALSE(press.clicked);
    EXPECT_EQ(run.currency->GetCurrencyAmount(Currency::Coins), coins);
}

// A value that was never stored counts as on. A press turns 0 into 1 and everything else into 0,
// so 2, which shows neither picture, becomes 0 just as 1 does.
TEST(Popups, SoundSwitchFollowsTheStoredGameVolume) {
    struct Case {
        std::optional<int> stored;
        bool onShown, offShown;
        int storedAfterPress;
        float volumeAfterPress;
    };
    for (const Case& c : {Case{std::nullopt, true, false, 0, 0.f}, Case{0, false, true, 1, 1.f},
                          Case{1, true, false, 0, 0.f}, Case{2, false, false, 0, 0.f}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "not stored");
        PopupsRun run;
        auto& prefs = engine::prefs::StoredPreferences::Instance();
        // Must be stored before the popup is shown, because the pictures are checked right after
        // Show without a frame in between.
        if (c.stored) prefs.SetInt(SettingsPopup::GameVolume, *c.stored);
        run.Show(PopupType::Settings);
        SettingsPopup& settings = run.Settings();
        EXPECT_EQ(settings._musicOnVisuals->ActiveSelf(), c.onShown);
        EXPECT_EQ(settings._musicOffVisuals->ActiveSelf(), c.offShown);

        EXPECT_TRUE(run.Press("MusicButton").clicked);
        // The fallback of -1 tells a value that was never written apart from a stored 0.
        EXPECT_EQ(prefs.GetInt(SettingsPopup::GameVolume, -1), c.storedAfterPress);
        EXPECT_EQ(engine::audio::AudioListener::Volume(), c.volumeAfterPress);
        EXPECT_EQ(settings._musicOnVisuals->ActiveSelf(), c.storedAfterPress == 1);
        EXPECT_EQ(settings._musicOffVisuals->ActiveSelf(), c.storedAfterPress == 0);
        EXPECT_TRUE(run.Shown(PopupType::Settings));
        EXPECT_EQ(TimeScale(), 0.f);
    }
}

// Needs neither a scene nor a popup. Only 0 mutes: the listener starts at 1, stays there for the
// stored values 1 and 2, and drops to 0 in the last case.
TEST(Popups, StoredMuteIsAppliedBeforeAnyPress) {
    auto prefs = engine::prefs::StoredPreferences::InMemory();
    engine::prefs::StoredPreferences::Install(prefs);
    engine::audio::AudioListener::SetVolume(1);
    for (auto [stored, volume] : {std::pair{1, 1.f}, std::pair{2, 1.f}, std::pair{0, 0.f}}) {
        prefs->SetInt(SettingsPopup::GameVolume, stored);
        SettingsPopup::ApplyStoredGameVolume();
        EXPECT_EQ(engine::audio::AudioListener::Volume(), volume) << stored;
    }
    // The volume and the installed store are shared by the whole process, so both are reset for
    // the tests that follow.
    engine::audio::AudioListener::SetVolume(1);
    engine::prefs::StoredPreferences::Install(nullptr);
}

TEST(Popups, LayoutButtonCyclesTheThreeLayoutsWhileTheRunStaysPaused) {
    PopupsRun run;
    auto& level = *run.world.level;
    // The sequence below depends on this starting layout: from 1 the presses give 2, then 3, then
    // go round to 1.
    ASSERT_EQ(level.ShownPachinkoLevel(), 1);
    run.Press("SettingsButton");
    for (int expected : {2, 3, 1}) {
        EXPECT_TRUE(run.Press("ChangeLayoutButton").clicked);
        EXPECT_EQ(level.ShownPachinkoLevel(), expected);
        EXPECT_TRUE(run.Shown(PopupType::Settings));
        EXPECT_EQ(TimeScale(), 0.f);
    }
}

TEST(Popups, PerkCardsShowTheirRowsByRarity) {
    PopupsRun run;
    run.Show(PopupType::Perks);
    ASSERT_TRUE(WaitForCards(run));
    // The rows are in card order, so card i shows row i - 1.
    const auto& rows = run.Perks().DrawnRows();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("card " + std::to_string(i));
        PerkDisplay& card = Card(run, i);
        const config::PerkSettings& row = *rows[i - 1];
        // The rarity is used as an index below, and the test has to stop here if it lies outside
        // the three entries.
        ASSERT_GE(row.rarity, 1);
        ASSERT_LE(row.rarity, 3);
        const std::string text = card._description->GetText();
        EXPECT_EQ(text.find("{0}"), std::string::npos);
        EXPECT_NE(text.find(std::to_string(row.value)), std::string::npos);
        EXPECT_EQ(text, PerkDisplay::FormatDescription(row.description, row.value));
        // Rarity counts from 1, so a row of rarity 2 takes the colour at index 1 and has the
        // second background as its only active one.
        EXPECT_EQ(card._description->GetColor(), card._rarityTextColors[row.rarity - 1]);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(card._rarityBackgrounds[r - 1]->ActiveSelf(), r == row.rarity);
        EXPECT_EQ(card._iconImage->GetSprite(), PerkIcons::Paint(row.perkType));
        EXPECT_TRUE(card._iconImage->Owner().ActiveSelf());
        EXPECT_EQ(card._selectButton->Owner().Name(), "SelectButton" + std::to_string(i));
    }
}

// Each {0} is replaced, however often it occurs, and a negative value keeps its sign. Other
// placeholders, plain text and an empty text come back unchanged.
TEST(Popups, DescriptionFormatFillsEveryPlaceholder) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"+{0} sword damage", 4, "+4 sword damage"},
        {"{0}", -2, "-2"},
        {"{0} and {0}", 7, "7 and 7"},
        {"no value", 3, "no value"},
        {"{1} stays, {0} goes", 5, "{1} stays, 5 goes"},
        {"", 1, ""},
    };
    for (auto [text, value, expected] : cases)
        EXPECT_EQ(PerkDisplay::FormatDescription(text, value), expected);
}

// Rarity 9 has no colour and no background, so the text keeps the colour it had and all
// backgrounds are hidden. A missing icon hides the icon object. The description is still filled
// in, with 10 in "{0}%" giving "10%".
TEST(Popups, PerkCardOutsideItsTablesAndWithoutIconStillWorks) {
    PopupsRun run;
    run.Show(PopupType::Perks);
    PerkDisplay& card = Card(run, 1);
    config::PerkSettings row;
    row.id = "odd";
    row.rarity = 9;
    row.description = "{0}%";
    row.value = 10;
    // Read before Init, since the popup has already given this card a row of its own when it was
    // shown.
    const engine::Color before = card._description->GetColor();
    std::vector<std::string> picked;
    card.Init(row, nullptr, [&](const std::string& id) { picked.push_back(id); });
    EXPECT_EQ(card._description->GetText(), "10%");
    EXPECT_EQ(card._description->GetColor(), before);
    for (auto& background : card._rarityBackgrounds) EXPECT_FALSE(background->ActiveSelf());
    EXPECT_FALSE(card._iconImage->Owner().ActiveSelf());

    // Armed twice in one showing: one press still reports once.
    card.Init(row, nullptr, [&](const std::string& id) { picked.push_back(id); });
    card._selectButton->Click();
    EXPECT_EQ(picked, std::vector<std::string>{"odd"});
}

// Reports two choices for one showing, as two cards pressed in the same moment would. The first
// closes the popup and resumes the run, and the second must be ignored.
TEST(Popups, OneSelectionPerShowing) {
    PopupsRun run;
    PerkCount chosen(*run.perks);
    run.Show(PopupType::Perks);
    ASSERT_TRUE(WaitForCards(run));
    const std::string first = run.Perks().DrawnRows()[0]->id;
    run.Perks().OnPerkSelected(first);
    // The drawn rows can still be read after the popup has closed. This id belongs to another row,
    // and accepting it would raise the count to 2.
    run.Perks().OnPerkSelected(run.Perks().DrawnRows()[1]->id);  // a second report of the same showing
    EXPECT_EQ(chosen.n, 1);
    EXPECT_FALSE(run.Shown(PopupType::Perks));
    EXPECT_FALSE(Card(run, 2).IsArmed());  // hiding disarmed the cards
    EXPECT_EQ(TimeScale(), 1.f);
}

// A request that arrives while the popup is open is not lost: it is counted as a pending choice
// and leaves the open cards alone. The first selection then uses it up for a fresh draw, and the
// run resumes only after the second selection.
TEST(Popups, PerkRequestWhileShownDrawsNothingNewAndItsChoiceFollows) {
    PopupsRun run;
    PerkCount chosen(*run.perks);
    run.Show(PopupType::Perks);
    ASSERT_TRUE(WaitForCards(run));
    // A copy, so that it can be compared with what the popup holds after the second request.
    const auto drawn = run.Perks().DrawnRows();
    const std::string text = Card(run, 1)._description->GetText();

    run.Show(PopupType::Perks);  // a second level-up while the choice is open
    EXPECT_EQ(run.Perks().DrawnRows(), drawn);
    EXPECT_EQ(Card(run, 1)._description->GetText(), text);
    EXPECT_TRUE(Card(run, 1).IsArmed());
    EXPECT_EQ(run.Perks().PendingChoices(), 1);

    EXPECT_TRUE(run.Press("SelectButton1").clicked);
    EXPECT_EQ(chosen.n, 1);
    EXPECT_TRUE(run.Shown(PopupType::Perks));  // the second choice, freshly drawn
    EXPECT_EQ(TimeScale(), 0.f);
    EXPECT_EQ(run.Perks().PendingChoices(), 0);
    // The new draw waits for icons of its own, so the cards have to be armed again before the next
    // press.
    ASSERT_TRUE(WaitForCards(run));
    EXPECT_TRUE(run.Press("SelectButton3").clicked);
    EXPECT_EQ(chosen.n, 2);
    EXPECT_FALSE(run.Shown(PopupType::Perks));
    EXPECT_EQ(TimeScale(), 1.f);
}

// The points needed are asked for again on each pass, so each grant completes exactly one level: 1
// to 2, then 2 to 3. No frame runs between them, so the second request meets a popup that is
// already open.
TEST(Popups, TwoLevelUpsInOneFrameGiveTwoChoices) {
    PopupsRun run;
    PerkCount chosen(*run.perks);
    for (int i = 0; i < 2; ++i)
        run.experience->ExperienceEarned(static_cast<int>(run.experience->GetNextLevelXpNeeded()));
    ASSERT_EQ(run.experience->GetCurrentLevel(), 3);
    EXPECT_TRUE(run.Shown(PopupType::Perks));
    for (int choice = 1; choice <= 2; ++choice) {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(WaitForCards(run));
        EXPECT_EQ(TimeScale(), 0.f);
        EXPECT_TRUE(run.Press("SelectButton1").clicked);
        EXPECT_EQ(chosen.n, choice);
    }
    EXPECT_FALSE(run.Shown(PopupType::Perks));
    EXPECT_EQ(TimeScale(), 1.f);
}

TEST(Popups, IconArrivingAfterThePopupClosedArmsNothing) {
    auto provider = std::make_shared<ManualAssetProvider>();
    PopupsRun run(provider);
    run.Show(PopupType::Perks);
    // One request per card, in card order: request 0 is for card 1.
    ASSERT_EQ(provider->requests.size(), 3u);
    // Closes the popup with all three loads still waiting. When they complete, the cards must stay
    // disarmed, or a hidden popup could accept a choice.
    run.Show(PopupType::Perks, false);
    provider->CompleteRange(0, 3);
    // Gives any delayed reaction to the loads a frame to happen before the cards are checked.
    run.RunFrames(1);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Card(run, i).IsArmed()) << i;
    EXPECT_FALSE(run.Shown(PopupType::Perks));
}

// Requests 0 to 2 belong to the first showing and 3 to 5 to the second. The old ones complete
// last, so a card that accepted them would be left with the row of a showing that is over.
TEST(Popups, IconOfAnEarlierShowingArmsNothingInTheNextOne) {
    auto provider = std::make_shared<ManualAssetProvider>();
    PopupsRun run(provider);
    run.Show(PopupType::Perks);
    run.Show(PopupType::Perks, false);
    run.Show(PopupType::Perks);
    ASSERT_EQ(provider->requests.size(), 6u);
    // Taken after the second Show, so these are the rows the cards must display and report.
    const auto drawn = run.Perks().DrawnRows();
    provider->CompleteRange(3, 6);  // this showing's icons first, then the earlier showing's
    provider->CompleteRange(0, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Card(run, i)._description->GetText(),
                  PerkDisplay::FormatDescription(drawn[i - 1]->description, drawn[i - 1]->value))
            << i;
    }
    std::string picked;
    // Notes which perk was applied, as a count alone could not tell the current row from an
    // earlier one.
    auto sub =
        run.perks->PerkUpdated.Add([&](config::PerkType type) { picked = std::string(EnumName(type)); });
    PerkCount chosen(*run.perks);
    EXPECT_TRUE(run.Press("SelectButton2").clicked);
    EXPECT_EQ(chosen.n, 1);
    EXPECT_EQ(picked, std::string(EnumName(drawn[1]->perkType)));
}

TEST(Popups, IconArrivingAfterTheRunEndedTouchesNothing) {
    auto provider = std::make_shared<ManualAssetProvider>();
    PopupsRun run(provider);
    run.Show(PopupType::Perks);
    // A handle can be asked whether the card still exists, where a plain reference would be left
    // dangling by the destruction below.
    auto card = Card(run, 1).Self<PerkDisplay>();
    // The interface goes while three loads are waiting. The test holds the provider itself, so it
    // can still complete them afterwards.
    run.world.loop.GetScene().Destroy(&run.ui->Owner());
    run.RunFrames(1);
    ASSERT_FALSE(card);
    provider->CompleteRange(0, 3);  // the popup and its cards are gone; nothing may be touched
    run.RunFrames(1);
    EXPECT_FALSE(card);
}

// A failed icon must not cost the player the choice: the card is armed without a picture, the
// failure is logged as a warning, and a press on it still resumes the run.
TEST(Popups, CardWhoseIconFailsIsArmedWithoutIt) {
    auto provider = std::make_shared<ManualAssetProvider>();
    PopupsRun run(provider);
    engine::log::ScopedLogCapture log;
    run.Show(PopupType::Perks);
    // No frame is run before the checks, so the cards have to react within Fail and CompleteRange
    // themselves.
    provider->Fail(0);
    provider->CompleteRange(1, 3);
    EXPECT_TRUE(Card(run, 1).IsArmed());
    EXPECT_FALSE(Card(run, 1)._iconImage->Owner().ActiveSelf());
    EXPECT_TRUE(Card(run, 2)._iconImage->Owner().ActiveSelf());
    EXPECT_TRUE(log.Contains(engine::log::LogType::Warning, "disk error"));
    EXPECT_TRUE(run.Press("SelectButton1").clicked);
    EXPECT_FALSE(run.Shown(PopupType::Perks));
    EXPECT_EQ(TimeScale(), 1.f);
}

// With nothing to draw there is no card to press, and a popup left open would hold the time scale
// at 0 for good. It is expected to close again by itself and to log a warning.
TEST(Popups, PerkTableWithoutRowsDoesNotHoldTheRunPaused) {
    PopupsRun run(nullptr, std::make_shared<config::ConfigService>(std::make_shared<config::ConfigData>()));
    engine::log::ScopedLogCapture log;
    run.Show(PopupType::Perks);
    run.RunFrames(2);
    EXPECT_FALSE(run.Shown(PopupType::Perks));
    EXPECT_EQ(TimeScale(), 1.f);
    EXPECT_TRUE(log.Contains(engine::log::LogType::Warning, "no perk"));
}

// Goes through all three configuration variants and not just the one the fixture was given, and
// asks the game's own asset provider for every sprite key in them.
TEST(Popups, EveryShippedPerkRowHasAnIconThroughTheAssetProvider) {
    PopupsRun run;
    for (const char* variant : {"Configs/GameConfig", "Configs/GameConfig_A", "Configs/GameConfig_B"}) {
        auto text = engine::assets::TextResources::Load(variant);
        ASSERT_TRUE(text) << variant;
        auto data = qmodules::game_configuration::ReadConfigJson<config::ConfigData>(*text);
        // An empty table would let the loop below pass without checking anything.
        ASSERT_FALSE(data->perkSettings.empty());
        for (const auto& row : data->perkSettings) {
            auto load = run.assetProvider->LoadAsset<engine::render::SpriteAsset>(row->sprite);
            // A load may finish on a later frame, so the loop runs until it has. The limit of 5
            // turns a load that never ends into a failure.
            ASSERT_TRUE(run.world.loop.RunUntil([&] { return load.IsCompleted(); }, 5)) << row->sprite;
            auto asset = load.GetResult();
            ASSERT_TRUE(asset) << row->sprite;
            // Sprites are compared as pointers, so Paint has to return the same object for a perk
            // type each time, and the catalogue has to deliver that very object.
            EXPECT_EQ(asset->GetSprite(), PerkIcons::Paint(row->perkType)) << row->id;
        }
    }
}

TEST(Popups, KillThatLevelsUpAndClearsTheLastWaveShowsBothPopups) {
    PopupsRun run;
    // What one kill does, in the enemies service's order: experience first, then the wave count.
    run.experience->ExperienceEarned(static_cast<int>(run.experience->GetNextLevelXpNeeded()));
    // Finishes one wave per pass by reporting its full number of enemies. Finishing the last one
    // makes the waves service request the win popup, which ends the loop. If the waves run out
    // before that, the assertion ends the test.
    while (!run.Shown(PopupType::Win)) {
        auto wave = run.waves->CurrentWaveData();
        ASSERT_TRUE(wave);
        run.waves->UpdateWaveFinished(static_cast<int>(wave->WaveEnemiesData.size()));
    }
    EXPECT_TRUE(run.Shown(PopupType::Perks));
    EXPECT_EQ(TimeScale(), 0.f);
    // The perk choice is drawn over the win popup, so it is made first.
    auto& perkObject = run.Perks().Owner();
    auto& winObject = run.popups->GetPopup(PopupType::Win)->Owner();
    const auto& siblings = perkObject.Parent()->Children();
    // Finds an object's place among the siblings; one that is not there gets the number of
    // siblings.
    auto index = [&](const engine::SceneObject& o) {
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == &o) return i;
        return siblings.size();
    };
    // A later sibling is drawn over an earlier one, so the perk popup has to come after the win
    // popup.
    EXPECT_LT(index(winObject), index(perkObject));
    ASSERT_TRUE(WaitForCards(run));
    EXPECT_TRUE(run.Press("SelectButton1").clicked);
    EXPECT_EQ(TimeScale(), 1.f);  // the win popup does not pause
    EXPECT_TRUE(run.Shown(PopupType::Win));
}

// Two pausing popups are open at once. Closing one may not simply set the time scale to 1, because
// the run would then move on beneath the one that is left.
TEST(Popups, ResumeKeepsThePauseOfAnotherPopupStillShown) {
    PopupsRun run;
    run.Show(PopupType::Perks);
    run.Show(PopupType::Lose);  // the hero died in the frame of the level-up
    ASSERT_TRUE(WaitForCards(run));
    EXPECT_TRUE(run.Press("SelectButton1").clicked);
    EXPECT_FALSE(run.Shown(PopupType::Perks));
    EXPECT_EQ(TimeScale(), 0.f);  // the lose popup still holds the run
    EXPECT_TRUE(run.Press("RestartButton").clicked);
    EXPECT_EQ(TimeScale(), 1.f);
}

TEST(Popups, BonusFreezeEndsPausedWhenAPopupWasShownDuringIt) {
    for (bool popupDuringFreeze : {false, true}) {
        SCOPED_TRACE(popupDuringFreeze ? "perk popup shown during the freeze" : "no popup");
        PopupsRun run;
        auto counters = run.world.level->Owner().GetComponentsInChildren<PachinkoBonusCounter>();
        ASSERT_FALSE(counters.empty());
        PachinkoBonusCounter& counter = *counters.front();
        // Breaks the counter without a ball, by delivering as many contacts as it needs straight
        // to its object.
        for (int i = 0; i < counter.NeededCollisions(); ++i) {
            engine::Collision contact;
            contact.collider = counter._collider;
            run.world.loop.GetScene().DeliverCollisionEnter(counter.Owner(), contact);
        }
        ASSERT_TRUE(counter.IsBroken());
        ASSERT_EQ(TimeScale(), 0.f);
        auto* hud = run.ui->HudParentObject().Get();
        // The freeze hides the HUD by deactivating its parent object, on top of stopping time.
        EXPECT_FALSE(hud->ActiveSelf());

        std::vector<PerkDraw::Row> drawn;
        if (popupDuringFreeze) {
            run.Show(PopupType::Perks);
            // Kept to compare with the rows after the freeze: a second run of the show hook would
            // have drawn new ones.
            drawn = run.Perks().DrawnRows();
        }
        run.RunFrames(90);  // past the 1.38 s freeze of real time
        EXPECT_TRUE(hud->ActiveSelf());
        // The end of the freeze gives time back only when no pausing popup is shown; otherwise the
        // scale stays at 0 until that popup's own button resumes the run.
        EXPECT_EQ(TimeScale(), popupDuringFreeze ? 0.f : 1.f);
        if (!popupDuringFreeze) continue;
        // Showing the HUD again did not run the popup's show hook a second time.
        EXPECT_EQ(run.Perks().DrawnRows(), drawn);
        ASSERT_TRUE(WaitForCards(run));
        EXPECT_TRUE(run.Press("SelectButton1").clicked);
        EXPECT_EQ(TimeScale(), 1.f);
    }
}
