#pragma once

// A fake of the services the back end talks to, on 127.0.0.1 and a free port, all three
// under the one base address (organisation names never begin with "_"):
//   organisation service  <base>/<org>/_apis/...
//   profile and accounts  <base>/_apis/profile/profiles/me, <base>/_apis/accounts
//   Entra authority       <base>/<tenant>/oauth2/v2.0/{authorize,token}
// Requests are authorised as the real services do: "Basic" with ":" and a known PAT (for
// the organisations it was issued for), or "Bearer" with a token the fake authority issued
// or that was added. More endpoints (git, builds, work items) are added with route() before
// start(); their handlers check authorisation with authorized().
// Git: a project's repositories and its pull requests, project-wide or per repository, filtered
// by reviewer, creator and status, with "$top"/"$skip" when asked. A test changes the data of a
// running server through POST <base>/_fake/pullrequests (one pull request in the service's shape,
// added or put in place of the one with its id); only callers on 127.0.0.1 may.
// Review: one pull request's detail, iterations and their changes, file contents at the
// source and target commits, threads (listed, opened, answered), the reviewer vote (PUT),
// policy evaluations and the completion (PATCH, refused with 409 when the source commit is
// not the current one). Each pull request gets a generated review (changed files in folders
// with added and deleted lines, a discussion, passing policies) unless the fixture's
// "reviews" names one. Writes are logged: GET <base>/_fake/writes lists every POST, PUT and
// PATCH and DELETE (DELETE of the log itself clears it); POST <base>/_fake/completion-conflicts with
// {"pullRequestId": 7, "conflict": true} makes that pull request's completion answer a
// merge conflict.
// Creation: one repository by id, refs filtered by "filter" and "filterContains", pull
// requests by source and target ref, the commit comparison (ahead by one unless both heads
// are the same) and the creation POST, which adds an active pull request by the profile.
// POST <base>/_fake/creation-failures {"fail": true} makes the next creation create the pull
// request and then answer 503.
// Builds: see fake_builds.cpp.
// Work items: the fixture's "extra": {"workItems": {"types": [{"name", "color", "states":
// [{"name", "color", "category"}]}], "items": [work items in the service's shape, each with
// optional "comments" and "updates"]}} serves the types and states, WIQL (open states, "@Me"
// as the profile's id, unassigned), batch reads, one item (relations with $expand), its
// updates and comments (paged; comments newest first) and new comments, and the state change
// (PATCH with a revision test: a wrong revision answers 409). POST <base>/_fake/work-item-conflicts
// with {"id": 7, "conflict": true} makes the next state change of that item answer 409.
// Lost answers: while set, a write (POST, PUT, PATCH, DELETE) whose path matches a pattern is
// carried out and then its connection is closed without a byte of the answer. "kept-alive"
// keeps connections open between requests as usual, so a client may send the write on a
// connection it used before; "fresh" closes every connection after its answer, so each
// request arrives on a new one. POST <base>/_fake/lost-answers {"path": "/threads$",
// "connection": "kept-alive"} sets it, {"path": null} clears it.
// Requests no route answers get 404 and a line on stderr.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tests/fake_ado/fake_ado_fixture.hpp"

namespace brinkel::fake_ado {

// One request as it arrived; the Authorization value is kept for checks, never printed.
enum class LostAnswerConnection : std::uint8_t { kept_alive, fresh };

struct RecordedRequest {
    std::string method;
    std::string path; // decoded, without the query
    std::string query;
    std::string authorization;
    std::string body;
};

class FakeAdoServer {
public:
    using Handler = std::function<void(httplib::Request const&, httplib::Response&)>;

    explicit FakeAdoServer(FakeAdoFixture fixture = {});
    ~FakeAdoServer();
    FakeAdoServer(FakeAdoServer const&) = delete;
    FakeAdoServer& operator=(FakeAdoServer const&) = delete;

    // Routes of other areas; only before start(). `pattern` is an httplib path regex.
    void route(std::string method, std::string pattern, Handler handler);

    // Binds 127.0.0.1 on a free port and serves on a thread of its own until destroyed.
    // Port 0 lets the system choose; a chosen port that cannot be bound leaves the port 0.
    void start(std::uint16_t port = 0);
    std::uint16_t port() const { return port_; }
    std::string base_url() const; // "http://127.0.0.1:PORT"
    // The BRINKEL_TEST_ENDPOINTS value that points the program at this server.
    std::string endpoints_json() const;

    // The data; safe to change while serving.
    void set_fixture(FakeAdoFixture fixture);
    FakeAdoFixture fixture() const;
    void add_pat(FakePat pat);
    void add_access_token(std::string token);
    void set_profile(FakeProfile profile);
    void add_organization(FakeOrganization organization);
    // Adds a pull request or replaces the one with the same id.
    void put_pull_request(nlohmann::json pull_request);

    // Whether the request's Authorization may read `organization` (none: a request that
    // belongs to no organisation, such as the profile).
    bool authorized(httplib::Request const& request, std::optional<std::string_view> organization) const;

    // The next completion of the pull request answers a merge conflict while set.
    void set_completion_conflict(std::uint64_t pr_id, bool conflict);
    // While set, a vote on the pull request is applied and then answered with a 500, as
    // when the service fails after recording it.
    void set_vote_failure(std::uint64_t pr_id, bool fail);

