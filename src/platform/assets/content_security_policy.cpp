/*
 * Builds the content security policy text for pages of one origin. Styles may be inline, but an
 * inline script runs only if its hash is among the sources; the page variant passes in those of
 * the embedded build.
 */
#include "platform/assets/content_security_policy.hpp"

#include <fmt/format.h>
#include <iterator>

#include "platform/assets/embedded_asset.hpp"

namespace brinkel {

std::string content_security_policy(std::string_view page_origin, std::span<std::string_view const> hash_sources) {
    std::string scripts = "'self'";
    // Each source brings its own leading space: one source 'sha256-x' gives "script-src 'self'
    // 'sha256-x'", and an empty span leaves 'self' alone.
    for (auto const source : hash_sources) fmt::format_to(std::back_inserter(scripts), " {}", source);
    return fmt::format("default-src 'self'; "
                       "script-src {}; "
                       "style-src 'self' 'unsafe-inline'; "
                       "img-src 'self' data: https://*.dev.azure.com https://*.visualstudio.com; "
                       "connect-src 'self' {} https://dev.azure.com https://*.dev.azure.com "
                       "https://app.vssps.visualstudio.com https://login.microsoftonline.com; "
                       "font-src 'self'; "
                       "object-src 'none'; "
                       "base-uri 'self'; "
                       "frame-ancestors 'none'",
                       scripts, page_origin);
}

std::string page_content_security_policy(std::string_view page_origin) {
    return content_security_policy(page_origin, embedded_global_hash_sources());
}

} // namespace brinkel
