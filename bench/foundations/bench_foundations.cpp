// The service context's look-ups (shared and borrowed, through the concrete and the abstract
// context) against a plain pointer load, and log calls that the minimal level or a disabled logger
// filter out.
#include <benchmark/benchmark.h>

#include <memory>

#include "service_locator/api/ServiceLocatorContext.h"
#include "value_logger/api/Logger.h"

namespace {
struct Service {
    int value = 42;
};

using qmodules::service_locator::AbstractContext;
using qmodules::service_locator::ServiceLocatorContext;

// Loads the service's value into a register, as a consumer that uses it does. (Handed to
// DoNotOptimize, the value may be named by its address and never read.)
template <class Pointer>
void ReadValue(const Pointer& service) {
    const int value = service->value;
    asm volatile("" : : "r"(value));
}

// Reads the one service of a composed context through `lookUp`, given the concrete context or the
// abstract one (whose dynamic type the optimiser is not told, as for a consumer holding it).
template <class Context, class LookUp>
void RunLookUps(benchmark::State& state, LookUp lookUp) {
    auto owner = std::make_shared<ServiceLocatorContext>();
    owner->Set(std::make_shared<Service>());
    owner->CompleteComposition();
    Context* context = owner.get();
    benchmark::DoNotOptimize(context);
    for (auto _ : state) {
        ReadValue(lookUp(*context));
        benchmark::ClobberMemory();  // the tables are read again every time
    }
}

void BM_ContextGet(benchmark::State& state) {
    RunLookUps<ServiceLocatorContext>(state, [](auto& c) { return c.template Get<Service>(); });
}
BENCHMARK(BM_ContextGet);

void BM_ContextGetThroughAbstract(benchmark::State& state) {
    RunLookUps<AbstractContext>(state, [](auto& c) { return c.template Get<Service>(); });
}
BENCHMARK(BM_ContextGetThroughAbstract);

void BM_ContextGetBorrowed(benchmark::State& state) {
    RunLookUps<ServiceLocatorContext>(state, [](auto& c) { return c.template GetBorrowed<Service>(); });
}
BENCHMARK(BM_ContextGetBorrowed);

void BM_ContextGetBorrowedThroughAbstract(benchmark::State& state) {
    RunLookUps<AbstractContext>(state, [](auto& c) { return c.template GetBorrowed<Service>(); });
}
BENCHMARK(BM_ContextGetBorrowedThroughAbstract);

void BM_PlainPointerLoad(benchmark::State& state) {
    auto owned = std::make_shared<Service>();
    Service* volatile pointer = owned.get();
    for (auto _ : state) {
        ReadValue(pointer);
        benchmark::ClobberMemory();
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
    float f = 3.5f;
    for (auto _ : state) {
        // The logger and the arguments are opaque to the optimiser, so the call's test of the
        // switch is made every time, as it is where the switch comes from a settings asset.
        benchmark::DoNotOptimize(logger);
        benchmark::DoNotOptimize(f);
        logger.LogInfo("value {0} of {1}", i++, f);
        benchmark::DoNotOptimize(i);
    }
}
BENCHMARK(BM_LogDisabledLogger);
}  // namespace

BENCHMARK_MAIN();
