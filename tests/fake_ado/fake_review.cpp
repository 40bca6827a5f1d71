// The review part of the fake: one pull request's detail, changes, file contents, threads,
// votes, policies and completion, and the write log and completion switch of the tests.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/rfc3339.hpp"
#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/fake_ado/fake_lookup.hpp"
#include "tests/fake_ado/fake_review_data.hpp"

namespace brinkel::fake_ado {
namespace {

// The organisation, then the repository and the pull request id.
constexpr char const* pr_route = R"(/([^/_][^/]*)/_apis/git/repositories/([^/]+)/pull[Rr]equests/(\d+))";

// A prefix is enough here: "7.1" and "7.1-preview.1" both pass, "7.0" and a missing version do
// not. The policy and creation routes compare the whole text instead.
bool git_version_ok(httplib::Request const& request)
{
    return request.get_param_value("api-version").starts_with("7.1");
}

// The index must name a group the route matches with digits only, as std::stoull throws on text
// without a number. In the pull request routes group 3 is the pull request, group 4 an iteration
// or a thread.
std::uint64_t number_at(httplib::Request const& request, std::size_t index)
{
    return std::stoull(std::string(request.matches[index]));
}

// The cast settles the precision, since the tick of the system clock differs between platforms.
std::string now_text()
{
    return format_rfc3339_utc(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

// Works on a stored pull request and on a request body alike, which lets complete compare the two.
// The first argument must be an object, because value() throws on other types.
std::string commit_of(nlohmann::json const& pull_request, char const* which)
{
    return text_at(pull_request.value(which, nlohmann::json::object()), "commitId");
}

// With exceptions off, a body that does not parse gives a discarded value instead of a throw.
// Callers therefore test is_object() before they read a field.
nlohmann::json body_json(httplib::Request const& request)
{
    return nlohmann::json::parse(request.body, nullptr, false);
}

// Ids are unique within the given list only, so comment ids start again at 1 in each thread. Ids 1
// and 3 give 4, an empty list gives 1, and an item without an id counts as 0.
std::uint64_t next_id(nlohmann::json const& items)
{
    std::uint64_t highest = 0;
    for (auto const& item : items)
        highest = std::max(highest, item.value("id", std::uint64_t{0}));
    return highest + 1;
}

// The type is tested before the value is read, so a missing vote (null), a text and a fraction
// such as 5.5 are turned down rather than converted. 10.0 is turned down as well, as JSON reads it
// as a floating point number.
bool is_vote(nlohmann::json const& vote)
{
    if (!vote.is_number_integer())
        return false;
    auto const value = vote.get<std::int64_t>();
    return value == 10 || value == 5 || value == 0 || value == -5 || value == -10;
}

// Letter case counts, so "Squash" is not accepted.
bool is_merge_strategy(std::string const& word)
{
    return word == "noFastForward" || word == "squash" || word == "rebase" || word == "rebaseMerge";
}

} // namespace

// The pull request paths carry no project; locate_locked finds it through the repository. Since
// pr_route already has three groups, a group added behind it is number 4, which changes,
// reply_to_thread and put_reviewer rely on.
void FakeAdoServer::add_review_routes()
{
    std::string const pr = pr_route;
    // Turns a member function into a route handler. The member pointer is copied into the inner
    // lambda, because the handler is called long after this function has returned.
    auto const bind = [this](auto member) { return [this, member](auto const& request, auto& response) { (this->*member)(request, response); }; };
    server_.Get(pr, bind(&FakeAdoServer::pull_request_detail));
    server_.Patch(pr, bind(&FakeAdoServer::complete));
    server_.Get(pr + "/iterations", bind(&FakeAdoServer::iterations));
    server_.Get(pr + R"(/iterations/(\d+)/changes)", bind(&FakeAdoServer::changes));
    server_.Get(pr + "/threads", bind(&FakeAdoServer::threads));
    server_.Post(pr + "/threads", bind(&FakeAdoServer::create_thread));
    server_.Post(pr + R"(/threads/(\d+)/comments)", bind(&FakeAdoServer::reply_to_thread));
    server_.Put(pr + "/reviewers/([^/]+)", bind(&FakeAdoServer::put_reviewer));
    server_.Get(R"(/([^/_][^/]*)/_apis/git/repositories/([^/]+)/items)", bind(&FakeAdoServer::item_content));
    server_.Get(R"(/([^/_][^/]*)/([^/]+)/_apis/policy/evaluations)", bind(&FakeAdoServer::policy_evaluations));
    server_.Get("/_fake/writes", bind(&FakeAdoServer::write_log));
    server_.Delete("/_fake/writes", bind(&FakeAdoServer::write_log));
    // The set is handed over by reference without the lock; control_switch takes mutex_ before it
    // touches it.
    server_.Post("/_fake/completion-conflicts", [this](auto const& request, auto& response) {
        control_switch(request, response, "conflict", completion_conflicts_);
    });
    server_.Post("/_fake/vote-failures", [this](auto const& request, auto& response) {
        control_switch(request, response, "fail", vote_failures_);
    });
}

namespace {

// Switching the same way twice changes nothing. The caller must hold mutex_, which guards both
// sets.
void flip(std::set<std::uint64_t>& switched, std::uint64_t pr_id, bool on)
{
    if (on)
        switched.insert(pr_id);
    else
        switched.erase(pr_id);
}

} // namespace

// Does from code what "/_fake/completion-conflicts" does over HTTP. The switch stays on until it
// is turned off, unlike the creation failure, which is used up by one request.
void FakeAdoServer::set_completion_conflict(std::uint64_t pr_id, bool conflict)
{
    std::lock_guard lock(mutex_);
    flip(completion_conflicts_, pr_id, conflict);
}

// While this is on, put_reviewer still records the vote and then answers 500, so a test can tell a
// lost answer from a lost vote.
void FakeAdoServer::set_vote_failure(std::uint64_t pr_id, bool fail)
{
    std::lock_guard lock(mutex_);
    flip(vote_failures_, pr_id, fail);
}

// Returns copies, so the caller can go through them without the lock while the server records
// further requests. Calls to the control paths are left out, as they belong to the test and not to
// the client under test.
std::vector<RecordedRequest> FakeAdoServer::writes() const
{
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (auto const& request : requests_)
        if ((request.method == "POST" || request.method == "PUT" || request.method == "PATCH" || request.method == "DELETE")
            && !request.path.starts_with("/_fake/"))
            out.push_back(request);
    return out;
}

// The common frame of the handlers for one pull request. The answer runs with mutex_ held, which
// keeps the pointers in Located valid and makes a check and the change after it one step. It must
// therefore use the _locked helpers and the members directly, not functions such as writes() or
// set_vote_failure() that take mutex_ themselves.
void FakeAdoServer::serve_pull_request(httplib::Request const& request, httplib::Response& response,
                                       std::function<void(Located const&)> const& answer)
{
    if (!git_version_ok(request) || !authorized(request, std::string(request.matches[1])))
        return refuse(response);
    std::lock_guard lock(mutex_);
    auto const found = locate_locked(request);
    if (found.pull_request == nullptr)
        return answer_not_found(response, "pull request not found");
    // The answer may change the pull request (a vote, a completion).
    served_texts_.clear();
    answer(found);
}

// The caller must hold mutex_ and keep it while it uses the result, which points into fixture_.
// The pull request pointer is not const, as votes and completions write through it. If the id, the
// repository or the organisation does not fit, the result is empty and its null pull request
// becomes a 404.
FakeAdoServer::Located FakeAdoServer::locate_locked(httplib::Request const& request)
{
    std::string const org = request.matches[1];
    std::string const repo = request.matches[2];
    std::uint64_t const id = number_at(request, 3);
    for (auto& pull_request : fixture_.pull_requests) {
        // The search goes on after a mismatch, so two entries with the same id are told apart by
        // the repository in the path.
        if (id_of(pull_request) != id)
            continue;
        std::string const repo_id = text_at(pull_request.value("repository", nlohmann::json::object()), "id");
        for (auto const& repository : fixture_.repositories) {
            // The entry's own repository is matched by id, the one in the path by id or name. For
            // a repository with id "r1" and name "Web", both "R1" and "web" find it.
            if (!iequal(repository.id, repo_id) || !(iequal(repository.id, repo) || iequal(repository.name, repo)))
                continue;
            if (FakeProject const* project = find_project(fixture_, org, repository.project))
                return {&pull_request, project, &repository};
        }
    }
    return {};
}

// Builds the review on first use and returns the stored one from then on, so threads added through
// the reference are still there at the next request. The fixture's own review is only read. The
// reference may be used only while mutex_ is held.
nlohmann::json& FakeAdoServer::review_locked(nlohmann::json const& pull_request)
{
    std::string const key = std::to_string(id_of(pull_request));
    if (!reviews_.contains(key)) {
        nlohmann::json review = default_review(pull_request);
        // A merge patch replaces just the members the fixture names: a null removes one, and an
        // array such as "files" replaces the default as a whole. A patch that is not an object
        // would replace the entire review, hence the type test.
        if (auto const named = fixture_.reviews.find(key); named != fixture_.reviews.end() && named->is_object())
            review.merge_patch(*named);
        reviews_[key] = std::move(review);
    }
    return reviews_[key];
}

// The filling in happens on a copy, so the stored entry keeps its short form.
void FakeAdoServer::pull_request_detail(httplib::Request const& request, httplib::Response& response)
{
    serve_pull_request(request, response, [&](Located const& found) {
        answer_json(response, served_pull_request(*found.pull_request, *found.project, *found.repository));
    });
}

// The review holds only a number, and the list is made from it: 3 gives ids 1 to 3 with "Push 1"
// to "Push 3", and 0 gives an empty list. Each iteration names the current source commit.
void FakeAdoServer::iterations(httplib::Request const& request, httplib::Response& response)
{
    serve_pull_request(request, response, [&](Located const& found) {
        std::uint64_t const count = review_locked(*found.pull_request).value("iterations", std::uint64_t{1});
        nlohmann::json value = nlohmann::json::array();
        for (std::uint64_t id = 1; id <= count; ++id)
            value.push_back({{"id", id},
                             {"description", fmt::format("Push {}", id)},
                             {"sourceRefCommit", {{"commitId", commit_of(*found.pull_request, "lastMergeSourceCommit")}}},
                             {"createdDate", "2026-11-02T09:00:00Z"}});
        answer_json(response, nlohmann::json{{"count", value.size()}, {"value", value}});
    });
}

// The iteration number is checked but does not select anything: every valid iteration lists the
// same files.
void FakeAdoServer::changes(httplib::Request const& request, httplib::Response& response)
{
    serve_pull_request(request, response, [&](Located const& found) {
        auto const& review = review_locked(*found.pull_request);
        std::uint64_t const iteration = number_at(request, 4);
        // Iterations count from 1, matching the ids that iterations() hands out. With a count of
        // 2, the numbers 1 and 2 pass while 0 and 3 answer 404.
        if (iteration == 0 || iteration > review.value("iterations", std::uint64_t{1}))
            return answer_not_found(response, "iteration not found");
        nlohmann::json entries = nlohmann::json::array();
        std::uint64_t tracking_id = 0;
        // Both ids of an entry are equal because braced lists are evaluated from left to right:
        // the increment comes first and changeId reads its result. The first file gets 1 and 1,
        // the second 2 and 2, so the order of these two members matters.
        for (auto const& changed : review.value("files", nlohmann::json::array()))
            entries.push_back({{"changeTrackingId", ++tracking_id},
                               {"changeId", tracking_id},
                               {"changeType", text_at(changed, "changeType")},
                               {"item", {{"path", text_at(changed, "path")}, {"gitObjectType", "blob"}}}});
        answer_json(response, nlohmann::json{{"changeEntries", entries}});
    });
}

// The path names no pull request, so the commit has to lead to one: each pull request of the
// repository is tried until one has this commit and lists the file. The repository is matched by
// id only here. This does not run through serve_pull_request and so checks and locks for itself.
void FakeAdoServer::item_content(httplib::Request const& request, httplib::Response& response)
{
    if (!git_version_ok(request) || !authorized(request, std::string(request.matches[1])))
        return refuse(response);
    std::string const repo = request.matches[2];
    std::string const path = request.get_param_value("path");
    std::string const version = request.get_param_value("versionDescriptor.version");
    std::lock_guard lock(mutex_);
    for (auto const& pull_request : fixture_.pull_requests) {
        std::string const repo_id = text_at(pull_request.value("repository", nlohmann::json::object()), "id");
        if (!iequal(repo_id, repo))
            continue;
        // The source commit selects the "new" text and the merge target the "old" one. The source
        // is tested first and wins if both are the same commit.
        char const* side = nullptr;
        if (version == commit_of(pull_request, "lastMergeSourceCommit"))
            side = "new";
        else if (version == merge_target_commit(pull_request))
            side = "old";
        if (side == nullptr)
            continue;
        for (auto const& changed : review_locked(pull_request).value("files", nlohmann::json::array())) {
            if (text_at(changed, "path") != path)
                continue;
            // A side without text means the file is absent there. An added file with only "new"
            // answers 404 at the target commit, and the search ends instead of trying other pull
            // requests.
            auto const content = changed.value(side, nlohmann::json());
            if (!content.is_string())
                return answer_not_found(response, "the file does not exist at this commit");
            return answer_json(response, nlohmann::json{{"path", path}, {"commitId", version}, {"content", content}});
        }
    }
    answer_not_found(response, "no such file at this commit");
}

// Lists the fixture's threads together with those create_thread and reply_to_thread have added
// since.
void FakeAdoServer::threads(httplib::Request const& request, httplib::Response& response)
{
    serve_pull_request(request, response, [&](Located const& found) {
        nlohmann::json const threads = review_locked(*found.pull_request).value("threads", nlohmann::json::array());
        answer_json(response, nlohmann::json{{"count", threads.size()}, {"value", threads}});
    });
}

// A thread starts with exactly one comment; further ones come through reply_to_thread.
void FakeAdoServer::create_thread(httplib::Request const& request, httplib::Response& response)
{
    serve_pull_request(request, response, [&](Located const& found) {
        auto const body = body_json(request);
        auto const comments = body.is_object() ? body.value("comments", nlohmann::json()) : nlohmann::json();
        if (!comments.is_array() || comments.size() != 1 || !comments[0].value("content", nlohmann::json()).is_string())
            return answer_json(response, nlohmann::json{{"message", "a thread needs one comment with content"}}, 400);
        // The reference leads into the stored review, so the push below lasts. Indexing a missing
        // "threads" creates a null, which the next step turns into an array.
        auto& threads = review_locked(*found.pull_request)["threads"];
        if (!threads.is_array())
            threads = nlohmann::json::array();
        std::string const now = now_text();
        // The first comment has id 1 and parent 0, which marks it as the root that replies can
        // name as their parent. The extra braces around it make "comments" an array with one
        // object.
        nlohmann::json thread = {
            {"id", next_id(threads)}, {"status", "active"}, {"isDeleted", false},
            {"publishedDate", now}, {"lastUpdatedDate", now},
            {"comments", {{{"id", 1}, {"parentCommentId", 0},
                           {"author", {{"id", fixture_.profile.id}, {"displayName", fixture_.profile.display_name}}},
                           {"content", comments[0]["content"]}, {"publishedDate", now}, {"lastUpdatedDate", now},
                           {"commentType", "text"}}}},
        };
        threads.push_back(thread);
        answer_json(response, thread);
    });
}

// The body is checked first (400), then the thread (404), then the parent comment (400), and only
// after that is anything stored.
void FakeAdoServer::reply_to_thread(httplib::Request const& request, httplib::Response& response)
{
    serve_pull_request(request, response, [&](Located const& found) {
        auto const body = body_json(request);
        if (!body.is_object() || !body.value("content", nlohmann::json()).is_string()
            || !body.value("parentCommentId", nlohmann::json()).is_number_unsigned())
            return answer_json(response, nlohmann::json{{"message", "a reply needs content and a parentCommentId"}}, 400);
        std::uint64_t const thread_id = number_at(request, 4);
        auto& threads = review_locked(*found.pull_request)["threads"];
        // A review without threads gives a null here, which iterates as empty and so ends in the
        // 404.
        auto const thread = std::ranges::find_if(threads, [&](auto const& t) { return t.value("id", std::uint64_t{0}) == thread_id; });
        if (thread == threads.end())
            return answer_not_found(response, "thread not found");
        auto& comments = (*thread)["comments"];
        std::uint64_t const parent = body["parentCommentId"].get<std::uint64_t>();
        // The parent must be in this very thread, as comment ids repeat from thread to thread.
        // With comments 1 and 2, parent 2 is accepted and the reply becomes 3, while parent 5
        // answers 400.
        bool const parent_known = std::ranges::any_of(comments, [&](auto const& c) { return c.value("id", std::uint64_t{0}) == parent; });
        if (!parent_known)
            return answer_json(response, nlohmann::json{{"message", "the parent comment is not in this thread"}}, 400);
        std::string const now = now_text();
        nlohmann::json comment = {
            {"id", next_id(comments)}, {"parentCommentId", parent},
            {"author", {{"id", fixture_.profile.id}, {"displayName", fixture_.profile.display_name}}},
            {"content", body["content"]}, {"publishedDate", now}, {"lastUpdatedDate", now}, {"commentType", "text"},
        };
        // The comment and the thread get the same time, so the thread's last update equals that of
        // its newest reply.
        comments.push_back(comment);
        (*thread)["lastUpdatedDate"] = now;
        answer_json(response, comment);
    });
}

// Adds the reviewer on a first vote and overwrites the vote after that, so repeating the request
// leaves one entry. A vote of 0 keeps the reviewer in the list.
void FakeAdoServer::put_reviewer(httplib::Request const& request, httplib::Response& response)
{
    serve_pull_request(request, response, [&](Located const& found) {
        auto const body = body_json(request);
        if (!body.is_object() || !is_vote(body.value("vote", nlohmann::json())))
            return answer_json(response, nlohmann::json{{"message", "a vote is 10, 5, 0, -5 or -10"}}, 400);
        std::string const reviewer_id = request.matches[4];
        auto& reviewers = (*found.pull_request)["reviewers"];
        if (!reviewers.is_array())
            reviewers = nlohmann::json::array();
        auto reviewer = std::ranges::find_if(reviewers, [&](auto const& r) { return iequal(text_at(r, "id"), reviewer_id); });
        if (reviewer == reviewers.end()) {
            // The profile is recognised by its public alias, or by its id when it has none. Anyone
            // else is shown under the id from the path, as no name is known for them.
            std::string const name = iequal(reviewer_id, fixture_.profile.public_alias.value_or(fixture_.profile.id))
                                         ? fixture_.profile.display_name
                                         : reviewer_id;
            reviewers.push_back({{"id", reviewer_id}, {"displayName", name}, {"isRequired", false}});
            // The iterator is taken anew because push_back may move the elements and leave the old
            // one dangling.
            reviewer = std::prev(reviewers.end());
        }
        (*reviewer)["vote"] = body["vote"];
        // Tested only after the vote is stored, so that reading the pull request again shows the
        // vote despite the 500.
        if (vote_failures_.contains(id_of(*found.pull_request)))
            return answer_json(response, nlohmann::json{{"message", "the vote was recorded, the answer failed"}}, 500);
        answer_json(response, *reviewer);
    });
}

// The pull request comes from the artifactId and not from the path. An artifact of another project
// or an unknown pull request is no error and gives an empty list with status 200.
void FakeAdoServer::policy_evaluations(httplib::Request const& request, httplib::Response& response)
{
    std::string const org = request.matches[1];
    if (request.get_param_value("api-version") != "7.1-preview.1" || !authorized(request, org))
        return refuse(response);
    std::string const artifact = request.get_param_value("artifactId");
    std::lock_guard lock(mutex_);
    FakeProject const* project = find_project(fixture_, org, std::string(request.matches[2]));
    if (project == nullptr)
        return answer_not_found(response, "project not found");
    // The path may give the project by name, but the artifact has to hold its id in exactly the
    // fixture's spelling.
    std::string const prefix = "vstfs:///CodeReview/CodeReviewId/" + project->id + "/";
    nlohmann::json value = nlohmann::json::array();
    if (artifact.starts_with(prefix)) {
        std::string const id = artifact.substr(prefix.size());
        for (auto const& pull_request : fixture_.pull_requests)
            if (std::to_string(id_of(pull_request)) == id)
                value = review_locked(pull_request).value("policies", nlohmann::json::array());
    }
    answer_json(response, nlohmann::json{{"count", value.size()}, {"value", value}});
}

// Each check returns before the first write, so a refused completion leaves the pull request as it
// was.
void FakeAdoServer::complete(httplib::Request const& request, httplib::Response& response)
{
    serve_pull_request(request, response, [&](Located const& found) {
        auto const body = body_json(request);
        auto const options = body.is_object() ? body.value("completionOptions", nlohmann::json::object()) : nlohmann::json();
        if (!body.is_object() || text_at(body, "status") != "completed" || !options.is_object()
            || !is_merge_strategy(text_at(options, "mergeStrategy")))
            return answer_json(response, nlohmann::json{{"message", "a completion names its status and merge strategy"}}, 400);
        auto& pull_request = *found.pull_request;
        // A missing status counts as active, as in create_pull_request. A second completion is
        // turned down here, because the first one sets the status.
        if (pull_request.contains("status") && text_at(pull_request, "status") != "active")
            return answer_json(response, nlohmann::json{{"message", "only an active pull request can be completed"}}, 400);
        // The client names the source commit it last saw; if that is not the stored one, it would
        // be merging something it has not read.
        if (commit_of(body, "lastMergeSourceCommit") != commit_of(pull_request, "lastMergeSourceCommit"))
            return answer_json(response, nlohmann::json{{"message", "the source branch has moved on"}}, 409);
        // A conflict comes from the switch or from the fixture's review. Turning the switch off
        // does not lift one that the review asks for.
        bool const conflict = completion_conflicts_.contains(id_of(pull_request))
                              || text_at(review_locked(pull_request), "completion") == "conflicts";
        if (conflict) {
            // The conflict is written into the served copy only and answered with status 200. The
            // stored pull request stays active and can be completed once the conflict is gone.
            nlohmann::json answer = served_pull_request(pull_request, *found.project, *found.repository);
            answer["mergeStatus"] = "conflicts";
            return answer_json(response, answer);
        }
        pull_request["status"] = "completed";
        pull_request["mergeStatus"] = "succeeded";
        pull_request["closedDate"] = now_text();
        pull_request["completionOptions"] = options;
        // Made from the id so that it is repeatable and differs between pull requests: 8 hex
        // digits and 32 times "c" give the 40 characters of a commit id. Id 26 gives "0000001a"
        // followed by the c's.
        pull_request["lastMergeCommit"] = {{"commitId", fmt::format("{:08x}{}", id_of(pull_request), std::string(32, 'c'))}};
        answer_json(response, served_pull_request(pull_request, *found.project, *found.repository));
    });
}

// The flag is both the name of the field to read and part of the error message; switched must be a
// set that mutex_ guards. The pull request need not exist, so a test can set the switch before it
// creates one.
void FakeAdoServer::control_switch(httplib::Request const& request, httplib::Response& response, char const* flag,
                                   std::set<std::uint64_t>& switched)
{
    if (request.remote_addr != "127.0.0.1") {
        response.status = 403;
        return;
    }
    auto const body = body_json(request);
    if (!body.is_object() || !body.value("pullRequestId", nlohmann::json()).is_number_unsigned()
        || !body.value(flag, nlohmann::json()).is_boolean())
        return answer_json(response,
                           nlohmann::json{{"message", std::string("name the pullRequestId and ") + flag + " true or false"}}, 400);
    std::lock_guard lock(mutex_);
    flip(switched, body["pullRequestId"].get<std::uint64_t>(), body[flag].get<bool>());
    response.status = 204;
}

// Serves GET and DELETE alike. It takes no lock itself, since writes() locks on its own and
// returns copies.
void FakeAdoServer::write_log(httplib::Request const& request, httplib::Response& response)
{
    if (request.remote_addr != "127.0.0.1") {
        response.status = 403;
        return;
    }
    if (request.method == "DELETE") {
        clear_requests();
        response.status = 204;
        return;
    }
    nlohmann::json log = nlohmann::json::array();
    for (auto const& write : writes()) {
        // A body that is JSON is logged as a value, so tests can read its fields. Any other body,
        // an empty one included, is logged as plain text.
        auto body = nlohmann::json::parse(write.body, nullptr, false);
        log.push_back({{"method", write.method}, {"path", write.path}, {"query", write.query},
                       {"body", body.is_discarded() ? nlohmann::json(write.body) : body}});
    }
    answer_json(response, log);
}

} // namespace brinkel::fake_ado
