/*
 * Tests the lossy UTF-8 decoding of response bodies and the collector that gathers a body chunk by
 * chunk under an optional limit. The decoding is compared with fixed rows and, on pseudo-random
 * bytes, with a slow reference decoder kept in the tests. The collector is fed in chunks of
 * various sizes and must give the same text and the same truncation flag however the bytes are
 * split. Both decide where a character ends, which is why the reference serves the collector's
 * tests too.
 */
#include <cstddef>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/http/body_collector.hpp"
#include "infrastructure/http/utf8_lossy.hpp"
#include "tests/support/repeat_text.hpp"

namespace brinkel::http {
namespace {

constexpr std::string_view fffd = "\xEF\xBF\xBD";

using brinkel::testing::repeat;

// One sequence at a time, the way the decoding was first written: the oracle of the
// whole-run decoding, which must agree with it byte for byte on any input.
std::string decoded_one_sequence_at_a_time(std::string_view bytes)
{
    auto const in = [](unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; };
    std::string out;
    std::size_t at = 0;
    // One step of this loop consumes one unit, either a whole valid sequence, which is copied, or
    // the longest broken start of one, which becomes a single replacement character. It advances
    // by at least one byte, so it ends on whatever input it gets.
    while (at < bytes.size()) {
        auto const lead = static_cast<unsigned char>(bytes[at]);
        std::size_t need = 1;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Besides the length, the lead narrows the second byte: E0 needs A0 or more and F0 needs
        // 90 or more, which shuts out overlong forms; ED stops at 9F, which shuts out surrogates;
        // F4 stops at 8F, which keeps to U+10FFFF. Zero marks a byte that cannot lead, such as C0,
        // F5 or a lone continuation.
        if (lead < 0x80)
            need = 1;
        else if (in(lead, 0xC2, 0xDF))
            need = 2;
        else if (in(lead, 0xE0, 0xEF))
            need = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        else if (in(lead, 0xF0, 0xF4))
            need = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        else
            need = 0;
        std::size_t have = 1;
        // The narrowed range applies to the second byte alone; later ones may be 80 to BF. With E2
        // 82 61 the count reaches 2 of 3 and stops at 61. With E0 80 80 it stops at 1, because 80
        // lies below A0.
        while (need > 1 && have < need && at + have < bytes.size()) {
            auto const c = static_cast<unsigned char>(bytes[at + have]);
            if (!(have == 1 ? in(c, low, high) : in(c, 0x80, 0xBF)))
                break;
            ++have;
        }
        if (need != 0 && have == need)
            out.append(bytes.substr(at, need));
        else
            out.append(fffd);
        // Moves past the accepted bytes and leaves the one that broke the sequence to be read as a
        // new lead. E2 82 61 thus gives one replacement and an "a", while E0 80 80 gives three
        // replacements.
        at += have;
    }
    return out;
}

struct LossyRow {
    std::string_view name;
    std::string_view bytes;
    std::string expected;
    bool replaced;
};

std::vector<LossyRow> lossy_rows()
{
    return {
        {"ascii", "abc", "abc", false},
        {"two-byte letter", "\xC3\xA4", "\xC3\xA4", false},
        {"four-byte emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},
        {"lone continuation", "a\x80" "b", "a" + std::string(fffd) + "b", true},
        {"byte never used", "\xFF", std::string(fffd), true},
        {"C0 and C1 are never leads", "\xC1\xBF", repeat(fffd, 2), true},
        {"F5 is never a lead", "\xF5\x80", repeat(fffd, 2), true},
        {"truncated two-byte at end", "x\xC3", "x" + std::string(fffd), true},
        {"truncated three-byte is one unit", "\xE2\x82" "a", std::string(fffd) + "a", true},
        {"truncated four-byte is one unit", "\xF0\x9F\x98", std::string(fffd), true},
        {"truncated then another lead", "\xE2\x82\xE2\x82\xAC", std::string(fffd) + "\xE2\x82\xAC", true},
        {"overlong two-byte", "\xC0\xAF", repeat(fffd, 2), true},
        {"overlong three-byte", "\xE0\x80\x80", repeat(fffd, 3), true},
        {"overlong four-byte", "\xF0\x80\x80\x80", repeat(fffd, 4), true},
        {"surrogate", "\xED\xA0\x80", repeat(fffd, 3), true},
        {"last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", repeat(fffd, 4), true},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", false},
    };
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpartOnceWhereverItStands)
{
    // Alone, after a run of ASCII longer than the sixteen bytes read at a time, between
    // Korean letters, and as the very last bytes of a long clean answer.
    std::string const run = repeat("0123456789", 3) + "x";
    std::string const korean = "\xED\x95\x9C";
    struct Place {
        std::string_view name;
        std::string before;
        std::string after;
    };
    // The neighbours are whole characters, which neither complete a broken sequence nor lend it a
    // byte. That is why the expected text can be put together from its three parts.
    Place const places[] = {{"alone", "", ""}, {"after ASCII", run, ""}, {"between letters", korean, korean},
                            {"before ASCII", "", run}, {"at the end", run + korean + run, ""}};
    for (auto const& row : lossy_rows()) {
        for (auto const& place : places) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::string(place.name));
            std::string const bytes = place.before + std::string(row.bytes) + place.after;
            std::string const expected = place.before + row.expected + place.after;
            auto const viewed = decode_utf8_lossy(std::string_view(bytes));
            EXPECT_EQ(viewed.text, expected);
            EXPECT_EQ(viewed.replaced, row.replaced);
            // The same bytes as an rvalue string, so that both ways of calling the decoder are
            // held to one result.
            auto const moved = decode_utf8_lossy(std::string(bytes));
            EXPECT_EQ(moved.text, expected);
            EXPECT_EQ(moved.replaced, row.replaced);
        }
    }
}

TEST(Utf8Lossy, AgreesWithTheOneSequenceAtATimeDecodingOnAnyBytes)
{
    // Mostly the bytes where sequences go wrong, among runs of ASCII of every length.
    unsigned char const pieces[] = {'a', 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE2, 0xED,
                                    0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x82, 0x8F, 0x90, 0xAC};
    // The fixed seed gives the same inputs in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        std::string bytes;
        std::size_t const length = random() % 48;
        while (bytes.size() < length) {
            if (random() % 3 == 0)
                bytes.append(random() % 20, 'q');
            else
                bytes.push_back(static_cast<char>(pieces[random() % std::size(pieces)]));
        }
        SCOPED_TRACE(::testing::PrintToString(bytes));
        std::string const expected = decoded_one_sequence_at_a_time(bytes);
        auto const decoded = decode_utf8_lossy(std::string_view(bytes));
        ASSERT_EQ(decoded.text, expected);
        // Comparing with the input is enough to tell a replacement: the replacement character
        // contains the byte BD, which is not among the pieces, so the texts differ exactly when
        // something was replaced.
        ASSERT_EQ(decoded.replaced, expected != bytes);
        ASSERT_EQ(decode_utf8_lossy(std::string(bytes)).text, expected);
    }
}

