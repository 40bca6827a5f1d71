#include "platform/assets/page_assets.hpp"

#include <array>

#include "platform/assets/asset_expansion.hpp"
#include "platform/assets/embedded_asset.hpp"

namespace brinkel {
namespace {

constexpr std::string_view page_shell = "index.html";

std::optional<ServedAsset> serve_exactly(std::string const& key) {
    auto const* asset = find_embedded_asset(key);
    if (asset == nullptr) return std::nullopt;
    auto body = expand_asset(*asset);
    if (!body) return std::nullopt;
    return ServedAsset{asset->path, asset->content_type, std::move(*body), asset->content_type.starts_with("text/html")};
}

} // namespace

std::optional<ServedAsset> serve_page_asset(std::string_view target) {
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    while (path.starts_with('/')) path.remove_prefix(1);
    if (path.empty()) path = page_shell;

    std::string const base = "/" + std::string{path};
    std::array const candidates{base, base + ".html", base + "/index.html", "/" + std::string{page_shell}};
    for (auto const& key : candidates) {
        if (auto served = serve_exactly(key)) return served;
    }
    return std::nullopt;
}

} // namespace brinkel
