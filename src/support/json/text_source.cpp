#include "support/json/text_source.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace brinkel::json {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

void append_utf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool valid_utf8(std::string_view text)
{
    auto const* p = reinterpret_cast<unsigned char const*>(text.data());
    auto const* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Keys are short: compared inline, eight bytes at a time, rather than through a call.
[[gnu::always_inline]] inline bool same_bytes(char const* a, char const* b, std::size_t size)
{
    for (; size >= 8; a += 8, b += 8, size -= 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; size > 0; ++a, ++b, --size) {
        if (*a != *b)
            return false;
    }
    return true;
}

// Whether the processor can scan strings in blocks of 64 bytes; looked up once.
bool has_wide_blocks()
{
#if defined(__x86_64__)
    // Asked of the processor here rather than through the compiler's feature test, whose
    // start-up routine would question the processor at every program start, read or not.
    static bool const wide = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d) == 0)
            return false;
        bool const pclmul = (c & bit_PCLMUL) != 0;
        bool const os_saves = (c & bit_OSXSAVE) != 0;
        if (!pclmul || !os_saves || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
            return false;
        if ((b & bit_AVX512F) == 0 || (b & bit_AVX512BW) == 0)
            return false;
        // The system must save the vector and mask registers across switches: XMM, YMM,
        // the mask registers and both halves of the ZMM state.
        unsigned lo = 0, hi = 0;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        return (lo & 0xe6u) == 0xe6u;
    }();
    return wide;
#else
    return false;
#endif
}

// The scans below answer the index of the first byte at or after `i` that stops a run of
// string bytes (or `size`). `Ascii` runs stop at a quote, a backslash, a control byte or a
// byte from 0x80 on; the others let bytes from 0x80 on through and set `non_ascii` when
// the run holds one.

template <bool Ascii>
[[gnu::always_inline]] inline bool stops_run(unsigned char c)
{
    return c == '"' || c == '\\' || c < 0x20 || (Ascii && c >= 0x80);
}

// A block's stops from its masks of quotes, backslashes and control bytes (`special`) and of
// bytes from 0x80 on (`high`), noting a byte from 0x80 on before the first stop (or anywhere
// in the block when there is none).
template <bool Ascii, class Mask>
[[gnu::always_inline]] inline Mask block_stops(Mask special, Mask high, bool& non_ascii)
{
    if constexpr (Ascii) {
        return special | high;
    } else {
        Mask const before = special == 0 ? static_cast<Mask>(~Mask{0}) : static_cast<Mask>((special & (0 - special)) - 1);
        if ((high & before) != 0)
            non_ascii = true;
        return special;
    }
}

template <bool Ascii>
std::size_t run_end_sse2(char const* data, std::size_t i, std::size_t size, bool& non_ascii)
{
#if defined(__SSE2__)
    __m128i const quotes = _mm_set1_epi8('"');
    __m128i const backslashes = _mm_set1_epi8('\\');
    __m128i const last_control = _mm_set1_epi8(0x1f);
    while (i + 16 <= size) {
        __m128i const block = _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + i));
        __m128i const control = _mm_cmpeq_epi8(_mm_min_epu8(block, last_control), block);
        __m128i const special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quotes), _mm_cmpeq_epi8(block, backslashes)), control);
        unsigned const stop = block_stops<Ascii>(static_cast<unsigned>(_mm_movemask_epi8(special)),
                                                 static_cast<unsigned>(_mm_movemask_epi8(block)), non_ascii);
        if (stop != 0)
            return i + static_cast<std::size_t>(std::countr_zero(stop));
        i += 16;
    }
#endif
    for (; i < size; ++i) {
        auto const c = static_cast<unsigned char>(data[i]);
        if (stops_run<Ascii>(c))
            return i;
        if (c >= 0x80)
            non_ascii = true;
    }
    return size;
}

#if defined(__x86_64__)
// The stops of one block of 64 bytes.
template <bool Ascii>
[[gnu::target("avx512f,avx512bw")]] [[gnu::always_inline]] inline std::uint64_t stops_avx512(__m512i block, bool& non_ascii)
{
    std::uint64_t const special = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('"'))
        | _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('\\')) | _mm512_cmplt_epu8_mask(block, _mm512_set1_epi8(' '));
    return block_stops<Ascii>(special, std::uint64_t{_mm512_movepi8_mask(block)}, non_ascii);
}

template <bool Ascii>
[[gnu::target("avx512f,avx512bw")]] std::size_t run_end_avx512(char const* data, std::size_t i, std::size_t size,
                                                                 bool& non_ascii)
{
    for (; i + 64 <= size; i += 64) {
        std::uint64_t const stop = stops_avx512<Ascii>(_mm512_loadu_si512(data + i), non_ascii);
        if (stop != 0)
            return i + static_cast<std::size_t>(std::countr_zero(stop));
    }
    if (i < size) {
        // The last block is loaded under a mask, so no byte past the input is touched; the
        // zeros in its place would read as control bytes.
        __mmask64 const valid = (__mmask64{1} << (size - i)) - 1;
        std::uint64_t const stop = stops_avx512<Ascii>(_mm512_maskz_loadu_epi8(valid, data + i), non_ascii) & valid;
        if (stop != 0)
            return i + static_cast<std::size_t>(std::countr_zero(stop));
    }
    return size;
}
#endif

