#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "infrastructure/ado/repositories/ado_repository_catalog.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "tests/support/doubles/fake_authorizer.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::ado {
namespace {

using brinkel::testing::FakeAuthorizer;

RepositoryScopeDto const scope{"acct", "org-1", "contoso", "proj-1"};

struct Rig {
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<FakeAuthorizer> authorizer = std::make_shared<FakeAuthorizer>();
    std::shared_ptr<http::HttpTransport> sending = transport;
    std::unique_ptr<AdoRepositoryCatalog> catalog;

    explicit Rig(std::optional<std::size_t> sign_out_at = std::nullopt)
    {
        if (sign_out_at)
            sending = std::make_shared<brinkel::testing::SignOutTransport>(transport, authorizer, *sign_out_at);
        catalog = std::make_unique<AdoRepositoryCatalog>(
            AdoClientConfig{sending, std::make_shared<RecordingSleeper>(), 3}, authorizer);
    }

    void answer(nlohmann::json const& body, std::optional<std::string> token = std::nullopt, bool cut = false)
    {
        http::HttpResponse response;
        response.status = 200;
        response.body = body.dump();
        response.continuation_token = std::move(token);
        response.body_truncated = cut;
        transport->push(std::move(response));
    }
};

std::string code_of(AppError const& error) { return std::string(app_error_code(error)); }

nlohmann::json entry(std::string id, std::string name = "web", std::string project_id = "proj-1")
{
    return {{"id", std::move(id)}, {"name", std::move(name)}, {"project", {{"id", std::move(project_id)}, {"name", "Web"}}}};
}

std::string commit(char digit) { return std::string(40, digit); }

nlohmann::json branches(int first, int count)
{
    nlohmann::json value = nlohmann::json::array();
    for (int i = first; i < first + count; ++i)
        value.push_back({{"name", "refs/heads/b" + std::to_string(100000 + i)}, {"objectId", commit('a')}});
    return {{"value", value}};
}

TEST(RepositoryCatalogList, AsksOnceAndMapsEveryEntry)
{
    Rig rig;
    auto disabled = entry("AAAA-1", "api", "PROJ-1");
    disabled["isDisabled"] = true;
    disabled["defaultBranch"] = "refs/heads/main";
    rig.answer({{"value", {entry("bbbb-2"), disabled}}});
    auto const listed = rig.catalog->list_repositories(scope);
    ASSERT_TRUE(listed) << code_of(listed.error());
    ASSERT_EQ(listed->size(), 2U);
    EXPECT_EQ((*listed)[0].id, "bbbb-2");
    EXPECT_FALSE((*listed)[0].is_disabled);
    EXPECT_EQ((*listed)[1].id, "aaaa-1");
    EXPECT_EQ((*listed)[1].project_id, "PROJ-1");
    EXPECT_TRUE((*listed)[1].is_disabled);
    EXPECT_EQ((*listed)[1].default_branch, std::optional<std::string>("refs/heads/main"));

    auto const requests = rig.transport->requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].url, http::service_endpoints().organization_base
                                   + "contoso/proj-1/_apis/git/repositories?api-version=7.1&includeHidden=false");
    EXPECT_EQ(requests[0].authorization, std::optional<std::string>("Bearer token-1"));
}

TEST(RepositoryCatalogList, DotSegmentsOfTheScopeAreEncodedWhole)
{
    struct Row {
        char const* org;
        char const* project;
        char const* path; // organisation and project as sent
    };
    Row const rows[] = {
        {".", "..", "%2E/%2E%2E"},
        {"%2e", "%2E%2e", "%252e/%252E%252e"},
        {"a.b", "...", "a.b/..."},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        Rig rig;
        rig.answer({{"value", nlohmann::json::array()}});
        ASSERT_TRUE(rig.catalog->list_repositories({"acct", "org-1", row.org, row.project}));
        EXPECT_EQ(rig.transport->requests().at(0).url,
                  http::service_endpoints().organization_base + row.path
                      + "/_apis/git/repositories?api-version=7.1&includeHidden=false");
    }
}

