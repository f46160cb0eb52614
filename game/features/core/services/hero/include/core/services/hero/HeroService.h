#pragma once
// HeroService: the run's authority on whether the hero walks (HeroMovementSpeed is the configured
// walking speed while walking, 0 while standing) and on the configuration row each equipment kind
// uses. Kinds start at their lowest configured level and only move up, one level per
// LevelUpEquipment; a kind without rows has no current row and never levels. A configuration
// service with no configuration counts as empty tables. One per run; main thread only.
#include <map>
#include <memory>

#include "config/IConfigService.h"
#include "config/generated/CharacterEquipmentSettings.h"
#include "config/generated/EquipmentType.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace game {

class DeviceDataProvider;
class GameplayConfigScriptable;

class HeroService final {
  public:
    using EquipmentSettings = std::shared_ptr<const config::CharacterEquipmentSettings>;

    HeroService(std::shared_ptr<config::IConfigService> configService, const GameplayConfigScriptable& config,
                std::shared_ptr<DeviceDataProvider> deviceDataProvider,
                qmodules::value_logger::Logger logger);

    float HeroMovementSpeed() const { return _currentHeroMovementSpeed; }
    bool IsHeroMoving() const { return _isHeroMoving; }

    // Sets the walking state; raises HeroMovementSpeedChanged only when it changes.
    void ChangeHeroSpeed(bool moving);

    // The current row of a kind, or null when the kind has no rows (or for None).
    EquipmentSettings GetCurrentEquipmentSettings(config::EquipmentType type) const;
    // Moves a kind to the row of its next level and raises CharacterEquipmentLevelUp with it; does
    // nothing at the highest level or for a kind without rows.
    void LevelUpEquipment(config::EquipmentType type);

    // (moving)
    engine::events::Event<bool> HeroMovementSpeedChanged;
    // (the kind's new row, never null)
    engine::events::Event<EquipmentSettings> CharacterEquipmentLevelUp;

  private:
    void InitializeEquipment();
    int GetEquipmentInitialLevel(config::EquipmentType type) const;
    EquipmentSettings GetEquipmentSettings(config::EquipmentType type, int level) const;

    std::shared_ptr<config::IConfigService> _configService;
    std::shared_ptr<DeviceDataProvider> _deviceDataProvider;
    qmodules::value_logger::Logger _logger;
    float _currentHeroMovementSpeed = 0;
    std::map<config::EquipmentType, EquipmentSettings> _currentEquipmentSettings;
    float _heroMovementSpeed = 0;
    bool _isHeroMoving = true;
};

}  // namespace game