TEST(BodyCollector, WithoutLimitKeepsEverythingAndNeverReportsTruncation)
{
    BodyCollector collector(std::nullopt);
    EXPECT_TRUE(collector.append("ab\xFF"));
    EXPECT_TRUE(collector.append(repeat("x", 100'000)));
    auto const body = std::move(collector).finish();
    EXPECT_EQ(body.text, "ab" + std::string(fffd) + repeat("x", 100'000));
    EXPECT_FALSE(body.truncated);
}

TEST(BodyCollector, LimitCutsAtCharacterBoundaries)
{
    struct Row {
        std::string_view name;
        std::size_t limit;
        std::string body;
        std::size_t chunk;
        std::string expected;
        bool truncated;
    };
    // The limit counts bytes and the cut moves back to the start of a character: with limit 5,
    // "abc" and a three-byte sign end as "abc". It is applied to the decoded text as well: "ab",
    // FF and "c" are 4 bytes but decode to 6, and a cut at 4 falls inside the replacement, leaving
    // "ab". Under a limit a replaced byte sets the flag even when the text fits, as in the row
    // with limit 10.
    Row const rows[] = {
        {"longer ASCII body", 65'536, repeat("a", 70'000), 16'384, repeat("a", 65'536), true},
        {"exactly the limit", 65'536, repeat("a", 65'536), 16'384, repeat("a", 65'536), false},
        {"one byte over, in one chunk", 10, repeat("a", 11), 11, repeat("a", 10), true},
        {"shorter body", 10, "abc", 1, "abc", false},
        {"character split by the limit", 5, "abc\xE2\x82\xAC", 2, "abc", true},
        {"character ending at the limit", 6, "abc\xE2\x82\xAC", 4, "abc\xE2\x82\xAC", false},
        {"invalid byte within the limit", 10, "ab\xFF", 3, "ab" + std::string(fffd), true},
        {"replacement pushes past the limit", 4, "ab\xFF" "c", 1, "ab", true},
        {"zero limit with a body", 0, "x", 1, "", true},
        {"zero limit, empty body", 0, "", 1, "", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        BodyCollector collector(row.limit);
        std::size_t offered = 0;
        while (offered < row.body.size()) {
            auto const piece = std::string_view(row.body).substr(offered, row.chunk);
            offered += piece.size();
            if (!collector.append(piece))
                break;
        }
        EXPECT_EQ(collector.wants_more(), row.body.size() <= row.limit);
        // Reading stops right after the chunk that passed the limit.
        if (!collector.wants_more()) {
            // Before the last chunk at most limit bytes had been offered, so the total is at most
            // limit plus one chunk. In the first row four chunks reach exactly 65,536, the fifth
            // brings 70,000 and reading stops.
            EXPECT_LT(offered, row.limit + 1 + row.chunk);
        }
        auto const body = std::move(collector).finish();
        EXPECT_EQ(body.text, row.expected);
        EXPECT_EQ(body.truncated, row.truncated);
    }
}

TEST(BodyCollector, TheTextDoesNotDependOnHowTheBodyArrivesInChunks)
{
    // The bytes are checked as each chunk arrives, so a character split between chunks, an
    // invalid byte early on and a cut inside a character already checked whole must all end
    // as they do when the body comes in one piece.
    unsigned char const pieces[] = {'a', 0x80, 0xBF, 0xC3, 0xA4, 0xE2, 0x82, 0xAC, 0xED, 0xA0, 0xF0, 0x9F, 0x98, 0xFF};
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        std::size_t const length = random() % 90;
        while (bytes.size() < length) {
            if (random() % 3 == 0)
                bytes.append(random() % 40, 'q');
            else
                bytes.push_back(static_cast<char>(pieces[random() % std::size(pieces)]));
        }
        // Odd rounds draw a limit from 0 to one more than the size, so cuts at nothing, inside,
        // exactly at the end and beyond it all can occur.
        std::optional<std::size_t> const limit =
            round % 2 == 0 ? std::nullopt : std::optional<std::size_t>(random() % (bytes.size() + 2));
        auto collect = [&](std::size_t chunk) {
            BodyCollector collector(limit);
            for (std::size_t at = 0; at < bytes.size() && collector.append(std::string_view(bytes).substr(at, chunk));)
                at += chunk;
            return std::move(collector).finish();
        };
        SCOPED_TRACE(::testing::PrintToString(bytes) + " limit " + ::testing::PrintToString(limit));
        // One more than the size keeps the chunk above zero for an empty body and delivers the
        // others in a single call.
        auto const whole = collect(bytes.size() + 1);
        // The reference decoder knows no limit, so it can judge just the rounds without one. The
        // others are compared between chunk sizes.
        if (!limit) {
            ASSERT_EQ(whole.text, decoded_one_sequence_at_a_time(bytes));
        }
        for (std::size_t const chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
            auto const split = collect(chunk);
            ASSERT_EQ(split.text, whole.text) << "chunks of " << chunk;
            ASSERT_EQ(split.truncated, whole.truncated) << "chunks of " << chunk;
        }
    }
}

TEST(BodyCollector, RefusesMoreOncePastTheLimit)
{
    BodyCollector collector(3);
    EXPECT_FALSE(collector.append("abcdef"));
    EXPECT_FALSE(collector.append("more"));
    auto const body = std::move(collector).finish();
    EXPECT_EQ(body.text, "abc");
    EXPECT_TRUE(body.truncated);
}

} // namespace
} // namespace brinkel::http
