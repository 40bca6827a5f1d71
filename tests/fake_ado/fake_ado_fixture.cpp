/*
 * Turns JSON text, given directly or read from a file, into the data the fake serves, and hands
 * back either a complete fixture or an error. The root is checked first; then each section is
 * looked up by its key, so their order in the text is free and a missing one leaves its defaults.
 * Small helpers read texts leniently, while entries that lack what identifies them end the parse
 * at once.
 */
#include "tests/fake_ado/fake_ado_fixture.hpp"

#include <fstream>
#include <sstream>

namespace brinkel::fake_ado {
namespace {

AppError fixture_error(std::string what)
{
    return AppError::internal("fake fixture: " + std::move(what));
}

// A missing key and a value of another type both give the fallback, so {"id": 5} reads like an
// entry without an id.
std::string text_of(nlohmann::json const& object, char const* key, std::string fallback = {})
{
    auto const found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Keeps absent apart from empty: "" gives a present, empty string.
std::optional<std::string> optional_text_of(nlohmann::json const& object, char const* key)
{
    auto const found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

} // namespace

Result<FakeAdoFixture> parse_fake_ado_fixture(std::string_view json_text)
{
    // With exceptions turned off, malformed text comes back as a discarded value, which the check
    // below turns into an error.
    auto const document = nlohmann::json::parse(json_text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::unexpected(fixture_error("not a JSON object"));
    FakeAdoFixture fixture;
    if (auto const profile = document.find("profile"); profile != document.end() && profile->is_object()) {
        // The defaults go in as fallbacks, so a profile with only a displayName keeps the id
        // "fake-user-id".
        fixture.profile.id = text_of(*profile, "id", fixture.profile.id);
        fixture.profile.display_name = text_of(*profile, "displayName", fixture.profile.display_name);
        fixture.profile.public_alias = optional_text_of(*profile, "publicAlias");
    }
    for (auto const& organization : document.value("organizations", nlohmann::json::array())) {
        if (!organization.is_object())
            return std::unexpected(fixture_error("an organization is not an object"));
        FakeOrganization parsed{
            .id = text_of(organization, "id"),
            .name = text_of(organization, "name"),
            .uri = optional_text_of(organization, "uri"),
            .projects = {},
        };
        if (parsed.name.empty())
            return std::unexpected(fixture_error("an organization has no name"));
        // The name check has to come first, since the name supplies the id: "contoso" without an
        // id gets "contoso-id".
        if (parsed.id.empty())
            parsed.id = parsed.name + "-id";
        for (auto const& project : organization.value("projects", nlohmann::json::array()))
            parsed.projects.push_back({text_of(project, "id"), text_of(project, "name")});
        fixture.organizations.push_back(std::move(parsed));
    }
    for (auto const& pat : document.value("pats", nlohmann::json::array())) {
        // A bare string is a token without limits. In the object form an empty organizations list
        // is still a list, so that token opens no organization.
        if (pat.is_string()) {
            fixture.pats.push_back({pat.get<std::string>(), std::nullopt});
            continue;
        }
        FakePat parsed{.token = text_of(pat, "token"), .organizations = std::nullopt};
        if (auto const orgs = pat.find("organizations"); orgs != pat.end() && orgs->is_array())
            parsed.organizations = orgs->get<std::vector<std::string>>();
        fixture.pats.push_back(std::move(parsed));
    }
    for (auto const& token : document.value("accessTokens", nlohmann::json::array()))
        if (token.is_string())
            fixture.access_tokens.push_back(token.get<std::string>());
    for (auto const& repository : document.value("repositories", nlohmann::json::array())) {
        FakeRepository parsed{text_of(repository, "id"), text_of(repository, "name"), text_of(repository, "project"),
                              text_of(repository, "defaultBranch", "refs/heads/main")};
        // Also stops an entry that is no object: its texts all read as empty, and value() below
        // would throw on it.
        if (parsed.id.empty() || parsed.name.empty() || parsed.project.empty())
            return std::unexpected(fixture_error("a repository needs an id, a name and a project"));
        parsed.extra_branches = repository.value("extraBranches", 0U);
        parsed.disabled = repository.value("disabled", false);
        for (auto const& name : repository.value("unchangedBranches", nlohmann::json::array()))
            if (name.is_string())
                parsed.unchanged_branches.push_back(name.get<std::string>());
        fixture.repositories.push_back(std::move(parsed));
    }
    for (auto const& pull_request : document.value("pullRequests", nlohmann::json::array())) {
        // The object test comes first because value() throws on anything else. The null default
        // makes a missing id fail the number test just as -1 or "7" does.
        if (!pull_request.is_object() || !pull_request.value("pullRequestId", nlohmann::json()).is_number_unsigned())
            return std::unexpected(fixture_error("a pull request needs a pullRequestId"));
        fixture.pull_requests.push_back(pull_request);
    }
    if (auto const reviews = document.find("reviews"); reviews != document.end()) {
        if (!reviews->is_object())
            return std::unexpected(fixture_error("reviews is not an object by pull request id"));
        fixture.reviews = *reviews;
    }
    // Taken over whatever its type, so an explicit null replaces the default empty object.
    if (auto const extra = document.find("extra"); extra != document.end())
        fixture.extra = *extra;
    return fixture;
}

Result<FakeAdoFixture> load_fake_ado_fixture(std::string const& path)
{
    std::ifstream file(path);
    if (!file)
        return std::unexpected(fixture_error("cannot read " + path));
    std::ostringstream text;
    // An empty file leaves the text empty, which the parser then reports as not a JSON object.
    text << file.rdbuf();
    return parse_fake_ado_fixture(text.str());
}

} // namespace brinkel::fake_ado
