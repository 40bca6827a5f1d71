/*
 * Seals and opens cache payloads with one AES-256-GCM key per cipher object. The key comes from
 * the secret store or is random for the session, and the local copy is wiped once the cipher holds
 * its own. Sealing makes a new context for each payload; opening splits the stored bytes, borrows
 * a keyed context from the cipher's pool, and gives it back only after the tag has matched. The
 * pool has its own mutex, so const ciphers can be shared between threads.
 */
#include "infrastructure/cache/payload_cipher.hpp"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "infrastructure/cache/base64_failure.hpp"
#include "domain/white_space.hpp"
#include "support/base64.hpp"
#include "support/random.hpp"

namespace brinkel::cache {

namespace {

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

AppError encryption_failed() { return AppError::cache_unavailable("캐시 암호화 실패"); }
// One error for every step of opening, so a caller cannot tell altered bytes from a wrong key or a
// wrong cache key.
AppError decryption_failed() { return AppError::cache_unavailable("캐시 복호화 실패"); }

// OpenSSL takes lengths as int. Leaving out the tag's 16 bytes keeps the size plus a tag within
// INT_MAX as well.
bool fits_int(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX) - cache_tag_size; }

} // namespace

// Held through a pointer because a mutex cannot be moved, while the cipher can. The contexts in it
// carry the expanded key and belong to the pool until they are taken.
struct CachePayloadCipher::SpareContexts {
    // Enough for the threads that read at once; more are made and freed as needed.
    static constexpr std::size_t kept = 8;

    std::mutex mutex;
    std::vector<EVP_CIPHER_CTX*> contexts;

    ~SpareContexts()
    {
        for (auto* const context : contexts)
            EVP_CIPHER_CTX_free(context);
    }
};

// Takes over the caller's reference to the algorithm, which the destructor frees, and copies the
// key.
CachePayloadCipher::CachePayloadCipher(evp_cipher_st* algorithm, std::span<std::uint8_t const, cache_key_size> key)
    : algorithm_(algorithm), spare_(std::make_unique<SpareContexts>())
{
    std::copy(key.begin(), key.end(), key_.begin());
}

EVP_CIPHER_CTX* CachePayloadCipher::take_decryption_context() const
{
    // A moved-from cipher keeps nothing, and its fresh contexts fail for want of an algorithm.
    if (spare_) {
        std::lock_guard lock(spare_->mutex);
        if (!spare_->contexts.empty()) {
            auto* const context = spare_->contexts.back();
            spare_->contexts.pop_back();
            return context;
        }
    }
    Context context(EVP_CIPHER_CTX_new());
    // Sets the algorithm and key but no nonce; open_sealed_cache_payload supplies a nonce for each
    // read.
    if (!context || EVP_DecryptInit_ex2(context.get(), algorithm_, key_.data(), nullptr, nullptr) != 1)
        return nullptr;
    return context.release();
}

void CachePayloadCipher::give_back_decryption_context(EVP_CIPHER_CTX* context) const
{
    if (spare_) {
        std::lock_guard lock(spare_->mutex);
        // With eight already kept, a ninth context is freed below, after the lock is released.
        if (spare_->contexts.size() < SpareContexts::kept) {
            spare_->contexts.push_back(context);
            return;
        }
    }
    EVP_CIPHER_CTX_free(context);
}

Result<CachePayloadCipher> CachePayloadCipher::create(std::span<std::uint8_t const, cache_key_size> key)
{
    // Fetched once: an implicit fetch on every operation would look the algorithm up anew.
    EVP_CIPHER* algorithm = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (algorithm == nullptr)
        return std::unexpected(encryption_failed());
    return CachePayloadCipher(algorithm, key);
}

// Moving an array only copies it, so the key in the source must be wiped. The null left in its
// algorithm makes its destructor free nothing.
CachePayloadCipher::CachePayloadCipher(CachePayloadCipher&& other) noexcept
    : algorithm_(std::exchange(other.algorithm_, nullptr)), key_(other.key_), spare_(std::move(other.spare_))
{
    OPENSSL_cleanse(other.key_.data(), other.key_.size());
}

