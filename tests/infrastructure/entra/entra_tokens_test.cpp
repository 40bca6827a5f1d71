/*
 * Checks how a token endpoint's JSON body becomes tokens with an absolute expiry, and which bodies
 * are refused. The time of reading is passed in, so every expiry can be compared exactly without a
 * real clock.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/entra_tokens.hpp"
#include "tests/infrastructure/entra/entra_test_support.hpp"

namespace brinkel::auth {
namespace {

using namespace std::chrono_literals;
using testing::expect_same_secret;

// A fixed instant; with expires_in 4999 the expiry must be exactly 4999 seconds after it.
std::chrono::system_clock::time_point const read_at = std::chrono::system_clock::time_point{} + 1'700'000'000s;

TEST(TokenResponse, ReadsTokensAndAnAbsoluteExpiry)
{
    auto const tokens = parse_token_response(
        R"({"token_type":"Bearer","access_token":"fake-access","refresh_token":"fake-refresh","expires_in":4999})",
        read_at);
    ASSERT_TRUE(tokens) << tokens.error().text();
    expect_same_secret(tokens->access_token, "fake-access", "access token");
    ASSERT_TRUE(tokens->refresh_token.has_value());
    expect_same_secret(*tokens->refresh_token, "fake-refresh", "refresh token");
    EXPECT_EQ(tokens->expires_at, read_at + 4999s);
}

TEST(TokenResponse, WithoutExpiresInLastsAnHourAndWithoutRefreshTokenHasNone)
{
    // Only the access token is required: a missing lifetime counts as 3600 seconds, and a missing
    // refresh token stays absent.
    auto const tokens = parse_token_response(R"({"access_token":"a"})", read_at);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->expires_at, read_at + 3600s);
    EXPECT_FALSE(tokens->refresh_token.has_value());
}

TEST(TokenResponse, RefusesWhatDoesNotRead)
{
    struct Row {
        std::string_view name;
        std::string_view body;
    };
    // The last lifetime is the largest unsigned 64-bit number: valid JSON, but beyond what the
    // clock's time point can hold, so it has to be refused rather than overflow.
    Row const rows[] = {
        {"no access token", R"({"refresh_token":"r","expires_in":5})"},
        {"not JSON", "<html></html>"},
        {"negative lifetime", R"({"access_token":"a","expires_in":-1})"},
        {"lifetime past any clock", R"({"access_token":"a","expires_in":18446744073709551615})"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const tokens = parse_token_response(row.body, read_at);
        ASSERT_FALSE(tokens);
        // Broken JSON and unusable values share one kind and one text prefix.
        EXPECT_EQ(tokens.error().kind(), AppErrorKind::mapping_failed);
        EXPECT_TRUE(tokens.error().text().starts_with("token response: ")) << tokens.error().text();
    }
}

} // namespace
} // namespace brinkel::auth
