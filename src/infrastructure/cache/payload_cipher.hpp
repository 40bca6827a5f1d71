#pragma once

// AES-256-GCM over each cache payload. Stored layout: 12-byte nonce, ciphertext, 16-byte
// tag; the row's cache key is the associated data, so a payload only opens under the key
// it was written for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/secret_store.hpp"
#include "support/result.hpp"

struct evp_cipher_st;
struct evp_cipher_ctx_st;

namespace brinkel::cache {

inline constexpr std::string_view cache_key_secret_name = "@cache";
inline constexpr std::size_t cache_nonce_size = 12;
inline constexpr std::size_t cache_tag_size = 16;
inline constexpr std::size_t cache_key_size = 32;
// What sealing adds: a payload whose string has this much room to spare is sealed without
// moving to a larger buffer.
inline constexpr std::size_t cache_sealing_room = cache_nonce_size + cache_tag_size;

// Immutable once made; safe to use from any thread at once. Keeps a few decryption contexts
// with the key already expanded, so that a read sets only its nonce.
class CachePayloadCipher {
public:
    static Result<CachePayloadCipher> create(std::span<std::uint8_t const, cache_key_size> key);

    CachePayloadCipher(CachePayloadCipher&& other) noexcept;
    CachePayloadCipher& operator=(CachePayloadCipher&& other) noexcept;
    CachePayloadCipher(CachePayloadCipher const&) = delete;
    CachePayloadCipher& operator=(CachePayloadCipher const&) = delete;
    ~CachePayloadCipher();

    evp_cipher_st const* algorithm() const { return algorithm_; }
    std::span<std::uint8_t const, cache_key_size> key() const { return key_; }

    // A context keyed for decryption, or null when none can be made; give it back when done.
    evp_cipher_ctx_st* take_decryption_context() const;
    void give_back_decryption_context(evp_cipher_ctx_st* context) const;

private:
    struct SpareContexts;

    CachePayloadCipher(evp_cipher_st* algorithm, std::span<std::uint8_t const, cache_key_size> key);

    evp_cipher_st* algorithm_ = nullptr;
    std::array<std::uint8_t, cache_key_size> key_{};
    std::unique_ptr<SpareContexts> spare_;
};

// Reads the key under "@cache", or makes one and stores it there on first use. A stored
// key that does not decode is left alone: repairing it is the user's decision.
Result<CachePayloadCipher> load_cache_cipher(SecretStore& secrets);
// A fresh key kept nowhere but in the cipher: what it seals no later run can open.
Result<CachePayloadCipher> session_cache_cipher();

// The payload is bytes; JSON text is carried in a std::string. Sealed in the plain text's own
// buffer (nonce, ciphertext, tag), so that a large row needs no second buffer of its size.
Result<std::string> encrypt_cache_payload(CachePayloadCipher const& cipher, std::string_view cache_key,
                                          std::string plaintext);
inline std::span<std::uint8_t const> sealed_bytes(std::string const& sealed)
{
    return {reinterpret_cast<std::uint8_t const*>(sealed.data()), sealed.size()};
}
Result<std::string> decrypt_cache_payload(CachePayloadCipher const& cipher, std::string_view cache_key,
                                          std::span<std::uint8_t const> stored);

// A stored payload taken apart, its ciphertext already in the buffer that becomes the plain
// text: a read copies the row once and decrypts in place.
struct SealedCachePayload {
    std::array<std::uint8_t, cache_nonce_size> nonce{};
    std::array<std::uint8_t, cache_tag_size> tag{};
    std::string body;
};

// Fails as decryption would for bytes too short to hold a nonce and a tag.
Result<SealedCachePayload> split_sealed_cache_payload(std::span<std::uint8_t const> stored);
Result<std::string> open_sealed_cache_payload(CachePayloadCipher const& cipher, std::string_view cache_key,
                                              SealedCachePayload&& sealed);

} // namespace brinkel::cache
