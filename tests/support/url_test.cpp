/*
 * Checks the URL parser against a table of addresses with reference results, then its refusals,
 * its limit on international names and its editing methods. An accepted address is compared part
 * by part, written out and parsed again, so the parser and href() have to agree with each other as
 * well as with the table. The editing tests add path segments and query pairs to a parsed URL and
 * check the escaping in the text it gives.
 */
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/url.hpp"

namespace brinkel {
namespace {

// The reference gives an empty string both for a missing query and for a bare "?", so the two
// cases are folded together here. Otherwise the prefix goes in front, since the table's text
// includes it.
std::string text_or_empty(std::optional<std::string> const& text, std::string_view prefix)
{
    return text && !text->empty() ? std::string(prefix) + *text : std::string();
}

// Every address of the table is read as Node's URL reads it (url_cases.mjs wrote the table).
TEST(Url, ReadsEveryAddressAsTheReferenceDoes)
{
    std::ifstream file(BRINKEL_URL_CASES);
    ASSERT_TRUE(file) << BRINKEL_URL_CASES;
    auto const cases = nlohmann::json::parse(file);
    // An empty or cut-down table would let the loop below pass without checking much.
    ASSERT_GT(cases.size(), 300U);
    for (auto const& row : cases) {
        std::string const input = row.at("input");
        SCOPED_TRACE(testing::Message() << "input: " << nlohmann::json(input).dump());
        auto const url = parse_url(input);
        // A null href marks an address the reference refuses. Such a row has no parts to compare.
        if (row.at("href").is_null()) {
            EXPECT_FALSE(url.has_value()) << "accepted as " << url->href();
            continue;
        }
        if (!url.has_value()) {
            ADD_FAILURE() << "refused: " << url.error();
            continue;
        }
        EXPECT_EQ(url->href(), row.at("href").get<std::string>());
        // The table's protocol ends in a colon, which the parsed scheme does not hold.
        EXPECT_EQ(url->scheme + ':', row.at("protocol").get<std::string>());
        EXPECT_EQ(url->username, row.at("username").get<std::string>());
        EXPECT_EQ(url->password, row.at("password").get<std::string>());
        EXPECT_EQ(url->host.value_or(""), row.at("hostname").get<std::string>());
        EXPECT_EQ(url->port ? std::to_string(*url->port) : "", row.at("port").get<std::string>());
        EXPECT_EQ(url->pathname(), row.at("pathname").get<std::string>());
        EXPECT_EQ(text_or_empty(url->query, "?"), row.at("search").get<std::string>());
        EXPECT_EQ(text_or_empty(url->fragment, "#"), row.at("hash").get<std::string>());
        // What is written out reads back as the same URL.
        auto const again = parse_url(url->href());
        ASSERT_TRUE(again.has_value()) << again.error();
        // Compares the parsed parts, which shows more than equal text would: two different splits
        // could be written the same way.
        EXPECT_EQ(*again, *url);
    }
}

TEST(Url, RefusesWithAReason)
{
    struct Row {
        std::string_view input;
        std::string_view reason;
    } const rows[] = {
        {"dev.azure.com/org", "relative URL without a base"},
        {"https://", "empty host"},
        {"https://user@/", "empty host"},
        {"https://example.com:99999/", "invalid port number"},
        {"http://256.1.1.1/", "invalid IPv4 address"},
        {"http://[1::2::3]/", "invalid IPv6 address"},
        {"https://exa mple.com/", "invalid domain character"},
        {"https://xn--a.com/", "invalid international domain name"},
        {"file:///etc/passwd", "file URLs are not supported"},
        {"https://example.com/\xff", "invalid UTF-8"},
    };
    for (auto const& row : rows) {
        auto const url = parse_url(row.input);
        ASSERT_FALSE(url.has_value()) << row.input;
        EXPECT_EQ(url.error(), row.reason) << row.input;
    }
}

// A name that needs the international conversion is read up to a length no resolvable name
// reaches; past it, however its labels are made, it is refused before the conversion.
TEST(Url, AnInternationalNamePastAnyResolvableLengthIsRefused)
{
    auto repeat = [](std::string_view piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    struct Row {
        std::string host;
        // The first two rows put the limit between 1,023 and 1,029 bytes. Names already in "xn--"
        // form count too: 120 labels of eight bytes and "com" make 963 and are read, 130 make
        // 1,043 and are refused. The plain name of 8,003 bytes is read all the same.
        bool read;
    } const rows[] = {
        {repeat("\xc3\xa9.", 340) + "com", true},   // 1,023 bytes
        {repeat("\xc3\xa9.", 342) + "com", false},  // 1,029 bytes
        {repeat("xn--9ca.", 120) + "com", true},
        {repeat("xn--9ca.", 130) + "com", false},
        {repeat("\xe4\xbe\x8b", 400) + ".com", false},
        {repeat("a.", 4000) + "com", true},         // plain names take no conversion
    };
    for (auto const& row : rows) {
        auto const url = parse_url("https://" + row.host + "/");
        EXPECT_EQ(url.has_value(), row.read) << row.host.size();
        // The reason is looked at only if the refusal was both expected and given; a wrong outcome
        // was already reported by the check above.
        if (!row.read && !url.has_value()) {
            EXPECT_EQ(url.error(), "international domain name too long") << row.host.size();
        }
    }
}

// Characters that would split or end the path are escaped as they are added, the percent sign
// included, so "%d" becomes "%25d" and is not taken for an escape. The first segment takes the
// place of the bare root path, which is why no double slash follows the host.
TEST(Url, PathSegmentsStayOneSegmentEach)
{
    auto url = parse_url("https://dev.azure.com");
    ASSERT_TRUE(url.has_value());
    EXPECT_TRUE(url->push_path_segment("my org"));
    EXPECT_TRUE(url->push_path_segment("a/b\\c%d?e#f"));
    EXPECT_TRUE(url->push_path_segment("ü"));
    // An empty segment is kept and shows as the slash at the end of the address.
    EXPECT_TRUE(url->push_path_segment(""));
    EXPECT_EQ(url->href(), "https://dev.azure.com/my%20org/a%2Fb%5Cc%25d%3Fe%23f/%C3%BC/");
    auto const again = parse_url(url->href());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->path, url->path);

    // A dot segment would be taken away again when the address is read back.
    for (std::string_view const dots : {".", "..", "%2e", ".%2E"})
        EXPECT_FALSE(url->push_path_segment(dots)) << dots;
    // A mailto address has an opaque path with no segments, so there is nothing to add one to.
    auto opaque = parse_url("mailto:someone@example.com");
    ASSERT_TRUE(opaque.has_value());
    EXPECT_FALSE(opaque->push_path_segment("x"));
}

// The first pair starts the query and the next is joined with "&". Names are encoded as well as
// values, and a space becomes "+" here, where a path segment has "%20".
TEST(Url, QueryPairsAreFormEncodedInOrder)
{
    auto url = parse_url("https://dev.azure.com/org/_apis/wit");
    ASSERT_TRUE(url.has_value());
    url->append_query_pair("api-version", "7.1");
    url->append_query_pair("$top", "a b&c=d");
    EXPECT_EQ(url->href(), "https://dev.azure.com/org/_apis/wit?api-version=7.1&%24top=a+b%26c%3Dd");
}

} // namespace
} // namespace brinkel
