#pragma once
// The error raised for a required argument that is null or empty; it names the parameter.
#include <stdexcept>
#include <string>

namespace qmodules::analytics_core {

class ArgumentNullError : public std::invalid_argument {
  public:
    explicit ArgumentNullError(std::string paramName)
        : std::invalid_argument("Value cannot be null. (Parameter '" + paramName + "')"),
          _paramName(std::move(paramName)) {}

    const std::string& ParamName() const { return _paramName; }

  private:
    std::string _paramName;
};

}  // namespace qmodules::analytics_core
