/*
 * Runs an HTTP server on a loopback port that plays the authorize and token endpoints of a
 * sign-in. An authorize request leaves its tenant, challenge, redirect address and client id in
 * the object and is redirected with a fixed code; a token request is then compared with those
 * stored values, so the authorize request has to come first, and a later one replaces what an
 * earlier one stored. Handlers run on server threads while the test reads the counters, so both
 * sides take the same mutex.
 */
#include "tests/infrastructure/entra/fake_authority.hpp"

#include "infrastructure/auth/entra_pkce/entra_endpoints.hpp"
#include "infrastructure/auth/entra_pkce/pkce_values.hpp"

namespace brinkel::auth::testing {
namespace {

// A missing key reads as an empty string, so a comparison with a required value fails without a
// separate presence check.
std::string param(httplib::Params const& params, char const* key)
{
    auto const found = params.find(key);
    return found == params.end() ? std::string() : found->second;
}

} // namespace

FakeAuthority::FakeAuthority()
{
    // The first capture group is the tenant segment, which the handlers read as matches[1].
    server_.Get(R"(/([^/]+)/oauth2/v2\.0/authorize)",
                [this](httplib::Request const& request, httplib::Response& response) { authorize(request, response); });
    server_.Post(R"(/([^/]+)/oauth2/v2\.0/token)",
                 [this](httplib::Request const& request, httplib::Response& response) { token(request, response); });
    // The port is bound before the thread starts, so base() already gives the real port when the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

FakeAuthority::~FakeAuthority()
{
    // stop() ends the listening loop; joining first would wait on it forever, and destroying a
    // thread that is still joinable terminates the process.
    server_.stop();
    thread_.join();
}

std::string FakeAuthority::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

int FakeAuthority::authorize_requests() const
{
    std::lock_guard lock(mutex_);
    return authorize_requests_;
}

int FakeAuthority::token_requests() const
{
    std::lock_guard lock(mutex_);
    return token_requests_;
}

std::string FakeAuthority::last_refusal() const
{
    std::lock_guard lock(mutex_);
    return last_refusal_;
}

void FakeAuthority::authorize(httplib::Request const& request, httplib::Response& response)
{
    std::lock_guard lock(mutex_);
    ++authorize_requests_;
    bool const well_formed = param(request.params, "response_type") == "code"
                             && param(request.params, "response_mode") == "query"
                             && param(request.params, "code_challenge_method") == "S256"
                             && param(request.params, "scope") == entra_devops_scope
                             && param(request.params, "prompt") == "select_account";
    // The values are stored before the verdict is used, because the error redirect needs the
    // redirect address too.
    tenant_ = request.matches[1];
    challenge_ = param(request.params, "code_challenge");
    redirect_uri_ = param(request.params, "redirect_uri");
    client_id_ = param(request.params, "client_id");
    std::string const state = param(request.params, "state");
    if (!well_formed) {
        response.set_redirect(redirect_uri_ + "?error=invalid_request&error_description=malformed&state=" + state);
        return;
    }
    response.set_redirect(redirect_uri_ + "?code=" + std::string(issued_code) + "&state=" + state
                          + "&session_state=fake-session");
}

void FakeAuthority::token(httplib::Request const& request, httplib::Response& response)
{
    // The pairs come from the body alone, so values placed in the query string of the token
    // address do not count.
    httplib::Params form;
    httplib::detail::parse_query_text(request.body, form);
    std::lock_guard lock(mutex_);
    ++token_requests_;
    // Expects the mutex to be held. The client sees the same 400 answer for each cause; the exact
    // reason goes to last_refusal_ for the test's failure output.
    auto const refuse = [&](std::string why) {
        last_refusal_ = std::move(why);
        response.status = 400;
        response.set_content(R"({"error":"invalid_grant","error_description":"AADSTS54005: refused"})",
                             "application/json");
    };
    if (request.matches[1] != tenant_)
        return refuse("tenant differs from the authorize request's");
    if (request.has_header("Authorization"))
        return refuse("the code exchange carried an Authorization header");
    // The comparison is exact, so a value with a charset suffix is refused as well.
    if (request.get_header_value("Content-Type") != "application/x-www-form-urlencoded")
        return refuse("not a form body");
    if (param(form, "grant_type") != "authorization_code")
        return refuse("wrong grant type");
    if (param(form, "client_id") != client_id_)
        return refuse("client id differs");
    if (param(form, "code") != issued_code)
        return refuse("unknown code");
    if (param(form, "redirect_uri") != redirect_uri_)
        return refuse("redirect address differs");
    if (param(form, "scope") != entra_devops_scope)
        return refuse("wrong scope");
    if (pkce_challenge_for(param(form, "code_verifier")) != challenge_)
        return refuse("the verifier does not match the challenge");
    // Drops the reason left by an earlier refused request, so an empty text means the latest
    // exchange succeeded.
    last_refusal_.clear();
    response.set_content(R"({"token_type":"Bearer","expires_in":3599,"access_token":")" + std::string(access_token)
                             + R"(","refresh_token":")" + std::string(refresh_token) + R"("})",
                         "application/json");
}

} // namespace brinkel::auth::testing
