#include "engine/prefs/StoredPreferences.h"

#include <nlohmann/json.hpp>

#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"

namespace engine::prefs {
namespace {
std::shared_ptr<StoredPreferences>& Slot() {
    static std::shared_ptr<StoredPreferences> instance;
    return instance;
}
}  // namespace

StoredPreferences::StoredPreferences(platform::IFileSystem& fs, std::string filePath)
    : _fs(&fs), _filePath(std::move(filePath)) {
    Load();
}

StoredPreferences& StoredPreferences::Instance() {
    auto& slot = Slot();
    if (!slot) slot = InMemory();
    return *slot;
}

void StoredPreferences::Install(std::shared_ptr<StoredPreferences> prefs) {
    Slot() = std::move(prefs);
}

std::shared_ptr<StoredPreferences> StoredPreferences::InMemory() {
    return std::shared_ptr<StoredPreferences>(new StoredPreferences());
}

void StoredPreferences::Load() {
    if (_filePath.empty() || !_fs) return;
    try {
        if (!_fs->Exists(_filePath)) return;
        auto json = nlohmann::json::parse(_fs->ReadAll(_filePath));
        for (auto& [key, entry] : json.items()) {
            const auto& type = entry.at("type").get_ref<const std::string&>();
            if (type == "int") {
                _values[key] = entry.at("value").get<int>();
            } else if (type == "float") {
                _values[key] = entry.at("value").get<float>();
            } else if (type == "string") {
                _values[key] = entry.at("value").get<std::string>();
            }
        }
    } catch (const std::exception& e) {
        _values.clear();
        log::DebugLog::Error("Stored preferences '" + _filePath +
                             "' are unreadable and start empty: " + e.what());
    }
}

bool StoredPreferences::HasKey(const std::string& key) const {
    ENGINE_ASSERT_MAIN_THREAD();
    return _values.count(key) > 0;
}
void StoredPreferences::DeleteKey(const std::string& key) {
    ENGINE_ASSERT_MAIN_THREAD();
    _values.erase(key);
}
void StoredPreferences::DeleteAll() {
    _values.clear();
}

int StoredPreferences::GetInt(const std::string& key, int defaultValue) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float StoredPreferences::GetFloat(const std::string& key, float defaultValue) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string StoredPreferences::GetString(const std::string& key, const std::string& defaultValue) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void StoredPreferences::SetInt(const std::string& key, int value) {
    ENGINE_ASSERT_MAIN_THREAD();
    _values[key] = value;
}
void StoredPreferences::SetFloat(const std::string& key, float value) {
    ENGINE_ASSERT_MAIN_THREAD();
    _values[key] = value;
}
void StoredPreferences::SetString(const std::string& key, const std::string& value) {
    ENGINE_ASSERT_MAIN_THREAD();
    _values[key] = value;
}

void StoredPreferences::Save() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_filePath.empty() || !_fs) return;
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : _values) {
        if (auto* i = std::get_if<int>(&value)) {
            json[key] = {{"type", "int"}, {"value", *i}};
        } else if (auto* f = std::get_if<float>(&value)) {
            json[key] = {{"type", "float"}, {"value", *f}};
        } else {
            json[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
        }
    }
    try {
        _fs->CreateDirectories(platform::DirectoryOf(_filePath));
        platform::WriteFileAtomically(*_fs, _filePath, json.dump(2));
    } catch (const std::exception& e) {
        log::DebugLog::Error("Stored preferences could not be saved: " + std::string(e.what()));
    }
}

}  // namespace engine::prefs
