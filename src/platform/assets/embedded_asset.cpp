/*
 * Binary-searches the path-sorted asset table; a missing path lands on its successor or the end,
 * hence both checks.
 */
#include "platform/assets/embedded_asset.hpp"

#include <algorithm>

namespace brinkel {

EmbeddedAsset const* find_embedded_asset(std::string_view path) {
    auto const assets = embedded_assets();
    auto const found = std::ranges::lower_bound(assets, path, {}, &EmbeddedAsset::path);
    return found != assets.end() && found->path == path ? &*found : nullptr;
}

} // namespace brinkel
