#pragma once

// A compact binary layout for large cached lists: little-endian base-128 numbers, texts that
// are written once and referred to by number after that, enumerations by a code pinned to
// their word. A reader never trusts a length or a reference it has not checked against what
// is left, so damaged or foreign bytes read as nothing, never as a wrong record.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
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
// A text reference: 0 is an absent text, 1 a new text that follows, n + 2 the n-th text
// written before.
inline constexpr std::uint64_t absent_text = 0;
inline constexpr std::uint64_t new_text = 1;
inline constexpr std::uint64_t first_seen_text = 2;
// After the header: how many texts the payload writes, four bytes, least significant first.
inline constexpr std::size_t text_count_size = 4;

inline bool begins_compact(std::string_view payload) { return !payload.empty() && payload.front() == '\xff'; }

// An enumeration's code in a stored layout is the place of its word in `Pinned`, a list that
// only ever grows: reordering the enumeration does not change what old rows mean, and a new
// member that is not pinned yet stops the build.
template <json::DeclaredEnum E, std::size_t N>
struct PinnedCodes {
    using Enum = E;
    static constexpr std::size_t count = N;
    std::array<std::string_view, N> words;

    static constexpr std::size_t members = json::EnumTraits<E>::words.size();

    constexpr std::array<std::uint8_t, members> code_of_member() const
    {
        std::array<std::uint8_t, members> codes{};
        for (std::size_t member = 0; member < members; ++member) {
            std::size_t code = 0;
            while (code < N && words[code] != json::EnumTraits<E>::words[member])
                ++code;
            codes[member] = static_cast<std::uint8_t>(code); // N when not pinned: checked below
        }
        return codes;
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

class Writer {
public:
    explicit Writer(Header const& header);

    void number(std::uint64_t value);
    void signed_number(std::int64_t value);
    void flag(bool value) { out_.push_back(value ? '\1' : '\0'); }
    // The text's bytes must outlive the writer: later copies refer back to them.
    void text(std::string_view value);
    void optional_text(std::optional<std::string> const& value);

    template <auto const& Pinned>
    void code(typename std::remove_cvref_t<decltype(Pinned)>::Enum member)
    {
        static_assert(Pinned.pins_every_member(), "every member needs a pinned code");
        static constexpr auto codes = Pinned.code_of_member();
        out_.push_back(static_cast<char>(codes[static_cast<std::size_t>(member)]));
    }

    // None when the texts are too many to count in the header.
    std::optional<std::string> take();

private:
    void text_reference(std::string_view value);

    std::string out_;
    std::unordered_map<std::string_view, std::uint64_t> seen_;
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

// Wholly inline, so that the read position stays in a register across a list's thousands
// of fields instead of going through memory at each one.
class Reader {
public:
    // None unless the payload begins with this header and a count of texts it could hold.
    static std::optional<Reader> open(std::string_view payload, Header const& header)
    {
        if (payload.size() < header.size() + text_count_size
            || std::memcmp(payload.data(), header.data(), header.size()) != 0)
            return std::nullopt;
        std::uint32_t texts = 0;
        for (std::size_t i = 0; i < text_count_size; ++i)
            texts |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(payload[header.size() + i])) << (8 * i);
        // Each new text takes at least its mark and its length.
        if (texts > payload.size() / 2)
            return std::nullopt;
        return Reader(payload.data() + header.size() + text_count_size, payload.data() + payload.size(), texts);
    }

    [[gnu::always_inline]] bool number(std::uint64_t& out)
    {
        if (at_ != end_ && static_cast<std::uint8_t>(*at_) < 0x80) {
            out = static_cast<std::uint8_t>(*at_++);
            return true;
        }
        // Two bytes: the later texts of a list and most ids.
        if (end_ - at_ >= 2 && static_cast<std::uint8_t>(at_[1]) < 0x80) {
            out = (static_cast<std::uint8_t>(at_[0]) & 0x7fU) | (std::uint64_t{static_cast<std::uint8_t>(at_[1])} << 7);
            at_ += 2;
            return true;
        }
        at_ = read_long_number(at_, end_, out);
        return at_ != nullptr;
    }

    [[gnu::always_inline]] bool signed_number(std::int64_t& out)
    {
        std::uint64_t bits = 0;
        if (!number(bits))
            return false;
        out = static_cast<std::int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
        return true;
    }

    [[gnu::always_inline]] bool flag(bool& out)
    {
        if (at_ == end_ || static_cast<std::uint8_t>(*at_) > 1)
            return false;
        out = *at_++ == '\1';
        return true;
    }

    // A text's bytes stay in the payload: they are only copied into the record they end in.
    [[gnu::always_inline]] bool text(std::string_view& out) { return text_view(out) && out.data() != nullptr; }
    // An absent text reads as a view without data; a present one, even empty, has data.
    [[gnu::always_inline]] bool optional_text(std::string_view& out) { return text_view(out); }

    // How many of `count` items could still be there at `smallest` bytes each: a count is
    // only reserved for once the bytes to back it are there.
    std::size_t plausible(std::uint64_t count, std::size_t smallest) const
    {
        auto const left = static_cast<std::uint64_t>(end_ - at_) / smallest;
        return static_cast<std::size_t>(std::min(count, left));
    }

    template <auto const& Pinned>
    [[gnu::always_inline]] bool code(typename std::remove_cvref_t<decltype(Pinned)>::Enum& out)
    {
        using E = typename std::remove_cvref_t<decltype(Pinned)>::Enum;
        constexpr std::size_t N = std::remove_cvref_t<decltype(Pinned)>::count;
        static constexpr auto members = [] {
            std::array<E, N> table{};
            for (std::size_t c = 0; c < N; ++c)
                table[c] = find_word<E>(Pinned.words[c]).value();
            return table;
        }();
        if (at_ == end_ || static_cast<std::uint8_t>(*at_) >= N)
            return false;
        out = members[static_cast<std::uint8_t>(*at_++)];
        return true;
    }

    // Every byte read and every text counted in the header met.
    bool finished() const { return at_ == end_ && seen_ == text_count_; }

private:
    Reader(char const* at, char const* end, std::uint32_t texts)
        : at_(at), end_(end), texts_(std::make_unique_for_overwrite<SeenText[]>(texts)), text_count_(texts)
    {
    }

    // The position after the number, or null when it does not read.
    static char const* read_long_number(char const* at, char const* end, std::uint64_t& out);

    [[gnu::always_inline]] bool text_view(std::string_view& out)
    {
        std::uint64_t reference = 0;
        if (!number(reference))
            return false;
        if (reference >= first_seen_text) {
            if (reference - first_seen_text >= seen_)
                return false;
            auto const& seen = texts_[reference - first_seen_text];
            out = std::string_view(seen.data, seen.size);
            return true;
        }
        if (reference == absent_text) {
            out = {};
            return true;
        }
        std::uint64_t size = 0;
        if (seen_ == text_count_ || !number(size) || size > static_cast<std::uint64_t>(end_ - at_))
            return false;
        // Stored field by field: a view put together on the stack and copied whole stalls the load.
        texts_[seen_].data = at_;
        texts_[seen_].size = static_cast<std::size_t>(size);
        ++seen_;
        out = std::string_view(at_, static_cast<std::size_t>(size));
        at_ += size;
        return true;
    }

    char const* at_;
    char const* end_;
    struct SeenText {
        char const* data;
        std::size_t size;
    };
    std::unique_ptr<SeenText[]> texts_;
    std::uint32_t text_count_;
    std::uint32_t seen_ = 0;
};

} // namespace brinkel::cache::compact