TEST(RepositoryCatalogList, OneBadEntryOrAPagedAnswerFailsTheWholeListing)
{
    struct Row {
        char const* name;
        nlohmann::json body;
        std::optional<std::string> token;
        std::string code;
    };
    std::vector<Row> const rows{
        {"empty", {{"value", nlohmann::json::array()}}, std::nullopt, "success"},
        {"empty with a token", {{"value", nlohmann::json::array()}}, "next", "MAPPING_FAILED"},
        {"empty token", {{"value", nlohmann::json::array()}}, "", "success"},
        {"empty id", {{"value", {entry("")}}}, std::nullopt, "MAPPING_FAILED"},
        {"blank name", {{"value", {entry("a", " ")}}}, std::nullopt, "MAPPING_FAILED"},
        {"other project", {{"value", {entry("a", "web", "proj-2")}}}, std::nullopt, "MAPPING_FAILED"},
        {"ids equal but for case", {{"value", {entry("abc"), entry("ABC", "api")}}}, std::nullopt, "MAPPING_FAILED"},
        {"no value", nlohmann::json::object(), std::nullopt, "MAPPING_FAILED"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.answer(row.body, row.token);
        auto const listed = rig.catalog->list_repositories(scope);
        EXPECT_EQ(listed ? "success" : code_of(listed.error()), row.code);
        if (!listed && row.code == "MAPPING_FAILED" && row.body.contains("value")) {
            EXPECT_EQ(listed.error().text(), "repository");
        }
    }
}

TEST(RepositoryCatalogList, ASignOutDuringTheRequestRefusesAGoodAnswer)
{
    Rig rig(1);
    rig.answer({{"value", {entry("a")}}});
    auto const listed = rig.catalog->list_repositories(scope);
    ASSERT_FALSE(listed);
    EXPECT_EQ(code_of(listed.error()), "ADO_UNAUTHORIZED");
}

TEST(RepositoryCatalogBranches, PagesWithinTheirLimits)
{
    struct Page {
        nlohmann::json body;
        std::optional<std::string> token;
        bool cut = false;
    };
    struct Row {
        char const* name;
        std::vector<Page> pages;
        std::string code;
        std::size_t branch_count;
        bool truncated;
        std::size_t requests;
    };
    std::string const long_token(4096, 't');
    std::vector<Row> const rows{
        {"one page", {{branches(0, 3), std::nullopt}}, "success", 3, false, 1},
        {"an empty page with a token is followed", {{branches(0, 0), "t1"}, {branches(0, 2), std::nullopt}}, "success", 2, false, 2},
        {"five pages with tokens stop truncated",
         {{branches(0, 1), "t1"}, {branches(1, 1), "t2"}, {branches(2, 1), "t3"}, {branches(3, 1), "t4"}, {branches(4, 1), "t5"}},
         "success", 5, true, 5},
        {"a token of 4,096 bytes", {{branches(0, 1), long_token}, {branches(1, 1), std::nullopt}}, "success", 2, false, 2},
        {"a token of 4,097 bytes", {{branches(0, 1), long_token + "t"}}, "MAPPING_FAILED", 0, false, 1},
        {"a token with a control character", {{branches(0, 1), "t\x01"}}, "MAPPING_FAILED", 0, false, 1},
        {"a repeated token", {{branches(0, 1), "t1"}, {branches(1, 1), "t1"}}, "MAPPING_FAILED", 0, false, 2},
        {"a repeated token on the fifth page",
         {{branches(0, 1), "t1"}, {branches(1, 1), "t2"}, {branches(2, 1), "t3"}, {branches(3, 1), "t4"}, {branches(4, 1), "t2"}},
         "MAPPING_FAILED", 0, false, 5},
        {"a page cut at the body limit", {{branches(0, 1), std::nullopt, true}}, "MAPPING_FAILED", 0, false, 1},
        {"the same branch again is kept once", {{branches(0, 2), "t1"}, {branches(1, 2), std::nullopt}}, "success", 3, false, 2},
        {"more than 5,000 branches", {{branches(0, 2600), "t1"}, {branches(2600, 2600), std::nullopt}}, "success", 5000, true, 2},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        for (auto const& page : row.pages)
            rig.answer(page.body, page.token, page.cut);
        auto const listed = rig.catalog->list_branches(scope, "repo-id", std::nullopt);
        EXPECT_EQ(listed ? "success" : code_of(listed.error()), row.code);
        EXPECT_EQ(rig.transport->requests().size(), row.requests);
        if (listed) {
            EXPECT_EQ(listed->branches.size(), row.branch_count);
            EXPECT_EQ(listed->truncated, row.truncated);
        }
    }
}

TEST(RepositoryCatalogBranches, RequestsCarryTheirQueryTheHeldTokenAndTheBodyLimit)
{
    Rig rig;
    rig.answer(branches(0, 1), "a/b c");
    rig.answer(branches(1, 1));
    ASSERT_TRUE(rig.catalog->list_branches(scope, "repo id", std::nullopt));
    auto const requests = rig.transport->requests();
    ASSERT_EQ(requests.size(), 2U);
    std::string const base = http::service_endpoints().organization_base
                             + "contoso/proj-1/_apis/git/repositories/repo%20id/refs?filter=heads%2F&%24top=1000"
                               "&includeLinks=false&includeStatuses=false&api-version=7.1";
    EXPECT_EQ(requests[0].url, base);
    EXPECT_EQ(requests[1].url, base + "&continuationToken=a%2Fb+c");
    EXPECT_EQ(requests[0].max_body_bytes, std::optional<std::size_t>(branch_page_body_limit));
    EXPECT_EQ(requests[0].headers, (http::TextPairs{{"Accept", "application/json"}}));
}

TEST(RepositoryCatalogBranches, EachEntryIsCheckedAndTheDefaultComesFirst)
{
    struct Row {
        char const* name;
        nlohmann::json entry;
        bool accepted;
    };
    std::vector<Row> const rows{
        {"empty short name", {{"name", "refs/heads/"}, {"objectId", commit('a')}}, false},
        {"outside refs/heads/", {{"name", "refs/tags/v1"}, {"objectId", commit('a')}}, false},
        {"1,024 bytes", {{"name", "refs/heads/" + std::string(1024, 'n')}, {"objectId", commit('a')}}, true},
        {"1,025 bytes", {{"name", "refs/heads/" + std::string(1025, 'n')}, {"objectId", commit('a')}}, false},
        {"U+0085 in the name", {{"name", "refs/heads/a\xC2\x85"}, {"objectId", commit('a')}}, false},
        {"39 digits", {{"name", "refs/heads/a"}, {"objectId", std::string(39, 'a')}}, false},
        {"not hex", {{"name", "refs/heads/a"}, {"objectId", commit('g')}}, false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.answer({{"value", {row.entry}}});
        auto const listed = rig.catalog->list_branches(scope, "r", std::nullopt);
        EXPECT_EQ(listed.has_value(), row.accepted);
    }

    Rig rig;
    rig.answer({{"value",
                 {{{"name", "refs/heads/bob"}, {"objectId", commit('A')}},
                  {{"name", "refs/heads/main"}, {"objectId", commit('b')}, {"isLocked", true}},
                  {{"name", "refs/heads/Alice"}, {"objectId", commit('c')}}}}});
    auto const listed = rig.catalog->list_branches(scope, "r", std::string_view("refs/heads/main"));
    ASSERT_TRUE(listed);
    std::vector<CatalogBranch> const expected{
        {"main", commit('b'), true, true},
        {"Alice", commit('c'), false, false},
        {"bob", commit('a'), false, false},
    };
    EXPECT_EQ(listed->branches, expected);
}

TEST(RepositoryCatalogBranches, TheSameRefWithAnotherCommitFailsAndASignOutRefuses)
{
    Rig rig;
    rig.answer({{"value", {{{"name", "refs/heads/a"}, {"objectId", commit('a')}}}}}, "t1");
    rig.answer({{"value", {{{"name", "refs/heads/a"}, {"objectId", commit('b')}}}}});
    auto const listed = rig.catalog->list_branches(scope, "r", std::nullopt);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), AppError::mapping_failed("repository"));

    Rig signing_out(1);
    signing_out.answer(branches(0, 1));
    auto const refused = signing_out.catalog->list_branches(scope, "r", std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(code_of(refused.error()), "ADO_UNAUTHORIZED");
}

} // namespace
} // namespace brinkel::ado
