#pragma once
// What the window manager does to the game's window, for tests: the request it sends when the
// player clicks the close button goes into the display library's event queue, where the next
// frame's platform events find it, as in play. Needs a display opened in Window or Offscreen mode.
namespace engine::testkit {

// False when the event could not be queued (no display open).
bool PostWindowCloseRequest();

}  // namespace engine::testkit
