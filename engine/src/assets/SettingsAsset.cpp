#include "engine/assets/SettingsAsset.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/assets/EmbeddedFiles.h"

namespace engine::assets {

SettingsRegistry& SettingsRegistry::Instance() {
    static SettingsRegistry registry;
    return registry;
}

void SettingsRegistry::Register(const std::string& className, Factory factory) {
    _factories[className] = std::move(factory);
}

std::shared_ptr<SettingsAsset> SettingsRegistry::Create(const nlohmann::json& file) const {
    auto cls = file.find("class");
    if (cls == file.end() || !cls->is_string()) throw std::runtime_error("settings file has no \"class\"");
    auto it = _factories.find(cls->get<std::string>());
    if (it == _factories.end()) {
        throw std::runtime_error("settings class '" + cls->get<std::string>() + "' is not registered");
    }
    auto asset = it->second();
    try {
        asset->Deserialize(file);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("settings class '" + cls->get<std::string>() + "': " + e.what());
    }
    return asset;
}

std::shared_ptr<SettingsAsset> SettingsRegistry::Load(const std::string& key) const {
    auto data = EmbeddedFiles::Find("settings/" + key + ".json");
    if (!data) throw std::runtime_error("no settings asset '" + key + "'");
    // The keys whose files are being read on this thread: an asset that refers back to one of them
    // would otherwise be read again and again until the stack runs out.
    thread_local std::vector<std::string> loading;
    if (std::find(loading.begin(), loading.end(), key) != loading.end())
        throw std::runtime_error("settings asset '" + key + "' refers to itself");
    loading.push_back(key);
    struct Pop {
        ~Pop() { loading.pop_back(); }
    } pop;
    std::shared_ptr<SettingsAsset> asset;
    try {
        asset = Create(nlohmann::json::parse(*data));
    } catch (const nlohmann::json::exception& e) {  // a syntax error, or a number beyond a double
        throw std::runtime_error("settings asset '" + key + "' is not valid JSON: " + e.what());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("settings asset '" + key + "': " + e.what());
    }
    asset->SetKey(key);
    return asset;
}

}  // namespace engine::assets
