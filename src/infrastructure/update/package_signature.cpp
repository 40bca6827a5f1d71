/*
 * Loads an Ed25519 public key from PEM text and checks Base64 signatures over package bytes with
 * OpenSSL. The constructor is private, so a verifier is first made by from_pem, after the key type
 * was checked. Verification only reads the shared key and makes its own digest context per call,
 * so one verifier can check any number of packages.
 */
#include "infrastructure/update/package_signature.hpp"

#include <cstdint>
#include <utility>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "support/base64.hpp"

namespace brinkel::update {

namespace {

// Length of the raw signature; its padded Base64 text has 88 characters, 22 groups of 4.
constexpr std::size_t ed25519_signature_size = 64;

std::unexpected<UpdaterFailure> signature_failure(std::string detail)
{
    return std::unexpected(UpdaterFailure{UpdaterFailureKind::signature, std::move(detail)});
}

} // namespace

UpdaterResult<PackageVerifier> PackageVerifier::from_pem(std::string_view pem)
{
    // The BIO reads directly from the memory of pem without copying it. The length is passed
    // along, so the view needs no terminating null.
    std::unique_ptr<BIO, decltype(&BIO_free)> const bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                          &BIO_free);
    if (!bio)
        return std::unexpected(UpdaterFailure{UpdaterFailureKind::other, "update key: out of memory"});
    std::shared_ptr<EVP_PKEY> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    // The smart pointer already owns the key here, so a key of the wrong type is freed on this
    // early return.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        ERR_clear_error();
        return std::unexpected(UpdaterFailure{UpdaterFailureKind::other, "update key: not an Ed25519 public key"});
    }
    return PackageVerifier(std::move(key));
}

UpdaterResult<void> PackageVerifier::verify(std::string_view package, std::string_view signature_base64) const
{
    auto const signature = base64_decode(signature_base64);
    if (!signature)
        return signature_failure("signature: not Base64");
    if (signature->size() != ed25519_signature_size)
        return signature_failure("signature: not 64 bytes");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> const context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1)
        return signature_failure("signature: the verifier could not start");
    // Ed25519 signs the message itself, in one call, with no digest of our choosing.
    int const verified = EVP_DigestVerify(context.get(), signature->data(), signature->size(),
                                          reinterpret_cast<unsigned char const*>(package.data()), package.size());
    // Only exactly 1 means success: OpenSSL returns 0 for a mismatch and may return a negative
    // value for other errors.
    if (verified != 1) {
        // What OpenSSL queued about it is of no use to the next caller on this thread.
        ERR_clear_error();
        return signature_failure("signature: does not verify");
    }
    return {};
}

} // namespace brinkel::update
