#pragma once
// The process's random source for gameplay and engine effects. `--seed N` seeds it so that a run is
// repeatable; unseeded it starts from the OS's entropy. Main thread only.
#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void Seed(std::uint64_t seed) { Engine().seed(seed); }
    static std::mt19937_64& Engine();
    // Floats: uniform in [min, max], both ends reachable. Ints: [min, maxExclusive).
    static float Range(float min, float max) {
        if (!(max > min)) return min;
        return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(Engine());
    }
    static int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Engine());
    }
    // Uniform in [0, 1].
    static float Value() { return std::uniform_real_distribution<float>(0.f, 1.f)(Engine()); }
};

}  // namespace engine
