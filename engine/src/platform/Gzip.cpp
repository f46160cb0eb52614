/*
 * Compresses and expands single gzip members in memory through zlib. GzipCompress sets up and
 * tears down a stream for one value, while GzipCompressor keeps its stream between values; both
 * run the same Deflate. GzipDecompress accepts exactly one complete member and limits how far it
 * may grow.
 */
#include "engine/platform/Gzip.h"

#include <zlib.h>

#include <climits>

namespace engine::platform {
namespace {
// windowBits 15 plus 16 selects the gzip wrapper in zlib.
constexpr int kGzipWindowBits = 15 + 16;
constexpr std::size_t kChunk = 32768;

std::string ZlibMessage(const z_stream& stream, int code) {
    if (stream.msg) return stream.msg;
    return "zlib error " + std::to_string(code);
}
}  // namespace

namespace {
void StartDeflate(z_stream& stream) {
    int rc = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) throw GzipError("cannot start gzip compression: " + ZlibMessage(stream, rc));
}

// Compresses `data` as one member through a started stream; the stream is left to be reset or ended.
std::string Deflate(z_stream& stream, std::string_view data) {
    // zlib counts input in an unsigned int, so a longer value would be cut short by the cast
    // below.
    if (data.size() > UINT_MAX) throw GzipError("value too large to compress");
    std::string out;
    // deflateBound gives the worst-case size, which lets a single deflate call with Z_FINISH
    // complete the member. Any result but Z_STREAM_END is therefore an error.
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    if (rc != Z_STREAM_END) throw GzipError("gzip compression failed: " + ZlibMessage(stream, rc));
    out.resize(stream.total_out);
    return out;
}
}  // namespace

std::string GzipCompress(std::string_view data) {
    z_stream stream{};
    StartDeflate(stream);
    try {
        std::string out = Deflate(stream, data);
        deflateEnd(&stream);
        return out;
    } catch (...) {
        // The stream owns memory that zlib allocated, so it has to be ended on the failure path as
        // well.
        deflateEnd(&stream);
        throw;
    }
}

// One stream is reused by each Compress call without a lock, so a compressor must not serve two
// threads at once.
struct GzipCompressor::State {
    z_stream stream{};
};

GzipCompressor::GzipCompressor() : _state(std::make_unique<State>()) {
    StartDeflate(_state->stream);
}

GzipCompressor::~GzipCompressor() {
    deflateEnd(&_state->stream);
}

std::string GzipCompressor::Compress(std::string_view data) {
    // A reset keeps the allocated window and tables and starts a fresh member with a fresh header.
    if (deflateReset(&_state->stream) != Z_OK) throw GzipError("cannot restart gzip compression");
    return Deflate(_state->stream, data);
}

std::string GzipDecompress(std::string_view member, std::size_t maxSize) {
    z_stream stream{};
    int rc = inflateInit2(&stream, kGzipWindowBits);
    if (rc != Z_OK) throw GzipError("cannot start gzip decompression: " + ZlibMessage(stream, rc));
    std::string out;
    char buffer[kChunk];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    stream.avail_in = static_cast<uInt>(member.size());
    if (member.size() > UINT_MAX) {
        inflateEnd(&stream);
        throw GzipError("gzip data too large");
    }
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof buffer - stream.avail_out;
        // Checked before appending, so the output never passes the limit. With a maxSize of 40000,
        // a first full chunk of 32768 leaves room for 7232 more bytes.
        if (produced > maxSize - out.size()) {  // out never exceeds maxSize
            inflateEnd(&stream);
            throw GzipError("gzip data inflates to more than " + std::to_string(maxSize) + " bytes");
        }
        out.append(buffer, produced);
        if (rc == Z_STREAM_END) break;
        if (rc == Z_OK) continue;
        // Z_BUF_ERROR means no progress was possible: the input ran out before the end of the
        // member. Empty input ends here too.
        std::string reason =
            rc == Z_BUF_ERROR ? "gzip data is truncated" : "gzip data is corrupt: " + ZlibMessage(stream, rc);
        inflateEnd(&stream);
        throw GzipError(reason);
    }
    const bool trailing = stream.avail_in != 0;
    inflateEnd(&stream);
    // A second member placed behind the first also counts as trailing data and is refused.
    if (trailing) throw GzipError("unexpected bytes after the gzip member");
    return out;
}

}  // namespace engine::platform
