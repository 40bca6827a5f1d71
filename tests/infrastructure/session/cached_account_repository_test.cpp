/*
 * Exercises a repository that puts a cache in front of another account repository, here a scripted
 * one that records what it is asked. A lookup is answered from a fresh cached copy or passed on,
 * and when the network is unreachable an older copy may serve instead. DecoratorRig joins the
 * scripted repository, cache, preferences and manual clock; tests queue the inner answers first
 * and then move the clock to make copies old. Signing out passes through the inner repository
 * before cached entries are dropped. The codec tests fix the stored JSON form.
 */
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/cached_account_repository.hpp"
#include "infrastructure/cache/json_preferences_store.hpp"
#include "tests/infrastructure/session/session_test_support.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"

namespace brinkel::cache {
namespace {

using namespace std::chrono_literals;
using session::testing::outcome_code;

// The inner repository: answers list_projects from a script and counts every call.
class ScriptedAccounts final : public AccountRepository {
public:
    // Who is signed in: the scripted answers in turn, then nobody.
    Result<std::optional<Account>> get_account() override
    {
        if (accounts.empty())
            return std::nullopt;
        auto answer = accounts.front();
        accounts.pop_front();
        return answer;
    }
    // The tests below sign in through login_with_pat, so this needs no script.
    Result<Account> start_pkce_login(std::optional<std::string>) override { return Account{}; }
    void cancel_pkce_login() override { }
    // Ignores the organisation and the token; a test chooses the outcome beforehand through
    // signed_in.
    Result<Account> login_with_pat(std::string_view, std::string_view) override { return signed_in; }
    Result<std::vector<Organization>> list_organizations() override { return organizations; }
    Result<std::vector<OrganizationProject>> list_projects(std::string_view org) override
    {
        // Recorded before the script is consulted, so that a call without a queued answer still
        // shows in the list.
        asked.emplace_back(org);
        // Running out of answers is an error and not an empty list; otherwise an unexpected extra
        // call could pass for a valid result.
        if (answers.empty())
            return std::unexpected(AppError::internal("no answer scripted"));
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    Status logout(std::optional<std::string_view>) override
    {
        // Counts failed sign-outs too, since the result is chosen separately.
        ++logouts;
        return logout_result;
    }

    // Taken from the front, one for each get_account call. Tests either append to it or assign a
    // new queue, which discards what was left.
    std::deque<Result<std::optional<Account>>> accounts;
    Result<Account> signed_in = Account{};
    Result<std::vector<Organization>> organizations = std::vector<Organization>{};
    std::deque<Result<std::vector<OrganizationProject>>> answers;
    std::vector<std::string> asked;
    int logouts = 0;
    Status logout_result;
};

// Deliberately in neither name nor id order, so that a cache which sorted the list would be
// noticed.
std::vector<OrganizationProject> projects_of(std::string const& org)
{
    return {{"p2", "Zeta", org}, {"p1", "Alpha", org}};
}

AppError offline()
{
    return AppError(AppErrorKind::network_offline);
}

// Members are initialised in the order they are declared, and later ones use earlier ones:
// preferences needs dir, cache needs preferences and clock, repository needs inner and cache.
// Reordering them would pass on values that are not yet constructed.
struct DecoratorRig {
    // The process id separates test programs running side by side, and the address of the rig
    // separates rigs that exist at the same time in one process.
    std::filesystem::path dir = std::filesystem::temp_directory_path()
                                / ("brinkel-cached-accounts-" + std::to_string(::getpid()) + "-"
                                   + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::shared_ptr<JsonPreferencesStore> preferences = JsonPreferencesStore::load(dir);
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(session::testing::test_now());
    std::shared_ptr<CacheManager> cache = std::make_shared<CacheManager>(
        std::nullopt, std::make_shared<InMemorySecretStore>(), preferences, clock);
    std::shared_ptr<ScriptedAccounts> inner = std::make_shared<ScriptedAccounts>();
    CachedAccountRepository repository{inner, cache};

    // A later rig can be built at the same address and so get the same directory name. Without the
    // removal it could load preferences an earlier one had saved, such as a cache switched off.
    ~DecoratorRig() { std::filesystem::remove_all(dir); }
};

TEST(CachedAccountProjects, AFreshCopyAnswersWithoutAsking)
{
    DecoratorRig rig;
    rig.inner->answers.push_back(projects_of("contoso"));
    rig.inner->answers.push_back(projects_of("Contoso"));
    EXPECT_EQ(rig.repository.list_projects("contoso"), projects_of("contoso"));
    // After 23 hours the copy still counts as fresh, so the second lookup does not reach the inner
    // repository.
    rig.clock->advance(23h);
    EXPECT_EQ(rig.repository.list_projects("contoso"), projects_of("contoso"));
    // The key keeps the name as passed: another letter case is another entry.
    EXPECT_EQ(rig.repository.list_projects("Contoso"), projects_of("Contoso"));
    // Three lookups, two questions: the repeated "contoso" came from the cache.
    EXPECT_EQ(rig.inner->asked, (std::vector<std::string>{"contoso", "Contoso"}));
}

TEST(CachedAccountProjects, AnUnreadableFreshCopyIsFetchedAgainAndReplaced)
{
    DecoratorRig rig;
    // Valid JSON and fresh for a day, but an object where a list is expected. Being fresh is not
    // enough; the payload must also decode.
    rig.cache->put("org:projects:contoso", "contoso", 86'400, R"({"not":"a list"})");
    rig.inner->answers.push_back(projects_of("contoso"));
    EXPECT_EQ(rig.repository.list_projects("contoso"), projects_of("contoso"));
    // Served from the replacement written by the call before, which is why the inner repository is
    // asked once in total.
    EXPECT_EQ(rig.repository.list_projects("contoso"), projects_of("contoso"));
    EXPECT_EQ(rig.inner->asked.size(), 1u);
}

TEST(CachedAccountProjects, OfflineFallsBackToAnyStoredCopyAndMarksItStale)
{
    DecoratorRig rig;
    rig.inner->answers.push_back(projects_of("contoso"));
    rig.inner->answers.push_back(std::unexpected(offline()));
    rig.inner->answers.push_back(std::unexpected(AppError(AppErrorKind::ado_unauthorized)));
    rig.inner->answers.push_back(projects_of("contoso"));
    ASSERT_TRUE(rig.repository.list_projects("contoso").has_value());
    // Puts the stored copy past its fresh time, so the following calls ask the inner repository
    // first and the copy can serve as no more than a fallback.
    rig.clock->advance(48h);

    EXPECT_EQ(rig.repository.list_projects("contoso"), projects_of("contoso"));
    EXPECT_TRUE(rig.cache->stale());
    // Only an unreachable network falls back.
    EXPECT_EQ(outcome_code(rig.repository.list_projects("contoso")), "ADO_UNAUTHORIZED");
    // A refused request neither returns the old copy nor clears the mark left by the fallback
    // before it; the next successful fetch does that.
    EXPECT_TRUE(rig.cache->stale());
    EXPECT_EQ(rig.repository.list_projects("contoso"), projects_of("contoso"));
    EXPECT_FALSE(rig.cache->stale());
    EXPECT_EQ(rig.inner->asked.size(), 4u);
}

TEST(CachedAccountProjects, OfflineWithoutACopyOrWithTheCacheOffIsOffline)
{
    for (bool const cache_on : {true, false}) {
        SCOPED_TRACE(cache_on ? "cache on, nothing stored" : "cache switched off");
        DecoratorRig rig;
        if (!cache_on) {
            ASSERT_TRUE(rig.preferences->set_cache_enabled(false).has_value());
            // With the cache off, a successful fetch comes first, so the offline error afterwards
            // shows that its result is not kept or used as a fallback.
            rig.inner->answers.push_back(projects_of("contoso"));
            ASSERT_TRUE(rig.repository.list_projects("contoso").has_value());
        }
        rig.inner->answers.push_back(std::unexpected(offline()));
        EXPECT_EQ(outcome_code(rig.repository.list_projects("contoso")), "NETWORK_OFFLINE");
    }
}

Account dana()
{
    return Account{.id = "user-1",
                   .display_name = "Dana",
                   .auth_method = AuthMethod::pat,
                   .organizations = {{.name = "contoso", .id = "contoso", .url = "https://dev.azure.com/contoso"}},
                   .offline = false};
}

Account offline_copy(Account account)
{
    account.offline = true;
    return account;
}

// Wraps the account the way get_account returns it, so that the tests can compare complete
// results, errors included.
Result<std::optional<Account>> signed_in_as(Account account)
{
    return std::optional(std::move(account));
}

// A start without network answers the account of the stored sign-in, marked offline, and
// the first answer of the returning network ends that; a refused sign-in is never covered up.
TEST(CachedAccountOffline, AStartWithoutNetworkAnswersTheStoredSignInsAccountUntilItRecovers)
{
    DecoratorRig rig;
    rig.inner->accounts.push_back(std::optional(dana()));
    // This online answer is what puts the account into the cache; the restarted repository below
    // depends on it.
    ASSERT_EQ(rig.repository.get_account(), signed_in_as(dana()));

    // The next run of the program: the same cache, a new repository, the network gone.
    auto restarted_inner = std::make_shared<ScriptedAccounts>();
    // It shares the cache and nothing else, so an account it returns while offline can only have
    // come from there.
    CachedAccountRepository restarted{restarted_inner, rig.cache};
    restarted_inner->accounts = {std::unexpected(offline()), std::unexpected(offline()), std::optional(dana())};
    restarted_inner->organizations = std::unexpected(offline());
    EXPECT_EQ(restarted.get_account(), signed_in_as(offline_copy(dana())));
    // No list of organisations was fetched before this point. The answer is taken from the
    // organisations inside the stored account.
    EXPECT_EQ(restarted.list_organizations(), dana().organizations);
    EXPECT_EQ(restarted.get_account(), signed_in_as(offline_copy(dana())));
    EXPECT_EQ(restarted.get_account(), signed_in_as(dana()));

    struct Case {
        char const* name;
        AppError failure;
        std::string_view code;
    };
    // The cached account is still available at this point, yet these errors have to come through
    // unchanged. Covering them would show a refused or broken session as merely offline.
    Case const cases[] = {
        {"refused token", AppError(AppErrorKind::ado_unauthorized), "ADO_UNAUTHORIZED"},
        {"refused refresh", AppError(AppErrorKind::auth_token_expired), "AUTH_TOKEN_EXPIRED"},
        {"server failure", AppError::internal("boom"), "INTERNAL"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a one-element queue gives each case its own failure, with nothing left from
        // the case before.
        restarted_inner->accounts = {std::unexpected(c.failure)};
        EXPECT_EQ(outcome_code(restarted.get_account()), c.code);
    }
}

TEST(CachedAccountOffline, NoCopyOutlivesTheSignInOrAnswersWithTheCacheOff)
{
    struct Case {
        char const* name;
        std::function<void(DecoratorRig&)> between;
    };
    // Each step runs between a sign-in and a start without network. The first lets the inner
    // repository report that nobody is signed in; signing out of the one organisation must remove
    // the account copy just as a full sign-out does; the last leaves the session alone and
    // switches the cache off.
    Case const cases[] = {
        {"nobody signed in any more", [](DecoratorRig& rig) { rig.inner->accounts.push_back(std::nullopt); (void)rig.repository.get_account(); }},
        {"signed out of the organisation", [](DecoratorRig& rig) { ASSERT_TRUE(rig.repository.logout("contoso")); }},
        {"signed out of everything", [](DecoratorRig& rig) { ASSERT_TRUE(rig.repository.logout(std::nullopt)); }},
        {"cache switched off", [](DecoratorRig& rig) { ASSERT_TRUE(rig.preferences->set_cache_enabled(false)); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        DecoratorRig rig;
        rig.inner->signed_in = dana();
        ASSERT_TRUE(rig.repository.login_with_pat("contoso", "token"));
        c.between(rig);
        rig.inner->accounts = {std::unexpected(offline())};
        // The network error itself must surface, because any account returned here would be one
        // that the step before should have ruled out.
        EXPECT_EQ(outcome_code(rig.repository.get_account()), "NETWORK_OFFLINE");
    }
}

TEST(CachedAccountCodec, TheAccountCopyReadsBackAndHoldsNoOfflineMark)
{
    // Encodes an account marked offline on purpose. The mark describes one answer and not the
    // account, so it is missing from the JSON, and decoding yields an account with offline set to
    // false.
    auto const payload = encode_signed_in_account(offline_copy(dana()));
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*payload, R"({"id":"user-1","display_name":"Dana","auth_method":"pat",)"
                        R"("organizations":[{"name":"contoso","id":"contoso","url":"https://dev.azure.com/contoso"}]})");
    EXPECT_EQ(decode_signed_in_account(*payload), dana());
    // A payload lacking fields gives no account at all, not a partly filled one.
    EXPECT_FALSE(decode_signed_in_account(R"({"id":"user-1"})").has_value());
}

TEST(CachedAccountLogout, AnOrganisationTakesItsEntriesAndNoOneElses)
{
    DecoratorRig rig;
    std::string const digest_prefix = pr_viewed_org_prefix("contoso");
    // The organisation stands at a different place from key to key: third in "pr:list:contoso:p",
    // fourth in "pr:detail:v2:contoso:r:1", and last in "org:projects:contoso". The viewed-files
    // keys begin with a prefix computed from the name.
    std::vector<std::string> const gone{
        "pipeline:list:contoso:p",  "build:runs:contoso:p:1", "pr:list:contoso:p",     "pr:detail:contoso:r:1",
        "pr:detail:v2:contoso:r:1", digest_prefix + "abc",    "build:list:contoso:p", "org:projects:contoso",
    };
    // "org:projects:contoso" is itself the beginning of "org:projects:contoso2", so a bare prefix
    // match would take too much. The work-item list stays although its key contains the name.
    std::vector<std::string> const kept{
        "pipeline:list:fabrikam:p", "pr:list:fabrikam:p", "org:projects:fabrikam", "org:projects:contoso2",
        "work-item:list:v1:contoso", pr_viewed_org_prefix("fabrikam") + "abc",
    };
    for (auto const& key : gone)
        rig.cache->put(key, "contoso", 3600, "[]");
    for (auto const& key : kept)
        rig.cache->put(key, "fabrikam", 3600, "[]");

    ASSERT_TRUE(rig.repository.logout("contoso").has_value());
    for (auto const& key : gone) {
        SCOPED_TRACE(key);
        // The clock has not moved and the entries last 3600 seconds, so a missing entry was
        // removed and did not simply expire.
        EXPECT_FALSE(rig.cache->get(key).has_value());
    }
    for (auto const& key : kept) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(rig.cache->get(key).has_value());
    }
}

TEST(CachedAccountLogout, AFailedSignOutTouchesNothing)
{
    DecoratorRig rig;
    rig.cache->put("org:projects:contoso", "contoso", 3600, "[]");
    // The inner repository refuses the sign-out, so the credentials may still be there. Both forms
    // of logout must then report the error and leave the cached entries in place.
    rig.inner->logout_result = std::unexpected(AppError::internal("keyring unavailable"));
    EXPECT_EQ(outcome_code(rig.repository.logout("contoso")), "INTERNAL");
    EXPECT_EQ(outcome_code(rig.repository.logout(std::nullopt)), "INTERNAL");
    EXPECT_TRUE(rig.cache->get("org:projects:contoso").has_value());
}

TEST(CachedAccountLogout, EverythingEmptiesTheCacheAndClearsStale)
{
    DecoratorRig rig;
    rig.inner->answers.push_back(projects_of("contoso"));
    rig.inner->answers.push_back(std::unexpected(offline()));
    ASSERT_TRUE(rig.repository.list_projects("contoso").has_value());
    rig.clock->advance(48h);
    ASSERT_TRUE(rig.repository.list_projects("contoso").has_value());
    // Reached by storing a list, letting it age 48 hours and falling back to it offline. Without
    // this check the expectation after logout would also hold if the mark had never been set.
    ASSERT_TRUE(rig.cache->stale());

    ASSERT_TRUE(rig.repository.logout(std::nullopt).has_value());
    EXPECT_FALSE(rig.cache->stale());
    // One logout call is passed on once and not repeated for separate organisations.
    EXPECT_EQ(rig.inner->logouts, 1);
}

TEST(CachedAccountCodec, ProjectListsReadBackInOrder)
{
    auto const projects = projects_of("contoso");
    auto const payload = encode_project_list(projects);
    ASSERT_TRUE(payload.has_value());
    // The exact text is compared, so the key names and the order of the list are both fixed: "p2"
    // stays ahead of "p1".
    EXPECT_EQ(*payload, R"([{"id":"p2","name":"Zeta","org_name":"contoso"},{"id":"p1","name":"Alpha","org_name":"contoso"}])");
    EXPECT_EQ(decode_project_list(*payload), projects);
    // One incomplete element makes the whole list unreadable, so a damaged copy is not returned
    // with projects missing.
    EXPECT_FALSE(decode_project_list(R"([{"id":"p2"}])").has_value());
}

} // namespace
} // namespace brinkel::cache