CachePayloadCipher& CachePayloadCipher::operator=(CachePayloadCipher&& other) noexcept
{
    // Without this test, self-assignment would free the algorithm still in use and wipe the only
    // copy of the key.
    if (this != &other) {
        EVP_CIPHER_free(algorithm_);
        algorithm_ = std::exchange(other.algorithm_, nullptr);
        key_ = other.key_;
        // Drops the old pool, whose contexts are keyed with the replaced key and must not serve
        // the new one.
        spare_ = std::move(other.spare_);
        OPENSSL_cleanse(other.key_.data(), other.key_.size());
    }
    return *this;
}

CachePayloadCipher::~CachePayloadCipher()
{
    EVP_CIPHER_free(algorithm_);
    // OPENSSL_cleanse is used because a plain memset just before the object dies may be optimized
    // away.
    OPENSSL_cleanse(key_.data(), key_.size());
}

Result<CachePayloadCipher> load_cache_cipher(SecretStore& secrets)
{
    // A store that fails returns its error here. Only a successful answer of "no such secret"
    // leads to a new key, so a passing failure does not replace the existing one.
    auto stored = TRY(secrets.get_secret(cache_key_secret_name));
    std::array<std::uint8_t, cache_key_size> key{};
    if (stored) {
        auto const text = trim_white_space(*stored);
        auto decoded = base64_decode(text, Base64Alphabet::standard, Base64Padding::padded);
        if (!decoded)
            return std::unexpected(AppError::cache_unavailable("키 디코딩 실패: " + describe_base64_failure(text)));
        // A key of 32 bytes is 44 Base64 characters, the last one padding. Text that decodes to
        // another length is refused, not replaced, since a new key could not open what the old one
        // sealed.
        if (decoded->size() != cache_key_size)
            return std::unexpected(AppError::cache_unavailable("캐시 암호화 키 길이가 올바르지 않습니다"));
        std::copy(decoded->begin(), decoded->end(), key.begin());
        OPENSSL_cleanse(decoded->data(), decoded->size());
    } else {
        fill_random_bytes(key);
        std::string text = base64_encode(std::span<std::uint8_t const>(key));
        auto saved = secrets.set_secret(cache_key_secret_name, text);
        OPENSSL_cleanse(text.data(), text.size());
        // No cipher is made from a key that was not saved: the next run could not open its
        // payloads.
        if (!saved) {
            OPENSSL_cleanse(key.data(), key.size());
            return std::unexpected(std::move(saved).error());
        }
    }
    auto cipher = CachePayloadCipher::create(key);
    OPENSSL_cleanse(key.data(), key.size());
    return cipher;
}

Result<CachePayloadCipher> session_cache_cipher()
{
    std::array<std::uint8_t, cache_key_size> key{};
    fill_random_bytes(key);
    auto cipher = CachePayloadCipher::create(key);
    OPENSSL_cleanse(key.data(), key.size());
    return cipher;
}

Result<std::string> encrypt_cache_payload(CachePayloadCipher const& cipher, std::string_view cache_key,
                                          std::string plaintext)
{
    // Taken before the move, which leaves plaintext unspecified.
    std::size_t const size = plaintext.size();
    if (!fits_int(size) || !fits_int(cache_key.size()))
        return std::unexpected(encryption_failed());
    std::string stored = std::move(plaintext);
    // Shifts the text up to make room in front. For 100 bytes of text the result is 128: nonce at
    // 0 to 11, ciphertext at 12 to 111, tag at 112 to 127.
    stored.insert(0, cache_nonce_size, '\0');
    stored.append(cache_tag_size, '\0');
    auto* const nonce = reinterpret_cast<std::uint8_t*>(stored.data());
    // A new nonce for each payload, because repeating one under the same key breaks GCM's secrecy
    // and its tag.
    fill_random_bytes(std::span(nonce, cache_nonce_size));

    Context context(EVP_CIPHER_CTX_new());
    // The associated-data call, the one with a null output, sets this too. The body call then
    // overwrites it, so the sum checked below counts text only.
    int written = 0;
    int finished = 0;
    std::uint8_t* const body = nonce + cache_nonce_size;
    // GCM encrypts in place: the ciphertext overwrites the text it comes from.
    bool const sealed =
        context && EVP_EncryptInit_ex2(context.get(), cipher.algorithm(), cipher.key().data(), nonce, nullptr) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &written, reinterpret_cast<std::uint8_t const*>(cache_key.data()),
                          static_cast<int>(cache_key.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), body, &written, body, static_cast<int>(size)) == 1 &&
        EVP_EncryptFinal_ex(context.get(), body + written, &finished) == 1 &&
        static_cast<std::size_t>(written + finished) == size &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(cache_tag_size), body + size) == 1;
    // A failure part way can leave plain text in the buffer, so all of it is wiped before it is
    // freed.
    if (!sealed) {
        OPENSSL_cleanse(stored.data(), stored.size());
        return std::unexpected(encryption_failed());
    }
    return stored;
}

