/*
 * Reads the list of equipment icons from a settings file and finds the sprite for a kind and
 * level. Deserialize checks each entry and hands the finished list to SetEntries, which also
 * resets the two per-entry caches. TryGetEquipmentSprite scans the entries in order and loads a
 * sprite only when its entry is first matched.
 */
#include "core/data/EquipmentVisualsSettings.h"

#include <stdexcept>

#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"

namespace game {
namespace {

// Each kind of bad value is folded into None, so one check refuses them all: an unknown name, a
// number without an enumerator such as 12, a value of another JSON type, and None itself. `where`
// only serves the message.
config::EquipmentType ReadType(const nlohmann::json& value, const std::string& where) {
    config::EquipmentType type = config::EquipmentType::None;
    if (value.is_string()) {
        if (!config::TryParseEquipmentType(value.get<std::string>(), type))
            type = config::EquipmentType::None;
    } else if (value.is_number_integer()) {
        type = static_cast<config::EquipmentType>(value.get<int>());
        if (config::EnumName(type).empty()) type = config::EquipmentType::None;
    }
    if (type == config::EquipmentType::None) {
        throw std::runtime_error("EquipmentVisualsSettings: " + where + " has an unknown equipmentType " +
                                 value.dump());
    }
    return type;
}

}  // namespace

void EquipmentVisualsSettings::SetEntries(std::vector<EquipmentVisualsSettingsData> entries) {
    ENGINE_ASSERT_MAIN_THREAD();
    _equipmentVisualsSettings = std::move(entries);
    // The caches are indexed like the entries, so they must be resized and emptied with every new
    // list; otherwise an old sprite could answer for a new entry.
    _sprites.assign(_equipmentVisualsSettings.size(), nullptr);
    _lookedUp.assign(_equipmentVisualsSettings.size(), false);
}

void EquipmentVisualsSettings::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("equipmentVisualsSettings");
    if (it == fields.end() || it->is_null()) return;
    if (!it->is_array())
        throw std::runtime_error("EquipmentVisualsSettings: equipmentVisualsSettings is not a list");
    // Entries are collected in a local list, so a throw halfway through leaves the current table
    // and its caches untouched.
    std::vector<EquipmentVisualsSettingsData> entries;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& e = (*it)[i];
        const std::string where = "entry " + std::to_string(i);
        // Checked first because value() below is only valid on an object.
        if (!e.is_object())
            throw std::runtime_error("EquipmentVisualsSettings: " + where + " is not an object");
        EquipmentVisualsSettingsData data;
        // A missing member becomes a null value here, which ReadType refuses like any unknown
        // kind.
        data.EquipmentType = ReadType(e.value("equipmentType", nlohmann::json()), where);
        auto level = e.find("level");
        auto sprite = e.find("sprite");
        // Only JSON integers pass: 1.5 is refused, and so is 3.0, since the parser stores it as a
        // floating-point number.
        if (level == e.end() || !level->is_number_integer())
            throw std::runtime_error("EquipmentVisualsSettings: " + where + " needs a whole level");
        if (sprite == e.end() || !sprite->is_string() || sprite->get<std::string>().empty())
            throw std::runtime_error("EquipmentVisualsSettings: " + where + " needs a sprite key");
        data.Level = level->get<int>();
        data.Sprite = sprite->get<std::string>();
        entries.push_back(std::move(data));
    }
    SetEntries(std::move(entries));
}

bool EquipmentVisualsSettings::TryGetEquipmentSprite(config::EquipmentType equipmentType, int level,
                                                     engine::render::SpritePtr& sprite) const {
    ENGINE_ASSERT_MAIN_THREAD();
    sprite = nullptr;
    for (std::size_t i = 0; i < _equipmentVisualsSettings.size(); ++i) {
        const auto& entry = _equipmentVisualsSettings[i];
        if (entry.EquipmentType != equipmentType || entry.Level != level) continue;
        if (!_lookedUp[i]) {
            // Set before loading, so a key that fails is tried and logged once only; the slot then
            // stays null.
            _lookedUp[i] = true;
            try {
                _sprites[i] = engine::render::LoadSprite(entry.Sprite);
            } catch (const std::exception& e) {
                engine::log::DebugLog::Error(std::string("EquipmentVisualsSettings: ") + e.what());
            }
        }
        sprite = _sprites[i];
        // The first matching entry decides, even when its sprite is missing: a later duplicate is
        // not tried.
        return sprite != nullptr;
    }
    return false;
}

}  // namespace game