#if defined(__x86_64__)
constexpr std::size_t not_vouched = static_cast<std::size_t>(-1);

// Each bit set from a set bit up to the bit before the next one: with quotes, the bytes
// from an opening quote up to its closing one. A carry-less product with all ones.
[[gnu::target("pclmul")]] [[gnu::always_inline]] inline std::uint64_t prefix_xor(std::uint64_t bits)
{
    __m128i const product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

// Whether a scalar (null, true, false or a number) stands well formed at `i` and ends where
// the byte after it cannot belong to it. Numbers with an exponent or of 300 bytes and more are
// left to the full reader, which alone judges their range.
bool plain_scalar_at(char const* data, std::size_t i, std::size_t size)
{
    auto word = [&](std::string_view text) {
        return size - i > text.size() && std::memcmp(data + i, text.data(), text.size()) == 0 ? i + text.size() : i;
    };
    auto digit = [&](std::size_t at) { return at < size && data[at] >= '0' && data[at] <= '9'; };
    std::size_t end = i;
    switch (data[i]) {
    case 'n': end = word("null"); break;
    case 't': end = word("true"); break;
    case 'f': end = word("false"); break;
    default: {
        std::size_t j = i + (data[i] == '-' ? 1 : 0);
        if (!digit(j))
            return false;
        if (data[j] == '0')
            ++j;
        else
            while (digit(j))
                ++j;
        if (j < size && data[j] == '.') {
            if (!digit(++j))
                return false;
            while (digit(j))
                ++j;
        }
        if (j - i >= 300)
            return false;
        end = j;
    }
    }
    if (end == i || end >= size)
        return false;
    switch (data[end]) {
    case ',': case '}': case ']': case ':': case '{': case '[': case '"': case ' ': case '\t': case '\n': case '\r':
        return true;
    default:
        return false;
    }
}

[[gnu::target("avx512f,avx512bw")]] [[gnu::always_inline]] inline std::uint64_t bytes_equal(__m512i block, char c)
{
    return _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(c));
}

