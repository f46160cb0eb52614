#pragma once
// ButtonAttribute: an inspector hint that shows a method as a button in the editor, optionally
// grouped into a named row and preceded by some space. Design-time only: nothing reads it at run
// time.
#include <string>
#include <utility>

namespace game {

struct ButtonAttribute {
    ButtonAttribute(std::string name, std::string row, float space)
        : Name(std::move(name)), Row(std::move(row)), Space(space) {}

    std::string Name;
    std::string Row;
    float Space;

    bool HasRow() const { return !Row.empty(); }
};

}  // namespace game
