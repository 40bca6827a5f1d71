#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "application/usecase/pr_service.hpp"
#include "application/usecase/workspace_service.hpp"
#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/cache/cached_account_repository.hpp"
#include "infrastructure/cache/cached_pr_repository.hpp"
#include "infrastructure/cache/json_preferences_store.hpp"
#include "infrastructure/cache/payload_cipher.hpp"
#include "infrastructure/http/curl_transport.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "infrastructure/session/ado_account_repository.hpp"
#include "infrastructure/session/auth_session_manager.hpp"
#include "support/monotonic_clock.hpp"
#include "support/sleeper.hpp"
#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel::session {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view integration_pat = "integration-pat-0123";

// One fake for the whole process: the program's service addresses are fixed at first use.
fake_ado::FakeAdoServer& shared_fake()
{
    static fake_ado::FakeAdoServer* const fake = [] {
        auto* server = new fake_ado::FakeAdoServer();
        server->start();
        ::setenv("BRINKEL_TEST_ENDPOINTS", server->endpoints_json().c_str(), 1);
        // A proxy of the environment must not see loopback traffic.
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::unsetenv("BRINKEL_ENTRA_TENANT");
        ::unsetenv("BRINKEL_ENTRA_CLIENT_ID");
        return server;
    }();
    fake_ado::FakeAdoFixture fixture;
    fixture.profile = {.id = "user-42", .display_name = "Integration User", .public_alias = "alias-42"};
    fixture.organizations = {
        {.id = "org-contoso", .name = "contoso", .uri = std::nullopt,
         .projects = {{"p-2", "Website"}, {"p-1", "Backend"}}},
        {.id = "org-fabrikam", .name = "fabrikam", .uri = "https://fabrikam.example/", .projects = {}},
    };
    fixture.pats = {{std::string(integration_pat), std::vector<std::string>{"contoso"}}};
    fake->set_fixture(std::move(fixture));
    fake->clear_requests();
    return *fake;
}

// Follows the authorize address as a browser would: the authority's redirect, then the
// loopback listener, on a thread of its own once the opener has returned.
class FollowingBrowser final : public auth::UrlOpener {
public:
    ~FollowingBrowser() override
    {
        if (visit_.valid())
            visit_.wait();
    }

    Status open_url(std::string_view url) override
    {
        std::lock_guard lock(mutex_);
        visit_ = std::async(std::launch::async, [address = std::string(url)] { return visit(address); });
        return {};
    }

    // What the listener showed, or why the visit failed.
    std::string page()
    {
        std::lock_guard lock(mutex_);
        return visit_.valid() ? visit_.get() : std::string("never opened");
    }

private:
    static std::string visit(std::string const& address)
    {
        std::string_view const scheme = "http://";
        std::size_t const path_start = address.find('/', scheme.size());
        httplib::Client authority(address.substr(0, path_start));
        authority.set_url_encode(false);
        authority.set_follow_location(false);
        auto const page = authority.Get(address.substr(path_start));
        if (!page || page->status != 302)
            return "the authority did not redirect";
        std::string const location = page->get_header_value("Location");
        std::string_view const loopback = "http://localhost:";
        if (!location.starts_with(loopback))
            return "redirected elsewhere";
        int const port = std::atoi(location.c_str() + loopback.size());
        httplib::Client listener("127.0.0.1", port);
        listener.set_url_encode(false);
        auto const answer = listener.Get(location.substr(location.find('/', loopback.size())),
                                         {{"Host", "localhost:" + std::to_string(port)}});
        if (!answer)
            return "the listener did not answer";
        return std::to_string(answer->status);
    }

    std::mutex mutex_;
    std::future<std::string> visit_;
};

struct Program {
    std::shared_ptr<http::HttpTransport> transport;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<auth::UrlOpener> browser;
    std::shared_ptr<ManualWallClock> clock;
    std::shared_ptr<AuthSessionManager> manager;
    std::shared_ptr<AdoAccountRepository> ado;
    std::shared_ptr<cache::CacheManager> cache;
    std::shared_ptr<cache::CachedAccountRepository> accounts;
    std::shared_ptr<ado::AdoPrRepository> pull_requests; // shares the user's id with `ado`
};

std::shared_ptr<http::HttpTransport> real_transport()
{
    auto transport = http::CurlTransport::create({.user_agent = http::brinkel_user_agent("test"), .total_timeout = 30s});
    EXPECT_TRUE(transport.has_value());
    return transport ? *transport : nullptr;
}