// The end of the array or object opening at `start`, found in blocks of 64 bytes, when it is
// well formed, its strings hold no escapes and no control bytes, and it nests at most 64
// deep; else `not_vouched`, and the full skipper walks it from the start, with its own
// failures and positions.
[[gnu::target("avx512f,avx512bw,pclmul")]] std::size_t skip_nested_avx512(char const* data, std::size_t start, std::size_t size)
{
    // Looked up by each byte's low and high half, the two tables agree on bit 1, 2 or 4 for
    // the six structural bytes and on bit 8 or 16 for the four white-space bytes.
    static constexpr auto in_each_lane = [](std::array<char, 16> table) {
        std::array<char, 64> lanes{};
        for (std::size_t i = 0; i < lanes.size(); ++i)
            lanes[i] = table[i % 16];
        return lanes;
    };
    static constexpr auto low_half_table = in_each_lane({16, 0, 0, 0, 0, 0, 0, 0, 0, 8, 12, 1, 2, 9, 0, 0});
    static constexpr auto high_half_table = in_each_lane({8, 0, 18, 4, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    __m512i const by_low_half = _mm512_loadu_si512(low_half_table.data());
    __m512i const by_high_half = _mm512_loadu_si512(high_half_table.data());
    __m512i const half = _mm512_set1_epi8(0x0f);
    enum class Expect : std::uint8_t { value, value_or_close, key, key_or_close, colon, comma_or_close };
    Expect expect = Expect::value;
    std::uint64_t objects = 0; // one bit per open level, set for an object
    int depth = 0;
    std::uint64_t in_string = 0; // all ones when the block before ended inside a string
    std::uint64_t in_scalar = 0; // 1 when the block before ended inside a scalar
    for (std::size_t base = start; base < size; base += 64) {
        std::size_t const left = size - base;
        std::uint64_t const valid = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
        __m512i const block = _mm512_maskz_loadu_epi8(valid, data + base);
        std::uint64_t const quotes = bytes_equal(block, '"');
        std::uint64_t const inside = prefix_xor(quotes) ^ in_string;
        in_string = 0 - (inside >> 63);
        __m512i const classes
            = _mm512_and_si512(_mm512_shuffle_epi8(by_low_half, _mm512_and_si512(block, half)),
                               _mm512_shuffle_epi8(by_high_half, _mm512_and_si512(_mm512_srli_epi16(block, 4), half)));
        std::uint64_t const white = _mm512_test_epi8_mask(classes, _mm512_set1_epi8(0x18));
        std::uint64_t const structural = _mm512_test_epi8_mask(classes, _mm512_set1_epi8(7)) & ~inside;
        std::uint64_t const scalar = valid & ~(inside | quotes | white | structural);
        std::uint64_t tokens = structural | (quotes & inside) | (scalar & ~((scalar << 1) | in_scalar));
        in_scalar = scalar >> 63;
        // Escapes and control bytes in strings are the full reader's to judge.
        std::uint64_t const unplain
            = (bytes_equal(block, '\\') | (_mm512_cmplt_epu8_mask(block, _mm512_set1_epi8(' ')) & valid)) & inside;
        while (tokens != 0) {
            auto const at = static_cast<unsigned>(std::countr_zero(tokens));
            tokens &= tokens - 1;
            char const c = data[base + at];
            bool close = (expect == Expect::value_or_close && c == ']') || (expect == Expect::key_or_close && c == '}');
            switch (close ? Expect::comma_or_close : expect) {
            case Expect::value_or_close:
            case Expect::value:
                if (c == '{' || c == '[') {
                    if (depth == 64)
                        return not_vouched;
                    objects = (objects << 1) | (c == '{' ? 1 : 0);
                    ++depth;
                    expect = c == '{' ? Expect::key_or_close : Expect::value_or_close;
                } else if (c == '"' || plain_scalar_at(data, base + at, size)) {
                    expect = Expect::comma_or_close;
                } else {
                    return not_vouched;
                }
                break;
            case Expect::key_or_close:
            case Expect::key:
                if (c != '"')
                    return not_vouched;
                expect = Expect::colon;
                break;
            case Expect::colon:
                if (c != ':')
                    return not_vouched;
                expect = Expect::value;
                break;
            case Expect::comma_or_close:
                // An empty array or object closing right after it opened comes here too.
                if (close || c == ((objects & 1) != 0 ? '}' : ']'))
                    close = true;
                else if (c == ',')
                    expect = (objects & 1) != 0 ? Expect::key : Expect::value;
                else
                    return not_vouched;
                break;
            }
            if (!close)
                continue;
            objects >>= 1;
            expect = Expect::comma_or_close;
            if (--depth == 0) {
                std::uint64_t const through = at == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << at) - 1;
                return (unplain & through) != 0 ? not_vouched : base + at + 1;
            }
        }
        if (unplain != 0)
            return not_vouched;
    }
    return not_vouched;
}
#endif

#if defined(__x86_64__)
// What a two-byte escape stands for, by its second byte; 0 for \u and for what is no escape.
constexpr auto short_escapes = [] {
    std::array<char, 256> table{};
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    table['b'] = '\b';
    table['f'] = '\f';
    table['n'] = '\n';
    table['r'] = '\r';
    table['t'] = '\t';
    return table;
}();

// Decodes the string whose first byte is at `from` into `decoded`, taken as a buffer whose
// size is its room: the `plain_end - from` leading bytes are known plain, then blocks of 64
// bytes are copied whole, and the two-byte escapes in them decoded in place, up to the closing
// quote or to what the blocks leave to the exact reader (a \u escape, any other backslash, a
// control byte, the end). Leaves `index` at that byte and answers how many bytes of `decoded`
// hold the text.
[[gnu::target("avx512f,avx512bw")]] std::size_t decode_blocks_avx512(char const* data, std::size_t from, std::size_t plain_end,
                                                                      std::size_t size, std::string& decoded,
                                                                      bool& non_ascii, std::size_t& index)
{
    std::size_t length = plain_end - from;
    if (decoded.size() < length + 64)
        decoded.resize(std::max(length + 64, std::size_t{256}));
    std::memcpy(decoded.data(), data + from, length);
    std::size_t i = plain_end;
    while (i < size) {
        if (decoded.size() < length + 64)
            decoded.resize(std::max(2 * decoded.size(), length + 64));
        char* const out = decoded.data() + length;
        std::size_t const left = std::min<std::size_t>(size - i, 64);
        std::uint64_t const valid = left == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
        __m512i const block = _mm512_maskz_loadu_epi8(valid, data + i);
        _mm512_storeu_si512(out, block);
        if (_mm512_movepi8_mask(block) != 0)
            non_ascii = true; // a byte from 0x80 on past the stop does no harm: it only asks for the check
        std::uint64_t const backslashes = bytes_equal(block, '\\');
        std::uint64_t stops
            = (bytes_equal(block, '"') | backslashes | _mm512_cmplt_epu8_mask(block, _mm512_set1_epi8(' '))) & valid;
        // Bytes of this block left out so far: one per escape.
        std::size_t dropped = 0;
        bool stopped = false;
        while (stops != 0) {
            auto const at = static_cast<std::size_t>(std::countr_zero(stops));
            char const escape = at + 1 < left ? short_escapes[static_cast<unsigned char>(data[i + at + 1])] : 0;
            if (((backslashes >> at) & 1) == 0 || escape == 0) {
                // A quote, a control byte, an escape this does not decode, or one cut by the
                // block's end: from the stop on, the next block or the exact reader takes over.
                length += at - dropped;
                i += at;
                stopped = true;
                break;
            }
            out[at - dropped] = escape;
            ++dropped;
            // The bytes after the escape move down by one more, over what was stored there.
            _mm512_mask_storeu_epi8(out - dropped, ~((std::uint64_t{2} << (at + 1)) - 1) & valid, block);
            stops &= ~((std::uint64_t{2} << (at + 1)) - 1);
        }
        if (stopped) {
            if (data[i] == '\\' && i + 1 < size && short_escapes[static_cast<unsigned char>(data[i + 1])] != 0)
                continue; // an escape cut by the block's end: the next block starts at it
            break;
        }
        length += left - dropped;
        i += left;
    }
    index = std::min(i, size);
    return length;
}
#endif

template <bool Ascii>
std::size_t run_end_wide(char const* data, std::size_t i, std::size_t size, bool& non_ascii)
{
#if defined(__x86_64__)
    if (has_wide_blocks())
        return run_end_avx512<Ascii>(data, i, size, non_ascii);
#endif
    return run_end_sse2<Ascii>(data, i, size, non_ascii);
}

// The end of a plain run of string bytes that may hold bytes from 0x80 on. Most strings end
// within the first sixteen bytes, looked at inline; longer ones go on in wider blocks.
[[gnu::always_inline]] inline std::size_t plain_run_end(std::string_view input, std::size_t i, bool& non_ascii)
{
    char const* data = input.data();
    std::size_t const size = input.size();
#if defined(__SSE2__)
    if (i + 16 <= size) {
        __m128i const block = _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + i));
        __m128i const control = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1f)), block);
        __m128i const special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))), control);
        auto const stop = static_cast<unsigned>(_mm_movemask_epi8(special));
        auto const high = static_cast<unsigned>(_mm_movemask_epi8(block));
        if (stop != 0) {
            if ((high & ((stop & (0u - stop)) - 1)) != 0)
                non_ascii = true;
            return i + static_cast<std::size_t>(std::countr_zero(stop));
        }
        if (high != 0)
            non_ascii = true;
        return run_end_wide<false>(data, i + 16, size, non_ascii);
    }
