#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.hpp"

namespace brinkel::fake_ado {

struct FakeProject {
    std::string id;
    std::string name;
};

struct FakeOrganization {
    std::string id;
    std::string name;
    std::optional<std::string> uri; // the accounts service's accountUri; none leaves it out
    std::vector<FakeProject> projects;
};

struct FakeProfile {
    std::string id = "fake-user-id";
    std::string display_name = "Fake User";
    std::optional<std::string> public_alias;
};

// A git repository of a project (named by its project's name).
struct FakeRepository {
    std::string id;
    std::string name;
    std::string project;
    std::string default_branch = "refs/heads/main";
    // Branches besides the default one, named "feature/0001" onwards.
    std::uint32_t extra_branches = 0;
    bool disabled = false;
    // Branches whose head is the default branch's, so that nothing is ahead of it.
    std::vector<std::string> unchanged_branches{};
};

// A personal access token and the organisations it opens; none: all of them.
struct FakePat {
    std::string token;
    std::optional<std::vector<std::string>> organizations;
};

// What the fake serves. Its JSON form (all keys optional):
//   {"profile": {"id": "…", "displayName": "…", "publicAlias": "…"},
//    "organizations": [{"id": "…", "name": "contoso", "uri": "…",
//                       "projects": [{"id": "…", "name": "…"}]}],
//    "pats": [{"token": "…", "organizations": ["contoso"]}] or ["token", …],
//    "accessTokens": ["…"],
//    "repositories": [{"id": "…", "name": "…", "project": "Web", "defaultBranch": "refs/heads/main",
//                      "extraBranches": 450, "disabled": false,
//                      "unchangedBranches": ["refs/heads/feature/0002"]}],
//    "pullRequests": [{"pullRequestId": 1, "repository": {"id": "…"}, …}]  in the service's
//                     own shape; the fake fills in the repository's name and project,
//    "reviews": {"7": {"iterations": 2,
//                      "files": [{"path": "/src/a.ts", "changeType": "edit", "old": "…", "new": "…"}],
//                      "threads": [… in the service's shape],
//                      "policies": [… policy evaluations in the service's shape],
//                      "completion": "conflicts"}}   all keys optional; "old" null for an
//                     added file, "new" null for a deleted one,
//    "extra": {…}}   kept whole for the routes of other areas
struct FakeAdoFixture {
    FakeProfile profile;
    std::vector<FakeOrganization> organizations;
    std::vector<FakePat> pats;
    std::vector<std::string> access_tokens;
    std::vector<FakeRepository> repositories;
    std::vector<nlohmann::json> pull_requests;
    nlohmann::json reviews = nlohmann::json::object(); // by pull request id as text
    nlohmann::json extra = nlohmann::json::object();
};

Result<FakeAdoFixture> parse_fake_ado_fixture(std::string_view json_text);
Result<FakeAdoFixture> load_fake_ado_fixture(std::string const& path);

} // namespace brinkel::fake_ado
