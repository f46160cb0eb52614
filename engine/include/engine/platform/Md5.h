#pragma once
// MD5 (RFC 1321) through OpenSSL's EVP interface, for integrity checks of our own files (not for
// security). Safe from any thread.
#include <string>
#include <string_view>

namespace engine::platform {

// The digest of `bytes` as 32 lowercase hexadecimal digits, high nibble first.
std::string Md5Hex(std::string_view bytes);

}  // namespace engine::platform
