/*
 * Checks the values and requests a sign-in is made of, without running one: the random state, the
 * verifier with its challenge, the authorize address and the token request. Fixed inputs are
 * compared with complete expected texts, while random values are checked by length, alphabet,
 * decodability and uniqueness. Order and encoding are part of the expectations, so a
 * harmless-looking reordering of parameters fails too.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/authorize_url.hpp"
#include "infrastructure/auth/entra_pkce/entra_endpoints.hpp"
#include "infrastructure/auth/entra_pkce/pkce_values.hpp"
#include "infrastructure/auth/entra_pkce/token_exchange.hpp"
#include "support/base64.hpp"
#include "tests/infrastructure/entra/entra_test_support.hpp"

namespace brinkel::auth {
namespace {

// Rejects "+", "/" and "=", which plain Base64 may contain. An empty text passes, so callers check
// the length separately.
bool is_url_safe_unpadded(std::string const& text)
{
    for (char const c : text) {
        bool const allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                             || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

TEST(PkceValues, ChallengeIsTheS256TransformOfRfc7636AppendixB)
{
    // A published pair fixes both the hash and its encoding; a check against the code's own output
    // would miss an error shared by both sides.
    EXPECT_EQ(pkce_challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(PkceValues, FreshValuesHaveTheirLengthsAlphabetAndRandomness)
{
    std::set<std::string> seen;
    for (int round = 0; round < 32; ++round) {
        SCOPED_TRACE(round);
        auto const state = pkce_new_state();
        auto const pair = pkce_new_verifier_and_challenge();
        // The lengths follow from 6 bits a character: 16 bytes give 22, 48 bytes give exactly 64,
        // and the 32 bytes of a SHA-256 digest give 43.
        EXPECT_EQ(state.size(), 22u);
        EXPECT_EQ(pair.verifier.size(), 64u);
        EXPECT_EQ(pair.challenge.size(), 43u);
        EXPECT_TRUE(is_url_safe_unpadded(state));
        EXPECT_TRUE(is_url_safe_unpadded(pair.verifier));
        EXPECT_TRUE(is_url_safe_unpadded(pair.challenge));
        EXPECT_TRUE(pair.challenge == pkce_challenge_for(pair.verifier)) << "challenge does not match its verifier";
        // The verifier is 48 whole bytes, the state 16: both decode without loose bits.
        EXPECT_TRUE(base64_decode(pair.verifier, Base64Alphabet::url_safe, Base64Padding::unpadded));
        // 22 characters hold 132 bits, four more than 16 bytes need, so this checks the unused
        // tail as well.
        EXPECT_TRUE(base64_decode(state, Base64Alphabet::url_safe, Base64Padding::unpadded));
        // States and verifiers share one set, so a value repeated across the two kinds is noticed
        // as well. Challenges are left out because they follow from the verifiers.
        seen.insert(state);
        seen.insert(pair.verifier);
    }
    // 32 rounds with two values each make 64 distinct entries; one repeat would leave 63.
    EXPECT_EQ(seen.size(), 64u) << "random values repeated";
}

TEST(AuthorizeUrl, CarriesTheNineQueryPairsInOrder)
{
    // The space in the client id is there to show the encoding: it must come out as "+".
    EntraConfig const config{.client_id = "client id", .tenant = "contoso.onmicrosoft.com"};
    // The verifier must stay out of the browser's address; comparing the whole text below proves
    // that it does.
    PkcePair const pair{.verifier = "unused", .challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"};
    auto const url = pkce_authorize_url("https://login.example.test", config, pair, "St4te_-x",
                                        pkce_redirect_uri(53124));
    ASSERT_TRUE(url) << url.error().text();
    // Colons and slashes inside values become %3A and %2F, while the "-" and "_" of the state pass
    // unchanged.
    EXPECT_EQ(*url,
              "https://login.example.test/contoso.onmicrosoft.com/oauth2/v2.0/authorize"
              "?client_id=client+id"
              "&response_type=code"
              "&redirect_uri=http%3A%2F%2Flocalhost%3A53124%2Fcallback"
              "&response_mode=query"
              "&scope=499b84ac-1321-427f-aa17-267ca6975798%2F.default+offline_access"
              "&state=St4te_-x"
              "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
              "&code_challenge_method=S256"
              "&prompt=select_account");
}

TEST(AuthorizeUrl, DefaultsToTheProcessAuthority)
{
    EntraConfig const config{.client_id = "c", .tenant = "organizations"};
    // Uses the overload without an authority. Just the part after the host is compared, so the
    // test does not depend on which authority the process uses.
    auto const url = pkce_authorize_url(config, PkcePair{"v", "ch"}, "s", "http://localhost:1/callback");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->find("/organizations/oauth2/v2.0/authorize?client_id=c&") != std::string::npos) << *url;
}

TEST(AuthorizeUrl, RefusesAnAuthorityThatIsNoWebAddress)
{
    struct Row {
        std::string_view authority;
        std::string_view message;
    };
    // Each row breaks a different part: no scheme, no host, a space within the host, and a port
    // above the maximum of 65535.
    Row const rows[] = {
        {"login.example.test", "authorize URL 구성 실패: relative URL without a base"},
        {"https://", "authorize URL 구성 실패: empty host"},
        {"https://bad host", "authorize URL 구성 실패: invalid domain character"},
        {"https://example.test:99999", "authorize URL 구성 실패: invalid port number"},
    };
    EntraConfig const config{.client_id = "c", .tenant = "organizations"};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.authority);
        auto const url = pkce_authorize_url(row.authority, config, PkcePair{"v", "ch"}, "s", "http://localhost:1/callback");
        ASSERT_FALSE(url);
        EXPECT_EQ(url.error().kind(), AppErrorKind::internal);
        // The exact text is compared because the kind is the same for all four rows and could not
        // tell one cause from another.
        EXPECT_EQ(url.error().text(), row.message);
    }
}

TEST(TokenRequest, PostsTheSixFormPairsInOrderWithoutAuthorization)
{
    // The tenant mixes upper and lower case to show that it enters the path unchanged.
    EntraConfig const config{.client_id = "cid", .tenant = "0f3a54c2-1b2c-4d5e-8f90-ABCDEF012345"};
    auto const request = pkce_token_request("http://127.0.0.1:9", config, "the-code", "http://localhost:7/callback",
                                            "the-verifier");
    EXPECT_EQ(request.method, http::HttpMethod::post);
    EXPECT_EQ(request.url, "http://127.0.0.1:9/0f3a54c2-1b2c-4d5e-8f90-ABCDEF012345/oauth2/v2.0/token");
    EXPECT_FALSE(request.authorization.has_value());
    EXPECT_TRUE(request.headers.empty());
    // The answer's size is capped by the request itself, so the limit applies whichever transport
    // sends it.
    EXPECT_EQ(request.max_body_bytes, std::optional<std::size_t>(token_answer_limit));
    auto const* form = std::get_if<http::FormBody>(&request.body);
    ASSERT_NE(form, nullptr);
    // Values are in plain form here: the scope keeps its slash and space, which the authorize
    // address writes as %2F and "+".
    http::TextPairs const expected{
        {"client_id", "cid"},
        {"grant_type", "authorization_code"},
        {"code", "the-code"},
        {"redirect_uri", "http://localhost:7/callback"},
        {"scope", "499b84ac-1321-427f-aa17-267ca6975798/.default offline_access"},
        {"code_verifier", "the-verifier"},
    };
    // The sizes must match before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(form->pairs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(form->pairs[i].first, expected[i].first);
        testing::expect_same_secret(form->pairs[i].second, expected[i].second, "value");
    }
}

} // namespace
} // namespace brinkel::auth
