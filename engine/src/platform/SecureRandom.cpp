/*
 * Fills a buffer from OpenSSL's generator, in pieces of at most INT_MAX bytes because RAND_bytes
 * takes an int length, and throws if any piece fails.
 */
#include "engine/platform/SecureRandom.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace engine::platform {

void SecureRandomBytes(std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), INT_MAX);
        if (RAND_bytes(bytes.data(), static_cast<int>(n)) != 1) {
            throw SecureRandomError("the secure random generator failed");
        }
        bytes = bytes.subspan(n);
    }
}

}  // namespace engine::platform
