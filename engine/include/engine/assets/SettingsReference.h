#pragma once
// Reads a field that refers to another settings asset: either the other asset's key (a string,
// loaded from assets/settings/<key>.json) or its fields inline (an object). An absent or null field
// gives null. Throws std::runtime_error when the key names no asset of the expected class, or the
// field is neither a key nor an object.
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/assets/SettingsAsset.h"

namespace engine::assets {

template <class T>
std::shared_ptr<T> ReadSettingsReference(const nlohmann::json& fields, const char* name) {
    auto it = fields.find(name);
    if (it == fields.end() || it->is_null()) return nullptr;
    if (it->is_string()) {
        const auto key = it->template get<std::string>();
        auto asset = std::dynamic_pointer_cast<T>(SettingsRegistry::Instance().Load(key));
        if (!asset)
            throw std::runtime_error(std::string("\"") + name + "\": '" + key + "' is of another class");
        return asset;
    }
    if (!it->is_object())
        throw std::runtime_error(std::string("\"") + name + "\" is neither a key nor an object");
    auto asset = std::make_shared<T>();
    asset->Deserialize(*it);
    return asset;
}

}  // namespace engine::assets
