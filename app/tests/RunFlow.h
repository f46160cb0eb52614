#pragma once
// Where the whole game stands, as the flow tests ask it: in the menu, with the loading overlay
// settled, inside a built run.
#include "GameHarness.h"
#include "application_root/LoadingScreen.h"
#include "core/context/CoreGameplayContext.h"
#include "core/states/CoreGameState.h"
#include "main_menu/MainMenuState.h"

namespace apptest {

inline bool InMenu(GameHarness& h) {
    auto* menu = h.CurrentState<game::MainMenuState>();
    return menu && menu->Screen();
}

// No loading overlay is shown (or none exists yet).
inline bool Settled(GameHarness& h) {
    auto* hook = h.Controller() ? h.Controller()->LoadingHook() : nullptr;
    return !hook || !hook->Screen() || !hook->Screen()->IsCanvasEnabled();
}

// The context of the run being played, once it is built.
inline const game::CoreGameplayContext* Run(GameHarness& h) {
    auto* state = h.CurrentState<game::CoreGameState>();
    auto* controller = state ? state->Controller() : nullptr;
    return controller ? controller->CoreGameplayContext().get() : nullptr;
}

// Presses Play and waits until the run is built and the overlay is gone; null when it is not.
inline const game::CoreGameplayContext* PlayAndWait(GameHarness& h) {
    if (!h.Press("PlayButton")) return nullptr;
    if (!h.RunUntil([&] { return Run(h) && Settled(h); })) return nullptr;
    return Run(h);
}

// Starts the game, waits for the settled menu and plays; the run's context, or null.
inline const game::CoreGameplayContext* StartRun(GameHarness& h) {
    h.Start();
    if (!h.RunUntil([&] { return InMenu(h) && Settled(h); })) return nullptr;
    return PlayAndWait(h);
}

}  // namespace apptest
