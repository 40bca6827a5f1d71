#pragma once

// The compact binary layout of large cached lists: texts in a table of lengths and then
// bytes, where the writer may refer to a text it met before instead of storing it again;
// records of fixed width that refer to texts by number and to enumerations by a code pinned
// to their word; numbers little-endian. Fixed widths let a reader check a whole record at
// once instead of walking field by field. A reader never trusts a count, a length or a
// reference it has not checked against what is there, so damaged or foreign bytes read as
// nothing, never as a wrong record.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "domain/enum_words.hpp"

namespace brinkel::cache::compact {

// The first byte can never begin a JSON text, so a row in the older JSON form is told apart
// by its first byte; the next three name the layout and the last its version.
inline constexpr std::size_t header_size = 5;
using Header = std::array<char, header_size>;
constexpr Header header_of(char a, char b, char c, std::uint8_t version)
{
    return {'\xff', a, b, c, static_cast<char>(version)};
}
inline bool begins_compact(std::string_view payload) { return !payload.empty() && payload.front() == '\xff'; }
inline bool begins_with(std::string_view payload, Header const& header)
{
    return payload.size() >= header.size() && std::memcmp(payload.data(), header.data(), header.size()) == 0;
}

// An enumeration's code in a stored layout is the place of its word in `words`, a list that
// only ever grows: reordering the enumeration does not change what old rows mean, and a new
// member that is not pinned yet stops the build.
template <json::DeclaredEnum E, std::size_t N>
struct PinnedCodes {
    static constexpr std::size_t count = N;
    static constexpr std::size_t members = json::EnumTraits<E>::words.size();
    std::array<std::string_view, N> words;

    // N where a member is not pinned: pins_every_member() says so.
    constexpr std::array<std::uint8_t, members> code_of_member() const
    {
        std::array<std::uint8_t, members> codes{};
        for (std::size_t member = 0; member < members; ++member) {
            std::size_t code = 0;
            while (code < N && words[code] != json::EnumTraits<E>::words[member])
                ++code;
            codes[member] = static_cast<std::uint8_t>(code);
        }
        return codes;
    }

    constexpr std::array<E, N> member_of_code() const
    {
        std::array<E, N> members_by_code{};
        for (std::size_t code = 0; code < N; ++code)
            members_by_code[code] = find_word<E>(words[code]).value();
        return members_by_code;
    }

    constexpr bool pins_every_member() const
    {
        for (auto const code : code_of_member()) {
            if (code >= N)
                return false;
        }
        return N < 256;
    }
};

inline void store_u32(char* at, std::uint32_t value)
{
    if constexpr (std::endian::native == std::endian::big)
        value = std::byteswap(value);
    std::memcpy(at, &value, sizeof value);
}

inline void store_i64(char* at, std::int64_t value)
{
    auto bits = static_cast<std::uint64_t>(value);
    if constexpr (std::endian::native == std::endian::big)
        bits = std::byteswap(bits);
    std::memcpy(at, &bits, sizeof bits);
}

inline std::uint32_t load_u32(char const* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = std::byteswap(value);
    return value;
}

inline std::int64_t load_i64(char const* at)
{
    std::uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = std::byteswap(value);
    return static_cast<std::int64_t>(value);
}

// The writer's side of the text table: reference 0 is an absent text, n the n-th text added.
// The texts' bytes must outlive the table.
class TextTable {
public:
    // Room for `texts` texts in all, `shared` of them looked up: a table made to the size a
    // list needs never grows while it is filled.
    TextTable(std::size_t texts, std::size_t shared);
    TextTable(TextTable const&) = delete;
    TextTable& operator=(TextTable const&) = delete;

    // A text that recurs across records (a name, a branch, an id) is stored once: looked up in
    // an open-addressed table keyed by a cheap hash.
    std::uint32_t shared(std::string_view value);
    // A text that is seldom met twice (a title, a description) is added as it comes, with no
    // lookup to pay for.
    std::uint32_t added(std::string_view value);

    std::size_t size() const { return texts_.size(); }
    // Whether the count and every length fit four bytes.
    bool fits() const { return texts_.size() < UINT32_MAX && longest_ <= UINT32_MAX; }
    // The lengths, then the bytes.
    std::uint64_t layout_size() const { return 4 * std::uint64_t{texts_.size()} + bytes_; }
    // Writes layout_size() bytes at `at`; returns where they end.
    char* write(char* at) const;

private:
    std::vector<std::string_view> texts_;
    std::uint64_t bytes_ = 0;
    std::size_t longest_ = 0;
    // Each slot: the upper half of the text's hash, then its reference; 0 is an empty slot.
    std::unique_ptr<std::uint64_t[]> slots_;
    unsigned slot_bits_ = 0;
    std::size_t shared_count_ = 0;
};

// A field's text added as it comes, but referred to again when the record before had the very
// same text there: runs of records made alike (by a bot, from a template) share it.
class RunText {
public:
    std::uint32_t text(TextTable& table, std::string_view value)
    {
        if (reference_ == 0 || value != last_) {
            last_ = value;
            reference_ = table.added(value);
        }
        return reference_;
    }
    std::uint32_t optional_text(TextTable& table, std::optional<std::string> const& value)
    {
        return value ? text(table, std::string_view(*value)) : 0;
    }

private:
    std::string_view last_;
    std::uint32_t reference_ = 0;
};

// The reader's side: views into the payload by reference number.
class Texts {
public:
    // Reads `count` lengths and then exactly `bytes` bytes of texts from the front of `rest`.
    static std::optional<Texts> read(std::string_view& rest, std::uint32_t count, std::uint64_t bytes);

    bool holds(std::uint32_t reference) const { return reference <= count_; }
    std::string_view view(std::uint32_t reference) const { return {texts_[reference].data, texts_[reference].size}; }

private:
    struct Text {
        char const* data;
        std::size_t size;
    };
    Texts(std::unique_ptr<Text[]> texts, std::uint32_t count) : texts_(std::move(texts)), count_(count) {}

    std::unique_ptr<Text[]> texts_; // [0] is the absent text, without data
    std::uint32_t count_;
};

// A record's texts, made straight in the record's members when it is built.
struct TextOf {
    std::string_view view;
    operator std::string() const { return std::string(view); }
};
struct OptionalTextOf {
    std::string_view view; // without data when absent
    operator std::optional<std::string>() const
    {
        if (view.data() == nullptr)
            return std::nullopt;
        return std::optional<std::string>(std::in_place, view);
    }
};
// What `make` returns, made where the conversion's result goes: an emplace builds it in place.
template <class Make>
struct Built {
    Make make;
    operator std::invoke_result_t<Make&>() { return make(); }
};
template <class Make>
Built(Make) -> Built<Make>;

} // namespace brinkel::cache::compact