// One run of the program over a store that outlives it.
Program start_program(std::shared_ptr<SecretStore> secrets, std::shared_ptr<auth::UrlOpener> browser,
                      std::filesystem::path const& data_dir, std::shared_ptr<http::HttpTransport> transport = nullptr)
{
    static SteadyMonotonicClock const steady;
    Program program;
    program.transport = transport ? std::move(transport) : real_transport();
    program.secrets = std::move(secrets);
    program.browser = std::move(browser);
    program.clock = std::make_shared<ManualWallClock>(std::chrono::system_clock::now());
    program.manager = new_auth_session_manager(
        program.transport, program.secrets, program.browser,
        {.authority = http::service_endpoints().authority, .clock = program.clock});
    ado::AdoClientConfig const client{
        .transport = program.transport, .sleeper = std::make_shared<RecordingSleeper>(), .max_retries = 3};
    auto const user_id = std::make_shared<ado::SignedInUserId>();
    program.ado = std::make_shared<AdoAccountRepository>(
        client, program.manager,
        auth::PkceLoginEnvironment{
            .authority = http::service_endpoints().authority, .clock = &steady, .wall_clock = program.clock.get()},
        user_id);
    program.pull_requests = std::make_shared<ado::AdoPrRepository>(client, program.manager, user_id);
    program.cache = std::make_shared<cache::CacheManager>(std::nullopt, program.secrets,
                                                          cache::JsonPreferencesStore::load(data_dir), program.clock);
    program.accounts = std::make_shared<cache::CachedAccountRepository>(program.ado, program.cache);
    return program;
}

TEST(SessionIntegration, PatSignInSurvivesARestartAndFindsTheWorkspace)
{
    auto& fake = shared_fake();
    ASSERT_EQ(http::service_endpoints().organization_base, fake.base_url() + "/");
    TempDir data;
    auto const secrets = std::make_shared<InMemorySecretStore>();

    {
        auto program = start_program(secrets, nullptr, data.path());
        auto const refused = program.accounts->login_with_pat("contoso", "not-the-pat");
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(app_error_code(refused.error()), "AUTH_PAT_INVALID");
        EXPECT_EQ(secrets->size(), 0u);

        auto const account = program.accounts->login_with_pat(" contoso ", integration_pat);
        ASSERT_TRUE(account.has_value()) << app_error_code(account.error());
        EXPECT_EQ(account->id, "user-42");
        EXPECT_EQ(account->display_name, "Integration User");
    }

    auto program = start_program(secrets, nullptr, data.path());
    fake.clear_requests();
    auto const restored = program.accounts->get_account();
    ASSERT_TRUE(restored.has_value() && restored->has_value());
    EXPECT_EQ((*restored)->auth_method, AuthMethod::pat);
    EXPECT_EQ((*restored)->organizations,
              (std::vector<Organization>{{"contoso", "contoso", fake.base_url() + "/contoso"}}));
    EXPECT_EQ(fake.count_requests("/_apis/profile"), 1u);

    auto const organizations = program.accounts->list_organizations();
    ASSERT_TRUE(organizations.has_value());
    EXPECT_EQ(organizations->size(), 1u);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto const projects = program.accounts->list_projects("contoso");
        ASSERT_TRUE(projects.has_value()) << app_error_code(projects.error());
        EXPECT_EQ(*projects, (std::vector<OrganizationProject>{{"p-2", "Website", "contoso"},
                                                               {"p-1", "Backend", "contoso"}}));
    }
    EXPECT_EQ(fake.count_requests("/contoso/_apis/projects"), 1u); // the second came from the cache
    // The PAT opens contoso only.
    EXPECT_EQ(app_error_code(program.accounts->list_projects("fabrikam").error()), "ADO_UNAUTHORIZED");

    auto const selections = cache::JsonPreferencesStore::load(data.path());
    auto const workspace = new_workspace_service(program.accounts, selections);
    ASSERT_TRUE(workspace->set_workspace_selection({"org-contoso", "p-1"}).has_value());
    auto const reread = new_workspace_service(program.accounts, cache::JsonPreferencesStore::load(data.path()));
    auto const selection = reread->get_workspace_selection();
    ASSERT_TRUE(selection.has_value() && selection->has_value());
    EXPECT_EQ(**selection, (WorkspaceSelection{"org-contoso", "p-1"}));
}

