/*
 * Drives the Secret Service credential store against a running keyring, in one test whose steps
 * build on each other. Values are written and read through the store, while a second handle,
 * SecretServiceItems, looks at the single items that the store leaves in the keyring. The order
 * matters: a long value is stored, replaced by a short one, listed in the index, stored long again
 * and then deleted. Outside the keyring session the test skips itself before it creates a store.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/auth/secret_index.hpp"
#include "infrastructure/auth/secret_service_items.hpp"
#include "infrastructure/auth/secret_service_store.hpp"
#include "tests/infrastructure/auth/print_app_error.hpp"

namespace brinkel::auth {
namespace {

// Runs only inside the private keyring session that keyring_session.sh starts (the ctest
// entry auth_secret_service_keyring); that entry fails when the keyring cannot start.
bool inside_keyring_session()
{
    // getenv gives null for an unset variable, and building a std::string from null is undefined,
    // so the pointer is tested first.
    char const* flag = std::getenv("BRINKEL_KEYRING_SESSION");
    return flag && std::string(flag) == "1";
}

std::string long_value()
{
    std::string text;
    // Whole pieces are added until 3500 bytes are reached, so no character is cut at the end.
    // Pieces 0 to 9 have 16 bytes, 10 to 99 have 17 and later ones 18, which stops the loop after
    // piece 200 at 3508 bytes.
    for (int i = 0; text.size() < 3500; ++i)
        text += "line " + std::to_string(i) + " \xED\x95\x9C \xF0\x9F\x94\x91;";
    return text;
}

TEST(SecretServiceCredentialStore, StoresChunkedValuesInARealKeyring)
{
    if (!inside_keyring_session())
        GTEST_SKIP() << "runs in a throwaway gnome-keyring session: see the ctest entry auth_secret_service_keyring";

    auto const store = new_secret_service_credential_store("brinkel", "com.brinkel");
    // Reads items by their full target name, without joining chunks, so it shows what the store
    // really wrote.
    SecretServiceItems raw;
    std::string const value = long_value();

    auto const missing = store->get_secret("contoso");
    ASSERT_TRUE(missing.has_value()) << "the keyring did not answer: " << ::testing::PrintToString(missing.error());
    EXPECT_FALSE(missing->has_value());

    auto const stored = store->set_secret("contoso", value);
    ASSERT_TRUE(stored.has_value()) << ::testing::PrintToString(stored.error());
    auto const read = store->get_secret("contoso");
    ASSERT_TRUE(read.has_value()) << ::testing::PrintToString(read.error());
    ASSERT_TRUE(read->has_value());
    // Comparing inside EXPECT_TRUE keeps two texts of 3508 bytes out of a failure message; the
    // sizes are reported instead.
    EXPECT_TRUE(**read == value) << "read back " << (*read)->size() << " bytes, wrote " << value.size();

    // The items themselves: a manifest under the key's target name and its chunks beside it.
    auto const manifest = raw.get_item("brinkel.com.brinkel:contoso");
    ASSERT_TRUE(manifest.has_value() && manifest->has_value());
    EXPECT_TRUE((*manifest)->starts_with("brinkel:keyring-chunks:v1:")) << "a long value is chunked";
    auto const first_chunk = raw.get_item("brinkel.com.brinkel:contoso::chunk::0");
    ASSERT_TRUE(first_chunk.has_value() && first_chunk->has_value());
    EXPECT_TRUE(value.starts_with(**first_chunk));

    ASSERT_TRUE(store->set_secret("contoso", "short").has_value());
    auto const stale = raw.get_item("brinkel.com.brinkel:contoso::chunk::0");
    ASSERT_TRUE(stale.has_value());
    EXPECT_FALSE(stale->has_value()) << "a shorter value removes the old chunks";
    auto const shortened = store->get_secret("contoso");
    ASSERT_TRUE(shortened.has_value() && shortened->has_value());
    EXPECT_EQ(**shortened, "short");

    ASSERT_TRUE(add_to_secret_index(*store, "contoso").has_value());
    auto const index = read_secret_index(*store);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(*index, std::vector<std::string>{"contoso"});

    // The long value goes back in first, so that the delete has chunks to clear as well as the
    // manifest.
    ASSERT_TRUE(store->set_secret("contoso", value).has_value());
    ASSERT_TRUE(store->delete_secret("contoso").has_value());
    ASSERT_TRUE(remove_from_secret_index(*store, "contoso").has_value());
    for (std::string_view key : {"contoso", "@index"}) {
        auto const gone = store->get_secret(key);
        ASSERT_TRUE(gone.has_value());
        EXPECT_FALSE(gone->has_value()) << key;
    }
    // Chunk 1 is looked up to show that the delete went past the first chunk.
    auto const no_chunk = raw.get_item("brinkel.com.brinkel:contoso::chunk::1");
    ASSERT_TRUE(no_chunk.has_value());
    EXPECT_FALSE(no_chunk->has_value());
    EXPECT_TRUE(store->delete_secret("contoso").has_value()) << "deleting nothing succeeds";
}

} // namespace
} // namespace brinkel::auth
