#pragma once

#include <memory>
#include <string_view>

#include "domain/updater.hpp"

struct evp_pkey_st;

namespace brinkel::update {

// The Ed25519 public key that every package must be signed with.
class PackageVerifier {
public:
    // Reads a PEM public key; anything but an Ed25519 key is refused (kind `other`).
    static UpdaterResult<PackageVerifier> from_pem(std::string_view pem);

    // The signature is the standard, padded Base64 of the 64 signature bytes over the whole
    // package; any other form, or a signature that does not verify, is kind `signature`.
    UpdaterResult<void> verify(std::string_view package, std::string_view signature_base64) const;

private:
    explicit PackageVerifier(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) { }
    std::shared_ptr<evp_pkey_st> key_;
};

} // namespace brinkel::update
