/*
 * Packs a payload into one zstd frame behind a caller's prefix, and unpacks such a frame again.
 * Both directions write straight into the result string and report failure as none. The frame
 * carries a checksum, which zstd verifies while decompressing.
 */
#include "infrastructure/cache/payload_compression.hpp"

#include <cstring>
#include <memory>

#include <zstd.h>

namespace brinkel::cache {

namespace {

// The fastest of the regular levels: a list's texts (names, branches, templates) still
// compress about fourfold, and faster levels lose more in bytes stored than they save.
constexpr int compression_level = 1;

struct ContextFree {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};

} // namespace

std::optional<std::string> compress_payload(std::string_view prefix, std::string_view plain, std::size_t spare)
{
    std::size_t const bound = ZSTD_compressBound(plain.size());
    if (ZSTD_isError(bound) || plain.size() > longest_plain_payload)
        return std::nullopt;
    std::string out;
    // Reserves the spare bytes up front, so the caller can append that many without a
    // reallocation.
    out.reserve(prefix.size() + bound + spare);
    bool shrunk = false;
    out.resize_and_overwrite(prefix.size() + bound, [&](char* at, std::size_t) -> std::size_t {
        std::memcpy(at, prefix.data(), prefix.size());
        std::unique_ptr<ZSTD_CCtx, ContextFree> const context(ZSTD_createCCtx());
        if (!context || ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, compression_level))
            || ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1)))
            return 0;
        std::size_t const written = ZSTD_compress2(context.get(), at + prefix.size(), bound, plain.data(), plain.size());
        if (ZSTD_isError(written))
            return 0;
        // The prefix counts too: with an 8-byte prefix and 100 bytes of text, a 91-byte frame is
        // kept and a 92-byte one is not.
        shrunk = prefix.size() + written < plain.size();
        return prefix.size() + written;
    });
    if (!shrunk)
        return std::nullopt;
    return out;
}

std::optional<std::string> decompress_payload(std::string_view frame, std::uint64_t size)
{
    // The size in the frame header is compared before anything is allocated. The second test
    // rejects a truncated frame and bytes that follow the first one.
    if (size > longest_plain_payload || ZSTD_getFrameContentSize(frame.data(), frame.size()) != size
        || ZSTD_findFrameCompressedSize(frame.data(), frame.size()) != frame.size())
        return std::nullopt;
    std::string plain;
    bool whole = false;
    plain.resize_and_overwrite(static_cast<std::size_t>(size), [&](char* at, std::size_t capacity) -> std::size_t {
        std::size_t const written = ZSTD_decompress(at, capacity, frame.data(), frame.size());
        whole = !ZSTD_isError(written) && written == capacity;
        return whole ? written : 0;
    });
    if (!whole)
        return std::nullopt;
    return plain;
}

} // namespace brinkel::cache
