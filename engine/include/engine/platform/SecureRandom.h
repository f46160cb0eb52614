#pragma once
// Cryptographically strong random bytes from the OS's generator (through OpenSSL). Safe from any
// thread. Throws SecureRandomError when the generator cannot deliver; it never returns weak bytes.
#include <cstdint>
#include <span>
#include <stdexcept>

namespace engine::platform {

class SecureRandomError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Fills `bytes` entirely.
void SecureRandomBytes(std::span<std::uint8_t> bytes);

}  // namespace engine::platform
