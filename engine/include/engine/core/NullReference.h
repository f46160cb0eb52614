#pragma once
// A service or object that was never supplied is held as null and fails where it is first used:
// Use throws NullReferenceError naming it, so the caller's error path reports that use, not some
// earlier check.
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class NullReferenceError : public std::logic_error {
  public:
    explicit NullReferenceError(std::string_view what) : std::logic_error(std::string(what) + " is null") {}
};

// `*pointer`, or NullReferenceError(`what`) when it is null.
template <class Pointer>
auto& Use(const Pointer& pointer, std::string_view what) {
    if (!pointer) throw NullReferenceError(what);
    return *pointer;
}

}  // namespace engine
