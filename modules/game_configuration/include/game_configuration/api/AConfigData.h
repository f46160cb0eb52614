#pragma once
// The base of a whole configuration (the generated ConfigData). ReadConfigJson<T> makes a new T from
// a configuration text: it reads every table, runs each row's after-read hook and then the
// configuration's, which records it as the most recently read configuration. A configuration may
// offer Check(problems) for the consistency that a text from outside must have before it is used.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/DebugLog.h"
#include "game_configuration/api/ABaseConfigClass.h"
#include "game_configuration/data/ConfigJson.h"

namespace qmodules::game_configuration {

class AConfigData {
  public:
    AConfigData() = default;
    AConfigData(const AConfigData&) = delete;
    AConfigData& operator=(const AConfigData&) = delete;
    virtual ~AConfigData() = default;

    virtual void OnBeforeSerialize() {}
    virtual void OnAfterRead(const std::shared_ptr<AConfigData>& self) {
        m_instance = self;
        m_hasInstance = true;
    }

    // Reads the tables from a parsed configuration object; throws ConfigReadError.
    virtual void ReadJson(const nlohmann::json& json) = 0;

    // The most recently read configuration (held weakly), and whether one was read.
    static std::weak_ptr<AConfigData> m_instance;
    static bool m_hasInstance;

  protected:
    template <class Row>
    using IdMap = std::map<std::string, std::shared_ptr<Row>, std::less<>>;

    // The lookup by id behind the generated GetXxx: builds `map` from `table` at the first lookup
    // (in table order, so the last row of an id wins; rows without an id are skipped) and never
    // again, then answers the row of `id` or null.
    template <class Row>
    static const Row* GetMap(const std::vector<std::shared_ptr<Row>>& table, std::optional<IdMap<Row>>& map,
                             std::string_view id) {
        if (!map) {
            map.emplace();
            for (const auto& row : table) {
                if (row && !row->id.empty()) (*map)[row->id] = row;
            }
        }
        auto it = map->find(id);
        return it == map->end() ? nullptr : it->second.get();
    }

    // The shared tail of the generated InternalTryGetValue: the row's field, or false with the
    // default after writing the failure (no row, a value of another type) to the debug log as an
    // exception entry.
    template <class T>
    static bool TryGetRowValue(const ABaseConfigClass* row, std::string_view tab, std::string_view id,
                               std::string_view field, T& value) {
        try {
            if (!row) {
                throw ConfigReadError("no row '" + std::string(id) + "' in table '" + std::string(tab) + "'");
            }
            return row->TryGetValue(field, value);
        } catch (const std::exception& e) {
            engine::log::DebugLog::Exception(std::string(e.what()) + " (" + std::string(tab) + "." +
                                             std::string(id) + "." + std::string(field) + ")");
            value = T{};
            return false;
        }
    }
};

template <class T>
concept ConfigType = std::is_base_of_v<AConfigData, T> && std::is_default_constructible_v<T>;

template <class T>
concept CheckedConfigType = ConfigType<T> && requires(const T& config, std::vector<std::string>& problems) {
    config.Check(problems);
};

// A new configuration read from `text`. Throws ConfigReadError when the text is not JSON or a member
// has the wrong type.
template <ConfigType T>
std::shared_ptr<T> ReadConfigJson(std::string_view text) {
    nlohmann::json json = json_mapping::ParseObject(text);
    auto config = std::make_shared<T>();
    config->ReadJson(json);
    config->OnAfterRead(config);
    return config;
}

// As ReadConfigJson, and then Check() when T has one: a configuration with problems is refused
// with the first few of them in the message.
template <ConfigType T>
std::shared_ptr<T> ReadCheckedConfigJson(std::string_view text) {
    auto config = ReadConfigJson<T>(text);
    if constexpr (CheckedConfigType<T>) {
        std::vector<std::string> problems;
        config->Check(problems);
        if (!problems.empty()) {
            std::string message = "the configuration is inconsistent: " + problems.front();
            if (problems.size() > 1) message += " (and " + std::to_string(problems.size() - 1) + " more)";
            throw ConfigReadError(message);
        }
    }
    return config;
}

}  // namespace qmodules::game_configuration
