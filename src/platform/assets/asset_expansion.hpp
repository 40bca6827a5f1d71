#pragma once
#include <optional>
#include <string>

#include "platform/assets/embedded_asset.hpp"

namespace brinkel {

// The asset's original bytes; none when the stored bytes do not decode to exactly its size.
std::optional<std::string> expand_asset(EmbeddedAsset const& asset);

// Whether expand_asset would answer, without keeping the expanded bytes.
bool asset_expands(EmbeddedAsset const& asset);

} // namespace brinkel
