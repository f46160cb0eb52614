#pragma once
// The installation token as handed to the outside-service proxies: a value type over a non-empty
// string, equal when the texts are equal character by character.
#include <functional>
#include <string>

namespace qmodules::installation_token {

class InstallationTokenData {
  public:
    // Throws std::invalid_argument "The installation token cannot be null or empty." for "".
    explicit InstallationTokenData(std::string token);

    const std::string& Token() const { return _token; }
    const std::string& ToString() const { return _token; }

    bool operator==(const InstallationTokenData& other) const = default;

  private:
    std::string _token;
};

}  // namespace qmodules::installation_token

template <>
struct std::hash<qmodules::installation_token::InstallationTokenData> {
    std::size_t operator()(const qmodules::installation_token::InstallationTokenData& d) const noexcept {
        return std::hash<std::string>()(d.Token());
    }
};
