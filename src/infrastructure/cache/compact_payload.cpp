#include "infrastructure/cache/compact_payload.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace brinkel::cache::compact {

namespace {

// A multiply-rotate hash over eight bytes at a time, mixed at the end so that its upper half,
// which picks the slot, depends on every byte.
std::uint64_t hash_text(std::string_view text)
{
    constexpr std::uint64_t odd = 0x9e3779b97f4a7c15ULL;
    std::uint64_t hash = text.size() * odd;
    char const* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, 8);
        hash = (std::rotl(hash, 23) ^ word) * odd;
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, left);
        hash = (std::rotl(hash, 23) ^ word) * odd;
    }
    hash ^= hash >> 31;
    hash *= 0xbf58476d1ce4e5b9ULL;
    return hash ^ (hash >> 29);
}

constexpr unsigned fewest_slot_bits = 6;
// The slot is taken from the tag's leading bits, which caps the table at 2^31 slots.
constexpr unsigned most_slot_bits = 31;

} // namespace

TextTable::TextTable(std::size_t texts, std::size_t shared)
{
    texts_.reserve(texts);
    unsigned bits = fewest_slot_bits;
    while (bits < most_slot_bits && (std::size_t{1} << bits) < 2 * shared)
        ++bits;
    slots_ = std::make_unique<std::uint64_t[]>(std::size_t{1} << bits);
    slot_bits_ = bits;
}

std::uint32_t TextTable::added(std::string_view value)
{
    texts_.push_back(value);
    bytes_ += value.size();
    longest_ = std::max(longest_, value.size());
    return static_cast<std::uint32_t>(texts_.size());
}

std::uint32_t TextTable::shared(std::string_view value)
{
    auto const tag = static_cast<std::uint32_t>(hash_text(value) >> 32);
    std::size_t const mask = (std::size_t{1} << slot_bits_) - 1;
    for (std::size_t slot = tag >> (32 - slot_bits_);; slot = (slot + 1) & mask) {
        std::uint64_t const entry = slots_[slot];
        if (entry == 0) {
            std::uint32_t const reference = added(value);
            // At most half full, so a probe always ends at an empty slot; past what the table
            // was made for, a text is only added, and the list reads back the same but larger.
            if (2 * (shared_count_ + 1) > (std::size_t{1} << slot_bits_))
                return reference;
            slots_[slot] = (std::uint64_t{tag} << 32) | reference;
            ++shared_count_;
            return reference;
        }
        auto const reference = static_cast<std::uint32_t>(entry);
        if (static_cast<std::uint32_t>(entry >> 32) == tag && texts_[reference - 1] == value)
            return reference;
    }
}

char* TextTable::write(char* at) const
{
    for (auto const text : texts_) {
        store_u32(at, static_cast<std::uint32_t>(text.size()));
        at += 4;
    }
    for (auto const text : texts_) {
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
    return at;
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
