/*
 * Answers a request target from the embedded assets by trying candidate paths in order until one
 * yields a body, either expanded or as the stored Brotli stream.
 */
#include "platform/assets/page_assets.hpp"

#include <array>
#include <map>
#include <mutex>

#include "platform/assets/asset_expansion.hpp"
#include "platform/assets/embedded_asset.hpp"

namespace brinkel {
namespace {

constexpr std::string_view page_shell = "index.html";

// Checked once per asset: the stored bytes are part of the program and never change.
bool stored_bytes_expand(EmbeddedAsset const& asset) {
    // The lock is held through the trial expansion, so concurrent first requests for an asset
    // expand it once. Keying by address relies on the table entries staying in place.
    static std::mutex mutex;
    static std::map<EmbeddedAsset const*, bool> checked;
    std::lock_guard lock(mutex);
    auto [entry, inserted] = checked.try_emplace(&asset, false);
    if (inserted) entry->second = asset_expands(asset);
    return entry->second;
}

std::optional<ServedAsset> serve_exactly(std::string const& key, platform::BodyCoding accepted) {
    auto const* asset = find_embedded_asset(key);
    if (asset == nullptr) return std::nullopt;
    bool const is_page = asset->content_type.starts_with("text/html");
    if (accepted == platform::BodyCoding::brotli) {
        // Without this check a broken stream would reach the client, while the expanding branch
        // below would move on to the next candidate.
        if (!stored_bytes_expand(*asset)) return std::nullopt;
        std::string stored(reinterpret_cast<char const*>(asset->stored.data()), asset->stored.size());
        return ServedAsset{asset->path, asset->content_type, std::move(stored), is_page, platform::BodyCoding::brotli};
    }
    auto body = expand_asset(*asset);
    if (!body) return std::nullopt;
    return ServedAsset{asset->path, asset->content_type, std::move(*body), is_page, platform::BodyCoding::identity};
}

} // namespace

std::optional<ServedAsset> serve_page_asset(std::string_view target, platform::BodyCoding accepted) {
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    while (path.starts_with('/')) path.remove_prefix(1);
    if (path.empty()) path = page_shell;

    std::string const base = "/" + std::string{path};
    // "/settings?tab=1" tries "/settings", "/settings.html", "/settings/index.html" and then
    // "/index.html".
    std::array const candidates{base, base + ".html", base + "/index.html", "/" + std::string{page_shell}};
    for (auto const& key : candidates) {
        if (auto served = serve_exactly(key, accepted)) return served;
    }
    return std::nullopt;
}

} // namespace brinkel
