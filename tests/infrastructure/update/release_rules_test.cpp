/*
 * Pins down the two parsers that decide whether a release is newer and where to fetch it. Version
 * texts are parsed in pairs and then compared, with malformed ones refused by the parser. Manifest
 * texts must yield the version, the address and the signature of the Linux entry, or fail as a
 * whole.
 */
#include <compare>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/update/release_manifest.hpp"
#include "infrastructure/update/release_version.hpp"

namespace brinkel::update {
namespace {

TEST(ReleaseVersion, ComparesReleasesAndPreReleases)
{
    struct Row {
        std::string_view a;
        std::string_view b;
        std::strong_ordering order;
    };
    // Number parts compare as numbers: 0.1.10 is above 0.1.9, though as text "10" sorts before
    // "9". A pre-release ranks below its own release but above earlier ones, so 0.1.9 < 0.2.0-rc.1
    // < 0.2.0.
    Row const rows[] = {
        {"0.1.9", "0.1.9", std::strong_ordering::equal},
        {"0.1.10", "0.1.9", std::strong_ordering::greater},
        {"0.2.0", "0.1.9", std::strong_ordering::greater},
        {"1.0.0", "0.99.99", std::strong_ordering::greater},
        {"0.2.0-rc.1", "0.2.0", std::strong_ordering::less},
        {"0.2.0-rc.1", "0.1.9", std::strong_ordering::greater},
        {"0.2.0-beta", "0.2.0-alpha", std::strong_ordering::greater},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " vs " + std::string(row.b));
        auto const a = parse_release_version(row.a);
        auto const b = parse_release_version(row.b);
        // Both results are dereferenced next, so a failed parse has to end the test here.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(compare_release_versions(*a, *b), row.order);
    }
}

TEST(ReleaseVersion, RefusesWhatIsNotAVersion)
{
    // The parser takes exactly three numbers without leading zeros, prefix or surrounding space. A
    // hyphen must be followed by a pre-release name of permitted characters.
    for (std::string_view const text : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-rc!", " 1.2.3"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_release_version(text));
    }
}

TEST(ReleaseManifest, ReadsThisPlatformsEntry)
{
    // The Windows entry comes first and has different values, so a parser that took the first
    // platform would fail the url and signature checks.
    auto const manifest = parse_release_manifest(
        R"({"version":"0.2.0","notes":"Fixes","pub_date":"2026-12-01T00:00:00Z",)"
        R"("platforms":{"windows-x86_64":{"url":"https://x/w","signature":"w"},"linux-x86_64":{"url":"https://x/l","signature":"c2ln"}}})");
    ASSERT_TRUE(manifest) << manifest.error().detail;
    EXPECT_EQ(manifest->version, "0.2.0");
    EXPECT_EQ(manifest->notes, "Fixes");
    EXPECT_EQ(manifest->url, "https://x/l");
    EXPECT_EQ(manifest->signature, "c2ln");
    EXPECT_EQ(manifest->raw["pub_date"], "2026-12-01T00:00:00Z");
}

TEST(ReleaseManifest, RefusesManifestsWithoutAUsableEntry)
{
    using namespace std::string_view_literals;
    struct Row {
        std::string_view name;
        std::string_view text;
    };
    // The sv suffix covers both joined literals of the NUL row and keeps their full length.
    // Without it the view would end at the NUL, leaving a complete manifest that parses.
    Row const rows[] = {
        {"not JSON", "version 0.2.0"},
        {"more after a NUL", R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"https://x/l","signature":"s"}}})"
                             "\0{}"sv},
        {"not an object", R"(["0.2.0"])"},
        {"no version", R"({"platforms":{"linux-x86_64":{"url":"https://x/l","signature":"s"}}})"},
        {"version a number", R"({"version":2,"platforms":{"linux-x86_64":{"url":"https://x/l","signature":"s"}}})"},
        {"platform missing", R"({"version":"0.2.0","platforms":{"windows-x86_64":{"url":"https://x/w","signature":"s"}}})"},
        {"no signature", R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"https://x/l"}}})"},
        {"no url", R"({"version":"0.2.0","platforms":{"linux-x86_64":{"signature":"s"}}})"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const manifest = parse_release_manifest(row.text);
        ASSERT_FALSE(manifest);
        EXPECT_EQ(manifest.error().kind, UpdaterFailureKind::other);
    }
}

} // namespace
} // namespace brinkel::update
