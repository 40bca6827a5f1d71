// The git part of the fake: repositories and pull requests of a project, and the control
// endpoint through which a test changes pull requests while the server runs.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/fake_ado/fake_lookup.hpp"

namespace brinkel::fake_ado {
namespace {

// An absent value and a malformed one both give nullopt, and the caller puts its default in.
// Eighteen digits always fit into 64 bits, so the conversion cannot overflow.
std::optional<std::uint64_t> count_param(httplib::Request const& request, char const* name)
{
    if (!request.has_param(name))
        return std::nullopt;
    std::string const text = request.get_param_value(name);
    if (text.empty() || text.size() > 18 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoull(text);
}

// The service's criteria: no status means active ones only, "all" means every status. Read from
// the request once, not once per pull request.
class Criteria {
public:
    // Absent criteria stay unset and restrict nothing; only the status has a default.
    explicit Criteria(httplib::Request const& request)
        : status_(request.has_param("searchCriteria.status") ? request.get_param_value("searchCriteria.status")
                                                             : std::string("active"))
    {
        if (request.has_param("searchCriteria.creatorId"))
            creator_id_ = request.get_param_value("searchCriteria.creatorId");
        if (request.has_param("searchCriteria.reviewerId"))
            reviewer_id_ = request.get_param_value("searchCriteria.reviewerId");
        // Each name serves twice: behind "searchCriteria." it is the query parameter, and alone it
        // is the key in the pull request. The literals live as long as the program, so refs_ may
        // keep the bare pointers.
        for (char const* criterion : {"sourceRefName", "targetRefName"}) {
            std::string const name = std::string("searchCriteria.") + criterion;
            if (request.has_param(name))
                refs_.emplace_back(criterion, request.get_param_value(name));
        }
    }

    // All given criteria must hold. Status and ids are compared without regard to case, ref names
    // exactly.
    bool matches(nlohmann::json const& pull_request) const
    {
        // A pull request stored without a status counts as active, in line with the "active" that
        // serving fills in. It is thus found by default and under "all", but not under
        // "completed".
        std::string const own_status = pull_request.contains("status") ? text_at(pull_request, "status") : "active";
        if (!iequal(status_, "all") && !iequal(status_, own_status))
            return false;
        if (creator_id_) {
            auto const creator = pull_request.find("createdBy");
            if (creator == pull_request.end() || !creator->is_object() || !iequal(text_at(*creator, "id"), *creator_id_))
                return false;
        }
        if (reviewer_id_) {
            // One matching reviewer is enough. A missing or wrongly typed list matches nobody.
            auto const reviewers = pull_request.find("reviewers");
            if (reviewers == pull_request.end() || !reviewers->is_array()
                || !std::ranges::any_of(*reviewers, [&](auto const& r) { return r.is_object() && iequal(text_at(r, "id"), *reviewer_id_); }))
                return false;
        }
        // With no ref criteria the list is empty and this is true.
        return std::ranges::all_of(refs_, [&](auto const& ref) { return text_at(pull_request, ref.first) == ref.second; });
    }

private:
    std::string status_;
    // Optional rather than empty, so that a parameter given without a value still counts as a
    // criterion.
    std::optional<std::string> creator_id_;
    std::optional<std::string> reviewer_id_;
    // Pairs of the pull request's key and the ref name it must hold.
    std::vector<std::pair<char const*, std::string>> refs_;
};

} // namespace

// The default branch and the unchanged ones share one commit of forty a's, so they look as if
// nothing differs between them. Any other ref gets a commit made from its name, the same one on
// every call in a run. The hash depends on the standard library, so expected values should come
// from this function and not be written down.
std::string fake_branch_commit(FakeRepository const& repository, std::string const& ref)
{
    if (ref == repository.default_branch || std::ranges::find(repository.unchanged_branches, ref) != repository.unchanged_branches.end())
        return std::string(40, 'a');
    // A head of its own per branch, never all zeros.
    std::string commit(40, '0');
    // Setting the lowest bit makes the hash odd and therefore never zero.
    std::size_t const hash = std::hash<std::string>{}(ref) | 1U;
    // Sixteen hex digits and the closing null. They take positions 24 to 39 of the commit, behind
    // 24 zeros, which keeps it at forty characters.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016zx", hash);
    commit.replace(24, 16, digits);
    return commit;
}

// Group 1 is the organization, group 2 the project and group 3, where there is one, the repository
// by id or name. Both pull request lists share a handler, and the flag tells it whether group 3
// exists.
void FakeAdoServer::add_git_routes()
{
    server_.Get(R"(/([^/_][^/]*)/([^/]+)/_apis/git/repositories)",
                [this](auto const& request, auto& response) { repositories(request, response); });
    server_.Get(R"(/([^/_][^/]*)/([^/]+)/_apis/git/repositories/([^/]+)/refs)",
                [this](auto const& request, auto& response) { branches(request, response); });
    server_.Get(R"(/([^/_][^/]*)/([^/]+)/_apis/git/pullrequests)",
                [this](auto const& request, auto& response) { pull_requests(request, response, false); });
    server_.Get(R"(/([^/_][^/]*)/([^/]+)/_apis/git/repositories/([^/]+)/pullrequests)",
                [this](auto const& request, auto& response) { pull_requests(request, response, true); });
    server_.Post("/_fake/pullrequests",
                 [this](auto const& request, auto& response) { control_pull_request(request, response); });
}

// Takes mutex_ itself, so call it without the lock. It adds the pull request, or replaces the one
// with the same id as a whole.
void FakeAdoServer::put_pull_request(nlohmann::json pull_request)
{
    std::lock_guard lock(mutex_);
    // The cached texts are found by position in the pull request list and hold the old content.
    // Left in place, they would be served after the change.
    served_texts_.clear();
    auto& all = fixture_.pull_requests;
    auto const same = std::ranges::find_if(all, [&](auto const& known) { return id_of(known) == id_of(pull_request); });
    if (same != all.end())
        *same = std::move(pull_request);
    else
        all.push_back(std::move(pull_request));
}

// The request check comes first, so an unauthorized caller gets a 401 whether or not the project
// exists.
void FakeAdoServer::repositories(httplib::Request const& request, httplib::Response& response)
{
    std::string const org = request.matches[1];
    if (request.get_param_value("api-version") != "7.1" || !authorized(request, org)) {
        response.status = 401;
        return;
    }
    std::lock_guard lock(mutex_);
    FakeProject const* project = find_project(fixture_, org, std::string(request.matches[2]));
    if (project == nullptr)
        return answer_not_found(response, "project not found");
    nlohmann::json value = nlohmann::json::array();
    for (auto const& repository : fixture_.repositories) {
        // A repository names its project by name, so the project's id in the path is first
        // resolved to the project and then compared by name.
        if (!iequal(repository.project, project->name))
            continue;
        // The service's own links: the program accepts links on its hosts only.
        std::string const web = "https://dev.azure.com/" + org + "/" + project->name + "/_git/" + repository.name;
        value.push_back({{"id", repository.id},
                         {"name", repository.name},
                         {"url", "https://dev.azure.com/" + org + "/_apis/git/repositories/" + repository.id},
                         {"project", {{"id", project->id}, {"name", project->name}, {"state", "wellFormed"},
                                      {"revision", 411}, {"visibility", "private"}}},
                         {"defaultBranch", repository.default_branch},
                         {"size", 1024},
                         {"webUrl", web},
                         {"remoteUrl", web},
                         {"sshUrl", "git@ssh.dev.azure.com:v3/" + org + "/" + project->name + "/" + repository.name},
                         {"isDisabled", repository.disabled},
                         {"isInMaintenance", false}});
    }
    answer_json(response, nlohmann::json{{"count", value.size()}, {"value", value}});
}

// Pages of at most $top refs, the next page named by its first index.
void FakeAdoServer::branches(httplib::Request const& request, httplib::Response& response)
{
    std::string const org = request.matches[1];
    if (request.get_param_value("api-version") != "7.1" || !authorized(request, org)) {
        response.status = 401;
        return;
    }
    std::lock_guard lock(mutex_);
    FakeProject const* project = find_project(fixture_, org, std::string(request.matches[2]));
    // An unknown project and an unknown repository end in the same 404.
    FakeRepository const* repository
        = project == nullptr ? nullptr : find_repository(fixture_, *project, std::string(request.matches[3]));
    if (repository == nullptr)
        return answer_not_found(response, "repository not found");
    // The default branch comes first, then the numbered ones: two extra branches give
    // refs/heads/feature/0001 and refs/heads/feature/0002. They are made anew on each request, and
    // the order stays the same, which the page index relies on.
    std::vector<std::string> all{repository->default_branch};
    for (std::uint32_t i = 1; i <= repository->extra_branches; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "refs/heads/feature/%04u", i);
        all.emplace_back(name);
    }
    // The service's filter is a prefix after "refs/"; filterContains a part of the name.
    std::string const prefix = "refs/" + (request.has_param("filter") ? request.get_param_value("filter") : "");
    std::string const contains = request.has_param("filterContains") ? request.get_param_value("filterContains") : "";
    std::vector<std::string> refs;
    for (auto const& ref : all)
        if (ref.starts_with(prefix) && ref.find(contains) != std::string::npos)
            refs.push_back(ref);
    // The start is cut to the number of refs, so the subtraction for the page size below cannot
    // wrap around. With 2500 refs and the default page of 1000, the token 2000 gives a page of
    // 500.
    std::uint64_t const first = std::min<std::uint64_t>(
        count_param(request, "continuationToken").value_or(0), refs.size());
    std::uint64_t const top = std::min<std::uint64_t>(count_param(request, "$top").value_or(1000), refs.size() - first);
    nlohmann::json value = nlohmann::json::array();
    // Dropping five characters from the name removes "refs/", which every ref here starts with
    // because it passed the prefix test.
    for (std::uint64_t i = first; i < first + top; ++i)
        value.push_back({{"name", refs[i]}, {"objectId", fake_branch_commit(*repository, refs[i])},
                         {"creator", {{"displayName", "Normal Paulk"}, {"id", "d6245f20-2af8-44f4-9451-8107cb2767db"}}},
                         {"url", "https://dev.azure.com/" + org + "/_apis/git/repositories/" + repository->id + "/refs?filter="
                                     + refs[i].substr(5)},
                         {"isLocked", refs[i] == repository->default_branch}});
    // Sent only while refs remain, so its absence tells the client that this was the last page.
    // The first page of 2500 refs names 1000.
    if (first + top < refs.size())
        response.set_header("x-ms-continuationtoken", std::to_string(first + top));
    answer_json(response, nlohmann::json{{"count", value.size()}, {"value", value}});
}

// Works in two steps: it first finds the matching pull requests and makes sure each has its served
// text, then sorts, cuts out the page and joins the texts. Long lists are thus not built as JSON
// again on every request.
void FakeAdoServer::pull_requests(httplib::Request const& request, httplib::Response& response, bool of_repository)
{
    std::string const org = request.matches[1];
    if (request.get_param_value("api-version") != "7.1" || !authorized(request, org)) {
        response.status = 401;
        return;
    }
    // Needs only the request, so it is read before the lock is taken.
    Criteria const criteria(request);
    std::lock_guard lock(mutex_);
    // Counted before the lookups, so a request that ends in a 404 counts as well. A test reads it
    // through /_fake/list-reads/pull-requests.
    ++list_reads_["pull-requests"];
    FakeProject const* project = find_project(fixture_, org, std::string(request.matches[2]));
    if (project == nullptr)
        return answer_not_found(response, "project not found");
    FakeRepository const* only = nullptr;
    if (of_repository) {
        only = find_repository(fixture_, *project, std::string(request.matches[3]));
        if (only == nullptr)
            return answer_not_found(response, "repository not found");
    }
    auto const& all = fixture_.pull_requests;
    // One place for each pull request, at the same index. After put_pull_request cleared the
    // cache, all places start out empty.
    served_texts_.resize(all.size());
    // The id of each pull request found, for the order, and its place.
    std::vector<std::pair<std::uint64_t, std::size_t>> found;
    for (std::size_t at = 0; at < all.size(); ++at) {
        auto const& pull_request = all[at];
        auto const repository_ref = pull_request.find("repository");
        std::string const repo_id = repository_ref != pull_request.end() && repository_ref->is_object() ? text_at(*repository_ref, "id") : std::string();
        // The lookup accepts only repositories of this project, so pull requests of other projects
        // drop out here, as do those without a repository. Comparing pointers with the wanted
        // repository works because both lead into the same fixture list.
        FakeRepository const* repository = find_repository(fixture_, *project, repo_id);
        if (repository == nullptr || (only != nullptr && repository != only) || !criteria.matches(pull_request))
            continue;
        ServedText& served = served_texts_[at];
        // An empty text means not yet written. The project is checked too, because the text
        // contains it, and one repository reference may resolve in more than one project.
        if (served.project != project || served.text.empty()) {
            served.project = project;
            served.text.clear();
            append_served_pull_request(served.text, pull_request, *project, *repository);
        }
        found.emplace_back(id_of(pull_request), at);
    }
    // Newest first, as the service lists them.
    std::ranges::stable_sort(found, [](auto const& a, auto const& b) { return a.first > b.first; });
    // Both values are cut to what was found: with 25 hits, $skip=20 and $top=10 give the last
    // five, and a skip past the end gives an empty page. Without $top, everything after the skip
    // is served.
    std::uint64_t const skip = std::min<std::uint64_t>(count_param(request, "$skip").value_or(0), found.size());
    std::uint64_t const top = std::min<std::uint64_t>(count_param(request, "$top").value_or(found.size()), found.size() - skip);
    // Written entry by entry, as the whole document would be written (its keys in order).
    std::string body = "{\"count\":" + std::to_string(top) + ",\"value\":[";
    for (std::uint64_t i = skip; i < skip + top; ++i) {
        if (i > skip)
            body += ',';
        body += served_texts_[found[i].second].text;
    }
    body += "]}";
    // The service's own content type, which the server library leaves uncompressed: a list of
    // thousands would otherwise be compressed at the slowest setting on every request.
    response.set_content(std::move(body), "application/json; charset=utf-8; api-version=7.1");
}

void FakeAdoServer::control_pull_request(httplib::Request const& request, httplib::Response& response)
{
    // Only the machine itself may change the data, whatever token the request carries.
    if (request.remote_addr != "127.0.0.1") {
        response.status = 403;
        return;
    }
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    // A missing id falls back to null and fails the number test, as do a negative number and a
    // text. A malformed body is no object and ends here too.
    if (!body.is_object() || !body.value("pullRequestId", nlohmann::json()).is_number_unsigned())
        return answer_json(response, nlohmann::json{{"message", "a pull request needs a pullRequestId"}}, 400);
    // No lock is held here, as put_pull_request takes it.
    put_pull_request(std::move(body));
    response.status = 204;
}

} // namespace brinkel::fake_ado
