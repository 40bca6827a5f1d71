// The parts of the fake that pull request creation reads and writes: one repository, the
// commit comparison and the creation itself, with a switch that loses the creation's answer.

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/fake_ado/fake_lookup.hpp"

namespace brinkel::fake_ado {

// Every handler reads the same captures: 1 is the organisation, 2 the project, 3 the repository.
// The first segment may not begin with an underscore, so an organisation can never swallow the
// "/_fake/" control paths. A capture stops at a slash and the whole path has to match, which keeps
// the plain repository route from taking "/diffs/commits".
void FakeAdoServer::add_creation_routes()
{
    server_.Get(R"(/([^/_][^/]*)/([^/]+)/_apis/git/repositories/([^/]+))",
                [this](auto const& request, auto& response) { repository(request, response); });
    server_.Get(R"(/([^/_][^/]*)/([^/]+)/_apis/git/repositories/([^/]+)/diffs/commits)",
                [this](auto const& request, auto& response) { compare_commits(request, response); });
    server_.Post(R"(/([^/_][^/]*)/([^/]+)/_apis/git/repositories/([^/]+)/pullrequests)",
                 [this](auto const& request, auto& response) { create_pull_request(request, response); });
    // Arms or disarms a single lost creation: create_pull_request clears the flag when it uses it,
    // and sending false takes it back before then.
    server_.Post("/_fake/creation-failures", [this](auto const& request, auto& response) {
        if (request.remote_addr != "127.0.0.1") {
            response.status = 403;
            return;
        }
        nlohmann::json const body = nlohmann::json::parse(std::string(request.body), nullptr, false);
        // The object test must come first, since value() throws on anything else, including the
        // discarded value that a failed parse leaves. A missing "fail" becomes null and so gets
        // the 400 too.
        if (!body.is_object() || !body.value("fail", nlohmann::json()).is_boolean())
            return answer_json(response, nlohmann::json{{"message", "a switch needs fail: true or false"}}, 400);
        std::lock_guard lock(mutex_);
        fail_next_creation_ = body.at("fail").get<bool>();
        response.status = 204;
    });
}

// The lookup and the answer stay under one lock, because project and found point into fixture_.
void FakeAdoServer::repository(httplib::Request const& request, httplib::Response& response)
{
    std::string const org = request.matches[1];
    if (request.get_param_value("api-version") != "7.1" || !authorized(request, org))
        return refuse(response);
    std::lock_guard lock(mutex_);
    FakeProject const* project = find_project(fixture_, org, std::string(request.matches[2]));
    FakeRepository const* found
        = project == nullptr ? nullptr : find_repository(fixture_, *project, std::string(request.matches[3]));
    if (found == nullptr)
        return answer_not_found(response, "repository not found");
    answer_json(response, nlohmann::json{{"id", found->id},
                                         {"name", found->name},
                                         {"project", {{"id", project->id}, {"name", project->name}}},
                                         {"defaultBranch", found->default_branch},
                                         {"isDisabled", found->disabled}});
}

// Echoes the two versions without looking up the repository, so unknown commits compare as well
// and no lock is needed. The base counts as the common commit: base "a" and target "b" give one
// ahead and none behind, equal versions give zero for both.
void FakeAdoServer::compare_commits(httplib::Request const& request, httplib::Response& response)
{
    std::string const org = request.matches[1];
    if (request.get_param_value("api-version") != "7.1" || !authorized(request, org))
        return refuse(response);
    std::string const base = request.get_param_value("baseVersion");
    std::string const target = request.get_param_value("targetVersion");
    answer_json(response, nlohmann::json{{"baseCommit", base},
                                         {"targetCommit", target},
                                         {"commonCommit", base},
                                         {"aheadCount", base == target ? 0 : 1},
                                         {"behindCount", 0}});
}

// Checks run from the request to the stored state: version and authorisation, body, repository,
// then duplicates. Nothing is stored until all of them pass, and the lock is held from the lookup
// to the answer so that two equal requests cannot both pass the duplicate check.
void FakeAdoServer::create_pull_request(httplib::Request const& request, httplib::Response& response)
{
    std::string const org = request.matches[1];
    if (request.get_param_value("api-version") != "7.1" || !authorized(request, org))
        return refuse(response);
    auto const body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.value("title", nlohmann::json()).is_string()
        || !body.value("sourceRefName", nlohmann::json()).is_string()
        || !body.value("targetRefName", nlohmann::json()).is_string())
        return answer_json(response, nlohmann::json{{"message", "title and refs are required"}}, 400);
    std::lock_guard lock(mutex_);
    FakeProject const* project = find_project(fixture_, org, std::string(request.matches[2]));
    FakeRepository const* found
        = project == nullptr ? nullptr : find_repository(fixture_, *project, std::string(request.matches[3]));
    if (found == nullptr)
        return answer_not_found(response, "repository not found");
    auto& all = fixture_.pull_requests;
    // One active pull request per repository, source and target. An entry without a status counts
    // as active, while a completed one does not stand in the way of a new one.
    for (auto const& known : all) {
        if (text_at(known.value("repository", nlohmann::json::object()), "id") == found->id
            && text_at(known, "sourceRefName") == body.at("sourceRefName")
            && text_at(known, "targetRefName") == body.at("targetRefName")
            && (!known.contains("status") || known.at("status") == "active"))
            return answer_json(response, nlohmann::json{{"message", "an active pull request exists"}}, 409);
    }
    // One above the highest id of all repositories together: ids 4 and 9 give 10, an empty list
    // gives 1.
    std::uint64_t next_id = 1;
    for (auto const& known : all)
        next_id = std::max(next_id, id_of(known) + 1);
    // The repository is kept by id alone; served_pull_request fills in the rest for the answer.
    // The source commit is stored because complete later compares the client's commit with it.
    nlohmann::json created = {
        {"pullRequestId", next_id},
        {"status", "active"},
        {"isDraft", false},
        {"title", body.at("title")},
        {"description", body.value("description", "")},
        {"sourceRefName", body.at("sourceRefName")},
        {"targetRefName", body.at("targetRefName")},
        {"creationDate", "2026-01-01T00:00:00Z"},
        {"createdBy", {{"id", fixture_.profile.id}, {"displayName", fixture_.profile.display_name}}},
        {"reviewers", nlohmann::json::array()},
        {"mergeStatus", "queued"},
        {"lastMergeSourceCommit", {{"commitId", fake_branch_commit(*found, text_at(body, "sourceRefName"))}}},
        {"repository", {{"id", found->id}}},
    };
    // The entry is stored before the failure switch is looked at, so a failed answer still leaves
    // a pull request behind. A client that simply repeats the request then gets the 409 above.
    all.push_back(created);
    served_texts_.clear();
    if (fail_next_creation_) {
        fail_next_creation_ = false;
        return answer_json(response, nlohmann::json{{"message", "service unavailable"}}, 503);
    }
    answer_json(response, served_pull_request(created, *project, *found), 201);
}

} // namespace brinkel::fake_ado
