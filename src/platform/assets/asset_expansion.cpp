#include "platform/assets/asset_expansion.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace brinkel {
namespace {

constexpr std::size_t step = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Hands each step of output to `take`; false unless the stored bytes decode, whole, to exactly
// the asset's size.
template <class Take>
bool decode_stored(EmbeddedAsset const& asset, Take take) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
    if (!decoder) return false;

    std::size_t produced = 0;
    std::uint8_t const* next_in = asset.stored.data();
    std::size_t remaining = asset.stored.size();
    std::uint8_t buffer[step];
    for (;;) {
        // Feed at most one step of input at a time, so that a large asset never needs a
        // second full-size buffer.
        std::size_t available_in = std::min(remaining, step);
        std::uint8_t const* const chunk_start = next_in;
        std::size_t available_out = step;
        std::uint8_t* next_out = buffer;
        auto const status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                                          &next_out, nullptr);
        remaining -= static_cast<std::size_t>(next_in - chunk_start);
        produced += step - available_out;
        if (produced > asset.expanded_size) return false;
        take(reinterpret_cast<char const*>(buffer), step - available_out);
        if (status == BROTLI_DECODER_RESULT_SUCCESS) break;
        if (status == BROTLI_DECODER_RESULT_ERROR) return false;
        if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && remaining == 0) return false;
    }
    return remaining == 0 && produced == asset.expanded_size;
}

} // namespace

std::optional<std::string> expand_asset(EmbeddedAsset const& asset) {
    std::string out;
    out.reserve(asset.stored.size());
    if (!decode_stored(asset, [&out](char const* data, std::size_t size) { out.append(data, size); })) return std::nullopt;
    return out;
}

bool asset_expands(EmbeddedAsset const& asset) {
    return decode_stored(asset, [](char const*, std::size_t) {});
}

} // namespace brinkel
