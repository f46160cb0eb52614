// The game's own screens as the interface lays them out (only what changed since the last layout)
// against a layout of everything from scratch, through a run: the main menu, the HUD while balls
// are launched and its counters animate, and each popup over it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "RunFlow.h"
#include "core/context/CoreGameplayContext.h"
#include "core/popups/PopupManager.h"
#include "core/services/experience/ExperienceService.h"
#include "core/services/waves/WavesService.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using apptest::GameHarness;
using namespace game;

namespace {

struct Placed {
    std::string name;
    std::array<engine::Vec2, 4> corners;
    bool operator==(const Placed&) const = default;
};

// Every rectangle of the shown canvases, hidden ones included, where it stands.
std::vector<Placed> Placements(engine::Scene& scene) {
    std::vector<Placed> out;
    for (engine::ui::Canvas* canvas : engine::ui::Canvas::RootCanvases(scene)) {
        for (const auto& rect : canvas->Owner().GetComponentsInChildren<engine::ui::RectTransform>(true))
            out.push_back({rect->Owner().Name(), rect->GetWorldCorners()});
    }
    return out;
}

// Lays out what changed, as the interface does before a press or a drawn frame, and expects that
// to be what laying out everything again makes of it, to the last bit.
void ExpectLaidOutAsFromScratch(engine::Scene& scene, const char* where) {
    engine::ui::Canvas::LayoutAll(scene);
    const std::vector<Placed> incremental = Placements(scene);
    ASSERT_FALSE(incremental.empty()) << where;
    for (engine::ui::Canvas* canvas : engine::ui::Canvas::RootCanvases(scene))
        canvas->Owner().GetComponentPtr<engine::ui::RectTransform>()->ForceLayout();
    const std::vector<Placed> full = Placements(scene);
    ASSERT_EQ(incremental.size(), full.size()) << where;
    for (std::size_t i = 0; i < full.size(); ++i)
        EXPECT_EQ(incremental[i], full[i]) << where << ": " << full[i].name;
}

}  // namespace

TEST(InterfaceLayout, TheShippedScreensEndWhereAFullLayoutPutsThem) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return apptest::InMenu(h) && apptest::Settled(h); }));
    ExpectLaidOutAsFromScratch(h.Scene(), "the main menu");

    const CoreGameplayContext* run = apptest::PlayAndWait(h);
    ASSERT_NE(run, nullptr);
    ExpectLaidOutAsFromScratch(h.Scene(), "the HUD");
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(h.Press("LaunchBallButton"));
        h.RunFrames(7);  // the coin counter's shake and punch run meanwhile
        ExpectLaidOutAsFromScratch(h.Scene(), "the HUD while launching");
    }

    ASSERT_TRUE(h.Press("SettingsButton"));
    h.RunFrames(5);
    ExpectLaidOutAsFromScratch(h.Scene(), "the settings popup");
    ASSERT_TRUE(h.Press("CloseButton"));
    h.RunFrames(5);

    auto& experience = *run->ExperienceService();
    experience.ExperienceEarned(static_cast<int>(experience.GetNextLevelXpNeeded()));
    h.RunFrames(3);
    ExpectLaidOutAsFromScratch(h.Scene(), "the perk choice");
    ASSERT_TRUE(h.Press("SelectButton1"));
    h.RunFrames(3);

    auto& waves = *run->WavesService();
    auto& popups = *run->PopupManager();
    for (int guard = 0; guard < 20 && !popups.IsShown(PopupType::Win); ++guard)
        waves.UpdateWaveFinished(static_cast<int>(waves.CurrentWaveData()->WaveEnemiesData.size()));
    ASSERT_TRUE(popups.IsShown(PopupType::Win));
    h.RunFrames(5);
    ExpectLaidOutAsFromScratch(h.Scene(), "the win popup");
}
