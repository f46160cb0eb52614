/*
 * Keeps the hero's walking state and the equipment row in use for each named type but None. The
 * constructor copies the walking speed and picks each type's lowest-level row from the
 * configuration; after that, ChangeHeroSpeed switches the speed between that copy and zero, and
 * LevelUpEquipment moves one type a level up. Both store the new state before raising their event,
 * so a handler that asks the service back sees the new value.
 */
#include "core/services/hero/HeroService.h"

#include <climits>

#include "core/data/GameplaySettingsAssets.h"
#include "engine/core/MainThread.h"

namespace game {

namespace {

using config::CharacterEquipmentSettings;
using config::EquipmentType;

const std::vector<std::shared_ptr<CharacterEquipmentSettings>>& EquipmentRows(
    const config::IConfigService* service) {
    // Static because the function returns a reference, which must still be valid after the call.
    static const std::vector<std::shared_ptr<CharacterEquipmentSettings>> none;
    auto data = service ? service->ConfigData() : nullptr;
    // The service serves one object for the run's whole life, so its tables outlive this call.
    return data ? data->characterEquipmentSettings : none;
}

}  // namespace

HeroService::HeroService(std::shared_ptr<config::IConfigService> configService,
                         const GameplayConfigScriptable& config,
                         std::shared_ptr<DeviceDataProvider> deviceDataProvider,
                         qmodules::value_logger::Logger logger)
    : _configService(std::move(configService)),
      _deviceDataProvider(std::move(deviceDataProvider)),
      _logger(std::move(logger)) {
    ENGINE_ASSERT_MAIN_THREAD();
    _isHeroMoving = true;
    _heroMovementSpeed = config.GameSettings().HeroMovementSpeed();
    _currentHeroMovementSpeed = _heroMovementSpeed;
    InitializeEquipment();
}

void HeroService::ChangeHeroSpeed(bool moving) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (moving == _isHeroMoving) return;
    _isHeroMoving = moving;
    _currentHeroMovementSpeed = moving ? _heroMovementSpeed : 0.0f;
    HeroMovementSpeedChanged.Invoke(moving);
}

HeroService::EquipmentSettings HeroService::GetCurrentEquipmentSettings(EquipmentType type) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _currentEquipmentSettings.find(type);
    return it == _currentEquipmentSettings.end() ? nullptr : it->second;
}

void HeroService::LevelUpEquipment(EquipmentType type) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _currentEquipmentSettings.find(type);
    if (it == _currentEquipmentSettings.end() || !it->second) return;
    const int level = it->second->level;
    // Guards the addition below: INT_MAX + 1 would be signed overflow, which is undefined
    // behaviour.
    if (level == INT_MAX) return;
    // Steps by exactly one, so a gap in the table ends the climb: with rows 0 and 2, a type at 0
    // finds no row 1 and stays at 0.
    EquipmentSettings next = GetEquipmentSettings(type, level + 1);
    if (!next) return;
    it->second = next;
    CharacterEquipmentLevelUp.Invoke(next);
}

void HeroService::InitializeEquipment() {
    for (const auto& [type, name] : config::EquipmentTypeNames) {
        if (type == EquipmentType::None) continue;
        _currentEquipmentSettings[type] = GetEquipmentSettings(type, GetEquipmentInitialLevel(type));
    }
}

int HeroService::GetEquipmentInitialLevel(EquipmentType type) const {
    int lowest = INT_MAX;
    for (const auto& row : EquipmentRows(_configService.get())) {
        if (row && row->type == type && row->level < lowest) lowest = row->level;
    }
    // Stays INT_MAX when the type has no row; the lookup in InitializeEquipment then finds nothing
    // and stores null, while a row whose level really is INT_MAX is still found.
    return lowest;
}

HeroService::EquipmentSettings HeroService::GetEquipmentSettings(EquipmentType type, int level) const {
    for (const auto& row : EquipmentRows(_configService.get())) {
        if (row && row->type == type && row->level == level) return row;
    }
    return nullptr;
}

}  // namespace game