#endif
    return run_end_sse2<false>(data, i, size, non_ascii);
}

// The end of a plain run of a string that is passed over: bytes from 0x80 on need no note.
[[gnu::always_inline]] inline std::size_t skipped_run_end(std::string_view input, std::size_t i)
{
    bool ignored = false;
    return plain_run_end(input, i, ignored);
}

std::string describe_number(Number const& number)
{
    switch (number.kind) {
    case Number::Kind::unsigned_integer:
        return describe_unsigned(number.unsigned_value);
    case Number::Kind::signed_integer:
        return describe_signed(number.signed_value);
    case Number::Kind::big_integer:
        return fmt::format("integer `{}`", number.text);
    case Number::Kind::floating:
        break;
    }
    return describe_float(number.float_value);
}

} // namespace

namespace text_source_detail {

std::size_t plain_ascii_run_end_wide(char const* data, std::size_t i, std::size_t size)
{
    bool ignored = false;
    return run_end_wide<true>(data, i, size, ignored);
}

} // namespace text_source_detail

double Number::as_double() const
{
    switch (kind) {
    case Kind::unsigned_integer:
        return static_cast<double>(unsigned_value);
    case Kind::signed_integer:
        return static_cast<double>(signed_value);
    case Kind::big_integer:
    case Kind::floating:
        break;
    }
    return float_value;
}

int TextSource::skip_whitespace()
{
    while (index_ < input_.size()) {
        char c = input_[index_];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
            return static_cast<unsigned char>(c);
        ++index_;
    }
    return -1;
}

Position TextSource::position_of(std::size_t index) const
{
    Position position{1, 0};
    for (std::size_t i = 0; i < index; ++i) {
        if (input_[i] == '\n') {
            ++position.line;
            position.column = 0;
        } else {
            ++position.column;
        }
    }
    return position;
}

bool TextSource::error(std::string text)
{
    if (!error_)
        error_ = ReadError{std::move(text), position_of(index_)};
    return false;
}

bool TextSource::peek_error(std::string text)
{
    if (!error_)
        error_ = ReadError{std::move(text), position_of(std::min(input_.size(), index_ + 1))};
    return false;
}

bool TextSource::enter()
{
    if (--remaining_depth_ == 0)
        return peek_error("recursion limit exceeded");
    return true;
}

bool TextSource::peek_invalid_type(std::string_view expected)
{
    std::string found;
    switch (peek()) {
    case 'n':
        eat();
        if (!parse_ident("ull"))
            return false;
        found = "null";
        break;
    case 't':
        eat();
        if (!parse_ident("rue"))
            return false;
        found = describe_bool(true);
        break;
    case 'f':
        eat();
        if (!parse_ident("alse"))
            return false;
        found = describe_bool(false);
        break;
    case '"': {
        eat();
        std::string_view text;
        if (!parse_str(text))
            return false;
        found = describe_string(text);
        break;
    }
    case '[':
        found = "sequence";
        break;
    case '{':
        found = "map";
        break;
    default: {
        if (peek() != '-' && !is_digit(peek()))
            return peek_error("expected value");
        Number number;
        if (!parse_number_after_peek(number))
            return false;
        found = describe_number(number);
        break;
    }
    }
    return error(fmt::format("invalid type: {}, expected {}", found, expected));
}

