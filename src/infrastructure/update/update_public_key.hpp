#pragma once

#include <string_view>

namespace brinkel::update {

// The PEM Ed25519 public key that packages must verify against; empty when this build has none.
std::string_view update_public_key();

} // namespace brinkel::update
