#pragma once
// One entry of a configuration row's field dictionary: a value of the field's declared type. Ints,
// floats, bools and enumerations are held by value; strings and lists refer to the row's own member
// (shared, not copied), so an entry lives only as long as its row. As<T>() answers the value when T
// is exactly the stored type and throws InvalidCastException otherwise (an enumeration is not an int).
#include <any>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace qmodules::game_configuration {

class InvalidCastException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class FieldValue {
  public:
    FieldValue() = default;

    template <class T>
    static FieldValue Of(const T& value) {
        FieldValue v;
        if constexpr (IsShared<T>()) {
            v._value = &value;
        } else {
            v._value = value;
        }
        return v;
    }

    template <class T>
    T As() const {
        if constexpr (IsShared<T>()) {
            if (auto* p = std::any_cast<const T*>(&_value)) return **p;
        } else {
            if (auto* p = std::any_cast<T>(&_value)) return *p;
        }
        throw InvalidCastException("Specified cast is not valid.");
    }

  private:
    template <class T>
    static constexpr bool IsShared() {
        return std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<int>>;
    }
    std::any _value;
};

}  // namespace qmodules::game_configuration
