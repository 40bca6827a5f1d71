/*
 * Checks the list of keys that a secret store keeps as a JSON string array under its own key
 * "@index". Keys go in through add_to_secret_index, remove_from_secret_index and
 * write_secret_index and come back through read_secret_index. Several tests compare the raw stored
 * text in an in-memory store, because key order and compact formatting are part of what they pin.
 * The last test puts CredentialStore over FakeSecretItems to see a long index split into chunks
 * and joined again.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/auth/credential_store.hpp"
#include "infrastructure/auth/secret_index.hpp"
#include "tests/infrastructure/auth/fake_secret_items.hpp"
#include "tests/infrastructure/auth/print_app_error.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"

namespace brinkel::auth {
namespace {

using Keys = std::vector<std::string>;

// A failed read and an absent index both come back as nullopt, so a comparison with expected text
// fails in either case.
std::optional<std::string> stored_index(SecretStore& store)
{
    auto const value = store.get_secret("@index");
    return value ? *value : std::nullopt;
}

TEST(SecretIndex, KeepsEachKeyOnceInByteOrderAndDeletesItselfWhenEmpty)
{
    InMemorySecretStore store;
    for (std::string_view key : {"b", "a", "b"})
        ASSERT_TRUE(add_to_secret_index(store, key).has_value()) << key;
    EXPECT_EQ(stored_index(store), R"(["a","b"])");

    ASSERT_TRUE(remove_from_secret_index(store, "a").has_value());
    // Removing a key that is not listed succeeds and leaves the other keys in place.
    ASSERT_TRUE(remove_from_secret_index(store, "absent").has_value());
    EXPECT_EQ(stored_index(store), R"(["b"])");
    ASSERT_TRUE(remove_from_secret_index(store, "b").has_value());
    EXPECT_EQ(store.size(), 0u) << "an empty index is deleted, not written";
}

TEST(SecretIndex, OrdersByBytesNotByLetters)
{
    InMemorySecretStore store;
    // The first bytes decide: @ is 0x40, Z is 0x5A, a is 0x61 and the UTF-8 form of Ä starts with
    // 0xC3, so capitals precede small letters and non-ASCII keys come last.
    for (std::string_view key : {"alpha", "\xC3\x84rger", "@entra", "Zeta"})
        ASSERT_TRUE(add_to_secret_index(store, key).has_value());
    EXPECT_EQ(stored_index(store), "[\"@entra\",\"Zeta\",\"alpha\",\"\xC3\x84rger\"]");
}

TEST(SecretIndex, ReadsStoredOrderAndTreatsAnythingButAStringArrayAsEmpty)
{
    struct Case {
        char const* stored;
        Keys keys;
    };
    // ["b","a"] comes back unsorted because reading does not reorder. One wrong element, as in
    // ["a",1], or text after the array empties the whole result, yet the read itself still
    // succeeds.
    Case const cases[] = {
        {R"(["b","a"])", {"b", "a"}},
        {" [ \"org\" ] ", {"org"}},
        {"[]", {}},
        {"not json", {}},
        {R"({"a":"b"})", {}},
        {R"(["a",1])", {}},
        {R"(["a"] x)", {}},
        {"null", {}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.stored);
        InMemorySecretStore store;
        ASSERT_TRUE(store.set_secret("@index", row.stored).has_value());
        auto const keys = read_secret_index(store);
        ASSERT_TRUE(keys.has_value());
        EXPECT_EQ(*keys, row.keys);
    }
    InMemorySecretStore empty;
    auto const none = read_secret_index(empty);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(SecretIndex, UnreadableIndexIsRewrittenFromScratch)
{
    InMemorySecretStore store;
    ASSERT_TRUE(store.set_secret("@index", "{broken").has_value());
    ASSERT_TRUE(add_to_secret_index(store, "org").has_value());
    EXPECT_EQ(stored_index(store), R"(["org"])");
}

TEST(SecretIndex, StoreFailuresAreReturnedUnchanged)
{
    InMemorySecretStore store;
    AppError const failure = AppError::internal("보안 저장소 오류: no keyring");
    // The failure stays planted, so the read, the add and the remove below all meet the same one.
    store.set_failure(failure);
    auto const read = read_secret_index(store);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), failure);
    auto const added = add_to_secret_index(store, "org");
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), failure);
    auto const removed = remove_from_secret_index(store, "org");
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error(), failure);
}

TEST(SecretIndex, LongIndexIsChunkedLikeAnyOtherValue)
{
    auto items = std::make_shared<testing::FakeSecretItems>();
    CredentialStore store(items, "brinkel", "com.brinkel");
    std::set<std::string> keys;
    // Each key has 17 bytes, 19 with its quotes; 200 of them with 199 commas and 2 brackets make
    // 4001 bytes, enough to need chunks.
    for (int i = 0; i < 200; ++i)
        keys.insert("organization-" + std::to_string(1000 + i));
    ASSERT_TRUE(write_secret_index(store, keys).has_value());
    EXPECT_TRUE(items->items.at("brinkel.com.brinkel:@index").starts_with("brinkel:keyring-chunks:v1:4:"));

    auto const read = read_secret_index(store);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, Keys(keys.begin(), keys.end()));
}

} // namespace
} // namespace brinkel::auth
