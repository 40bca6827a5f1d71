/*
 * Runs an HTTP server on the loopback address that answers profile, account and project queries
 * from an in-memory fixture and records what was asked. The constructor installs the shared
 * handlers and the first routes; start() adds the others, binds and listens on a second thread,
 * which the destructor stops and joins. Handlers run on the server's threads while tests use the
 * setters and readers from their own, so both sides take mutex_ around the shared data. That mutex
 * is not recursive, and authorized() and record() lock it themselves, so a handler must call them
 * before it takes the lock.
 */
#include "tests/fake_ado/fake_ado_server.hpp"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "support/base64.hpp"
#include "tests/fake_ado/fake_lookup.hpp"

namespace brinkel::fake_ado {
namespace {

bool api_version_ok(httplib::Request const& request)
{
    return request.get_param_value("api-version") == "7.1";
}

} // namespace

FakeAdoServer::FakeAdoServer(FakeAdoFixture fixture) : fixture_(std::move(fixture))
{
    // cpp-httplib closes a connection after five requests by default; the services keep theirs.
    server_.set_keep_alive_max_count(1000);
    // After routing, so that the body is read, and before the answer leaves.
    server_.set_post_routing_handler([this](httplib::Request const& request, httplib::Response& response) {
        // Recorded before the answer leaves, so a test that has received its answer already finds
        // the request in requests().
        record(request);
        after_routing(request, response);
    });
    // A request no route knows is a request the fake lacks: say so where a test run shows it.
    server_.set_logger([](httplib::Request const& request, httplib::Response const& response) {
        if (response.status == 404 && !response.has_header(known_not_found_header))
            std::fprintf(stderr, "fake_ado: 404 %s %s\n", request.method.c_str(), request.target.c_str());
    });
    server_.Get("/_apis/profile/profiles/me",
                [this](auto const& request, auto& response) { profile(request, response); });
    server_.Get("/_apis/accounts", [this](auto const& request, auto& response) { accounts(request, response); });
    server_.Get(R"(/([^/]+)/oauth2/v2\.0/authorize)",
                [this](auto const& request, auto& response) { authorize(request, response); });
    server_.Post(R"(/([^/]+)/oauth2/v2\.0/token)",
                 [this](auto const& request, auto& response) { token(request, response); });
}

FakeAdoServer::~FakeAdoServer()
{
    // A server that was never started has no thread to end. Otherwise the join has to finish
    // before the members go, because the handlers use them through this.
    if (thread_.joinable()) {
        server_.stop();
        thread_.join();
    }
}

// Method names are matched in upper case, and a name outside these five registers nothing. Where
// patterns overlap, the one registered first for a method answers.
void FakeAdoServer::route(std::string method, std::string pattern, Handler handler)
{
    if (method == "GET")
        server_.Get(pattern, std::move(handler));
    else if (method == "POST")
        server_.Post(pattern, std::move(handler));
    else if (method == "PUT")
        server_.Put(pattern, std::move(handler));
    else if (method == "PATCH")
        server_.Patch(pattern, std::move(handler));
    else if (method == "DELETE")
        server_.Delete(pattern, std::move(handler));
}

void FakeAdoServer::start(std::uint16_t port)
{
    // Registered last, so the routes of other areas under an organisation win.
    add_work_item_routes();
    add_review_routes();
    add_git_routes();
    add_creation_routes();
    add_build_routes();
    add_lost_answer_routes();
    // The first character of the organization may not be an underscore, so
    // "/contoso/_apis/projects" matches and "/_fake/_apis/projects" does not.
    server_.Get(R"(/([^/_][^/]*)/_apis/projects)",
                [this](auto const& request, auto& response) { projects(request, response); });
    if (port == 0)
        port_ = static_cast<std::uint16_t>(server_.bind_to_any_port("127.0.0.1"));
    else if (server_.bind_to_port("127.0.0.1", port))
        port_ = port;
    // Binding is done before the thread exists, so port() and base_url() are settled once start()
    // returns and the caller need not wait for the listener.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

std::string FakeAdoServer::base_url() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string FakeAdoServer::endpoints_json() const
{
    // Only the organization base ends in a slash. The port is part of all three values and is 0
    // until start() has bound one, so ask for them afterwards.
    return nlohmann::json{
        {"organization_base", base_url() + "/"},
        {"profile_base", base_url()},
        {"authority", base_url()},
    }
        .dump();
}

void FakeAdoServer::set_fixture(FakeAdoFixture fixture)
{
    std::lock_guard lock(mutex_);
    fixture_ = std::move(fixture);
    // These texts are kept by place in the fixture, so after the swap they would show pull
    // requests of the old one.
    served_texts_.clear();
}

FakeAdoFixture FakeAdoServer::fixture() const
{
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller gets a snapshot that later changes do
    // not touch.
    return fixture_;
}

void FakeAdoServer::add_pat(FakePat pat)
{
    std::lock_guard lock(mutex_);
    fixture_.pats.push_back(std::move(pat));
}

void FakeAdoServer::add_access_token(std::string token)
{
    std::lock_guard lock(mutex_);
    fixture_.access_tokens.push_back(std::move(token));
}

void FakeAdoServer::set_profile(FakeProfile profile)
{
    std::lock_guard lock(mutex_);
    fixture_.profile = std::move(profile);
}

void FakeAdoServer::add_organization(FakeOrganization organization)
{
    std::lock_guard lock(mutex_);
    fixture_.organizations.push_back(std::move(organization));
}

bool FakeAdoServer::authorized(httplib::Request const& request, std::optional<std::string_view> organization) const
{
    std::string const header = request.get_header_value("Authorization");
    std::lock_guard lock(mutex_);
    if (header.starts_with("Bearer ")) {
        // A known bearer token is good for every organization; the argument plays no part on this
        // path.
        std::string_view const token = std::string_view(header).substr(7);
        return std::find(fixture_.access_tokens.begin(), fixture_.access_tokens.end(), token)
               != fixture_.access_tokens.end();
    }
    if (!header.starts_with("Basic "))
        return false;
    auto const decoded = base64_decode(std::string_view(header).substr(6));
    // The user name must be empty: ":abc" yields the token "abc", while "user:abc" is refused. The
    // test for empty data has to precede the look at the first byte.
    if (!decoded || decoded->empty() || (*decoded)[0] != ':')
        return false;
    std::string const token(decoded->begin() + 1, decoded->end());
    for (auto const& pat : fixture_.pats) {
        if (pat.token != token)
            continue;
        // The first entry with this token decides, even if a later one repeats it with other
        // organizations. A token limited to "contoso" still passes when no organization is asked
        // about, as for the profile.
        if (!organization || !pat.organizations)
            return true;
        return std::find(pat.organizations->begin(), pat.organizations->end(), *organization)
               != pat.organizations->end();
    }
    return false;
}

void FakeAdoServer::record(httplib::Request const& request)
{
    std::string query;
    // The query is cut from the raw target, so it stays percent-encoded while the path is decoded:
    // "/a?x=%20" records "x=%20". Without a question mark it is empty.
    if (auto const question = request.target.find('?'); question != std::string::npos)
        query = request.target.substr(question + 1);
    std::lock_guard lock(mutex_);
    requests_.push_back({request.method, request.path, std::move(query), request.get_header_value("Authorization"),
                         request.body});
}

std::vector<RecordedRequest> FakeAdoServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeAdoServer::count_requests(std::string_view path_prefix) const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [&](auto const& request) {
        // A plain text prefix, not a whole segment: "/_apis/acc" counts "/_apis/accounts" too, and
        // an empty prefix counts every recorded request.
        return std::string_view(request.path).starts_with(path_prefix);
    }));
}

