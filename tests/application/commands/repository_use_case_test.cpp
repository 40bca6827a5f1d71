/*
 * Calls RepositoryUseCase directly and covers the scope check, the remembered listing, the choice
 * of address, the branch listing and the pins. Tests steer the use case through fields of the
 * doubles, such as a prepared failure or a changed session, and read their counters and records to
 * see whether a call got through. Results are flattened to strings so that success and failure fit
 * in one expected column. A lookup needs a listing made earlier in the same session, which is why
 * many tests begin with list.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/usecase/repository_use_case.hpp"
#include "tests/application/commands/repository_rig.hpp"

namespace brinkel {
namespace {

using testing::guid;
using testing::RepositoryRig;

std::string code_of(AppError const& error) { return std::string(app_error_code(error)); }

// An error without text gives the bare code, as in "ADO_UNAUTHORIZED"; otherwise the text follows
// after a blank, as in "ADO_NOT_FOUND Repository".
template <class T>
std::string outcome(Result<T> const& result)
{
    if (result)
        return "success";
    std::string text(result.error().text());
    return code_of(result.error()) + (text.empty() ? "" : " " + text);
}

TEST(RepositoryScope, OpensOnlyForTheSignedInAccountsOrganisation)
{
    struct Row {
        char const* name;
        RepositoryScopeDto scope;
        std::string expected;
    };
    // Account, organisation id and organisation name must match exactly, so "Contoso" fails
    // against "contoso". The project only has to be more than blanks: "PROJ-1" opens here and
    // fails later, at the lookup. Every mismatch gives the same bare code, which does not tell the
    // caller which part was wrong.
    std::vector<Row> const rows{
        {"the account's", testing::repository_scope(), "success"},
        {"project of blanks", {"user-1", "org-1", "contoso", "   "}, "ADO_UNAUTHORIZED"},
        {"another account", {"user-2", "org-1", "contoso", "proj-1"}, "ADO_UNAUTHORIZED"},
        {"another organisation id", {"user-1", "org-2", "contoso", "proj-1"}, "ADO_UNAUTHORIZED"},
        {"organisation name in other case", {"user-1", "org-1", "Contoso", "proj-1"}, "ADO_UNAUTHORIZED"},
        {"project not checked here", {"user-1", "org-1", "contoso", "PROJ-1"}, "success"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        RepositoryRig rig;
        EXPECT_EQ(outcome(rig.use_case.open_repository_scope(row.scope)), row.expected);
    }
    RepositoryRig signed_out;
    // Having no account gives the same refusal as having the wrong one.
    signed_out.accounts->account = std::optional<Account>();
    EXPECT_EQ(outcome(signed_out.use_case.open_repository_scope(testing::repository_scope())), "ADO_UNAUTHORIZED");
}

TEST(RepositorySnapshot, ALookupFindsOnlyWhatTheCurrentSessionListedForTheSameScope)
{
    RepositoryRig rig;
    rig.list();
    auto const scope = testing::repository_scope();
    // Asked in upper case and answered with the id as listed, in lower case.
    auto found = rig.use_case.lookup_repository_detail(scope, testing::upper_guid('a'));
    ASSERT_TRUE(found) << outcome(found);
    EXPECT_EQ(found->id, guid('a'));
    // One character short of a GUID, so it is refused as a bad request instead of being searched
    // for and reported as not found.
    EXPECT_EQ(outcome(rig.use_case.lookup_repository_detail(scope, guid('a').substr(1))),
              "ADO_BAD_REQUEST repository.detail");
    // This scope passes the account check, but the listing was remembered for "proj-1", and the
    // project id is compared with its case.
    EXPECT_EQ(outcome(rig.use_case.lookup_repository_detail({"user-1", "org-1", "contoso", "PROJ-1"}, guid('a'))),
              "ADO_NOT_FOUND Repository");

    // A sign-out and a new sign-in: the old listing is never used again.
    ++rig.catalog->generation;
    // The account still matches, so the answer is "not found" and not "unauthorized"; only a new
    // listing under the new generation makes the repository visible again.
    EXPECT_EQ(outcome(rig.use_case.lookup_repository_detail(scope, guid('a'))), "ADO_NOT_FOUND Repository");
    rig.list();
    EXPECT_TRUE(rig.use_case.lookup_repository_detail(scope, guid('a')));
}

TEST(RepositorySnapshot, AFailedListingKeepsOrDropsTheLastOneByItsCause)
{
    struct Row {
        char const* name;
        AppError failure;
        bool kept;
    };
    // Causes that may pass, such as no network, a rate limit or a server error, leave the last
    // listing usable. A refusal of access or an answer that cannot be mapped drops it, so old
    // entries are not served after either.
    std::vector<Row> const rows{
        {"offline", AppError(AppErrorKind::network_offline), true},
        {"rate limited", AppError::ado_rate_limited(std::nullopt), true},
        {"server error", AppError::ado_server_error(503), true},
        {"forbidden", AppError::ado_forbidden(std::nullopt), false},
        {"bad answer", AppError::mapping_failed("repository"), false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        RepositoryRig rig;
        rig.list();
        rig.catalog->repositories = std::unexpected(row.failure);
        // The failure must come back unchanged whether or not the listing is kept; the lookup
        // after it shows which of the two happened.
        EXPECT_EQ(rig.use_case.list_repositories(testing::repository_scope()).error(), row.failure);
        EXPECT_EQ(rig.use_case.lookup_repository_detail(testing::repository_scope(), guid('a')).has_value(), row.kept);
    }

    // A sign-out during the listing: its answer is refused and the snapshot stays as it was.
    RepositoryRig rig;
    rig.list();
    rig.catalog->sign_out_on_listing = true;
    // The catalogue itself answers with success here, an empty list, so the expected refusal can
    // only come from the session check.
    rig.catalog->repositories = std::vector<CatalogRepository>{};
    EXPECT_EQ(outcome(rig.use_case.list_repositories(testing::repository_scope())), "ADO_UNAUTHORIZED");
}

TEST(RepositoryUrls, ClonesOnlyUsableRepositoriesAndOpensAnyWithAWebAddress)
{
    RepositoryRig rig;
    auto disabled = testing::catalog_repository('b', "api");
    disabled.is_disabled = true;
    auto maintained = testing::catalog_repository('c', "docs");
    maintained.is_in_maintenance = true;
    auto no_web = testing::catalog_repository('d', "old");
    // Only the web address is removed; the clone address stays, which lets the two kinds give
    // different answers for 'd'.
    no_web.web_url.reset();
    rig.list({testing::catalog_repository('a', "web"), disabled, maintained, no_web});
    struct Row {
        char id;
        RepositoryUrlKind kind;
        std::string expected;
    };
    // A web address is given whatever the repository's state, so disabled 'b' still opens. A clone
    // address is refused for a disabled repository and for one in maintenance, but does not depend
    // on a web address: 'd' clones and does not open.
    std::vector<Row> const rows{
        {'a', RepositoryUrlKind::web, "https://dev.azure.com/contoso/Web/_git/web"},
        {'a', RepositoryUrlKind::clone, "https://dev.azure.com/contoso/Web/_git/web"},
        {'b', RepositoryUrlKind::web, "https://dev.azure.com/contoso/Web/_git/api"},
        {'b', RepositoryUrlKind::clone, "ADO_BAD_REQUEST repository.url"},
        {'c', RepositoryUrlKind::clone, "ADO_BAD_REQUEST repository.url"},
        {'d', RepositoryUrlKind::web, "ADO_BAD_REQUEST repository.url"},
        {'d', RepositoryUrlKind::clone, "https://dev.azure.com/contoso/Web/_git/old"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(1, row.id));
        auto const url = rig.use_case.lookup_repository_url(testing::repository_scope(), guid(row.id), row.kind);
        // An address and an error share one expected column: the address itself on success, the
        // flattened error otherwise.
        EXPECT_EQ(url ? *url : outcome(url), row.expected);
    }
}

TEST(RepositoryBranches, ADisabledRepositoryIsNeverAskedAndTheDefaultIsPassedOn)
{
    RepositoryRig rig;
    auto disabled = testing::catalog_repository('b', "api");
    disabled.is_disabled = true;
    auto no_default = testing::catalog_repository('c', "docs");
    no_default.default_branch.reset();
    rig.list({testing::catalog_repository('a', "web"), disabled, no_default});
    auto const scope = testing::repository_scope();
    EXPECT_EQ(outcome(rig.use_case.list_repository_branches(scope, guid('b'))), "ADO_BAD_REQUEST repository.branches");
    EXPECT_EQ(outcome(rig.use_case.list_repository_branches(scope, "abc")), "ADO_BAD_REQUEST repository.branches");
    // The double notes a default branch for each listing it is asked for, so an empty record
    // proves that both refusals came before the catalogue was called.
    EXPECT_TRUE(rig.catalog->branch_defaults.empty());
    EXPECT_TRUE(rig.use_case.list_repository_branches(scope, guid('a')));
    EXPECT_TRUE(rig.use_case.list_repository_branches(scope, guid('c')));
    // The record keeps the order of the two calls. A repository without a default passes on
    // nullopt, not an invented branch name.
    EXPECT_EQ(rig.catalog->branch_defaults,
              (std::vector<std::optional<std::string>>{std::string("refs/heads/main"), std::nullopt}));

    // Both the sign-out and the network failure are prepared for the same call, so the code
    // returned shows which one takes precedence.
    rig.catalog->sign_out_on_listing = true;
    rig.catalog->branches = std::unexpected(AppError(AppErrorKind::network_offline));
    // The session re-check wins over the listing's own failure.
    EXPECT_EQ(outcome(rig.use_case.list_repository_branches(scope, guid('a'))), "ADO_UNAUTHORIZED");
}

TEST(RepositoryPins, SetFollowsThePinRules)
{
    struct Row {
        char const* name;
        std::vector<std::string> stored;
        std::string repo_id;
        bool pinned;
        std::string expected;
        std::vector<std::string> stored_after;
    };
    // Exactly at the limit, in ascending order, and without guid('a'), so pinning that one would
    // be the 501st.
    std::vector<std::string> five_hundred;
    for (int i = 0; i < 500; ++i)
        five_hundred.push_back(testing::numbered_guid(i));
    // Pinning needs a listed repository, unpinning does not, so a pin whose repository has gone
    // can still be removed. Ids are stored in lower case: with 'b' stored, pinning upper-case 'A'
    // leaves 'a' and then 'b'. A leading blank is not trimmed but refused. At 500 pins an addition
    // fails and the list stays whole, while a removal still works and leaves 499.
    std::vector<Row> const rows{
        {"pin a listed repository", {}, guid('a'), true, "success", {guid('a')}},
        {"pin in upper case", {guid('b')}, testing::upper_guid('a'), true, "success", {guid('a'), guid('b')}},
        {"pin again rewrites the same list", {guid('a')}, guid('a'), true, "success", {guid('a')}},
        {"pin an unlisted id", {}, guid('e'), true, "ADO_NOT_FOUND Repository", {}},
        {"unpin an unlisted id", {guid('e')}, guid('e'), false, "success", {}},
        {"unpin what is not pinned", {guid('b')}, guid('a'), false, "success", {guid('b')}},
        {"an id with a blank", {}, " " + guid('a'), true, "ADO_BAD_REQUEST repository.pin", {}},
        {"a 501st pin", five_hundred, guid('a'), true, "ADO_BAD_REQUEST repository.pinLimit", five_hundred},
        {"one of 500 again", five_hundred, five_hundred.front(), false, "success",
         std::vector<std::string>(five_hundred.begin() + 1, five_hundred.end())},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        RepositoryRig rig;
        rig.list();
        // Rows that start without pins leave the key out altogether, so they cover a store that
        // has never been written for this scope.
        if (!row.stored.empty())
            rig.pins->stored[testing::stored_pins_key()] = row.stored;
        auto const result = rig.use_case.set_repository_pin(testing::repository_scope(), row.repo_id, row.pinned);
        EXPECT_EQ(outcome(result), row.expected);
        // Checked after failures too: a refused change must leave the stored list as it was. A key
        // that was never saved reads as an empty list here.
        EXPECT_EQ(rig.pins->stored[testing::stored_pins_key()], row.stored_after);
        if (result) {
            // The answer must be the list just stored, so a caller can show it without reading
            // again.
            EXPECT_EQ(result->repository_ids, row.stored_after);
            EXPECT_TRUE(result->persisted);
        }
    }
}

TEST(RepositoryPins, ASetAfterAFailedLoadAnswersItsFailureAndTheStoredPinsStay)
{
    RepositoryRig rig;
    rig.list();
    auto const scope = testing::repository_scope();
    rig.pins->stored[testing::stored_pins_key()] = {guid('b')};
    // The stored pin is present but cannot be read, which has to stay distinct from having no
    // pins.
    rig.pins->load_failure = AppError::cache_unavailable("Persistent storage unavailable");

    auto const read = rig.use_case.get_repository_pins(scope);
    ASSERT_TRUE(read);
    // A read still succeeds when loading fails: it gives an empty list, and the false persisted
    // flag marks it as not coming from the store.
    EXPECT_EQ(read->repository_ids, std::vector<std::string>{});
    EXPECT_FALSE(read->persisted);
    // A change must not build on that empty list. Saving it would replace the stored 'b' with 'a'
    // alone, so the set returns the load failure and no save is attempted.
    EXPECT_EQ(outcome(rig.use_case.set_repository_pin(scope, guid('a'), true)), "CACHE_UNAVAILABLE Persistent storage unavailable");
    EXPECT_EQ(rig.pins->saves, 0);
    EXPECT_EQ(rig.pins->stored[testing::stored_pins_key()], std::vector<std::string>{guid('b')});

    // Readable again: the change builds on the stored list, not on the empty one remembered.
    rig.pins->load_failure.reset();
    auto const set = rig.use_case.set_repository_pin(scope, guid('a'), true);
    ASSERT_TRUE(set) << outcome(set);
    // Both ids prove that the store was loaded again; the remembered empty list would have given
    // 'a' alone.
    EXPECT_EQ(set->repository_ids, (std::vector<std::string>{guid('a'), guid('b')}));
    EXPECT_EQ(rig.pins->stored[testing::stored_pins_key()], (std::vector<std::string>{guid('a'), guid('b')}));
}

TEST(RepositoryPins, ReadsComeFromMemoryOnceLoadedAndAnUnsavedListStaysForTheRun)
{
    RepositoryRig rig;
    rig.list();
    auto const scope = testing::repository_scope();
    // A store with no entry for the scope counts as loaded, so the empty list is marked persisted.
    EXPECT_EQ(rig.use_case.get_repository_pins(scope)->persisted, true);
    EXPECT_TRUE(rig.use_case.get_repository_pins(scope));
    // Two reads and one load: the second read was answered from memory.
    EXPECT_EQ(rig.pins->loads, 1);

    // When saving fails the set still succeeds. The new list is kept in memory and marked as not
    // persisted, and later reads repeat both the list and the mark.
    rig.pins->writable = false;
    auto const set = rig.use_case.set_repository_pin(scope, guid('a'), true);
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->persisted);
    auto const read = rig.use_case.get_repository_pins(scope);
    EXPECT_EQ(read->repository_ids, std::vector<std::string>{guid('a')});
    EXPECT_FALSE(read->persisted);

    // Forgetting the organisation drops the memory: the store is read again.
    rig.use_case.forget_repository_scopes("contoso");
    // The unsaved pin existed only in memory, so it is gone, and the second load confirms that the
    // empty list came from the store. Scopes are forgotten by organisation name, not by
    // organisation id.
    EXPECT_EQ(rig.use_case.get_repository_pins(scope)->repository_ids, std::vector<std::string>{});
    EXPECT_EQ(rig.pins->loads, 2);
}

} // namespace
} // namespace brinkel
