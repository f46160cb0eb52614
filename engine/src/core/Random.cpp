/*
 * Supplies one generator, seeded on first use; its unlocked state needs main-thread callers.
 */
#include "engine/core/Random.h"
#include "engine/core/MainThread.h"

namespace engine {

std::mt19937_64& Random::Engine() {
    ENGINE_ASSERT_MAIN_THREAD();
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

}  // namespace engine
