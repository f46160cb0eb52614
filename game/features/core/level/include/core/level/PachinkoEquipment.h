#pragma once
// PachinkoEquipment: one equipment bucket of the bucket row, a trigger at the bottom of the board
// that feeds one kind of the hero's equipment. For now it only knows its kind and its index; counting
// balls and levelling up are added with the buckets' behaviour. Main thread only.
#include "config/generated/EquipmentType.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace game {

class PachinkoEquipment final : public engine::Component {
  public:
    // Editor fields.
    config::EquipmentType _type = config::EquipmentType::None;
    engine::Handle<engine::physics::Collider> _collider;  // the bucket's trigger

    config::EquipmentType EquipmentType() const { return _type; }
    int Index() const { return _index; }

    void Init(int index);

  private:
    int _index = -1;
};

}  // namespace game
