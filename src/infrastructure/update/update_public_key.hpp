#pragma once

#include <string_view>

namespace brinkel::update {

// The PEM Ed25519 public key that packages must verify against; empty when this build has none.
std::string_view update_public_key();

// The release manifest a build without test hooks updates from, as its packager named it;
// empty when none was named.
std::string_view release_manifest_address();

} // namespace brinkel::update
