/*
 * Hands out one shared TimeState, built on first use.
 */
#include "engine/core/Time.h"

namespace engine {

TimeState& Time::State() {
    static TimeState state;
    return state;
}

}  // namespace engine
