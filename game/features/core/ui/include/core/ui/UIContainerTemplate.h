#pragma once
// The "CoreGameplayUIContainer" object template: a transparent full-screen interface root (the world
// shows through it) holding the HUD root: a top bar with the coin display, the wave progress and the
// experience display above the combat strip, the "LaunchBallButton" below the bucket row and the
// round "SettingsButton" beside it; and, beside the HUD root and drawn over it, the popups (see
// PopupsTemplate.h).
// Laid out on the reference canvas; readable down to a 450 x 975 window.
#include "engine/core/Scene.h"

namespace game {

engine::Handle<engine::SceneObject> BuildCoreGameplayUIContainer(engine::Scene& scene,
                                                                 engine::SceneObject* parent);

}  // namespace game
