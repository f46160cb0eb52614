// The run as the player gets it (see ShippedRun.h), at the game's cap of 30 balls.
//
//   ShippedRunFrame    one frame of the whole game: the board full, the weapons killing, the waves
//                      advancing and every perk choice taken; a run that ends is replaced (outside
//                      the measurement) by a new one. Compare its "perStep" with BareBox2D/30.
//   PressThroughTheHud a press on the HUD's LAUNCH button, routed by the event system over every
//                      canvas of the run, while the board plays: every few presses frames run,
//                      unmeasured, until the HUD takes presses again (no popup open, no bonus
//                      freeze hiding it). Compare its time with one BareBox2D/30 step.
#include <benchmark/benchmark.h>

#include "ShippedRun.h"
#include "core/services/perks/PerksService.h"
#include "core/services/waves/WavesService.h"

using namespace gameplay_bench;

namespace {

constexpr int kFramesIntoTheRun = 300;  // the first enemies walk in, the first buckets are hit
constexpr int kPressesPerFrame = 32;

// Counts, per measured frame, the waves started and the perks taken, over every run.
class RunProgress {
  public:
    void Watch(const game::CoreGameplayContext& run) {
        _waves = run.WavesService()->NewWaveStarted.Add([this](const auto&) { ++waves; });
        _perks = run.PerksService()->PerkUpdated.Add([this](auto) { ++perks; });
    }
    void Report(benchmark::State& state, int runs) const {
        using benchmark::Counter;
        state.counters["waves"] = Counter(waves, Counter::kAvgIterations);
        state.counters["perks"] = Counter(perks, Counter::kAvgIterations);
        state.counters["runs"] = runs;
    }
    double waves = 0;
    double perks = 0;

  private:
    engine::events::Subscription _waves;
    engine::events::Subscription _perks;
};

void BM_ShippedRunFrame(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    ShippedRun run;
    run.WarmUp(kFramesIntoTheRun);
    const int runsBefore = run.runs;
    RunProgress progress;
    progress.Watch(run.Run());
    FrameTally tally;
    FightTally fight;
    for (auto _ : state) {
        run.Frame(tally, fight);
        if (run.Ended()) {
            state.PauseTiming();
            run.Restart();
            progress.Watch(run.Run());
            state.ResumeTiming();
        }
    }
    tally.Report(state);
    fight.Report(state);
    progress.Report(state, run.runs - runsBefore + 1);
    // Ten thousand frames (200 s of play) without a kill would not be the fight this claims to measure.
    if (fight.kills == 0 && state.iterations() > 10000) state.SkipWithError("no enemy died");
}
BENCHMARK(BM_ShippedRunFrame)->Unit(benchmark::kMicrosecond);

void BM_PressThroughTheHud(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    ShippedRun run;
    run.WarmUp(kFramesIntoTheRun);
    run.PlayUntilTheHudTakesPresses();
    engine::ui::ScriptedPress launch;
    launch.objectName = run.LaunchButton().Owner().Name();
    const engine::Vec2 centre = run.ui.Resolve(launch).value_or(engine::Vec2{});
    double presses = 0;
    double clicks = 0;
    for (auto _ : state) {
        const engine::ui::PressResult result = run.Events().Press(centre);
        clicks += result.clicked ? 1 : 0;
        if (static_cast<long long>(++presses) % kPressesPerFrame == 0) {
            state.PauseTiming();
            run.PlayUntilTheHudTakesPresses();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = static_cast<double>(run.loop.GetScene().ObjectCount());
    if (clicks != presses) state.SkipWithError("a press did not reach the launch button");
}
BENCHMARK(BM_PressThroughTheHud)->Unit(benchmark::kMicrosecond);

}  // namespace
