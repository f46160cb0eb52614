// Arbitrary bytes as a stored gzip member: inflation throws nothing but GzipError, a size cap
// refuses exactly the members that inflate beyond it (and changes nothing else), and whatever
// inflates compresses back, by both compressors alike, to a member that inflates to the same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/Gzip.h"
#include "engine/testing/FuzzInput.h"

using engine::platform::GzipCompress;
using engine::platform::GzipCompressor;
using engine::platform::GzipDecompress;
using engine::platform::GzipError;
using engine::testkit::FuzzRequire;

namespace {
std::optional<std::string> Inflate(std::string_view member, std::size_t cap) {
    try {
        return GzipDecompress(member, cap);
    } catch (const GzipError&) {
        return std::nullopt;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view member = engine::testkit::FuzzText(data, size);
    const std::optional<std::string> whole = Inflate(member, std::string::npos);

    for (const std::size_t cap : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{65536}}) {
        const std::optional<std::string> capped = Inflate(member, cap);
        if (whole && whole->size() <= cap) {
            FuzzRequire(capped == whole, "a member within the cap inflates as without one");
        } else {
            FuzzRequire(!capped, "a member beyond the cap, or a bad one, is refused");
        }
    }

    if (whole) {
        const std::string again = GzipCompress(*whole);
        FuzzRequire(Inflate(again, std::string::npos) == whole, "what inflates compresses back");
        static GzipCompressor compressor;  // kept from input to input, as the store keeps its own
        FuzzRequire(compressor.Compress(*whole) == again, "both compressors write the same member");
    }
    return 0;
}