Result<SealedCachePayload> split_sealed_cache_payload(std::span<std::uint8_t const> stored)
{
    // Up to 12 bytes is reported as a damaged record, 13 to 27 as failed decryption. From 28 on
    // the split works, and exactly 28 is an empty text.
    if (stored.size() <= cache_nonce_size)
        return std::unexpected(AppError::cache_unavailable("캐시 레코드가 손상되었습니다"));
    if (stored.size() < cache_nonce_size + cache_tag_size || !fits_int(stored.size()))
        return std::unexpected(decryption_failed());
    std::size_t const text_size = stored.size() - cache_nonce_size - cache_tag_size;
    SealedCachePayload sealed;
    std::copy_n(stored.begin(), cache_nonce_size, sealed.nonce.begin());
    std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(cache_nonce_size + text_size), cache_tag_size,
                sealed.tag.begin());
    sealed.body.assign(reinterpret_cast<char const*>(stored.data() + cache_nonce_size), text_size);
    return sealed;
}

Result<std::string> open_sealed_cache_payload(CachePayloadCipher const& cipher, std::string_view cache_key,
                                              SealedCachePayload&& sealed)
{
    if (!fits_int(sealed.body.size()) || !fits_int(cache_key.size()))
        return std::unexpected(decryption_failed());
    // GCM decrypts in place: the ciphertext buffer becomes the plain text.
    auto* const text = reinterpret_cast<std::uint8_t*>(sealed.body.data());
    int const size = static_cast<int>(sealed.body.size());
    // Owned here until it is released below, so a failed read frees the context instead of
    // returning it to the pool.
    Context context(cipher.take_decryption_context());
    int written = 0;
    int finished = 0;
    // The null algorithm and key keep those already in the context. The associated data must come
    // before the ciphertext, and the tag must be set before the final call, which is where it is
    // checked; until then the text is unverified.
    bool const opened =
        context
        && EVP_DecryptInit_ex2(context.get(), nullptr, nullptr, sealed.nonce.data(), nullptr) == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &written, reinterpret_cast<std::uint8_t const*>(cache_key.data()),
                             static_cast<int>(cache_key.size())) == 1
        && EVP_DecryptUpdate(context.get(), text, &written, text, size) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(cache_tag_size), sealed.tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(), text + written, &finished) == 1 && written + finished == size;
    if (!opened) {
        // Nothing unauthenticated is left behind, and a context that failed is not used again.
        OPENSSL_cleanse(sealed.body.data(), sealed.body.size());
        return std::unexpected(decryption_failed());
    }
    cipher.give_back_decryption_context(context.release());
    // sealed is a named parameter, so without the move the whole text would be copied.
    return std::move(sealed.body);
}

Result<std::string> decrypt_cache_payload(CachePayloadCipher const& cipher, std::string_view cache_key,
                                          std::span<std::uint8_t const> stored)
{
    return open_sealed_cache_payload(cipher, cache_key, TRY(split_sealed_cache_payload(stored)));
}

} // namespace brinkel::cache
