/*
 * Counts checks per action type and per element name, and fires the configured rows whose
 * condition those counts meet. ProcessConfig groups the rows by type once, at construction. Each
 * public call then goes through CheckDefinedGameAction, which first raises the counters, next
 * collects the matching rows and only then triggers them, so conditions are judged on counts that
 * include the current action.
 */
#include "core/services/game_actions/GameActionsService.h"

#include <stdexcept>
#include "engine/core/MainThread.h"

namespace game {

using config::GameActionSettings;
using config::GameActionType;

GameActionsService::GameActionsService(std::shared_ptr<config::IConfigService> configService,
                                       std::shared_ptr<DeviceDataProvider> deviceDataProvider,
                                       qmodules::value_logger::Logger /*logger*/)
    : _configService(std::move(configService)), _deviceDataProvider(std::move(deviceDataProvider)) {
    ENGINE_ASSERT_MAIN_THREAD();
    ProcessConfig();
}

void GameActionsService::OnGridElementCreatedWithGenerator(config::EquipmentType equipmentType) {
    ENGINE_ASSERT_MAIN_THREAD();
    CheckDefinedGameAction(GameActionType::GridElementCreatedWithGenerator,
                           std::string(EnumName(equipmentType)));
}

void GameActionsService::OnGridElementCreatedWithMerge(config::EquipmentType equipmentType) {
    ENGINE_ASSERT_MAIN_THREAD();
    CheckDefinedGameAction(GameActionType::GridElementCreatedWithMerge, std::string(EnumName(equipmentType)));
}

void GameActionsService::ProcessConfig() {
    _gameActionsTimesTriggered.clear();
    _gameActionsByType.clear();
    for (const auto& [type, name] : config::GameActionTypeNames) {
        // Indexing alone creates an empty list, so every type in the name table has an entry even
        // if no row uses it.
        _gameActionsByType[type];
        _gameActionTimesChecked[type] = {{NoneString, 0}};
    }
    auto data = _configService ? _configService->ConfigData() : nullptr;
    if (!data) return;
    for (const auto& row : data->gameActionSettings) {
        if (!row) continue;
        _gameActionsByType[row->type].push_back(row);
        // The trigger counts are keyed by id alone, so an id may not repeat even across different
        // types.
        if (!_gameActionsTimesTriggered.emplace(row->id, 0).second)
            throw std::invalid_argument("The game action id '" + row->id + "' is defined twice");
    }
}

void GameActionsService::CheckDefinedGameAction(GameActionType type, const std::string& idToCheck) {
    IncrementTimesGameActionIsChecked(type, idToCheck);
    const auto& rows = _gameActionsByType[type];
    if (rows.empty()) return;
    const auto& counters = _gameActionTimesChecked[type];
    auto countOf = [&](const std::string& key) {
        auto it = counters.find(key);
        return it == counters.end() ? 0 : it->second;
    };
    // For "None" this equals the total, since both read the same key.
    const int specificCount = countOf(idToCheck);
    const int totalCount = countOf(NoneString);
    // With value 2, an exact row passes on the second check only, while an "or higher" row passes
    // on the second, the third and so on.
    auto passes = [](const GameActionSettings& row, int count) {
        if (row.value == 0) return true;
        return row.valueCanBeHigher ? count >= row.value : count == row.value;
    };

    // Copies: a handler of GameActionTriggered may call back into the service.
    std::vector<std::shared_ptr<const GameActionSettings>> toTrigger;
    for (const auto& row : rows) {
        const bool named = (!row->gridElementId.empty() && row->gridElementId == idToCheck) ||
                           (!row->gridElementType.empty() && row->gridElementType == idToCheck);
        if (named && passes(*row, specificCount)) toTrigger.push_back(row);
    }
    // A separate pass, so that rows naming the element come before generic ones wherever they
    // stand in the table.
    for (const auto& row : rows) {
        const bool generic = row->gridElementId.empty() && row->gridElementType.empty();
        if (generic && passes(*row, totalCount)) toTrigger.push_back(row);
    }
    for (const auto& row : toTrigger) TriggerGameAction(*row);
}

void GameActionsService::IncrementTimesGameActionIsChecked(GameActionType type,
                                                           const std::string& specificId) {
    auto& counters = _gameActionTimesChecked[type];
    ++counters[NoneString];
    // The total already lives under this key; going on would count one action twice.
    if (specificId == NoneString) return;
    ++counters[specificId];
}

void GameActionsService::TriggerGameAction(const GameActionSettings& row) {
    // Raised before the event, so a handler that reads GameActionsTimesTriggered sees the same
    // number it is given.
    const int times = ++_gameActionsTimesTriggered[row.id];
    GameActionTriggered.Invoke(row.id, times);
}

}  // namespace game