Shape TextSource::begin_record_in_full(std::string_view expected)
{
    int c = parse_whitespace();
    if (c == '{' || c == '[') {
        if (!enter())
            return Shape::failed;
        eat();
        return c == '{' ? Shape::object : Shape::array;
    }
    if (c < 0)
        peek_error("EOF while parsing a value");
    else
        peek_invalid_type(expected);
    return Shape::failed;
}

bool TextSource::begin_sequence_in_full(std::string_view expected)
{
    int c = parse_whitespace();
    if (c == '[') {
        if (!enter())
            return false;
        eat();
        return true;
    }
    if (c < 0)
        return peek_error("EOF while parsing a value");
    return peek_invalid_type(expected);
}

bool TextSource::begin_map(std::string_view expected)
{
    int c = parse_whitespace();
    if (c == '{') {
        if (!enter())
            return false;
        eat();
        return true;
    }
    if (c < 0)
        return peek_error("EOF while parsing a value");
    return peek_invalid_type(expected);
}

int TextSource::next_key(std::string_view& key, bool first)
{
    int c = parse_whitespace();
    if (c == '}')
        return 0;
    if (c == ',' && !first) {
        eat();
        c = parse_whitespace();
    } else if (c < 0) {
        peek_error("EOF while parsing an object");
        return -1;
    } else if (!first) {
        peek_error("expected `,` or `}`");
        return -1;
    }
    if (c == '"') {
        eat();
        return parse_str(key) ? 1 : -1;
    }
    if (c == '}')
        peek_error("trailing comma");
    else if (c < 0)
        peek_error("EOF while parsing a value");
    else
        peek_error("key must be a string");
    return -1;
}

bool TextSource::take_plain_member(std::string_view key, bool first)
{
    std::size_t i = index_;
    auto skip_white_space = [&] {
        while (i < input_.size() && (input_[i] == ' ' || input_[i] == '\n' || input_[i] == '\t' || input_[i] == '\r'))
            ++i;
    };
    skip_white_space();
    if (!first) {
        if (i >= input_.size() || input_[i] != ',')
            return false;
        ++i;
        skip_white_space();
    }
    if (input_.size() - i < key.size() + 3 || input_[i] != '"' || input_[i + 1 + key.size()] != '"'
        || input_[i + 2 + key.size()] != ':' || !same_bytes(key.data(), input_.data() + i + 1, key.size()))
        return false;
    index_ = i + key.size() + 2;
    return true;
}

bool TextSource::member_colon()
{
    int c = parse_whitespace();
    if (c == ':') {
        eat();
        return true;
    }
    return peek_error(c < 0 ? "EOF while parsing an object" : "expected `:`");
}

bool TextSource::end_object_in_full()
{
    int c = parse_whitespace();
    if (c == '}') {
        eat();
        leave();
        return true;
    }
    if (c == ',')
        return peek_error("trailing comma");
    if (c < 0)
        return peek_error("EOF while parsing an object");
    return peek_error("trailing characters");
}

int TextSource::next_element_in_full(bool first)
{
    int c = parse_whitespace();
    if (c == ']')
        return 0;
    if (c == ',' && !first) {
        eat();
        c = parse_whitespace();
    } else if (c < 0) {
        peek_error("EOF while parsing a list");
        return -1;
    } else if (!first) {
        peek_error("expected `,` or `]`");
        return -1;
    }
    if (c == ']') {
        peek_error("trailing comma");
        return -1;
    }
    if (c < 0) {
        peek_error("EOF while parsing a value");
        return -1;
    }
    return 1;
}

bool TextSource::end_array_in_full()
{
    int c = parse_whitespace();
    if (c == ']') {
        eat();
        leave();
        return true;
    }
    if (c == ',') {
        eat();
        return peek_error(parse_whitespace() == ']' ? "trailing comma" : "trailing characters");
    }
    if (c < 0)
        return peek_error("EOF while parsing a list");
    return peek_error("trailing characters");
}

bool TextSource::fail_in_object(std::string text, bool at_close)
{
    // A reader that meets such a failure still finishes the object before it reports, so
    // the position is that of the closing brace, or of the white space after the key.
    int c = parse_whitespace();
    if (at_close && c == '}')
        eat();
    return error(std::move(text));
}

bool TextSource::fail_in_array(std::string text)
{
    int c = parse_whitespace();
    if (c == ']') {
        eat();
    } else if (c == ',') {
        eat();
        parse_whitespace();
    }
    return error(std::move(text));
}

int TextSource::take_null_in_full()
{
    if (parse_whitespace() != 'n')
        return 0;
    eat();
    return parse_ident("ull") ? 1 : -1;
}

bool TextSource::read_string_view_in_full(std::string_view& out, std::string_view expected)
{
    int c = parse_whitespace();
    if (c == '"') {
        eat();
        return parse_str(out);
    }
    if (c < 0)
        return peek_error("EOF while parsing a value");
    return peek_invalid_type(expected);
}

bool TextSource::read_string_in_full(std::string& out, std::string_view expected)
{
    std::string_view view;
    if (!read_string_view_in_full(view, expected))
        return false;
    text_source_detail::replace_text(out, view.data(), view.size());
    return true;
}