void FakeAdoServer::clear_requests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
    // Cleared together with the requests, so both describe the same span of time.
    connections_.clear();
}

void FakeAdoServer::profile(httplib::Request const& request, httplib::Response& response)
{
    if (!api_version_ok(request) || !authorized(request, std::nullopt))
        return refuse(response);
    std::lock_guard lock(mutex_);
    nlohmann::json body{{"id", fixture_.profile.id},
                        {"displayName", fixture_.profile.display_name},
                        {"emailAddress", "fake.user@example.com"},
                        {"coreRevision", 1647},
                        {"timeStamp", "2014-05-12T22:23:07.727+00:00"},
                        {"revision", 1647}};
    // Without an alias the key is left out of the answer, not sent as null.
    if (fixture_.profile.public_alias)
        body["publicAlias"] = *fixture_.profile.public_alias;
    answer_json(response, body);
}

void FakeAdoServer::accounts(httplib::Request const& request, httplib::Response& response)
{
    if (!api_version_ok(request) || !authorized(request, std::nullopt))
        return refuse(response);
    std::lock_guard lock(mutex_);
    // The alias wins over the id when there is one: with id "u1" and alias "a1", memberId "a1"
    // gets the list and "u1" gets an empty one with a normal status, not an error.
    std::string const expected_member = fixture_.profile.public_alias.value_or(fixture_.profile.id);
    if (request.get_param_value("memberId") != expected_member)
        return answer_json(response, nlohmann::json{{"value", nlohmann::json::array()}});
    nlohmann::json value = nlohmann::json::array();
    for (auto const& organization : fixture_.organizations) {
        nlohmann::json entry{{"accountId", organization.id}, {"accountName", organization.name},
                             {"properties", nlohmann::json::object()}};
        if (organization.uri)
            entry["accountUri"] = *organization.uri;
        value.push_back(std::move(entry));
    }
    answer_json(response, nlohmann::json{{"count", value.size()}, {"value", value}});
}

void FakeAdoServer::projects(httplib::Request const& request, httplib::Response& response)
{
    // Routes are matched against the decoded path, so the captured name can be compared directly
    // with the names in the fixture.
    std::string const organization = request.matches[1];
    if (!api_version_ok(request) || !authorized(request, organization))
        return refuse(response);
    std::lock_guard lock(mutex_);
    for (auto const& candidate : fixture_.organizations) {
        // The first organization with this name answers, and one without projects gives an empty
        // list with count 0.
        if (candidate.name != organization)
            continue;
        nlohmann::json value = nlohmann::json::array();
        for (auto const& project : candidate.projects)
            value.push_back({{"id", project.id},
                             {"name", project.name},
                             {"url", "https://dev.azure.com/" + organization + "/_apis/projects/" + project.id},
                             {"state", "wellFormed"},
                             {"revision", 411},
                             {"visibility", "private"},
                             {"lastUpdateTime", "2014-05-12T22:23:07.727Z"}});
        return answer_json(response, nlohmann::json{{"count", value.size()}, {"value", value}});
    }
    // Reached only with valid credentials: a token limited to other organizations was refused
    // above, so an unknown name gives 404 just to callers allowed to ask for it.
    answer_json(response, nlohmann::json{{"message", "organization not found"}}, 404);
}

} // namespace brinkel::fake_ado
