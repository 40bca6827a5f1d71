/*
 * Compares the Content-Security-Policy text built from an origin and a list of script hashes with
 * its exact expected form, then checks that the policy for the GTK page origin admits the script
 * embedded in the program.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/assets/content_security_policy.hpp"
#include "platform/assets/embedded_asset.hpp"

namespace brinkel {
namespace {

TEST(ContentSecurityPolicy, WritesTheNineDirectivesWithOurOrigin) {
    std::string_view const hashes[] = {"'sha256-a'", "'sha256-b'"};
    EXPECT_EQ(content_security_policy("http://127.0.0.1:4711", hashes),
              "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: https://*.dev.azure.com https://*.visualstudio.com; "
              "connect-src 'self' http://127.0.0.1:4711 https://dev.azure.com https://*.dev.azure.com "
              "https://app.vssps.visualstudio.com https://login.microsoftonline.com; font-src 'self'; "
              "object-src 'none'; base-uri 'self'; frame-ancestors 'none'");
}

TEST(ContentSecurityPolicy, PagePolicyAllowsTheEmbeddedScript) {
    auto const policy = page_content_security_policy(gtk_page_origin);
    auto const sources = embedded_global_hash_sources();
    ASSERT_FALSE(sources.empty());
    // The closing semicolon makes the search fail if another source follows the first hash in
    // script-src.
    auto const script_src = "script-src 'self' " + std::string{sources[0]} + ";";
    EXPECT_NE(policy.find(script_src), std::string::npos) << policy;
    // The trailing space shows that the origin ends there and that a further source follows it.
    EXPECT_NE(policy.find("connect-src 'self' brinkel://app "), std::string::npos) << policy;
}

} // namespace
} // namespace brinkel