// The shared fake with a repository of Website and two pull requests of the user: one to review,
// one created. The lists ask by the profile's public alias, as the service's ids are.
fake_ado::FakeAdoServer& with_pull_requests(fake_ado::FakeAdoServer& fake)
{
    fake_ado::FakeAdoFixture fixture;
    fixture.profile = {.id = "user-42", .display_name = "Integration User", .public_alias = "alias-42"};
    fixture.organizations = {{.id = "org-contoso", .name = "contoso", .uri = std::nullopt, .projects = {{"p-2", "Website"}}}};
    fixture.pats = {{std::string(integration_pat), std::vector<std::string>{"contoso"}}};
    fixture.repositories = {{.id = "r-1", .name = "site", .project = "Website"}};
    fixture.pull_requests = {
        nlohmann::json{{"pullRequestId", 7}, {"title", "mine to review"}, {"repository", {{"id", "r-1"}}},
                       {"createdBy", {{"id", "someone"}}}, {"reviewers", {{{"id", "alias-42"}}}}},
        nlohmann::json{{"pullRequestId", 8}, {"title", "mine"}, {"repository", {{"id", "r-1"}}},
                       {"createdBy", {{"id", "alias-42"}}}, {"reviewers", nlohmann::json::array()}},
    };
    fake.set_fixture(std::move(fixture));
    return fake;
}

// "Assigned to me" and "created by me", twice each, find the user's own pull requests.
void lists_show(Program const& program)
{
    for (int round = 0; round < 2; ++round) {
        auto const assigned = program.pull_requests->list_pull_requests("contoso", "Website", PrListFilter::assigned);
        ASSERT_TRUE(assigned.has_value()) << app_error_code(assigned.error());
        ASSERT_EQ(assigned->size(), 1u);
        EXPECT_EQ(assigned->front().id, 7u);
        auto const created = program.pull_requests->list_pull_requests("contoso", "Website", PrListFilter::created);
        ASSERT_TRUE(created.has_value()) << app_error_code(created.error());
        ASSERT_EQ(created->size(), 1u);
        EXPECT_EQ(created->front().id, 8u);
    }
}

// The account's profile gives the lists the user's id: the service is asked who is signed in
// once per sign-in, not again for "assigned to me" or "created by me".
TEST(SessionIntegration, TheListsTakeTheUsersIdFromTheSignInsOneProfile)
{
    auto& fake = with_pull_requests(shared_fake());
    TempDir data;
    auto const secrets = std::make_shared<InMemorySecretStore>();

    {
        auto program = start_program(secrets, nullptr, data.path());
        fake.clear_requests();
        ASSERT_TRUE(program.accounts->login_with_pat("contoso", integration_pat).has_value());
        lists_show(program);
        EXPECT_EQ(fake.count_requests("/_apis/profile"), 1u); // the sign-in's probe
        EXPECT_EQ(fake.count_requests("/contoso/Website/_apis/git/pullrequests"), 4u);

        // A sign-out drops the id with the sign-in; the next sign-in's probe brings it again.
        ASSERT_TRUE(program.accounts->logout(std::nullopt).has_value());
        EXPECT_FALSE(program.pull_requests->list_pull_requests("contoso", "Website", PrListFilter::assigned).has_value());
        EXPECT_EQ(fake.count_requests("/_apis/profile"), 1u);
        ASSERT_TRUE(program.accounts->login_with_pat("contoso", integration_pat).has_value());
        lists_show(program);
        EXPECT_EQ(fake.count_requests("/_apis/profile"), 2u);
    }

    // A returning user: the start's account read is the one profile request.
    auto program = start_program(secrets, nullptr, data.path());
    fake.clear_requests();
    auto const restored = program.accounts->get_account();
    ASSERT_TRUE(restored.has_value() && restored->has_value());
    lists_show(program);
    EXPECT_EQ(fake.count_requests("/_apis/profile"), 1u);
}

// The answers to one kind of request take their time, so that reads of them overlap.
class SlowTransport final : public http::HttpTransport {
public:
    SlowTransport(std::shared_ptr<http::HttpTransport> inner, std::string path)
        : inner_(std::move(inner)), path_(std::move(path))
    {
    }

    Result<http::HttpResponse> send(http::HttpRequest request) override
    {
        if (request.url.find(path_) != std::string::npos)
            std::this_thread::sleep_for(150ms);
        return inner_->send(std::move(request));
    }

private:
    std::shared_ptr<http::HttpTransport> inner_;
    std::string path_;
};

