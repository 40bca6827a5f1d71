#pragma once

// What the git and review parts of the fake share: answers, lookups in the fixture and the
// pull request entry as the service serves it.

#include <cstdint>
#include <string>
#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/fake_ado/fake_ado_fixture.hpp"

namespace brinkel::fake_ado {

void answer_json(httplib::Response& response, nlohmann::json const& body, int status = 200);
// A 404 the fake means, marked so that the log of missing routes leaves it out.
inline constexpr char const* known_not_found_header = "X-Fake-Not-Found";
void answer_not_found(httplib::Response& response, char const* what);
// 401 without a body, as the services answer a request they do not authorise.
void refuse(httplib::Response& response);

bool iequal(std::string_view a, std::string_view b);
std::string text_at(nlohmann::json const& object, char const* key);
std::uint64_t id_of(nlohmann::json const& pull_request);

// By name or id, letter case ignored, as the service finds them.
FakeProject const* find_project(FakeAdoFixture const& fixture, std::string_view org, std::string_view project);
// The head commit the fake gives a branch of the repository.
std::string fake_branch_commit(FakeRepository const& repository, std::string const& ref);
FakeRepository const* find_repository(FakeAdoFixture const& fixture, FakeProject const& project, std::string_view repo);

// The commit the pull request merges into: its own, else one made from its id.
std::string merge_target_commit(nlohmann::json const& pull_request);

// The pull request with its repository and project filled in, "active" when it names no
// status and a target commit when it names none.
nlohmann::json served_pull_request(nlohmann::json pull_request, FakeProject const& project,
                                   FakeRepository const& repository);
// The same pull request as served, written as JSON onto `out`.
void append_served_pull_request(std::string& out, nlohmann::json const& pull_request, FakeProject const& project,
                                FakeRepository const& repository);

} // namespace brinkel::fake_ado
