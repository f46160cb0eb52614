#pragma once
// Settings assets: design-time data held as JSON under assets/settings/, one file per asset, mapped
// to a C++ class registered under its class name. A file names its class in "class"; the rest of
// its members are the class's serialized fields.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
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
    // Loads "settings/<key>.json" from the embedded files (see EmbeddedFiles). An asset that refers
    // to itself, directly or through others, fails the load with std::runtime_error.
    std::shared_ptr<SettingsAsset> Load(const std::string& key) const;

  private:
    std::map<std::string, Factory> _factories;
};

namespace detail {
// Whether the JSON number `v` can be converted to T without leaving T's range (a conversion that
// does is undefined, not merely lossy). A fraction is truncated, as the mapping always did.
template <class T>
bool NumberFits(const nlohmann::json& v) {
    if constexpr (std::is_integral_v<T>) {
        if (v.is_number_unsigned()) return std::in_range<T>(v.template get<std::uint64_t>());
        if (v.is_number_integer()) return std::in_range<T>(v.template get<std::int64_t>());
        const double d = v.template get<double>();
        // Both bounds are exact in a double: the lowest value, and one past the greatest.
        const double low = static_cast<double>(std::numeric_limits<T>::lowest());
        const double end =
            std::is_signed_v<T> ? -low : 2.0 * (static_cast<double>(std::numeric_limits<T>::max() / 2) + 1.0);
        return d > low - 1.0 && d < end;
    } else {
        return !v.is_number_float() || std::fabs(v.template get<double>()) <= std::numeric_limits<T>::max();
    }
}
}  // namespace detail

// Reads `json[name]` into `out` when present (the JSON mapping of serialized fields). Throws
// std::runtime_error for a number beyond the field's range, nlohmann's type error for a value of
// another type.
template <class T>
void ReadField(const nlohmann::json& json, const char* name, T& out) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return;
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        if (it->is_number() && !detail::NumberFits<T>(*it))
            throw std::runtime_error(std::string("\"") + name + "\" is beyond the range of its field");
    }
    out = it->template get<T>();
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
