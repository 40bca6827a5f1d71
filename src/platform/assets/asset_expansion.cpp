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

} // namespace

std::optional<std::string> expand_asset(EmbeddedAsset const& asset) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
    if (!decoder) return std::nullopt;

    std::string out;
    out.reserve(asset.stored.size());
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
        out.append(reinterpret_cast<char const*>(buffer), step - available_out);
        if (out.size() > asset.expanded_size) return std::nullopt;
        if (status == BROTLI_DECODER_RESULT_SUCCESS) break;
        if (status == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
        if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && remaining == 0) return std::nullopt;
    }
    if (remaining != 0 || out.size() != asset.expanded_size) return std::nullopt;
    return out;
}

} // namespace brinkel
