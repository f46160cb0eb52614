/*
 * Holds an event's parameters and gives their values a text form. Both AddParameter overloads end
 * in Store, which checks the key and the map before ParameterMap::Set replaces or appends. A
 * reader whose map is gone gets one shared empty map instead of a null.
 */
#include "analytics_core/api/AnalyticsEventData.h"

#include <charconv>
#include <stdexcept>
#include <type_traits>

#include "analytics_core/api/ProxyAnalyticsEventData.h"

namespace qmodules::analytics_core {

namespace {
const ParameterMap& EmptyMap() {
    // Created once and not deleted, so references to it stay valid during static destruction and
    // its list is not handed to a pool that may already be gone.
    static const ParameterMap* empty = new ParameterMap();
    return *empty;
}
}  // namespace

void ParameterMap::Set(std::string_view key, ParameterValue value) {
    for (auto& parameter : *_items) {
        // The linear search needs no index beside the list: setting a, b and then a again leaves
        // a, b with the new value for a.
        if (parameter.Key == key) {
            parameter.Value = std::move(value);
            return;
        }
    }
    _items->push_back(Parameter{std::string(key), std::move(value)});
}

const ParameterValue* ParameterMap::Find(std::string_view key) const {
    for (const auto& parameter : *_items) {
        if (parameter.Key == key) return &parameter.Value;
    }
    return nullptr;
}

std::string ToText(const ParameterValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                return "null";
            } else if constexpr (std::is_same_v<V, bool>) {
                // bool is an integral type too, so this branch has to come before the integral
                // one, or true would read as 1.
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<V, double>) {
                // The shortest form of a double takes at most 24 characters, so to_chars cannot
                // run out of room here.
                char buffer[64];
                auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
                return std::string(buffer, end);
            } else if constexpr (std::is_integral_v<V>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else {
                return v.dump();
            }
        },
        value);
}

AnalyticsEventData::AnalyticsEventData(std::string eventName)
    : _eventName(std::move(eventName)), _parameters(std::make_shared<ParameterMap>()) {
    if (_eventName.empty()) throw ArgumentNullError("eventName");
}

void AnalyticsEventData::AddParameter(std::string_view key, ParameterValue value) {
    Store(key, std::move(value));
}

void AnalyticsEventData::AddParameter(std::string_view key, const char* value) {
    // A std::string cannot be built from a null pointer, so that case is stored as the null value.
    if (value) {
        Store(key, std::string(value));
    } else {
        Store(key, nullptr);
    }
}

void AnalyticsEventData::Store(std::string_view key, ParameterValue value) {
    if (key.empty()) throw ArgumentNullError("key");
    if (!_parameters) throw std::logic_error("The analytics event has no parameter map (it was disposed)");
    _parameters->Set(key, std::move(value));
}

const ParameterMap& AnalyticsEventData::GetParameters() const {
    return _parameters ? *_parameters : EmptyMap();
}

const ParameterMap& ProxyAnalyticsEventData::Parameters() const {
    return _parameters ? *_parameters : EmptyMap();
}

}  // namespace qmodules::analytics_core
