#pragma once
// GameActionsService: counts the game actions the configuration's game-action table defines and
// raises GameActionTriggered (row id, times triggered) whenever a row's condition is met. A row
// names an element by id or by type (or neither: it then counts every check of its type) and fires
// when its value is 0, or when the checks counted reach its value (exactly, or at least when
// valueCanBeHigher). Counts start at 0 in every run and are not stored. Row ids must be unique:
// a repeated id makes construction throw std::invalid_argument. One per run; main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/IConfigService.h"
#include "config/generated/EquipmentType.h"
#include "config/generated/GameActionSettings.h"
#include "config/generated/GameActionType.h"
#include "engine/core/IDisposable.h"
#include "engine/core/MainThread.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace game {

class DeviceDataProvider;

class GameActionsService final : public engine::IDisposable {
  public:
    // The key of a type's total in the check counters.
    static constexpr const char* NoneString = "None";

    GameActionsService(std::shared_ptr<config::IConfigService> configService,
                       std::shared_ptr<DeviceDataProvider> deviceDataProvider,
                       qmodules::value_logger::Logger logger);

    // One action of the kind, named by the equipment type's name ("Sword", ..., "None").
    void OnGridElementCreatedWithGenerator(config::EquipmentType equipmentType);
    void OnGridElementCreatedWithMerge(config::EquipmentType equipmentType);

    // Times each row (by id) has been triggered.
    const std::map<std::string, int>& GameActionsTimesTriggered() const { return _gameActionsTimesTriggered; }

    // (row id, times triggered)
    engine::events::Event<const std::string&, int> GameActionTriggered;

    void Dispose() override {
        ENGINE_ASSERT_MAIN_THREAD();
        ManageListeners(false);
    }

  private:
    void ManageListeners(bool /*add*/) {}
    void ProcessConfig();
    void CheckDefinedGameAction(config::GameActionType type, const std::string& idToCheck);
    void IncrementTimesGameActionIsChecked(config::GameActionType type, const std::string& specificId);
    void TriggerGameAction(const config::GameActionSettings& row);

    std::map<std::string, int> _gameActionsTimesTriggered;
    std::map<config::GameActionType, std::vector<std::shared_ptr<const config::GameActionSettings>>>
        _gameActionsByType;
    std::map<config::GameActionType, std::map<std::string, int>> _gameActionTimesChecked;
    std::shared_ptr<config::IConfigService> _configService;
    std::shared_ptr<DeviceDataProvider> _deviceDataProvider;
};

}  // namespace game
