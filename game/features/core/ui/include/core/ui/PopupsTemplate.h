#pragma once
// The run's popups as the interface template builds them: a full-screen "Popups" element holding the
// PopupManager and, authored inactive, the win, lose, perk and settings popups (drawn in that order,
// so a perk choice shows over the win popup of the same kill). Each popup dims the game behind it
// and blocks presses to it. Buttons are named after their fields: "CloseButton", "MusicButton",
// "ChangeLayoutButton", "RestartButton", "NextLevelButton", and the cards' "SelectButton1" to
// "SelectButton3". Laid out on the reference canvas; legible at 450 x 975 and at a 3:4 window.
#include "core/popups/PopupManager.h"
#include "engine/core/Scene.h"

namespace game {

engine::Handle<PopupManager> BuildPopups(engine::Scene& scene, engine::SceneObject* parent);

}  // namespace game
