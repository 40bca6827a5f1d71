/*
 * Adapts the embedded assets to the shells' page source interface, holding no state of its own: a
 * request goes to the asset lookup, whose result is repacked with an owned content type, and the
 * policy comes from the embedded script hashes.
 */
#include "platform/assets/embedded_page_source.hpp"

#include <utility>

#include "platform/assets/content_security_policy.hpp"
#include "platform/assets/page_assets.hpp"

namespace brinkel {

std::optional<platform::ServedPage> EmbeddedPageSource::serve(std::string_view target,
                                                             platform::BodyCoding accepted) const
{
    auto asset = serve_page_asset(target, accepted);
    if (!asset)
        return std::nullopt;
    return platform::ServedPage{std::string(asset->content_type), std::move(asset->body), asset->is_page, asset->coding};
}

std::string EmbeddedPageSource::content_security_policy(std::string_view page_origin) const
{
    return page_content_security_policy(page_origin);
}

} // namespace brinkel
