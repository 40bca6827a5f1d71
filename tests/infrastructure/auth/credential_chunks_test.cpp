/*
 * Table-driven tests for the text format that spreads one long secret over several keyring
 * entries. They fix where a value is cut, how the manifest that counts the chunks is parsed, and
 * the exact text of manifests, digests and chunk keys. The last test feeds a written manifest back
 * into the parser, so that the two sides cannot drift apart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/auth/credential_chunks.hpp"
#include "tests/infrastructure/auth/print_app_error.hpp"

namespace brinkel::auth {
namespace {

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string const grinning_face = "\xF0\x9F\x98\x80"; // U+1F600: two UTF-16 units
std::string const e_acute = "\xC3\xA9";              // U+00E9: one unit in two bytes
std::string const hangul = "\xEA\xB0\x80";           // U+AC00: one unit in three bytes

TEST(SplitSecretValue, PiecesHoldAtMostOneEntryOfUtf16UnitsAndNeverSplitACharacter)
{
    struct Case {
        char const* name;
        std::string value;
        std::vector<std::string> pieces;
    };
    // The limit is 1,024 UTF-16 units. With 1,023 letters before a two-unit character, the cut
    // moves back to 1,023 so the pair stays whole; 1,024 Hangul syllables are 3,072 bytes and
    // still fit one piece.
    Case const cases[] = {
        {"empty value is one empty piece", "", {""}},
        {"1,024 ASCII units fit one piece", repeated("a", 1024), {repeated("a", 1024)}},
        {"1,025 units make 1,024 and 1", repeated("a", 1025), {repeated("a", 1024), "a"}},
        {"a surrogate pair never straddles", repeated("a", 1023) + grinning_face, {repeated("a", 1023), grinning_face}},
        {"512 pairs are exactly 1,024 units", repeated(grinning_face, 512), {repeated(grinning_face, 512)}},
        {"units count, not bytes", repeated(hangul, 1024) + e_acute, {repeated(hangul, 1024), e_acute}},
        {"three pieces", repeated("b", 2049), {repeated("b", 1024), repeated("b", 1024), "b"}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto const pieces = split_secret_value(row.value);
        // Stops the test on a wrong count, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(pieces.size(), row.pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i)
            EXPECT_TRUE(pieces[i] == row.pieces[i]) << "piece " << i << " holds " << pieces[i].size() << " bytes";
    }
}

TEST(ParseChunkManifest, ReadsCountAndDigestOrTellsPlainFromCorrupt)
{
    // The parser's result has three forms: a value holding nothing for plain text, a value holding
    // a manifest, and an error for text that has the full prefix but a bad remainder.
    enum class Outcome { plain, manifest, corrupt };
    struct Case {
        std::string text;
        Outcome outcome;
        std::size_t count = 0;
        std::string digest = {};
    };
    // Counts from 2 to 1,024 are accepted, because a value that fits one piece needs no manifest.
    // A leading plus sign passes, while a minus sign, a space or a number too large to hold does
    // not. Whatever follows the colon after the count is the digest, further colons included, and
    // it may not be empty.
    Case const cases[] = {
        {"just a token", Outcome::plain},
        {"", Outcome::plain},
        {"brinkel:keyring-chunks:v1", Outcome::plain}, // 25 bytes: the prefix without its colon
        {"Brinkel:keyring-chunks:v1:2:abc", Outcome::plain},
        {"brinkel:keyring-chunks:v1:2:abc", Outcome::manifest, 2, "abc"},
        {"brinkel:keyring-chunks:v1:1024:x:y", Outcome::manifest, 1024, "x:y"},
        {"brinkel:keyring-chunks:v1:+3:d", Outcome::manifest, 3, "d"},
        {"brinkel:keyring-chunks:v1:", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:3", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:3:", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:0:d", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:1:d", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:1025:d", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:three:d", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:+:d", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:-3:d", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1: 3:d", Outcome::corrupt},
        {"brinkel:keyring-chunks:v1:99999999999999999999999:d", Outcome::corrupt},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text);
        auto const parsed = parse_chunk_manifest(row.text);
        switch (row.outcome) {
        case Outcome::plain:
            ASSERT_TRUE(parsed.has_value());
            EXPECT_FALSE(parsed->has_value());
            break;
        case Outcome::manifest:
            ASSERT_TRUE(parsed.has_value());
            ASSERT_TRUE(parsed->has_value());
            // The first dereference opens the result, the second the optional inside it.
            EXPECT_EQ(**parsed, (ChunkManifest{row.count, row.digest}));
            break;
        case Outcome::corrupt:
            ASSERT_FALSE(parsed.has_value());
            EXPECT_EQ(parsed.error(), AppError::internal("보안 저장소 데이터가 손상되었습니다"));
            break;
        }
    }
}

TEST(ChunkManifest, TextAndDigestFollowTheStoredForm)
{
    // SHA-256 of "abc" in URL-safe Base64 without padding.
    EXPECT_EQ(secret_value_digest("abc"), "undOs94Em-bLSBSsHq1nD8ZYTaSYD7hrdCO_NaMGEv1");
    // A digest is 32 bytes whatever the input length, and 256 bits at 6 per character take 43
    // characters.
    EXPECT_EQ(secret_value_digest(repeated("a", 2049)).size(), 43u);
    EXPECT_EQ(chunk_manifest_text({3, "digest"}), "brinkel:keyring-chunks:v1:3:digest");
    EXPECT_EQ(chunk_key("@entra", 12), "@entra::chunk::12");

    // Uses 1,024, the highest count the parser accepts.
    auto const round_trip = parse_chunk_manifest(chunk_manifest_text({1024, secret_value_digest("x")}));
    ASSERT_TRUE(round_trip.has_value() && round_trip->has_value());
    EXPECT_EQ(**round_trip, (ChunkManifest{1024, secret_value_digest("x")}));
}

} // namespace
} // namespace brinkel::auth
