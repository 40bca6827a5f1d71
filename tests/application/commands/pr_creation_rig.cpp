/*
 * Plays one Azure DevOps repository in memory, so that creation tests can run the real client code
 * against it. A request enters through send, which parses the URL, counts the request and passes
 * it on by method: a POST may add a pull request, and other methods read branches, pull requests
 * or a comparison. The branch map, the pull request list, the counters and the hold flags are
 * shared under one mutex, which send already holds when it calls the answer functions. A condition
 * variable lets a test stop a POST midway and act while it is pending.
 */
#include "tests/application/commands/pr_creation_rig.hpp"

#include <gtest/gtest.h>

#include "support/url.hpp"

namespace brinkel::testing {

namespace {

// Setting bit 0x20 folds upper case to lower: 'F' becomes 'f', and 'f' - 'a' + 10 is 15. The
// argument must be a hex digit, as nothing is checked here.
int hex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Undoes query encoding: "%2F" gives 2 * 16 + 15 = 47, which is '/', and '+' gives a space. A '%'
// without two characters after it is copied as it stands.
std::string form_decode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+')
            out.push_back(' ');
        else if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            // Skips the two digits; the loop's own increment moves past the '%'.
            i += 2;
        } else
            out.push_back(text[i]);
    }
    return out;
}

std::map<std::string, std::string> query_of(std::string const& query)
{
    std::map<std::string, std::string> pairs;
    std::size_t start = 0;
    // The last pair ends at size(), which sets start to size() + 1 and stops the loop. An empty
    // query makes one pass with an empty pair and adds nothing.
    while (start <= query.size()) {
        std::size_t const end = std::min(query.find('&', start), query.size());
        std::string_view const pair = std::string_view(query).substr(start, end - start);
        std::size_t const equals = pair.find('=');
        // A part without '=' is dropped, and a repeated key keeps its last value.
        if (equals != std::string_view::npos)
            pairs[form_decode(pair.substr(0, equals))] = form_decode(pair.substr(equals + 1));
        start = end + 1;
    }
    return pairs;
}

http::HttpResponse json_answer(std::uint16_t status, nlohmann::json const& body)
{
    http::HttpResponse response;
    response.status = status;
    response.body = body.dump();
    return response;
}

// Used for the repository answer and inside each created pull request, so both name the same
// repository and project.
nlohmann::json repository_json()
{
    return {{"id", creation_repo_id()}, {"name", "web"},
            {"project", {{"id", creation_scope().project_id}, {"name", "Web"}}}};
}

} // namespace

void FakeGitTransport::set_branch(std::string const& ref, std::string commit_id)
{
    std::lock_guard lock(mutex_);
    branches_[ref] = std::move(commit_id);
}

int FakeGitTransport::posts() const
{
    std::lock_guard lock(mutex_);
    return posts_;
}

int FakeGitTransport::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeGitTransport::active_pull_requests() const
{
    std::lock_guard lock(mutex_);
    return prs_.size();
}

void FakeGitTransport::complete_pull_requests()
{
    std::lock_guard lock(mutex_);
    prs_.clear();
}

void FakeGitTransport::hold_posts()
{
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void FakeGitTransport::release_posts()
{
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
}

// Call hold_posts first. Without a hold, a POST sets and clears the flag without letting go of the
// mutex, so this wait would not see it and could block for good. If a held POST has already
// arrived, it returns at once.
void FakeGitTransport::wait_for_post()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return post_waiting_; });
}

Result<http::HttpResponse> FakeGitTransport::send(http::HttpRequest request)
{
    auto const url = parse_url(request.url);
    if (!url)
        return std::unexpected(AppError::internal("bad url"));
    std::string const path = url->pathname();
    auto const query = query_of(url->query.value_or(""));
    if (request.method == http::HttpMethod::post) {
        // A unique_lock because the wait below must release the mutex while the POST is held.
        // Reads and the counters stay usable in the meantime.
        std::unique_lock lock(mutex_);
        ++requests_;
        // Counted before the wait, so a held POST already shows in posts().
        ++posts_;
        post_waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holding_; });
        post_waiting_ = false;
        return answer_post(std::get<http::JsonBody>(request.body).value);
    }
    std::lock_guard lock(mutex_);
    ++requests_;
    return answer_get(path, query);
}

// The caller must hold mutex_. Paths are matched by their ending, and a missing query parameter
// makes at() throw instead of giving a misleading answer.
http::HttpResponse FakeGitTransport::answer_get(std::string const& path, std::map<std::string, std::string> const& query)
{
    if (path.ends_with("/repositories/" + creation_repo_id())) {
        auto repository = repository_json();
        repository["defaultBranch"] = "refs/heads/main";
        repository["isDisabled"] = disabled;
        return json_answer(200, repository);
    }
    if (path.ends_with("/refs")) {
        // The filter comes without "refs/" and is a prefix, not an exact name: "heads/main" would
        // also match a branch called "refs/heads/main2".
        std::string const prefix = "refs/" + query.at("filter");
        std::string const contains = query.contains("filterContains") ? query.at("filterContains") : "";
        nlohmann::json refs = nlohmann::json::array();
        for (auto const& [ref, commit_id] : branches_) {
            if (ref.starts_with(prefix) && ref.find(contains) != std::string::npos)
                refs.push_back({{"name", ref}, {"objectId", commit_id}});
        }
        return json_answer(200, {{"value", refs}});
    }
    if (path.ends_with("/pullrequests")) {
        nlohmann::json found = nlohmann::json::array();
        for (auto const& pr : prs_) {
            if (pr["sourceRefName"] == query.at("searchCriteria.sourceRefName")
                && pr["targetRefName"] == query.at("searchCriteria.targetRefName"))
                found.push_back(pr);
        }
        return json_answer(200, {{"value", found}});
    }
    // Echoes the given versions and reports the base as the common commit. Only the ahead count
    // can be set by a test.
    if (path.ends_with("/diffs/commits")) {
        return json_answer(200, {{"baseCommit", query.at("baseVersion")},
                                 {"targetCommit", query.at("targetVersion")},
                                 {"commonCommit", query.at("baseVersion")},
                                 {"aheadCount", ahead_count}});
    }
    return json_answer(404, nlohmann::json::object());
}

// The place of push_back separates the two 503 answers. Before it nothing is stored and no id is
// used up; after it the pull request exists, and a later search finds it although the client saw a
// failure.
http::HttpResponse FakeGitTransport::answer_post(nlohmann::json const& body)
{
    if (post_answer == PostAnswer::failed_before_creating)
        return json_answer(503, nlohmann::json::object());
    nlohmann::json pr = {{"pullRequestId", next_pr_id_++},
                         {"status", "active"},
                         {"isDraft", false},
                         {"title", body.at("title")},
                         {"sourceRefName", body.at("sourceRefName")},
                         {"targetRefName", body.at("targetRefName")},
                         {"repository", repository_json()}};
    prs_.push_back(pr);
    if (post_answer == PostAnswer::lost_after_creating)
        return json_answer(503, nlohmann::json::object());
    return json_answer(201, pr);
}

// Uses non-fatal checks because gtest's ASSERT macros cannot return a value. On failure the test
// is marked failed and the caller gets an empty id.
std::string PrCreationRig::ready(PrCreationTarget const& what)
{
    auto prepared = use_case->prepare_pr_creation_readiness(what);
    EXPECT_TRUE(prepared.has_value());
    if (!prepared)
        return {};
    auto const* ready = std::get_if<PrCreationReady>(&*prepared);
    EXPECT_NE(ready, nullptr);
    return ready ? ready->readiness_id : std::string();
}

} // namespace brinkel::testing
