#pragma once
// EquipmentVisualsSettings: the icon of each kind of equipment at each level, for the buckets and
// the hero's equipment. The settings file lists entries
//
//   {"equipmentType": "MagicWand" (or its stored number 642543), "level": 3, "sprite": "<key>"}
//
// where the key names a sprite of the asset catalogue (see engine::render::LoadSprite); sprites are
// looked up on first use, so the file may load before the art is registered. Loading refuses an
// entry without a known kind, a level or a key (std::runtime_error naming the entry). Read-only
// once loaded; main thread only.
#include <string>
#include <vector>

#include "config/generated/EquipmentType.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/render/Sprite.h"

namespace game {

struct EquipmentVisualsSettingsData {
    config::EquipmentType EquipmentType = config::EquipmentType::None;
    int Level = 0;
    std::string Sprite;  // the sprite's key
};

class EquipmentVisualsSettings : public engine::assets::SettingsAsset {
  public:
    // The icon of the first entry whose kind and level both match: true with `sprite` set, or false
    // with `sprite` null when there is no such entry (or its sprite cannot be found, which is logged
    // once per entry).
    bool TryGetEquipmentSprite(config::EquipmentType equipmentType, int level,
                               engine::render::SpritePtr& sprite) const;

    const std::vector<EquipmentVisualsSettingsData>& Entries() const { return _equipmentVisualsSettings; }
    void SetEntries(std::vector<EquipmentVisualsSettingsData> entries);

    void Deserialize(const nlohmann::json& fields) override;

  private:
    std::vector<EquipmentVisualsSettingsData> _equipmentVisualsSettings;
    // Per entry: the sprite once found; a failed look-up is not repeated.
    mutable std::vector<engine::render::SpritePtr> _sprites;
    mutable std::vector<bool> _lookedUp;
};

}  // namespace game
