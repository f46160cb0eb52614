/*
 * Queues SDL's quit event, failing when video is not initialised or SDL refuses it.
 */
#include "engine/testing/WindowEvents.h"

#include <SDL.h>

namespace engine::testkit {

bool PostWindowCloseRequest() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    SDL_Event event{};
    event.type = SDL_QUIT;
    return SDL_PushEvent(&event) == 1;
}

}  // namespace engine::testkit
