#pragma once
// PerkIcons: the perk cards' icons, one per perk type, painted procedurally and offered as sprite
// assets under "PerkIcon_<type name>" (the `sprite` names of the perk rows), so that the perk popup
// loads them through the run's asset provider like any other asset. Main thread only.
#include <string>

#include "config/generated/PerkType.h"
#include "engine/assets/AssetSystem.h"
#include "engine/render/Sprite.h"

namespace game {

class PerkIcons {
  public:
    static constexpr const char* KeyPrefix = "PerkIcon_";

    // "PerkIcon_" followed by the type's name; empty for None or a value that is no member.
    static std::string KeyOf(config::PerkType type);
    // The icon of a type, painted once and shared; null for None or a value that is no member.
    static engine::render::SpritePtr Paint(config::PerkType type);
    // Registers a loader under the key of every perk type but None.
    static void Register(engine::assets::AssetSystem& assets);
};

}  // namespace game