bool TextSource::read_bool_in_full(bool& out, std::string_view expected)
{
    int c = parse_whitespace();
    if (c == 't') {
        eat();
        out = true;
        return parse_ident("rue");
    }
    if (c == 'f') {
        eat();
        out = false;
        return parse_ident("alse");
    }
    if (c < 0)
        return peek_error("EOF while parsing a value");
    return peek_invalid_type(expected);
}

bool TextSource::read_number_in_full(Number& out, std::string_view expected)
{
    int c = parse_whitespace();
    if (c == '-' || is_digit(c))
        return parse_number_after_peek(out);
    if (c < 0)
        return peek_error("EOF while parsing a value");
    return peek_invalid_type(expected);
}

bool TextSource::parse_ident(std::string_view rest)
{
    for (char expected : rest) {
        int c = next_char();
        if (c < 0)
            return error("EOF while parsing a value");
        if (c != static_cast<unsigned char>(expected))
            return error("expected ident");
    }
    return true;
}

bool TextSource::decode_hex_escape(std::uint16_t& out)
{
    if (input_.size() - index_ < 4) {
        index_ = input_.size();
        return error("EOF while parsing a string");
    }
    out = 0;
    for (int i = 0; i < 4; ++i) {
        int c = next_char();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return error("invalid escape");
        out = static_cast<std::uint16_t>((out << 4) | digit);
    }
    return true;
}

bool TextSource::parse_escape(std::string& scratch)
{
    int c = next_char();
    switch (c) {
    case -1: return error("EOF while parsing a string");
    case '"': scratch += '"'; return true;
    case '\\': scratch += '\\'; return true;
    case '/': scratch += '/'; return true;
    case 'b': scratch += '\b'; return true;
    case 'f': scratch += '\f'; return true;
    case 'n': scratch += '\n'; return true;
    case 'r': scratch += '\r'; return true;
    case 't': scratch += '\t'; return true;
    case 'u': break;
    default: return error("invalid escape");
    }
    std::uint16_t first;
    if (!decode_hex_escape(first))
        return false;
    if (first >= 0xDC00 && first <= 0xDFFF)
        return error("lone leading surrogate in hex escape");
    if (first < 0xD800 || first > 0xDBFF) {
        append_utf8(scratch, first);
        return true;
    }
    for (char expected : std::string_view("\\u")) {
        int next = peek();
        if (next < 0)
            return error("EOF while parsing a string");
        eat();
        if (next != expected)
            return error("unexpected end of hex escape");
    }
    std::uint16_t second;
    if (!decode_hex_escape(second))
        return false;
    if (second < 0xDC00 || second > 0xDFFF)
        return error("lone leading surrogate in hex escape");
    append_utf8(scratch, 0x10000 + ((static_cast<std::uint32_t>(first) - 0xD800) << 10) + (second - 0xDC00));
    return true;
}

