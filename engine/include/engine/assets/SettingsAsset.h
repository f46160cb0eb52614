#pragma once
// Settings assets: design-time data held as JSON under assets/settings/, one file per asset, mapped
// to a C++ class registered under its class name. A file names its class in "class"; the rest of
// its members are the class's serialized fields.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/TypeName.h"

namespace engine::assets {

class SettingsAsset : public Asset {
  public:
    // Reads the serialized fields; members that are absent keep their defaults.
    virtual void Deserialize(const nlohmann::json& /*fields*/) {}
};

class SettingsRegistry {
  public:
    using Factory = std::function<std::shared_ptr<SettingsAsset>()>;

    static SettingsRegistry& Instance();

    void Register(const std::string& className, Factory factory);
    template <class T>
    void Register(const std::string& className) {
        Register(className, [] { return std::make_shared<T>(); });
    }
    bool Has(const std::string& className) const { return _factories.count(className) > 0; }

    // Builds the asset a settings file describes. Throws std::runtime_error naming the problem
    // (no "class", an unregistered class, a field of the wrong type).
    std::shared_ptr<SettingsAsset> Create(const nlohmann::json& file) const;
    // Loads "settings/<key>.json" from the embedded files (see EmbeddedFiles).
    std::shared_ptr<SettingsAsset> Load(const std::string& key) const;

  private:
    std::map<std::string, Factory> _factories;
};

// Reads `json[name]` into `out` when present (the JSON mapping of serialized fields).
template <class T>
void ReadField(const nlohmann::json& json, const char* name, T& out) {
    auto it = json.find(name);
    if (it != json.end() && !it->is_null()) out = it->template get<T>();
}

}  // namespace engine::assets

// Registers a settings class under its short name (no namespace) from a static initialiser. Use it only in
// sources of a peghero_registration() object library, whose objects are always linked.
#define ENGINE_SETTINGS_CONCAT_INNER(a, b) a##b
#define ENGINE_SETTINGS_CONCAT(a, b) ENGINE_SETTINGS_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_SETTINGS_CLASS(Class)                                                             \
    static const bool ENGINE_SETTINGS_CONCAT(kRegistered_, __LINE__) = [] {                               \
        ::engine::assets::SettingsRegistry::Instance().Register<Class>(::engine::ShortTypeName<Class>()); \
        return true;                                                                                      \
    }()
