/*
 * Runs the credential store against an in-memory keyring and checks the entries it leaves, the
 * exact calls it makes and the errors it returns. A short value is one plain entry under the key;
 * a longer one is split into numbered chunk entries, with a manifest of count and digest in the
 * main entry. Writes and deletes first read the main entry to learn which old chunks exist, and
 * touch that entry last. Many tests therefore compare the whole call log, since the order decides
 * what survives a failure halfway.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/auth/credential_store.hpp"
#include "tests/infrastructure/auth/fake_secret_items.hpp"
#include "tests/infrastructure/auth/print_app_error.hpp"

namespace brinkel::auth {
namespace {

using testing::FakeSecretItems;
using Operation = FakeSecretItems::Operation;

// The parser's error for a bad manifest, also expected when the chunks do not match a well-formed
// one.
AppError const corrupted = AppError::internal("보안 저장소 데이터가 손상되었습니다");
// Planted in the fake keyring by the failure tests, which expect the store to hand it back
// unchanged.
AppError const keyring_down = AppError::internal("보안 저장소 오류: the keyring is locked");

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Spells out the expected names by hand instead of asking the store, so a change of naming scheme
// fails the tests. Key "org", chunk 1 becomes "brinkel.com.brinkel:org::chunk::1".
std::string target(std::string_view key) { return "brinkel.com.brinkel:" + std::string(key); }
std::string chunk_target(std::string_view key, int index) { return target(key) + "::chunk::" + std::to_string(index); }

// GoogleTest builds a new fixture for each test, so entries, log and planted failures do not carry
// over between tests. The items member must stay above store, whose initialiser uses it.
class CredentialStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSecretItems> items = std::make_shared<FakeSecretItems>();
    CredentialStore store{items, "brinkel", "com.brinkel"};

    // Compared by presence and size only: a stored value is never printed.
    void expect_stored(std::string_view key, std::string const& expected)
    {
        auto const read = store.get_secret(key);
        ASSERT_TRUE(read.has_value()) << ::testing::PrintToString(read.error());
        ASSERT_TRUE(read->has_value()) << "nothing stored";
        EXPECT_TRUE(**read == expected) << "read back " << (*read)->size() << " bytes, wrote " << expected.size();
    }

    // Clears the log first, so calls made during set-up do not show up in the result. An ASSERT
    // inside the action leaves only that lambda; the test body goes on after it.
    std::vector<std::string> log_of(auto&& action)
    {
        items->log.clear();
        action();
        return items->log;
    }
};

TEST_F(CredentialStoreTest, NamesItemsAfterUserServicePrefixAndKey)
{
    EXPECT_EQ(store.target_name("@index"), "brinkel.com.brinkel:@index");
    CredentialStore other(items, "someone", "org.example");
    EXPECT_EQ(other.target_name("contoso"), "someone.org.example:contoso");
}

TEST_F(CredentialStoreTest, LaysOutEachValueAsPlainEntryOrManifestWithChunks)
{
    struct Case {
        char const* name;
        std::string value;
        std::vector<std::size_t> chunk_bytes; // empty: stored plainly
    };
    Case const cases[] = {
        {"empty", "", {}},
        {"exactly one entry", repeated("a", 1024), {}},
        {"one unit over", repeated("a", 1025), {1024, 1}},
        {"pair kept whole", repeated("a", 1023) + "\xF0\x9F\x98\x80", {1023, 4}},
        {"three chunks", repeated("a", 2049), {1024, 1024, 1}},
        {"a plain value that looks like a manifest prefix", "brinkel:keyring-chunks", {}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // Without this, a row would start with the previous row's value and the entry count below
        // could include its leftovers.
        items->items.clear();
        ASSERT_TRUE(store.set_secret("org", row.value).has_value());

        // One main entry plus the chunks: 1 for a plain value, 4 for the 2,049-letter one.
        ASSERT_EQ(items->items.size(), 1 + row.chunk_bytes.size());
        std::string const& main_entry = items->items.at(target("org"));
        if (row.chunk_bytes.empty()) {
            EXPECT_TRUE(main_entry == row.value);
        } else {
            // The prefix is 26 bytes, and a one-digit count and its colon bring it to 28. A row
            // with ten or more chunks would need a longer slice. The digest adds 43 more.
            EXPECT_EQ(main_entry.substr(0, 28), "brinkel:keyring-chunks:v1:" + std::to_string(row.chunk_bytes.size()) + ":");
            EXPECT_EQ(main_entry.size(), 28u + 43u);
            std::string joined;
            for (std::size_t i = 0; i < row.chunk_bytes.size(); ++i) {
                std::string const& chunk = items->items.at(chunk_target("org", static_cast<int>(i)));
                // Sizes here are bytes, not UTF-16 units: the emoji moved whole into the second
                // chunk counts as 4.
                EXPECT_EQ(chunk.size(), row.chunk_bytes[i]) << "chunk " << i;
                joined += chunk;
            }
            EXPECT_TRUE(joined == row.value);
        }
        expect_stored("org", row.value);
    }
}

TEST_F(CredentialStoreTest, ManifestCarriesTheDigestOfTheWholeValue)
{
    ASSERT_TRUE(store.set_secret("org", repeated("a", 1025)).has_value());
    // The digest covers all 1,025 letters before splitting, not the separate chunks.
    EXPECT_EQ(items->items.at(target("org")), "brinkel:keyring-chunks:v1:2:SoIpeInrUFz2tcvfaZd6-rRjLWVXU5eC9le9fceAkaU");
}

TEST_F(CredentialStoreTest, LargestValueFillsEveryChunkAndOneUnitMoreIsRefused)
{
    // 1,024 chunks of 1,024 units is the most a manifest can count; with the manifest itself that
    // makes 1,025 entries.
    std::string const largest = repeated("x", 1024 * 1024);
    ASSERT_TRUE(store.set_secret("big", largest).has_value());
    EXPECT_EQ(items->items.size(), 1025u);
    expect_stored("big", largest);

    items->items.clear();
    auto const log = log_of([&] {
        auto const refused = store.set_secret("big", largest + "x");
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), AppError::internal("보안 저장소에 기록할 데이터가 너무 큽니다"));
    });
    // The value is refused after the main entry has been read but before anything is written or
    // removed.
    EXPECT_EQ(log, (std::vector<std::string>{"get " + target("big")}));
    EXPECT_TRUE(items->items.empty());
}

// New chunks are written first, then surplus old ones are removed, and the main entry is set last.
// Until that final step the old manifest is still there, and its count tells a later write or
// delete which chunks to clear.
TEST_F(CredentialStoreTest, RewritesRemoveSurplusChunksInTheSafeOrder)
{
    struct Case {
        char const* name;
        std::string replacement;
        std::vector<std::string> calls;
    };
    std::string const k = "org";
    Case const cases[] = {
        {"three chunks to a plain value",
         "short",
         {"get " + target(k), "delete " + chunk_target(k, 0), "delete " + chunk_target(k, 1),
          "delete " + chunk_target(k, 2), "set " + target(k)}},
        {"three chunks to two",
         repeated("c", 2000),
         {"get " + target(k), "set " + chunk_target(k, 0), "set " + chunk_target(k, 1), "delete " + chunk_target(k, 2),
          "set " + target(k)}},
        {"three chunks to four",
         repeated("d", 4000),
         {"get " + target(k), "set " + chunk_target(k, 0), "set " + chunk_target(k, 1), "set " + chunk_target(k, 2),
          "set " + chunk_target(k, 3), "set " + target(k)}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        items->items.clear();
        // 3,000 letters make chunks of 1,024, 1,024 and 952, so every row starts from three
        // chunks.
        ASSERT_TRUE(store.set_secret(k, repeated("b", 3000)).has_value());
        auto const calls = log_of([&] { ASSERT_TRUE(store.set_secret(k, row.replacement).has_value()); });
        EXPECT_EQ(calls, row.calls);
        expect_stored(k, row.replacement);
        // Rounds up: 2,000 gives 3,023 / 1,024 = 2 and 4,000 gives 4. Bytes can stand for units
        // because the replacements are ASCII.
        std::size_t const chunks = row.replacement.size() > 1024 ? (row.replacement.size() + 1023) / 1024 : 0;
        EXPECT_EQ(items->items.size(), 1 + chunks) << "stale chunks left behind";
    }
}

TEST_F(CredentialStoreTest, ReadingDamagedValuesFailsAsCorruption)
{
    struct Case {
        char const* name;
        // A plain function pointer, so the lambdas below cannot capture and use only the helpers
        // at namespace scope.
        void (*damage)(FakeSecretItems&);
    };
    // Offset 26 is the count digit, right after the prefix. Lowering it to 2 still parses, but the
    // two chunks joined no longer match the digest; 1 is below the smallest count. Cutting to 28
    // bytes leaves the count and its colon with an empty digest.
    Case const cases[] = {
        {"a chunk removed", [](FakeSecretItems& fake) { fake.items.erase(chunk_target("org", 1)); }},
        {"a chunk altered", [](FakeSecretItems& fake) { fake.items.at(chunk_target("org", 2)) += "!"; }},
        {"a chunk swapped", [](FakeSecretItems& fake) { std::swap(fake.items.at(chunk_target("org", 0)), fake.items.at(chunk_target("org", 1))); }},
        {"count lowered", [](FakeSecretItems& fake) { fake.items.at(target("org")).replace(26, 1, "2"); }},
        {"count out of range", [](FakeSecretItems& fake) { fake.items.at(target("org")).replace(26, 1, "1"); }},
        {"digest cut", [](FakeSecretItems& fake) { fake.items.at(target("org")).resize(28); }},
        {"plain value with the manifest prefix", [](FakeSecretItems& fake) { fake.items.at(target("org")) = "brinkel:keyring-chunks:v1:garbage"; }},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        items->items.clear();
        // The chunks hold different letters on purpose: swapping two equal chunks would leave the
        // joined value, and so its digest, unchanged.
        ASSERT_TRUE(store.set_secret("org", repeated("a", 1024) + repeated("b", 1024) + "c").has_value());
        row.damage(*items);
        auto const read = store.get_secret("org");
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error(), corrupted);
    }
}

TEST_F(CredentialStoreTest, UnparseableManifestMakesWritesAndDeletesLeaveTheKeyAlone)
{
    // A count of 1 does not parse, so the store cannot tell which chunks belong to the key, even
    // though chunk 0 exists.
    items->items[target("org")] = "brinkel:keyring-chunks:v1:1:abc";
    items->items[chunk_target("org", 0)] = "piece";
    auto const before = items->items;

    auto const calls = log_of([&] {
        auto const written = store.set_secret("org", "new");
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), corrupted);
        auto const deleted = store.delete_secret("org");
        ASSERT_FALSE(deleted.has_value());
        EXPECT_EQ(deleted.error(), corrupted);
    });
    // One read for the write and one for the delete; both stop there.
    EXPECT_EQ(calls, (std::vector<std::string>{"get " + target("org"), "get " + target("org")}));
    EXPECT_EQ(items->items, before);
}

// Replacing or deleting a value needs only the count from its manifest. The old chunks are not
// read or checked, and removing one that is already gone counts as success.
TEST_F(CredentialStoreTest, MissingChunksAndWrongDigestDoNotStopARewriteOrDelete)
{
    ASSERT_TRUE(store.set_secret("org", repeated("a", 3000)).has_value());
    items->items.erase(chunk_target("org", 1));
    items->items.at(chunk_target("org", 2)) = "altered";
    ASSERT_TRUE(store.set_secret("org", "plain").has_value());
    EXPECT_EQ(items->items.size(), 1u);
    expect_stored("org", "plain");

    ASSERT_TRUE(store.set_secret("org", repeated("a", 3000)).has_value());
    items->items.erase(chunk_target("org", 0));
    ASSERT_TRUE(store.delete_secret("org").has_value());
    EXPECT_TRUE(items->items.empty());
}

TEST_F(CredentialStoreTest, DeleteRemovesChunksThenTheMainEntryAndAbsentKeysSucceed)
{
    ASSERT_TRUE(store.set_secret("org", repeated("a", 2500)).has_value());
    ASSERT_TRUE(store.set_secret("other", "kept").has_value());
    // 2,500 letters make three chunks. The main entry goes last, so a delete that stops early
    // still leaves the count behind.
    auto const calls = log_of([&] { ASSERT_TRUE(store.delete_secret("org").has_value()); });
    EXPECT_EQ(calls, (std::vector<std::string>{"get " + target("org"), "delete " + chunk_target("org", 0),
                                               "delete " + chunk_target("org", 1), "delete " + chunk_target("org", 2),
                                               "delete " + target("org")}));
    EXPECT_EQ(items->items.size(), 1u);
    // A missing key is a successful read that holds nothing, not an error.
    auto const gone = store.get_secret("org");
    ASSERT_TRUE(gone.has_value());
    EXPECT_FALSE(gone->has_value());

    EXPECT_TRUE(store.delete_secret("never-stored").has_value());
    EXPECT_TRUE(store.delete_secret("other").has_value());
    EXPECT_TRUE(items->items.empty());
}

TEST_F(CredentialStoreTest, FailedChunkWriteRemovesTheChunksItWroteAndKeepsTheOldValue)
{
    ASSERT_TRUE(store.set_secret("org", "old").has_value());
    // Planted after the first write; the failure is tied to chunk 2, so chunks 0 and 1 are still
    // written.
    items->fail(Operation::set, chunk_target("org", 2), keyring_down);

    auto const calls = log_of([&] {
        auto const written = store.set_secret("org", repeated("n", 3000));
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), keyring_down);
    });
    // The failed write of chunk 2 is in the log because the fake records a call before failing it.
    // Only chunks 0 and 1 are removed again, and the main entry is never touched, so "old" stays
    // readable.
    EXPECT_EQ(calls, (std::vector<std::string>{"get " + target("org"), "set " + chunk_target("org", 0),
                                               "set " + chunk_target("org", 1), "set " + chunk_target("org", 2),
                                               "delete " + chunk_target("org", 0), "delete " + chunk_target("org", 1)}));
    EXPECT_EQ(items->items.size(), 1u);
    expect_stored("org", "old");
}

TEST_F(CredentialStoreTest, FailedManifestWriteRemovesEveryNewChunkDespiteCleanUpFailures)
{
    items->fail(Operation::set, target("org"), keyring_down);
    // Chunk 0 is the first to be cleaned up, so this shows that a failed removal does not stop the
    // ones after it.
    items->fail(Operation::remove, chunk_target("org", 0), AppError::internal("보안 저장소 오류: busy"));

    auto const calls = log_of([&] {
        auto const written = store.set_secret("org", repeated("n", 2100));
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), keyring_down) << "the write's own error, not the clean-up's";
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"get " + target("org"), "set " + chunk_target("org", 0),
                                               "set " + chunk_target("org", 1), "set " + chunk_target("org", 2),
                                               "set " + target("org"), "delete " + chunk_target("org", 0),
                                               "delete " + chunk_target("org", 1), "delete " + chunk_target("org", 2)}));
    EXPECT_EQ(items->items.size(), 1u) << "only the chunk whose removal failed is left";
}

TEST_F(CredentialStoreTest, KeyringFailuresStopTheOperationAtThatStep)
{
    ASSERT_TRUE(store.set_secret("org", repeated("a", 3000)).has_value());
    auto const before = items->items;

    // Stays planted for the rest of the test, so the rewrite further down meets the same failure.
    // The delete has removed chunk 0 by the time it stops at chunk 1.
    items->fail(Operation::remove, chunk_target("org", 1), keyring_down);
    auto const deleted = store.delete_secret("org");
    ASSERT_FALSE(deleted.has_value());
    EXPECT_EQ(deleted.error(), keyring_down);
    EXPECT_TRUE(items->items.contains(target("org"))) << "the main entry stays when a chunk cannot be removed";

    // A plain value has no chunks of its own, so all the old ones must go before the main entry is
    // set. Chunk 0 is already gone, which passes, and chunk 1 fails again.
    auto const shortened = store.set_secret("org", "plain");
    ASSERT_FALSE(shortened.has_value());
    EXPECT_EQ(shortened.error(), keyring_down);
    EXPECT_EQ(items->items.at(target("org")), before.at(target("org"))) << "nothing written after a failed removal";

    items->fail(Operation::get, target("org"), keyring_down);
    auto const read = store.get_secret("org");
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), keyring_down);
}

// Unlike a failed chunk or manifest write, a failed removal does not undo the new chunks.
TEST_F(CredentialStoreTest, FailedRemovalOfStaleChunksIsReturnedAfterTheNewChunksAreWritten)
{
    ASSERT_TRUE(store.set_secret("org", repeated("a", 3000)).has_value());
    std::string const old_manifest = items->items.at(target("org"));
    items->fail(Operation::remove, chunk_target("org", 2), keyring_down);

    auto const written = store.set_secret("org", repeated("z", 1500));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), keyring_down);
    EXPECT_EQ(items->items.at(target("org")), old_manifest) << "the manifest is not replaced";
    // 1,500 letters split into 1,024 and 476, so chunk 1 already holds the new tail.
    EXPECT_EQ(items->items.at(chunk_target("org", 1)), repeated("z", 476)) << "what was written stays";
}

TEST_F(CredentialStoreTest, RefusesKeysAndValuesThatAreNotText)
{
    // 0xC3 opens a two-byte UTF-8 sequence, and the string ends before its second byte.
    std::string const broken = "caf\xC3";
    auto const value = store.set_secret("org", broken);
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error(), AppError::internal("보안 저장소 오류: the value is not valid UTF-8 text"));
    auto const key = store.get_secret(broken);
    ASSERT_FALSE(key.has_value());
    EXPECT_EQ(key.error(), AppError::internal("보안 저장소 오류: the key is not valid UTF-8 text"));
    // The check comes before even the first read of the main entry.
    EXPECT_TRUE(items->log.empty()) << "nothing reached the keyring";
}

} // namespace
} // namespace brinkel::auth
