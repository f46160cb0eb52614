// The service context's look-up against a plain pointer load, and a log call that the minimal
// level filters out.
#include <benchmark/benchmark.h>

#include <memory>

#include "service_locator/api/ServiceLocatorContext.h"
#include "value_logger/api/Logger.h"

namespace {
struct Service {
    int value = 42;
};

void BM_ContextGet(benchmark::State& state) {
    qmodules::service_locator::ServiceLocatorContext context;
    context.Set(std::make_shared<Service>());
    context.CompleteComposition();
    for (auto _ : state) {
        auto s = context.Get<Service>();
        benchmark::DoNotOptimize(s->value);
    }
}
BENCHMARK(BM_ContextGet);

void BM_ContextGetThroughAbstract(benchmark::State& state) {
    auto context = std::make_shared<qmodules::service_locator::ServiceLocatorContext>();
    context->Set(std::make_shared<Service>());
    context->CompleteComposition();
    qmodules::service_locator::AbstractContext& abstract = *context;
    for (auto _ : state) {
        auto s = abstract.Get<Service>();
        benchmark::DoNotOptimize(s->value);
    }
}
BENCHMARK(BM_ContextGetThroughAbstract);

void BM_PlainPointerLoad(benchmark::State& state) {
    auto owned = std::make_shared<Service>();
    Service* volatile pointer = owned.get();
    for (auto _ : state) {
        Service* s = pointer;
        benchmark::DoNotOptimize(s->value);
    }
}
BENCHMARK(BM_PlainPointerLoad);

void BM_LogFilteredByLevel(benchmark::State& state) {
    auto settings = std::make_shared<qmodules::value_logger::LoggerSettings>();
    settings->MinimalLogLevel = qmodules::value_logger::LogLevel::WARN;
    qmodules::value_logger::LoggerManager::SetSettings(settings);
    qmodules::value_logger::Logger logger("Bench", true);
    int i = 0;
    for (auto _ : state) {
        logger.LogInfo("value {0} of {1}", i++, 3.5f);
    }
}
BENCHMARK(BM_LogFilteredByLevel);

void BM_LogDisabledLogger(benchmark::State& state) {
    qmodules::value_logger::Logger logger("Bench", false);
    int i = 0;
    for (auto _ : state) {
        logger.LogInfo("value {0} of {1}", i++, 3.5f);
    }
}
BENCHMARK(BM_LogDisabledLogger);
}  // namespace

BENCHMARK_MAIN();
