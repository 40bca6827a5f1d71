/*
 * Pins down the text of cache keys and what is derived from it: the lifetime looked up by prefix,
 * the digests inside keys and the prefixes used for invalidation. Keys are stored on disk, so many
 * expectations are literal values, and a changed builder would leave existing rows unreachable.
 * Organisation names are normalised before they are digested, while account and organisation ids
 * are taken as given. The last two tests send real rows through a cache manager and check with a
 * raw connection which keys are left.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/cache_invalidation.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::cache {
namespace {

// Accepts 64 lower-case hex digits, the length of a SHA-256 digest in hex. Upper case is refused,
// since keys are compared as text.
bool is_digest_text(std::string_view text)
{
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

TEST(CacheTtl, FamiliesByBytePrefix)
{
    struct Row {
        std::string key;
        std::optional<std::int64_t> ttl;
    };
    // The match respects letter case and needs the full prefix with its final colon, so
    // "PR:LIST:acme" and "pr:list" have no lifetime. No value also stands for families whose rows
    // do not expire, such as the repository pins, so callers cannot tell these from unknown keys.
    std::vector<Row> const rows = {
        {"pr:list:acme:web:all", 60},
        {"pr:detail:acme:r:1", 120},
        {"pr:detail:v2:acme:r:1:files", 120},
        {"pr:viewed:v1:aa:bb", 7'776'000},
        {"pr:diff:x", 600},
        {"build:list:acme:web:*", 30},
        {"pipeline:list:acme:web", 30},
        {"build:runs:acme:web:4", 30},
        {"work-item:list:v1:abc:all:incomplete", 60},
        {"work-item:meta:v1:abc", 86'400},
        {"org:projects:acme", 86'400},
        {"repository-pins:v1:abc", std::nullopt},
        {"comment:preset:v1:abc", std::nullopt},
        {"PR:LIST:acme", std::nullopt},
        {"pr:list", std::nullopt},
        {"", std::nullopt},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(cache_ttl_for_key(row.key), row.ttl);
    }
}

// A builder that drifts from its row would write keys the lookup files under another
// family, or that the organisation's invalidation misses.
TEST(CacheFamilies, BuiltKeysBelongToTheirOwnRow)
{
    struct Row {
        std::string_view family;
        CacheFamilyRow row;
        std::string key; // built for the organisation "Acme"
    };
    std::vector<Row> const rows = {
        {"pr list", PrListFamily::row, PrListFamily::key("Acme", "web", PrListFilter::created)},
        {"pr detail", PrDetailFamily::row, PrDetailFamily::key("Acme", "r", 7)},
        {"pr changed files", PrChangedFilesFamily::row, PrChangedFilesFamily::key("Acme", "r", 7)},
        {"pr viewed", PrViewedFamily::row, PrViewedFamily::key({"acct", "Acme", "web", "r", 7, 2})},
        {"org projects", OrgProjectsFamily::row, OrgProjectsFamily::key("Acme")},
        {"repository pins", RepositoryPinsFamily::row, RepositoryPinsFamily::key("acct", "org-id", "web")},
        {"comment presets", CommentPresetFamily::row, CommentPresetFamily::key("acct")},
        {"signed-in account", SignedInAccountFamily::row, SignedInAccountFamily::key()},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.family);
        EXPECT_TRUE(row.key.starts_with(row.row.prefix));
        // A family that does not expire has no lifetime in the lookup, whatever its row holds in
        // ttl_seconds.
        auto const expected = row.row.storage == FamilyStorage::expiring ? std::optional(row.row.ttl_seconds) : std::nullopt;
        EXPECT_EQ(cache_ttl_for_key(row.key), expected);
        // The prefix under which this family's keys for one organisation lie, or nothing when the
        // key cannot be reached from the organisation's name.
        auto const reach = organization_key_prefix(row.row, "Acme");
        if (row.row.org_reach == OrgReach::whole_key) {
            EXPECT_EQ(reach, row.key);
        } else if (reach) {
            EXPECT_TRUE(row.key.starts_with(*reach));
            // A shorter name must not reach the keys of a longer one: invalidating "Acm" has to
            // leave "Acme" alone.
            EXPECT_FALSE(row.key.starts_with(*organization_key_prefix(row.row, "Acm")));
        }
    }
    // These keys digest an organisation id and not its name, so no name leads to them.
    EXPECT_EQ(organization_key_prefix(RepositoryPinsFamily::row, "Acme"), std::nullopt);
}

TEST(CacheKeys, LengthPrefixesAreEightByteBigEndian)
{
    // The workspace selection key of the account "abc", a value the settings file holds.
    EXPECT_EQ(sha256_digest(length_prefixed_fields({"workspace-selection:v1", "abc"})),
              "25a84bfb8841d564b9e9bb769f3cc2d9a176c93d0aa321b5d0b60e01d8b828cf");
    // An empty field gives eight zero bytes. The second field is one character of three bytes,
    // giving seven zeros, a 3 and the bytes themselves: 8 + 8 + 3 = 19. The explicit length is
    // needed because the literal contains zero bytes.
    EXPECT_EQ(length_prefixed_fields({"", "\xED\x95\x9C"}),
              std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x03\xED\x95\x9C", 19));
    EXPECT_NE(work_item_scope_digest("ab", "acme", "c"), work_item_scope_digest("a", "acme", "bc"));
}

TEST(CacheKeys, HexIsAppendedLowerCase)
{
    // Starts with text already in place to show that the encoder appends and does not overwrite.
    // The byte 0x0f must keep its leading zero.
    std::string out = "x:";
    std::uint8_t const bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    hex_encode_lower(bytes, out);
    EXPECT_EQ(out, "x:000fa0ff");
}

TEST(CacheKeys, CommentPresetKeyDigestsTheAccountAsGiven)
{
    EXPECT_EQ(comment_preset_storage_key("acct-1"),
              "comment:preset:v1:def4897d1c6fb9c8f1a634ef55ab1aa3bae9b9711b5d506ad398b57f9b9b08e6");
    EXPECT_EQ(comment_preset_storage_key("acct-1"), comment_preset_storage_key("acct-1"));
    // A leading space makes another key, so account ids are not trimmed the way organisation names
    // are.
    EXPECT_NE(comment_preset_storage_key(" acct-1"), comment_preset_storage_key("acct-1"));
}

TEST(CacheKeys, ReviewProgressKeyFoldsOnlyTheOrganisation)
{
    PrViewedKeyFields const base{"Account", "Contoso", "web", "repo-1", 42, 3};
    auto const key = pr_viewed_key(base);
    ASSERT_TRUE(key.starts_with("pr:viewed:v1:"));
    // The literal prefix is 13 characters long. The organisation digest follows at 13 to 76, a
    // colon at 77, and the digest of the other fields from 78, which makes 142 in all.
    auto const org_part = key.substr(13, 64);
    EXPECT_TRUE(is_digest_text(org_part));
    EXPECT_EQ(key[13 + 64], ':');
    EXPECT_TRUE(is_digest_text(key.substr(13 + 65)));
    EXPECT_EQ(key.size(), 13u + 64 + 1 + 64);
    // The organisation has a digest of its own, taken from the normalised name without a length
    // prefix. That lets a single prefix cover all of its review progress.
    EXPECT_EQ(org_part, sha256_digest("contoso"));

    // The spellings vary in case and in surrounding white space, including a tab and the
    // three-byte ideographic space U+3000.
    for (std::string_view org : {"contoso", " contoso ", "CONTOSO", "\tContoso\xE3\x80\x80"}) {
        SCOPED_TRACE(org);
        auto fields = base;
        fields.org = org;
        EXPECT_EQ(pr_viewed_key(fields), key);
        EXPECT_TRUE(key.starts_with(pr_viewed_org_prefix(org)));
    }
    auto other_account = base;
    // Differs from the base in letter case alone, which is enough for another key: folding stops
    // at the organisation.
    other_account.account_id = "account";
    EXPECT_NE(pr_viewed_key(other_account), key);
    auto other_iteration = base;
    other_iteration.iteration_id = 4;
    EXPECT_NE(pr_viewed_key(other_iteration), key);
    // Only ASCII letters fold.
    EXPECT_EQ(organization_normal_form(" ÄBC "), "Äbc");
}

TEST(CacheKeys, RepositoryPinsKeyIgnoresTheOrganisationName)
{
    auto const key = repository_pins_key("acct", "org-id", "proj");
    ASSERT_TRUE(key.starts_with("repository-pins:v1:"));
    // The prefix "repository-pins:v1:" takes up 19 characters; the rest is one digest over all
    // three fields.
    EXPECT_TRUE(is_digest_text(key.substr(19)));
    EXPECT_NE(repository_pins_key("acct", "ORG-ID", "proj"), key);
    EXPECT_EQ(key, "repository-pins:v1:" + sha256_digest(length_prefixed_fields({"acct", "org-id", "proj"})));
}

TEST(CacheInvalidation, PipelineFamiliesOfOneOrganisation)
{
    testing::ManagerRig rig;
    std::vector<std::string> const keys = {
        "build:list:acme:web:*", "build:runs:acme:web:4", "pipeline:list:acme:web", "org:projects:acme",
        "pr:list:acme:web:all",  "build:list:acmex:web:*", "build:list:a_me:web:*", "pipeline:list:contoso:web",
    };
    for (auto const& key : keys)
        rig.manager->put(key, "acme", 60, "[]");
    testing::RawDb raw(rig.db_path);
    // "_" in an organisation name is a plain character, not LIKE's any-one-character.
    invalidate_pipeline_cache(*rig.manager, "a_me");
    // One row goes. If the underscore matched any character, the rows of acme would have gone too.
    EXPECT_EQ(raw.keys().size(), keys.size() - 1);
    invalidate_pipeline_cache(*rig.manager, "acme");
    // Three of the seven remaining rows go: the build list, build runs and pipeline list of acme.
    // Its projects and pull requests are other families and stay.
    EXPECT_EQ(raw.keys(), (std::vector<std::string>{"build:list:acmex:web:*", "org:projects:acme",
                                                    "pipeline:list:contoso:web", "pr:list:acme:web:all"}));
}

TEST(CacheInvalidation, WorkItemListsOfOneScope)
{
    testing::ManagerRig rig;
    auto const digest = work_item_scope_digest("acct", "Acme", "proj");
    // Both spellings give one scope, since the organisation is normalised before it goes into the
    // digest.
    EXPECT_EQ(digest, work_item_scope_digest("acct", " acme", "proj"));
    auto const other = work_item_scope_digest("acct", "acme", "other");
    rig.manager->put("work-item:list:v1:" + digest + ":all:incomplete", "Acme", 60, "{}");
    rig.manager->put("work-item:list:v1:" + digest + ":unassigned:incomplete", "Acme", 60, "{}");
    rig.manager->put("work-item:list:v1:" + other + ":all:incomplete", "Acme", 60, "{}");
    rig.manager->put("work-item:meta:v1:" + digest, "Acme", 86'400, "[]");
    // A third spelling of the organisation has to find the rows written under the digest of
    // "Acme".
    invalidate_work_item_lists(*rig.manager, "acct", "ACME", "proj");
    testing::RawDb raw(rig.db_path);
    // Both lists of the scope go, whatever follows the digest. The metadata row stays although it
    // carries the same digest, because its family prefix differs.
    EXPECT_EQ(raw.keys(), (std::vector<std::string>{"work-item:list:v1:" + other + ":all:incomplete",
                                                    "work-item:meta:v1:" + digest}));
}

} // namespace
} // namespace brinkel::cache
