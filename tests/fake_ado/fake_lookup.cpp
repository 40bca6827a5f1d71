/*
 * Answers requests in a few fixed forms, finds projects and repositories in the fixture, and turns
 * stored pull requests into the shape the service would serve. The lookups ignore case, return
 * pointers into the fixture and give null when nothing fits, so a caller that shares the fixture
 * between threads has to hold its lock while using the result. Both ways of serving a pull request
 * take their added fields from the same helper: one builds a JSON copy, the other writes the text
 * directly, and the two must agree.
 */
#include "tests/fake_ado/fake_lookup.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace brinkel::fake_ado {

// Writes the body out at once, so the JSON may refer to data that changes after the call.
void answer_json(httplib::Response& response, nlohmann::json const& body, int status)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

// The extra header marks a 404 that a handler gave on purpose, in contrast to one for a path
// without a route.
void answer_not_found(httplib::Response& response, char const* what)
{
    answer_json(response, nlohmann::json{{"message", what}}, 404);
    response.set_header(known_not_found_header, "1");
}

void refuse(httplib::Response& response)
{
    response.status = 401;
    response.set_content("", "text/plain");
}

// Folds only A to Z, whatever the locale; other bytes must be equal. Texts of different length
// never match.
bool iequal(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        auto const lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A missing key and a value that is no string both read as empty, so callers need no type check of
// their own.
std::string text_at(nlohmann::json const& object, char const* key)
{
    auto const found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A pull request without an id counts as 0.
std::uint64_t id_of(nlohmann::json const& pull_request)
{
    return pull_request.value("pullRequestId", std::uint64_t{0});
}

// The project may be given by name or by id. If an organization matches but lacks the project, the
// search goes on with the next one.
FakeProject const* find_project(FakeAdoFixture const& fixture, std::string_view org, std::string_view project)
{
    for (auto const& organization : fixture.organizations) {
        if (!iequal(organization.name, org))
            continue;
        for (auto const& candidate : organization.projects)
            if (iequal(candidate.name, project) || iequal(candidate.id, project))
                return &candidate;
    }
    return nullptr;
}

// The project is compared by name, the repository by id or name. The first fit in the fixture's
// order wins.
FakeRepository const* find_repository(FakeAdoFixture const& fixture, FakeProject const& project, std::string_view repo)
{
    for (auto const& candidate : fixture.repositories)
        if (iequal(candidate.project, project.name) && (iequal(candidate.id, repo) || iequal(candidate.name, repo)))
            return &candidate;
    return nullptr;
}

// A commit given in the fixture wins. Otherwise it is made from the id: 26 gives "0000001a" and 32
// b's, forty characters in all and different for each id.
std::string merge_target_commit(nlohmann::json const& pull_request)
{
    std::string own = text_at(pull_request.value("lastMergeTargetCommit", nlohmann::json::object()), "commitId");
    return own.empty() ? fmt::format("{:08x}{}", id_of(pull_request), std::string(32, 'b')) : own;
}

namespace {

// What serving puts into a pull request, by key.
nlohmann::json served_fields(nlohmann::json const& pull_request, FakeProject const& project,
                             FakeRepository const& repository)
{
    std::string const repository_url = "https://dev.azure.com/fabrikam/_apis/git/repositories/" + repository.id;
    auto const id = pull_request.value("pullRequestId", 0);
    nlohmann::json fields = nlohmann::json::object();
    fields["repository"] = {{"id", repository.id},
                            {"name", repository.name},
                            {"url", repository_url},
                            {"project", {{"id", project.id}, {"name", project.name}, {"state", "wellFormed"}}}};
    // Status, codeReviewId and supportsIterations are filled in only where the fixture has none.
    // The repository, the merge target commit and the url always replace what is stored.
    if (!pull_request.contains("status"))
        fields["status"] = "active";
    fields["lastMergeTargetCommit"] = {{"commitId", merge_target_commit(pull_request)}};
    // What the service's answers carry besides, as its published examples show.
    if (!pull_request.contains("codeReviewId"))
        fields["codeReviewId"] = id;
    if (!pull_request.contains("supportsIterations"))
        fields["supportsIterations"] = true;
    fields["url"] = repository_url + "/pullRequests/" + std::to_string(id);
    return fields;
}

} // namespace

nlohmann::json served_pull_request(nlohmann::json pull_request, FakeProject const& project,
                                   FakeRepository const& repository)
{
    // The added fields are worked out from the unchanged pull request before update() overwrites
    // the keys they share.
    pull_request.update(served_fields(pull_request, project, repository));
    return pull_request;
}

// Both objects keep their keys in the same order, so one walk over the two writes the keys of
// the served copy in its own order without making it.
void append_served_pull_request(std::string& out, nlohmann::json const& pull_request, FakeProject const& project,
                                FakeRepository const& repository)
{
    // The text must equal the dump of served_pull_request for the same input. The walk is a merge
    // of two key lists, so it depends on both being sorted.
    nlohmann::json const fields = served_fields(pull_request, project, repository);
    auto own = pull_request.items();
    auto added = fields.items();
    auto own_at = own.begin();
    auto added_at = added.begin();
    bool first = true;
    auto write = [&](std::string const& key, nlohmann::json const& value) {
        out += first ? "{" : ",";
        first = false;
        // The key goes through JSON as well, so quotes and other special characters in it are
        // escaped.
        out += nlohmann::json(key).dump();
        out += ':';
        out += value.dump();
    };
    while (own_at != own.end() || added_at != added.end()) {
        // The smaller key is written first. Own keys pullRequestId, repository, title and added
        // keys repository, url come out as pullRequestId, repository, title, url.
        if (added_at == added.end() || (own_at != own.end() && own_at.key() < added_at.key())) {
            write(own_at.key(), own_at.value());
            ++own_at;
        } else {
            // When both have the key, the stored value is skipped and the added one written, just
            // as update() would overwrite it. Without this step the key would appear twice.
            if (own_at != own.end() && own_at.key() == added_at.key())
                ++own_at;
            write(added_at.key(), added_at.value());
            ++added_at;
        }
    }
    out += first ? "{}" : "}";
}

} // namespace brinkel::fake_ado
