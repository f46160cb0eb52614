#pragma once
// StateType: the identity of a state class, as the machine's graph, its hook payloads and its
// messages use it. Compares by type; prints as the class's short name (no namespace). The empty
// value names no state.
#include <cstddef>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace qmodules::runtime_state_machine {

class StateType {
  public:
    StateType() = default;
    explicit StateType(const std::type_info& type) : _type(&type) {}
    template <class TState>
    static StateType Of() {
        return StateType(typeid(TState));
    }

    bool IsEmpty() const { return _type == nullptr; }
    // The short class name; empty for the empty value.
    std::string Name() const;
    std::type_index Index() const { return _type ? std::type_index(*_type) : std::type_index(typeid(void)); }

    bool operator==(const StateType& other) const {
        if (!_type || !other._type) return _type == other._type;
        return *_type == *other._type;
    }

  private:
    const std::type_info* _type = nullptr;
};

}  // namespace qmodules::runtime_state_machine

template <>
struct std::hash<qmodules::runtime_state_machine::StateType> {
    std::size_t operator()(const qmodules::runtime_state_machine::StateType& type) const noexcept {
        return type.IsEmpty() ? 0 : std::hash<std::type_index>()(type.Index());
    }
};