    // `path_pattern`: an ECMAScript pattern searched in the decoded path, letter case ignored.
    void set_lost_answer(std::string path_pattern, LostAnswerConnection connection);
    void clear_lost_answer();
    // The client connections that brought requests to the services (not to /_fake) since the
    // start or the last clear_requests().
    std::size_t connections() const;

    std::vector<RecordedRequest> requests() const;
    // The POST, PUT, PATCH and DELETE requests to the services, in arrival order.
    std::vector<RecordedRequest> writes() const;
    std::size_t count_requests(std::string_view path_prefix) const;
    void clear_requests();

    // The authority's state: the codes and tokens it issued.
    std::size_t token_requests() const;
    std::string last_token_refusal() const;

private:
    void record(httplib::Request const& request);
    void after_routing(httplib::Request const& request, httplib::Response& response);
    void add_lost_answer_routes();
    void profile(httplib::Request const& request, httplib::Response& response);
    void accounts(httplib::Request const& request, httplib::Response& response);
    void projects(httplib::Request const& request, httplib::Response& response);
    void authorize(httplib::Request const& request, httplib::Response& response);
    void token(httplib::Request const& request, httplib::Response& response);
    void add_git_routes();
    void repositories(httplib::Request const& request, httplib::Response& response);
    void branches(httplib::Request const& request, httplib::Response& response);
    void pull_requests(httplib::Request const& request, httplib::Response& response, bool of_repository);
    void control_pull_request(httplib::Request const& request, httplib::Response& response);
    void add_creation_routes();
    void repository(httplib::Request const& request, httplib::Response& response);
    void compare_commits(httplib::Request const& request, httplib::Response& response);
    void create_pull_request(httplib::Request const& request, httplib::Response& response);
    void add_review_routes();
    // The pull request named by the path's organisation, repository and id; locked.
    struct Located {
        nlohmann::json* pull_request = nullptr;
        FakeProject const* project = nullptr;
        FakeRepository const* repository = nullptr;
    };
    Located locate_locked(httplib::Request const& request);
    // Checks the version and the authorisation, finds the pull request and answers about
    // it under the lock.
    void serve_pull_request(httplib::Request const& request, httplib::Response& response,
                            std::function<void(Located const&)> const& answer);
    // The live review data of a pull request, made on first use; locked.
    nlohmann::json& review_locked(nlohmann::json const& pull_request);
    void pull_request_detail(httplib::Request const& request, httplib::Response& response);
    void iterations(httplib::Request const& request, httplib::Response& response);
    void changes(httplib::Request const& request, httplib::Response& response);
    void item_content(httplib::Request const& request, httplib::Response& response);
    void threads(httplib::Request const& request, httplib::Response& response);
    void create_thread(httplib::Request const& request, httplib::Response& response);
    void reply_to_thread(httplib::Request const& request, httplib::Response& response);
    void put_reviewer(httplib::Request const& request, httplib::Response& response);
    void policy_evaluations(httplib::Request const& request, httplib::Response& response);
    void complete(httplib::Request const& request, httplib::Response& response);
    // POST {"pullRequestId": n, <flag>: true|false} from the loopback address sets the switch.
    void control_switch(httplib::Request const& request, httplib::Response& response, char const* flag,
                        std::set<std::uint64_t>& switched);
    void write_log(httplib::Request const& request, httplib::Response& response);
    void add_build_routes();
    // The fixture's "builds" part, made an object on first use; locked.
    nlohmann::json& builds_locked();
    nlohmann::json const* find_run_locked(std::uint64_t id);
    bool build_request_ok(httplib::Request const& request, httplib::Response& response);
    void add_work_item_routes();
    // The live work items, made from the fixture on first use; locked.
    nlohmann::json& work_items_locked();

    httplib::Server server_;
    std::uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    FakeAdoFixture fixture_;
    std::vector<RecordedRequest> requests_;
    nlohmann::json reviews_ = nlohmann::json::object(); // by pull request id
    std::set<std::uint64_t> completion_conflicts_;
    // How often each kind of list was read ("builds": one per poll cycle of build watching;
    // "pull-requests": one per list the program fetched).
    std::map<std::string, std::uint64_t, std::less<>> list_reads_;
    // Each pull request as a list serves it, by its place in the fixture, written on first use:
    // a list of thousands is otherwise mostly the writing of the same entries again. Dropped
    // whenever a pull request may have changed; locked.
    struct ServedText {
        FakeProject const* project = nullptr;
        std::string text;
    };
    std::vector<ServedText> served_texts_;
    std::set<std::uint64_t> vote_failures_;
    bool fail_next_creation_ = false;
    struct LostAnswer {
        std::string path_pattern;
        LostAnswerConnection connection;
    };
    std::optional<LostAnswer> lost_answer_;
    std::set<int> connections_; // by the client's port
    std::optional<nlohmann::json> work_items_;
    std::set<std::uint64_t> work_item_conflicts_;
    // Authorize requests seen, by the code handed out: the challenge and redirect address.
    struct PendingCode {
        std::string code;
        std::string challenge;
        std::string redirect_uri;
        std::string client_id;
    };
    std::vector<PendingCode> codes_;
    std::set<std::string> refresh_tokens_;
    std::size_t issued_ = 0;
    std::size_t token_requests_ = 0;
    std::string last_token_refusal_;
};

} // namespace brinkel::fake_ado
