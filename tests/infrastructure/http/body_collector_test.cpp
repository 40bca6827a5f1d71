#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "infrastructure/http/body_collector.hpp"
#include "infrastructure/http/utf8_lossy.hpp"

namespace brinkel::http {
namespace {

constexpr std::string_view fffd = "\xEF\xBF\xBD";

std::string repeat(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out.append(piece);
    return out;
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpartOnce)
{
    struct Row {
        std::string_view name;
        std::string_view bytes;
        std::string expected;
        bool replaced;
    };
    Row const rows[] = {
        {"ascii", "abc", "abc", false},
        {"two-byte letter", "\xC3\xA4", "\xC3\xA4", false},
        {"four-byte emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},
        {"lone continuation", "a\x80" "b", "a" + std::string(fffd) + "b", true},
        {"byte never used", "\xFF", std::string(fffd), true},
        {"truncated two-byte at end", "x\xC3", "x" + std::string(fffd), true},
        {"truncated three-byte is one unit", "\xE2\x82" "a", std::string(fffd) + "a", true},
        {"truncated four-byte is one unit", "\xF0\x9F\x98", std::string(fffd), true},
        {"overlong two-byte", "\xC0\xAF", repeat(fffd, 2), true},
        {"overlong three-byte", "\xE0\x80\x80", repeat(fffd, 3), true},
        {"surrogate", "\xED\xA0\x80", repeat(fffd, 3), true},
        {"above U+10FFFF", "\xF4\x90\x80\x80", repeat(fffd, 4), true},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const decoded = decode_utf8_lossy(row.bytes);
        EXPECT_EQ(decoded.text, row.expected);
        EXPECT_EQ(decoded.replaced, row.replaced);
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
            EXPECT_LT(offered, row.limit + 1 + row.chunk);
        }
        auto const body = std::move(collector).finish();
        EXPECT_EQ(body.text, row.expected);
        EXPECT_EQ(body.truncated, row.truncated);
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
