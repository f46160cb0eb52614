#pragma once
// The process's random source for gameplay and engine effects. `--seed N` seeds it so that a run is
// repeatable; unseeded it starts from the OS's entropy. Main thread only.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void Seed(std::uint64_t seed) { Engine().seed(seed); }
    static std::mt19937_64& Engine();
    // Uniform in [min, max) for floats, [min, max] inclusive of min and exclusive of max for ints,
    // as the original engine's range calls were.
    static float Range(float min, float max) {
        if (!(max > min)) return min;
        return std::uniform_real_distribution<float>(min, max)(Engine());
    }
    static int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Engine());
    }
    // Uniform in [0, 1].
    static float Value() { return std::uniform_real_distribution<float>(0.f, 1.f)(Engine()); }
};

}  // namespace engine
