/*
 * Parses a JSON fixture, serves it from a fake server on loopback, and checks by HTTP status which
 * tokens open an organisation.
 */
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "infrastructure/session/auth_headers.hpp"
#include "tests/fake_ado/fake_ado_fixture.hpp"
#include "tests/fake_ado/fake_ado_server.hpp"

namespace brinkel::fake_ado {
namespace {

// The browser tests hand the fake program a fixture file in this form.
TEST(FakeAdoFixture, ReadsTheFixtureFormAndServesIt)
{
    // The organisation has no id, so the parser derives "contoso-id" from its name. A token is
    // either a bare string, good for any organisation, or an object listing its own.
    auto const fixture = parse_fake_ado_fixture(R"({
        "profile": {"id": "u-1", "displayName": "Fixture User"},
        "organizations": [{"name": "contoso", "projects": [{"id": "p-1", "name": "Web"}]}],
        "pats": ["any-org-pat", {"token": "scoped-pat", "organizations": ["fabrikam"]}],
        "extra": {"builds": []}})");
    ASSERT_TRUE(fixture.has_value()) << fixture.error().text();
    EXPECT_EQ(fixture->organizations.at(0).id, "contoso-id");
    EXPECT_TRUE(fixture->extra.contains("builds"));

    FakeAdoServer server(*fixture);
    server.start();
    httplib::Client client("127.0.0.1", server.port());
    struct Row {
        std::string pat;
        int status;
    };
    // scoped-pat is known but lists only fabrikam, so asking for contoso gives the same 401 as an
    // unknown token.
    for (auto const& row : {Row{"any-org-pat", 200}, Row{"scoped-pat", 401}, Row{"unknown", 401}}) {
        SCOPED_TRACE(row.status);
        auto const answer = client.Get("/contoso/_apis/projects?api-version=7.1",
                                       {{"Authorization", session::basic_auth_header(row.pat)}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, row.status);
    }
    // Refused requests count too: one 200 and two 401s make 3.
    EXPECT_EQ(server.count_requests("/contoso/"), 3u);

    // An array at the root, an organisation without a name and text that is not JSON must each
    // come back as an error.
    for (auto const* broken : {"[]", R"({"organizations":[{"id":"x"}]})", "not json"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(parse_fake_ado_fixture(broken).has_value());
    }
}

} // namespace
} // namespace brinkel::fake_ado