bool TextSource::parse_str(std::string_view& out)
{
    std::size_t start = index_;
    bool non_ascii = false;
    bool escaped = false;
    while (true) {
        index_ = plain_run_end(input_, index_, non_ascii);
        if (index_ >= input_.size())
            return error("EOF while parsing a string");
        auto c = static_cast<unsigned char>(input_[index_]);
        if (c == '"') {
            if (escaped) {
                scratch_.append(input_.substr(start, index_ - start));
                out = scratch_;
            } else {
                out = input_.substr(start, index_ - start);
            }
            eat();
            if (non_ascii && !valid_utf8(out))
                return error("invalid unicode code point");
            return true;
        }
        if (c == '\\') {
            if (!escaped) {
                scratch_.clear();
                escaped = true;
            }
            scratch_.append(input_.substr(start, index_ - start));
            eat();
            if (!parse_escape(scratch_))
                return false;
            start = index_;
            continue;
        }
        eat();
        return error("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

bool TextSource::read_string_after_plain_run(std::string& out, std::size_t plain_end)
{
    // Decoded into the scratch, which keeps its room from string to string, then copied once:
    // `out` does not regrow at every escape.
    std::string& decoded = scratch_;
    bool non_ascii = false;
#if defined(__x86_64__)
    if (has_wide_blocks()) {
        std::size_t const decoded_size
            = decode_blocks_avx512(input_.data(), index_ + 1, plain_end, input_.size(), decoded, non_ascii, index_);
        if (index_ < input_.size() && input_[index_] == '"') {
            eat();
            std::string_view const text(decoded.data(), decoded_size);
            if (non_ascii && !valid_utf8(text))
                return error("invalid unicode code point");
            text_source_detail::replace_text(out, text.data(), text.size());
            return true;
        }
        // What the blocks leave (a \u escape, a wrong one, a control byte, the end) is judged
        // below, from where they stopped, with what they decoded.
        decoded.resize(decoded_size);
    } else
#endif
    {
        decoded.assign(input_.data() + index_ + 1, plain_end - index_ - 1);
        index_ = plain_end;
    }
    std::size_t start = index_;
    while (true) {
        index_ = plain_run_end(input_, index_, non_ascii);
        if (index_ >= input_.size())
            return error("EOF while parsing a string");
        auto const c = static_cast<unsigned char>(input_[index_]);
        if (c == '"' || c == '\\')
            decoded.append(input_.data() + start, index_ - start);
        if (c == '"') {
            eat();
            if (non_ascii && !valid_utf8(decoded))
                return error("invalid unicode code point");
            text_source_detail::replace_text(out, decoded.data(), decoded.size());
            return true;
        }
        eat();
        if (c != '\\')
            return error("control character (\\u0000-\\u001F) found while parsing a string");
        if (!parse_escape(decoded))
            return false;
        start = index_;
    }
}

bool TextSource::ignore_str()
{
    // Skipped strings are checked for their escapes and control characters only.
    bool non_ascii = false;
    while (true) {
        index_ = plain_run_end(input_, index_, non_ascii);
        if (index_ >= input_.size())
            return error("EOF while parsing a string");
        auto c = static_cast<unsigned char>(input_[index_]);
        if (c == '"') {
            eat();
            return true;
        }
        if (c == '\\') {
            eat();
            scratch_.clear();
            if (!parse_escape(scratch_))
                return false;
            continue;
        }
        eat();
        return error("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

bool TextSource::parse_number_after_peek(Number& out)
{
    std::size_t start = index_;
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        eat();
    }
    int c = next_char();
    if (c < 0)
        return error("EOF while parsing a value");
    std::uint64_t significand = 0;
    bool overflow = false;
    if (c == '0') {
        if (is_digit(peek()))
            return peek_error("invalid number");
    } else if (is_digit(c)) {
        significand = static_cast<std::uint64_t>(c - '0');
        while (is_digit(peek())) {
            auto digit = static_cast<std::uint64_t>(next_char() - '0');
            if (significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                overflow = true;
            else if (!overflow)
                significand = significand * 10 + digit;
        }
    } else {
        return error("invalid number");
    }

    bool floating = false;
    if (peek() == '.') {
        eat();
        if (!is_digit(peek()))
            return peek_error(peek() < 0 ? "EOF while parsing a value" : "invalid number");
        while (is_digit(peek()))
            eat();
        floating = true;
    }
    if (peek() == 'e' || peek() == 'E') {
        eat();
        if (peek() == '+' || peek() == '-')
            eat();
        int d = next_char();
        if (d < 0)
            return error("EOF while parsing a value");
        if (!is_digit(d))
            return error("invalid number");
        while (is_digit(peek()))
            eat();
        floating = true;
    }

    out.text = input_.substr(start, index_ - start);
    if (floating || overflow) {
        double value = 0;
        auto [ptr, ec] = std::from_chars(out.text.data(), out.text.data() + out.text.size(), value);
        if (ec == std::errc::result_out_of_range) {
            // Tell an overflow (refused) from an underflow (read as zero or a subnormal).
            std::string copy(out.text);
            value = std::strtod(copy.c_str(), nullptr);
        }
        if (!std::isfinite(value))
            return error("number out of range");
        out.float_value = value;
        out.kind = floating ? Number::Kind::floating : Number::Kind::big_integer;
        return true;
    }
    if (!negative) {
        out.kind = Number::Kind::unsigned_integer;
        out.unsigned_value = significand;
    } else if (significand <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
        out.kind = Number::Kind::signed_integer;
        out.signed_value = significand == 0 ? 0 : static_cast<std::int64_t>(0 - significand);
    } else {
        out.kind = Number::Kind::big_integer;
        out.float_value = -static_cast<double>(significand);
    }
    return true;
}

bool TextSource::skip_value_in_full()
{
    // From the opening quote: a plain run that ends the string is passed over here, anything
    // else is left to ignore_str where the run stopped.
    auto skip_string = [this] {
        std::size_t const end = skipped_run_end(input_, index_ + 1);
        if (end < input_.size() && input_[end] == '"') {
            index_ = end + 1;
            return true;
        }
        index_ = end;
        return ignore_str();
    };
    // null, true or false from its first letter; `rest` is the word without it.
    auto skip_word = [this](std::string_view rest) {
        if (input_.size() - index_ > rest.size() && std::memcmp(input_.data() + index_ + 1, rest.data(), rest.size()) == 0) {
            index_ += rest.size() + 1;
            return true;
        }
        eat();
        return parse_ident(rest);
    };
#if defined(__x86_64__)
    if (int const opening = parse_whitespace(); (opening == '{' || opening == '[') && has_wide_blocks()) {
        if (std::size_t const end = skip_nested_avx512(input_.data(), index_, input_.size()); end != not_vouched) {
            index_ = end;
            return true;
        }
    }
#endif
    // Iterative on purpose: an undeclared value may nest without limit, and walking it
    // must cost no stack. The stack holds one byte per open array or object.
    skip_stack_.clear();
    while (true) {
        int c = parse_whitespace();
        bool opened = false;
        switch (c) {
        case -1:
            return peek_error("EOF while parsing a value");
        case 'n':
            if (!skip_word("ull"))
                return false;
            break;
        case 't':
            if (!skip_word("rue"))
                return false;
            break;
        case 'f':
            if (!skip_word("alse"))
                return false;
            break;
        case '"':
            if (!skip_string())
                return false;
            break;
        case '[':
        case '{':
            eat();
            skip_stack_.push_back(static_cast<std::uint8_t>(c));
            opened = true;
            break;
        default: {
            if (c != '-' && !is_digit(c))
                return peek_error("expected value");
            // read_number takes a short integer inline and leaves the rest to the full reader.
            Number number;
            if (!read_number(number, {}))
                return false;
        }
        }

        // After a value (or an opening bracket): close what ends here, then find the
        // start of the next value.
        bool accept_comma = !opened;
        while (true) {
            if (skip_stack_.empty())
                return true;
            std::uint8_t frame = skip_stack_.back();
            int next = parse_whitespace();
            if (next == ',' && accept_comma) {
                eat();
                break;
            }
            if ((next == ']' && frame == '[') || (next == '}' && frame == '{')) {
                eat();
                skip_stack_.pop_back();
                accept_comma = true;
                continue;
            }
            if (next < 0)
                return peek_error(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
            if (accept_comma)
                return peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
            break;
        }
        if (skip_stack_.back() == '{') {
            int quote = parse_whitespace();
            if (quote != '"')
                return peek_error(quote < 0 ? "EOF while parsing an object" : "key must be a string");
            if (!skip_string())
                return false;
            int colon = parse_whitespace();
            if (colon != ':')
                return peek_error(colon < 0 ? "EOF while parsing an object" : "expected `:`");
            eat();
        }
    }
}

bool TextSource::read_value(nlohmann::json& out) { return read_value_inner(out); }

bool TextSource::read_value_inner(nlohmann::json& out)
{
    int c = parse_whitespace();
    switch (c) {
    case -1:
        return peek_error("EOF while parsing a value");
    case 'n':
        eat();
        out = nullptr;
        return parse_ident("ull");
    case 't':
        eat();
        out = true;
        return parse_ident("rue");
    case 'f':
        eat();
        out = false;
        return parse_ident("alse");
    case '"': {
        eat();
        std::string_view text;
        if (!parse_str(text))
            return false;
        out = std::string(text);
        return true;
    }
    case '[': {
        if (!enter())
            return false;
        eat();
        out = nlohmann::json::array();
        for (bool first = true;; first = false) {
            int more = next_element(first);
            if (more < 0)
                return false;
            if (more == 0)
                break;
            nlohmann::json element;
            if (!read_value_inner(element))
                return false;
            out.push_back(std::move(element));
        }
        return end_array();
    }
    case '{': {
        if (!enter())
            return false;
        eat();
        out = nlohmann::json::object();
        for (bool first = true;; first = false) {
            std::string_view key_view;
            int more = next_key(key_view, first);
            if (more < 0)
                return false;
            if (more == 0)
                break;
            std::string key(key_view);
            if (!member_colon())
                return false;
            nlohmann::json member;
            if (!read_value_inner(member))
                return false;
            out[key] = std::move(member); // a later duplicate wins
        }
        return end_object();
    }
    default: {
        if (c != '-' && !is_digit(c))
            return peek_error("expected value");
        Number number;
        if (!parse_number_after_peek(number))
            return false;
        switch (number.kind) {
        case Number::Kind::unsigned_integer: out = number.unsigned_value; break;
        case Number::Kind::signed_integer: out = number.signed_value; break;
        case Number::Kind::big_integer:
        case Number::Kind::floating: out = number.float_value; break;
        }
        return true;
    }
    }
}

bool TextSource::read_variant_in_full(std::span<std::string_view const> words, std::size_t& index)
{
    auto judge = [&](std::string_view word) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == word) {
                index = i;
                return true;
            }
        }
        return error(fmt::format("unknown variant `{}`, expected {}", word, words.empty() ? std::string("there are no variants") : one_of(words)));
    };

    int c = parse_whitespace();
    if (c == '"') {
        eat();
        std::string_view word;
        return parse_str(word) && judge(word);
    }
    if (c < 0)
        return peek_error("EOF while parsing a value");
    if (c != '{')
        return peek_error("expected value");

    // {"word": null}
    if (!enter())
        return false;
    eat();
    int key = parse_whitespace();
    if (key < 0)
        return peek_error("EOF while parsing a value");
    if (key != '"')
        return peek_invalid_type("variant identifier");
    eat();
    std::string_view word;
    if (!parse_str(word) || !judge(word) || !member_colon())
        return false;
    int value = parse_whitespace();
    if (value == 'n') {
        eat();
        if (!parse_ident("ull"))
            return false;
    } else if (value < 0) {
        return peek_error("EOF while parsing a value");
    } else {
        return peek_invalid_type("unit");
    }
    int close = parse_whitespace();
    if (close == '}') {
        eat();
        leave();
        return true;
    }
    return error(close < 0 ? "EOF while parsing an object" : "expected value");
}

bool TextSource::finish()
{
    if (parse_whitespace() >= 0)
        return peek_error("trailing characters");
    return true;
}

} // namespace brinkel::json
