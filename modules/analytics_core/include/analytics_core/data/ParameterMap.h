#pragma once
// The parameters of an analytics event: values of several kinds under string keys, in insertion
// order (the order in which proxies and the stored form see them). Setting a key that is present
// replaces its value in place. The backing list comes from a process-wide pool and goes back to it
// when the map is destroyed.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pools/api/ListPool.h"

namespace qmodules::analytics_core {

// A value keeps its exact kind: null, boolean, 32-bit or 64-bit integer, double, string, or any
// other object as a generic JSON value.
using ParameterValue = std::variant<std::nullptr_t, bool, std::int32_t, std::int64_t, double, std::string,
                                    nlohmann::ordered_json>;

struct Parameter {
    std::string Key;
    ParameterValue Value;
};

class ParameterMap {
  public:
    using List = std::vector<Parameter>;
    using Pool = pools::ListPool<Parameter>;

    ParameterMap() : _items(Pool::Get()) {}
    ~ParameterMap() { Pool::Release(std::move(_items)); }
    ParameterMap(const ParameterMap&) = delete;
    ParameterMap& operator=(const ParameterMap&) = delete;

    void Set(std::string_view key, ParameterValue value);
    // The value under `key`, or null when there is none.
    const ParameterValue* Find(std::string_view key) const;

    std::size_t size() const { return _items->size(); }
    bool empty() const { return _items->empty(); }
    List::const_iterator begin() const { return _items->begin(); }
    List::const_iterator end() const { return _items->end(); }

  private:
    Pool::Pointer _items;
};

// The value's default text form: "null" for null, "True"/"False" for booleans, integers in
// decimal, doubles in their shortest form that reads back exactly, strings as they are, other
// objects as compact JSON.
std::string ToText(const ParameterValue& value);

}  // namespace qmodules::analytics_core
