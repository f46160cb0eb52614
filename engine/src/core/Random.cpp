#include "engine/core/Random.h"

namespace engine {

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

}  // namespace engine
