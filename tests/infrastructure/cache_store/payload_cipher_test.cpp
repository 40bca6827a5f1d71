#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/payload_cipher.hpp"
#include "support/base64.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"

namespace brinkel::cache {
namespace {

using testing::make_test_cipher;

std::string stored_key(InMemorySecretStore& store)
{
    auto value = store.get_secret("@cache");
    return value && *value ? **value : std::string("<none>");
}

TEST(CacheKeyLoading, FirstUseCreatesAKeyThatLaterLoadsReuse)
{
    InMemorySecretStore store;
    auto first = load_cache_cipher(store);
    ASSERT_TRUE(first) << app_error_message(first.error());

    std::string const text = stored_key(store);
    ASSERT_EQ(text.size(), 44u);
    auto const decoded = base64_decode(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 32u);

    // A restart loads the same entry: what the first cipher sealed, the second opens.
    auto sealed = encrypt_cache_payload(*first, "pr:list:acme:web:all", "[1,2,3]");
    ASSERT_TRUE(sealed);
    auto second = load_cache_cipher(store);
    ASSERT_TRUE(second);
    EXPECT_EQ(stored_key(store), text);
    auto opened = decrypt_cache_payload(*second, "pr:list:acme:web:all", sealed_bytes(*sealed));
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, "[1,2,3]");
}

TEST(CacheKeyLoading, StoredKeyTexts)
{
    std::string const good = base64_encode(std::string(32, '\x07'));
    struct Row {
        std::string name;
        std::string stored;
        std::string error_prefix; // empty: loads
    };
    std::vector<Row> const rows = {
        {"plain", good, ""},
        {"trailing line feed", good + "\n", ""},
        {"surrounding spaces", "  " + good + "\t ", ""},
        {"no-break space around", "\xC2\xA0" + good + "\xE3\x80\x80", ""},
        {"16 bytes", base64_encode(std::string(16, '\x07')), "캐시 암호화 키 길이가 올바르지 않습니다"},
        {"outside the alphabet", good.substr(0, 10) + "." + good.substr(11), "키 디코딩 실패: Invalid symbol 46, offset 10."},
        {"without its fill", good.substr(0, 43), "키 디코딩 실패: "},
        {"url-safe alphabet", base64_encode(std::string(32, '\xfb'), Base64Alphabet::url_safe), "키 디코딩 실패: "},
        {"stray low bits", good.substr(0, 42) + "B=", "키 디코딩 실패: Invalid last symbol 66, offset 42."},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        InMemorySecretStore store;
        ASSERT_TRUE(store.set_secret("@cache", row.stored));
        auto cipher = load_cache_cipher(store);
        if (row.error_prefix.empty()) {
            ASSERT_TRUE(cipher) << app_error_message(cipher.error());
        } else {
            ASSERT_FALSE(cipher);
            EXPECT_EQ(cipher.error().kind(), AppErrorKind::cache_unavailable);
            EXPECT_TRUE(std::string(cipher.error().text()).starts_with(row.error_prefix)) << cipher.error().text();
            constexpr std::string_view decode_prefix = "키 디코딩 실패: ";
            if (row.error_prefix.starts_with(decode_prefix)) {
                EXPECT_GT(cipher.error().text().size(), decode_prefix.size()) << "the decoder's reason is missing";
            }
        }
        // A bad key is never repaired behind the user's back.
        EXPECT_EQ(stored_key(store), row.stored);
    }
}

TEST(CacheKeyLoading, StoreFailuresPassThroughUnchanged)
{
    InMemorySecretStore store;
    store.set_failure(AppError::internal("보안 저장소 오류: locked"));
    auto cipher = load_cache_cipher(store);
    ASSERT_FALSE(cipher);
    EXPECT_EQ(cipher.error(), AppError::internal("보안 저장소 오류: locked"));
    store.set_failure(std::nullopt);
    EXPECT_EQ(store.size(), 0u);
}

TEST(PayloadCipher, SealsWithAFreshNonceAndTheStoredLayout)
{
    auto const cipher = make_test_cipher();
    std::string const plaintext = R"([{"id":7,"title":"Fix the build"}])";
    auto first = encrypt_cache_payload(cipher, "build:list:acme:web:*", plaintext);
    auto second = encrypt_cache_payload(cipher, "build:list:acme:web:*", plaintext);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->size(), plaintext.size() + 28);
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(std::equal(first->begin(), first->begin() + 12, second->begin()));
    std::string const body(first->begin() + 12, first->end() - 16);
    EXPECT_EQ(body.find("Fix the build"), std::string::npos);
    for (auto const* sealed : {&*first, &*second}) {
        auto opened = decrypt_cache_payload(cipher, "build:list:acme:web:*", sealed_bytes(*sealed));
        ASSERT_TRUE(opened);
        EXPECT_EQ(*opened, plaintext);
    }
}

