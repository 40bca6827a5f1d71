#include "infrastructure/cache/compact_payload.hpp"

#include <cstdint>

namespace brinkel::cache::compact {

void put_u32(std::string& out, std::uint32_t value)
{
    char bytes[4];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xffU);
    out.append(bytes, sizeof bytes);
}

void put_i64(std::string& out, std::int64_t value)
{
    auto const bits = static_cast<std::uint64_t>(value);
    char bytes[8];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xffU);
    out.append(bytes, sizeof bytes);
}

std::uint32_t TextTable::text(std::string_view value)
{
    auto const [place, added] = numbers_.try_emplace(value, static_cast<std::uint32_t>(texts_.size() + 1));
    if (added)
        texts_.push_back(value);
    return place->second;
}

bool TextTable::append_to(std::string& out) const
{
    if (texts_.size() >= UINT32_MAX)
        return false;
    for (auto const text : texts_) {
        if (text.size() > UINT32_MAX)
            return false;
        put_u32(out, static_cast<std::uint32_t>(text.size()));
    }
    for (auto const text : texts_)
        out.append(text);
    return true;
}

std::optional<Texts> Texts::read(std::string_view& rest, std::uint32_t count, std::uint64_t bytes)
{
    std::uint64_t const lengths_size = 4 * std::uint64_t{count};
    if (lengths_size > rest.size() || bytes > rest.size() - lengths_size)
        return std::nullopt;
    // At most 2^32 four-byte lengths: the sum cannot overflow.
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        sum += load_u32(rest.data() + 4 * std::size_t{i});
    if (sum != bytes)
        return std::nullopt;
    auto texts = std::make_unique_for_overwrite<Text[]>(std::size_t{count} + 1);
    texts[0] = {nullptr, 0};
    char const* data = rest.data() + lengths_size;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t const size = load_u32(rest.data() + 4 * std::size_t{i});
        texts[i + 1].data = data;
        texts[i + 1].size = size;
        data += size;
    }
    rest.remove_prefix(static_cast<std::size_t>(lengths_size + bytes));
    return Texts(std::move(texts), count);
}

} // namespace brinkel::cache::compact
