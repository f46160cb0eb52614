// Enabled log calls from one and from several threads (no process-wide lock on the way to the
// sink), and the cost of copying a logger whose name is longer than a short string holds.
#include <benchmark/benchmark.h>

#include <memory>

#include "value_logger/api/Logger.h"

namespace {
using qmodules::value_logger::Logger;
using qmodules::value_logger::LoggerManager;
using qmodules::value_logger::LoggerSettings;

void BM_LogEnabled(benchmark::State& state) {
    if (state.thread_index() == 0) LoggerManager::SetSettings(std::make_shared<LoggerSettings>());
    Logger logger("PersistentStorage", true);
    int i = 0;
    for (auto _ : state) {
        logger.LogInfo("value {0} of {1}", i++, 3.5f);
    }
    benchmark::DoNotOptimize(i);
}
BENCHMARK(BM_LogEnabled)->Threads(1)->Threads(4)->UseRealTime();

void BM_LoggerCopyLongName(benchmark::State& state) {
    const Logger original("InstallationTokenProvider", true);
    for (auto _ : state) {
        Logger copy = original;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_LoggerCopyLongName);
}  // namespace