TEST(PayloadCipher, EmptyPlaintextRoundTrips)
{
    auto const cipher = make_test_cipher();
    auto sealed = encrypt_cache_payload(cipher, "k", "");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->size(), 28u);
    auto opened = decrypt_cache_payload(cipher, "k", sealed_bytes(*sealed));
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, "");
}

TEST(PayloadCipher, OpensOnlyUnderItsOwnCacheKeyAndKey)
{
    auto const cipher = make_test_cipher();
    auto sealed = encrypt_cache_payload(cipher, "pr:detail:acme:repo:1", "{}");
    ASSERT_TRUE(sealed);

    auto moved = decrypt_cache_payload(cipher, "pr:detail:acme:repo:2", sealed_bytes(*sealed));
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), AppError::cache_unavailable("캐시 복호화 실패"));

    InMemorySecretStore other_store;
    auto other = load_cache_cipher(other_store);
    ASSERT_TRUE(other);
    auto foreign = decrypt_cache_payload(*other, "pr:detail:acme:repo:1", sealed_bytes(*sealed));
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error(), AppError::cache_unavailable("캐시 복호화 실패"));
}

TEST(PayloadCipher, EveryFlippedByteIsRefused)
{
    auto const cipher = make_test_cipher();
    auto sealed = encrypt_cache_payload(cipher, "org:projects:acme", "[\"web\"]");
    ASSERT_TRUE(sealed);
    for (std::size_t i = 0; i < sealed->size(); ++i) {
        SCOPED_TRACE(i);
        auto damaged = *sealed;
        damaged[i] ^= 0x01;
        auto opened = decrypt_cache_payload(cipher, "org:projects:acme", sealed_bytes(damaged));
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), AppError::cache_unavailable("캐시 복호화 실패"));
    }
}

// Decryption contexts are kept and reused: each open must start from its own nonce, key and
// tag whatever came before it on that context, a refused one included, from any thread.
TEST(PayloadCipher, ReusedContextsOpenEachPayloadOnItsOwn)
{
    auto cipher = make_test_cipher();
    constexpr int threads = 4;
    constexpr int rounds = 40;
    std::vector<std::string> keys;
    std::vector<std::string> sealed;
    for (int t = 0; t < threads; ++t) {
        keys.push_back("pr:list:acme:web:" + std::to_string(t));
        auto one = encrypt_cache_payload(cipher, keys.back(), std::string(100 + t * 37, static_cast<char>('a' + t)));
        ASSERT_TRUE(one);
        sealed.push_back(std::move(*one));
    }
    CachePayloadCipher const moved = std::move(cipher);
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::string damaged = sealed[static_cast<std::size_t>(t)];
            damaged.back() ^= 0x01;
            for (int round = 0; round < rounds; ++round) {
                auto const& key = keys[static_cast<std::size_t>(t)];
                if (decrypt_cache_payload(moved, key, sealed_bytes(damaged)))
                    ++wrong;
                // Another thread's payload under this thread's key.
                if (decrypt_cache_payload(moved, key, sealed_bytes(sealed[static_cast<std::size_t>((t + 1) % threads)])))
                    ++wrong;
                auto opened = decrypt_cache_payload(moved, key, sealed_bytes(sealed[static_cast<std::size_t>(t)]));
                if (!opened || *opened != std::string(100 + t * 37, static_cast<char>('a' + t)))
                    ++wrong;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(PayloadCipher, ShortStoredPayloads)
{
    auto const cipher = make_test_cipher();
    for (std::size_t size : {0u, 1u, 12u, 13u, 20u, 27u}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> const stored(size, 0x5A);
        auto opened = decrypt_cache_payload(cipher, "k", stored);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), AppError::cache_unavailable(size <= 12 ? "캐시 레코드가 손상되었습니다" : "캐시 복호화 실패"));
    }
}

} // namespace
} // namespace brinkel::cache
