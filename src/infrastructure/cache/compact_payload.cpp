#include "infrastructure/cache/compact_payload.hpp"

#include <climits>
#include <cstdint>

namespace brinkel::cache::compact {

Writer::Writer(Header const& header)
{
    out_.append(header.data(), header.size());
    out_.append(text_count_size, '\0');
}

std::optional<std::string> Writer::take()
{
    if (seen_.size() > UINT32_MAX)
        return std::nullopt;
    auto const texts = static_cast<std::uint32_t>(seen_.size());
    for (std::size_t i = 0; i < text_count_size; ++i)
        out_[header_size + i] = static_cast<char>((texts >> (8 * i)) & 0xff);
    return std::move(out_);
}

void Writer::number(std::uint64_t value)
{
    while (value >= 0x80) {
        out_.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out_.push_back(static_cast<char>(value));
}

void Writer::signed_number(std::int64_t value)
{
    auto const bits = static_cast<std::uint64_t>(value);
    number((bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

void Writer::text_reference(std::string_view value)
{
    auto const [place, added] = seen_.try_emplace(value, seen_.size());
    if (!added) {
        number(place->second + first_seen_text);
        return;
    }
    number(new_text);
    number(value.size());
    out_.append(value);
}

void Writer::text(std::string_view value) { text_reference(value); }

void Writer::optional_text(std::optional<std::string> const& value)
{
    if (value)
        text_reference(*value);
    else
        number(absent_text);
}

char const* Reader::read_long_number(char const* at, char const* end, std::uint64_t& out)
{
    std::uint64_t value = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
        if (at == end)
            return nullptr;
        auto const byte = static_cast<std::uint8_t>(*at++);
        std::uint64_t const part = byte & 0x7f;
        // The tenth byte may carry only the top bit.
        if (shift == 63 && part > 1)
            return nullptr;
        value |= part << shift;
        if ((byte & 0x80) == 0) {
            out = value;
            return at;
        }
    }
    return nullptr;
}

} // namespace brinkel::cache::compact
