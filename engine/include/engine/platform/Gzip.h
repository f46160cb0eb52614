#pragma once
// gzip (RFC 1952) through zlib: one member at the default level with a minimal header (no name,
// comment, extra field or modification time). Pure functions, safe from any thread.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::platform {

class GzipError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One gzip member holding `data` (also for empty data).
std::string GzipCompress(std::string_view data);

// The same compression with one compressor state kept from call to call, so that a caller that
// compresses often does not set up (and fault in) zlib's window and tables each time. Its output
// is byte for byte that of GzipCompress. One thread at a time.
class GzipCompressor {
  public:
    GzipCompressor();
    ~GzipCompressor();
    GzipCompressor(const GzipCompressor&) = delete;
    GzipCompressor& operator=(const GzipCompressor&) = delete;

    std::string Compress(std::string_view data);

  private:
    struct State;
    std::unique_ptr<State> _state;
};
// The data of exactly one gzip member. Throws GzipError for anything else: a bad header, corrupt or
// truncated data, a trailer whose CRC or size does not match, or bytes after the member; and, as
// soon as more than `maxSize` bytes come out, for data that would inflate beyond it.
std::string GzipDecompress(std::string_view member, std::size_t maxSize = std::string::npos);

}  // namespace engine::platform