// A run before: signed in with the token, the project "Website" (p-2) chosen.
void sign_in_and_choose_website(std::shared_ptr<SecretStore> const& secrets, std::filesystem::path const& data_dir)
{
    auto program = start_program(secrets, nullptr, data_dir);
    ASSERT_TRUE(program.accounts->login_with_pat("contoso", integration_pat).has_value());
    auto const workspace = new_workspace_service(program.accounts, cache::JsonPreferencesStore::load(data_dir));
    ASSERT_TRUE(workspace->set_workspace_selection({"contoso", "p-2"}).has_value());
}

// A returning user's start reads the account and the workspace ahead of the page; the page's
// reads, which come while that read is out, take its answer: the profile is asked once.
TEST(SessionIntegration, ReadsOfTheAccountWhileOneIsOutAskTheProfileOnce)
{
    auto& fake = shared_fake();
    TempDir data;
    auto const secrets = std::make_shared<InMemorySecretStore>();
    sign_in_and_choose_website(secrets, data.path());

    auto program =
        start_program(secrets, nullptr, data.path(), std::make_shared<SlowTransport>(real_transport(), "/_apis/profile/"));
    auto const workspace = new_workspace_service(program.accounts, cache::JsonPreferencesStore::load(data.path()));
    fake.clear_requests();
    auto ahead = std::async(std::launch::async, [&] { read_workspace_ahead(*workspace); });
    std::vector<std::future<Result<std::optional<Account>>>> reads;
    for (int page = 0; page < 4; ++page)
        reads.push_back(std::async(std::launch::async, [&] { return program.accounts->get_account(); }));
    for (auto& read : reads) {
        auto const account = read.get();
        ASSERT_TRUE(account.has_value() && account->has_value()) << app_error_code(account.error());
        EXPECT_EQ((*account)->id, "user-42");
    }
    ahead.get();
    EXPECT_EQ(fake.count_requests("/_apis/profile"), 1u);
    // The projects of the saved organisation were read ahead too: the page's read is the cache's.
    EXPECT_EQ(fake.count_requests("/contoso/_apis/projects"), 1u);
    auto const selection = workspace->get_workspace_selection();
    ASSERT_TRUE(selection.has_value() && selection->has_value());
    EXPECT_EQ(**selection, (WorkspaceSelection{"contoso", "p-2"}));
    ASSERT_TRUE(workspace->list_projects("contoso").has_value());
    EXPECT_EQ(fake.count_requests("/_apis/profile"), 1u);
    EXPECT_EQ(fake.count_requests("/contoso/_apis/projects"), 1u);
}

// The start also reads the saved project's three lists; the page's reads of them, which come
// while those are out, take their answers: each list is asked of the service once.
TEST(SessionIntegration, TheStartReadsTheSavedProjectsListsAheadOfThePage)
{
    auto& fake = shared_fake();
    TempDir data;
    auto const secrets = std::make_shared<InMemorySecretStore>();
    sign_in_and_choose_website(secrets, data.path());

    auto program = start_program(secrets, nullptr, data.path(),
                                 std::make_shared<SlowTransport>(real_transport(), "/_apis/git/pullrequests"));
    auto const workspace = new_workspace_service(program.accounts, cache::JsonPreferencesStore::load(data.path()));
    auto const service =
        new_pr_service(std::make_shared<cache::CachedPrRepository>(program.pull_requests, program.cache), program.accounts);
    fake.clear_requests();
    auto const saved = read_workspace_ahead(*workspace);
    ASSERT_EQ(saved, (SavedWorkspaceNames{"contoso", "Website"}));
    std::vector<std::future<void>> ahead;
    read_lists_ahead(service, saved->org, saved->project,
                     [&](std::function<void()> read) { ahead.push_back(std::async(std::launch::async, std::move(read))); });
    ASSERT_EQ(ahead.size(), 3u);
    std::this_thread::sleep_for(30ms);
    std::vector<std::future<Result<SignedInPullRequests>>> page;
    for (PrListFilter const filter : {PrListFilter::assigned, PrListFilter::created, PrListFilter::all})
        page.push_back(std::async(std::launch::async,
                                  [&, filter] { return service->list_pull_requests("contoso", "Website", filter); }));
    for (auto& read : page) {
        auto const listed = read.get();
        ASSERT_TRUE(listed.has_value()) << app_error_code(listed.error());
        EXPECT_EQ(listed->user_id, "user-42");
    }
    for (auto& read : ahead)
        read.get();
    EXPECT_EQ(fake.count_requests("/contoso/Website/_apis/git/pullrequests"), 3u);
    EXPECT_EQ(fake.count_requests("/_apis/profile"), 1u);

    // A saved project that is gone reads no lists ahead: the page falls back on its own.
    ASSERT_TRUE(workspace->set_workspace_selection({"contoso", "p-gone"}).has_value());
    EXPECT_EQ(read_workspace_ahead(*workspace), std::nullopt);
}

