// The Entra authority of the fake: the authorize endpoint sends the browser straight back
// to the redirect address with a code, and the token endpoint trades a code (with the
// verifier whose S256 challenge it was shown) or a refresh token it issued for new tokens,
// which the fake's other endpoints then accept as Bearer tokens.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/base64.hpp"
#include "support/sha256.hpp"
#include "tests/fake_ado/fake_ado_server.hpp"

namespace brinkel::fake_ado {
namespace {

// The PKCE form of the challenge: the 32-byte digest becomes 43 characters in the URL-safe
// alphabet without padding. Another alphabet or padding would make a correct verifier fail the
// comparison in token().
std::string s256(std::string_view verifier)
{
    auto const digest = sha256(verifier);
    return base64_encode(std::span<std::uint8_t const>(digest.data(), digest.size()), Base64Alphabet::url_safe,
                         Base64Padding::unpadded);
}

// An absent field reads as empty, so the checks in token() refuse it like a wrong value.
std::string form_value(httplib::Params const& form, char const* key)
{
    auto const found = form.find(key);
    return found == form.end() ? std::string() : found->second;
}

} // namespace

// A malformed request gets a plain 400 and no redirect, as the redirect address may itself be what
// is wrong. A good one leaves a pending code behind for token() to redeem.
void FakeAdoServer::authorize(httplib::Request const& request, httplib::Response& response)
{
    std::string const redirect_uri = request.get_param_value("redirect_uri");
    std::string const state = request.get_param_value("state");
    bool const well_formed = request.get_param_value("response_type") == "code"
                             && request.get_param_value("code_challenge_method") == "S256"
                             && !request.get_param_value("code_challenge").empty()
                             && redirect_uri.starts_with("http://localhost:");
    if (!well_formed) {
        response.status = 400;
        response.set_content("malformed authorize request", "text/plain");
        return;
    }
    std::lock_guard lock(mutex_);
    // Codes and tokens draw on the same counter: a first sign-in gets "fake-code-1", and trading
    // it gives "fake-access-2" and "fake-refresh-2".
    std::string code = "fake-code-" + std::to_string(++issued_);
    // The challenge, redirect address and client id are kept with the code, because token() must
    // see the same ones again.
    codes_.push_back({code, request.get_param_value("code_challenge"), redirect_uri,
                      request.get_param_value("client_id")});
    response.set_redirect(redirect_uri + "?code=" + code + "&state=" + state);
}

void FakeAdoServer::token(httplib::Request const& request, httplib::Response& response)
{
    httplib::Params form;
    httplib::detail::parse_query_text(request.body, form);
    std::lock_guard lock(mutex_);
    // Counts refused requests too.
    ++token_requests_;
    // The client sees the same invalid_grant answer whatever went wrong; the real reason is kept
    // for the test to read. Callers must return right after it.
    auto const refusal = [&](std::string why) {
        last_token_refusal_ = std::move(why);
        response.status = 400;
        response.set_content(R"({"error":"invalid_grant","error_description":"AADSTS70000: refused by the fake"})",
                             "application/json");
    };
    if (request.has_header("Authorization"))
        return refusal("a token request carried an Authorization header");
    std::string const grant = form_value(form, "grant_type");
    if (grant == "authorization_code") {
        auto const found = std::find_if(codes_.begin(), codes_.end(),
                                        [&](auto const& pending) { return pending.code == form_value(form, "code"); });
        if (found == codes_.end())
            return refusal("unknown code");
        // Copied first, because the erase ends the iterator's life. The code goes before the
        // checks, so it works once even if one of them fails.
        PendingCode const pending = *found;
        codes_.erase(found);
        if (form_value(form, "redirect_uri") != pending.redirect_uri)
            return refusal("redirect address differs");
        if (form_value(form, "client_id") != pending.client_id)
            return refusal("client id differs");
        if (s256(form_value(form, "code_verifier")) != pending.challenge)
            return refusal("the verifier does not match the challenge");
    } else if (grant == "refresh_token") {
        auto const found = refresh_tokens_.find(form_value(form, "refresh_token"));
        if (found == refresh_tokens_.end())
            return refusal("unknown refresh token");
        // A refresh token is good for one use; the answer below carries its successor.
        refresh_tokens_.erase(found);
    } else {
        return refusal("unknown grant type");
    }
    std::size_t const serial = ++issued_;
    std::string access = "fake-access-" + std::to_string(serial);
    std::string refresh = "fake-refresh-" + std::to_string(serial);
    // This is what makes the new token count at the other endpoints, which check against the
    // fixture.
    fixture_.access_tokens.push_back(access);
    refresh_tokens_.insert(refresh);
    // An empty reason therefore means that the latest token request succeeded, or that none was
    // refused yet.
    last_token_refusal_.clear();
    response.set_content(nlohmann::json{{"token_type", "Bearer"},
                                        {"expires_in", 3599},
                                        {"access_token", access},
                                        {"refresh_token", refresh}}
                             .dump(),
                         "application/json");
}

// Takes the lock because the server may be counting on another thread while the test asks.
std::size_t FakeAdoServer::token_requests() const
{
    std::lock_guard lock(mutex_);
    return token_requests_;
}

// Returns a copy made under the lock, so a later request cannot change it in the caller's hands.
std::string FakeAdoServer::last_token_refusal() const
{
    std::lock_guard lock(mutex_);
    return last_token_refusal_;
}

} // namespace brinkel::fake_ado
