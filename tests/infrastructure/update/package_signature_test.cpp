/*
 * Checks the signature gate an update package must pass. The first test signs a small script with
 * a fixture key, runs that signature and spoiled variants through one verifier, and expects a
 * single accepted row. The second feeds unusable key text to the same factory and expects no
 * verifier at all.
 */
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/update/package_signature.hpp"
#include "infrastructure/update/update_public_key.hpp"
#include "tests/infrastructure/update/update_test_keys.hpp"

namespace brinkel::update {
namespace {

using testing::sign_with;

TEST(PackageSignature, OnlyASignatureOfTheWholePackageByTheBuiltInKeyVerifies)
{
    std::string const package = "#!/bin/sh\necho 0.2.0\n";
    auto const good = sign_with("test_update_key.pem", package);
    ASSERT_FALSE(good.empty());
    std::string tampered = good;
    // Swapping one Base64 letter for another keeps the length and alphabet valid, so this row
    // tests the signature check and not the decoding. The condition guarantees a change even if
    // the letter was already 'A'.
    tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
    struct Row {
        std::string_view name;
        std::string package;
        std::string signature;
        bool verifies;
    };
    // In the too short row, 44 Base64 characters decode to 33 bytes, while an Ed25519 signature
    // has 64.
    Row const rows[] = {
        {"good", package, good, true},
        {"another package", package + "\n", good, false},
        {"changed signature", package, tampered, false},
        {"another key", package, sign_with("other_update_key.pem", package), false},
        {"not Base64", package, "not base64!", false},
        {"Base64 with white space", package, " " + good, false},
        {"too short", package, good.substr(0, 44), false},
        {"empty", package, "", false},
    };
    // A test build carries the fixtures' test key as its built-in key.
    auto const verifier = PackageVerifier::from_pem(update_public_key());
    ASSERT_TRUE(verifier) << verifier.error().detail;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const verified = verifier->verify(row.package, row.signature);
        EXPECT_EQ(verified.has_value(), row.verifies);
        if (!verified) {
            EXPECT_EQ(verified.error().kind, UpdaterFailureKind::signature);
        }
    }
}

TEST(PackageSignature, AKeyOtherThanAnEd25519PublicKeyIsRefused)
{
    // X25519 is a key of the same curve, but for key agreement, not signatures.
    auto const x25519 = testing::fixture_text("x25519_key.pub.pem");
    // An empty fixture would merely repeat the empty key case below and pass without testing
    // X25519.
    ASSERT_FALSE(x25519.empty());
    for (std::string_view const pem : {std::string_view(""), std::string_view("garbage"), std::string_view(x25519)}) {
        auto const verifier = PackageVerifier::from_pem(pem);
        ASSERT_FALSE(verifier);
        EXPECT_EQ(verifier.error().kind, UpdaterFailureKind::other);
    }
}

} // namespace
} // namespace brinkel::update