TEST(SessionIntegration, BrowserSignInRefreshesAndRestores)
{
    auto& fake = shared_fake();
    ASSERT_EQ(http::service_endpoints().authority, fake.base_url());
    TempDir data;
    auto const secrets = std::make_shared<InMemorySecretStore>();
    auto const browser = std::make_shared<FollowingBrowser>();

    auto program = start_program(secrets, browser, data.path());
    auto const account = program.accounts->start_pkce_login(std::nullopt);
    EXPECT_EQ(browser->page(), "200");
    ASSERT_TRUE(account.has_value()) << app_error_code(account.error()) << " / " << fake.last_token_refusal();
    EXPECT_EQ(account->auth_method, AuthMethod::entra_pkce);
    EXPECT_EQ(account->organizations,
              (std::vector<Organization>{{"contoso", "org-contoso", fake.base_url() + "/contoso"},
                                         {"fabrikam", "org-fabrikam", "https://fabrikam.example/"}}));
    EXPECT_EQ(program.manager->session_generation(), 1u);

    auto const projects = program.ado->list_projects("contoso");
    ASSERT_TRUE(projects.has_value()) << app_error_code(projects.error());
    EXPECT_EQ(projects->size(), 2u);
    EXPECT_EQ(fake.token_requests(), 1u);

    // An hour on, the token is due: the refresh goes to the fake authority, and its token works.
    program.clock->advance(1h);
    auto const after_refresh = program.ado->list_projects("fabrikam");
    ASSERT_TRUE(after_refresh.has_value()) << app_error_code(after_refresh.error());
    EXPECT_EQ(fake.token_requests(), 2u);
    EXPECT_EQ(program.manager->session_generation(), 1u);

    auto next_run = start_program(secrets, nullptr, data.path());
    next_run.clock->advance(1h);
    auto const restored = next_run.accounts->get_account();
    ASSERT_TRUE(restored.has_value() && restored->has_value()) << app_error_code(restored.error());
    EXPECT_EQ((*restored)->id, "user-42");
    EXPECT_EQ((*restored)->auth_method, AuthMethod::entra_pkce);
    EXPECT_EQ(fake.token_requests(), 2u); // the refreshed token was stored and is still good

    ASSERT_TRUE(next_run.accounts->logout(std::nullopt).has_value());
    // Only the cache's own key may stay: the account's offline copy it sealed is gone.
    auto const cache_key = secrets->get_secret(cache::cache_key_secret_name);
    ASSERT_TRUE(cache_key.has_value());
    EXPECT_EQ(secrets->size(), cache_key->has_value() ? 1u : 0u) << "a secret stayed behind after signing out of everything";
}

// A token refresh is the same sign-in: the user's id read at the browser sign-in still serves.
TEST(SessionIntegration, TheUsersIdOutlivesATokenRefresh)
{
    auto& fake = with_pull_requests(shared_fake());
    TempDir data;
    auto const browser = std::make_shared<FollowingBrowser>();
    auto program = start_program(std::make_shared<InMemorySecretStore>(), browser, data.path());
    fake.clear_requests();
    std::size_t const tokens = fake.token_requests(); // counted since the fake started
    ASSERT_TRUE(program.accounts->start_pkce_login(std::nullopt).has_value()) << fake.last_token_refusal();
    EXPECT_EQ(browser->page(), "200");
    lists_show(program);
    std::size_t const profiles = fake.count_requests("/_apis/profile");
    EXPECT_EQ(profiles, 1u);

    program.clock->advance(1h);
    lists_show(program);
    EXPECT_EQ(fake.token_requests(), tokens + 2); // the sign-in's, then the refresh's
    EXPECT_EQ(fake.count_requests("/_apis/profile"), profiles);
}

} // namespace
} // namespace brinkel::session
