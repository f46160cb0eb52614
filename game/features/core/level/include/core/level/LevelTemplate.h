#pragma once
// The builders of the level's object templates: "CoreGameplayLevel" (the whole level, its root
// carrying CoreGameplayLevel) and "PachinkoBall" (one ball, layer PachinkoBall::kLayer). The board
// comes from the files under assets/layouts/ (see BoardLayout.h); the pictures are procedural, in
// the game's palette. The registration object library registers both under these keys.
#include "engine/core/Scene.h"

namespace game {

inline constexpr const char* kPachinkoBallTemplateKey = "PachinkoBall";

engine::Handle<engine::SceneObject> BuildCoreGameplayLevel(engine::Scene& scene, engine::SceneObject* parent);
engine::Handle<engine::SceneObject> BuildPachinkoBall(engine::Scene& scene, engine::SceneObject* parent);

}  // namespace game
