/*
 * Checks how the repository fetches the user's id, pull request lists, changed files and file
 * diffs. Each test queues answers and then counts or inspects the requests, because the count
 * shows what was remembered, repeated or not asked at all. The two sign-out tests build their own
 * repository around a transport that ends the session during a request; the others use Rig. The
 * lists are made by page(), whose ids run on from a given start.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/infrastructure/ado_pr/ado_pr_test_support.hpp"
#include "tests/support/doubles/recording_sleeper.hpp"
#include "tests/support/doubles/scripted_transport.hpp"

namespace brinkel::ado {
namespace {

using testing::pr_entry;
using testing::profile;
using testing::Rig;

// The ids run from first to first + count - 1, so page(101, 50) holds 101 to 150. A count of 0
// gives the empty page that ends a repository list.
nlohmann::json page(std::uint32_t first, std::uint32_t count, std::string repo_id = "repo-1")
{
    nlohmann::json value = nlohmann::json::array();
    for (std::uint32_t id = first; id < first + count; ++id)
        value.push_back(pr_entry(id, repo_id));
    return {{"value", value}};
}

// The id is remembered for the sign-in's generation, not for the organisation. A change of
// organisation costs no request; a new generation costs one.
TEST(AdoPrCurrentUser, IsFetchedOncePerSignInSession)
{
    Rig rig;
    rig.answer(profile("u-1"));
    ASSERT_EQ(rig.repo.fetch_current_user_id("acme"), "u-1");
    // Another organisation, the same session: no request.
    ASSERT_EQ(rig.repo.fetch_current_user_id("other"), "u-1");
    EXPECT_EQ(rig.requests().size(), 1U);

    // Signed out and in as someone else: the previous id is never used again.
    ++rig.authorizer->generation;
    rig.answer(profile("u-2"));
    EXPECT_EQ(rig.repo.fetch_current_user_id("acme"), "u-2");
    EXPECT_EQ(rig.requests().size(), 2U);
}

// An alias that is present but empty is an error, although the profile has a usable id. Neither
// this failure nor the server error may be remembered, or the last fetch would not succeed.
TEST(AdoPrCurrentUser, AnUnusableProfileIsNotKept)
{
    Rig rig;
    rig.answer(profile("u-1", ""));
    auto const empty_alias = rig.repo.fetch_current_user_id("acme");
    ASSERT_FALSE(empty_alias);
    EXPECT_EQ(empty_alias.error(), AppError::mapping_failed("profile.id"));

    // Four answers for one call: the first send and three repeats. If fewer were used, the next
    // fetch would meet a leftover 503.
    rig.answer_status(503);
    rig.answer_status(503);
    rig.answer_status(503);
    rig.answer_status(503);
    EXPECT_EQ(rig.repo.fetch_current_user_id("acme").error(), AppError::ado_server_error(503));

    rig.answer(profile("u-1"));
    EXPECT_EQ(rig.repo.fetch_current_user_id("acme"), "u-1");
    // One request for the empty alias, four for the failing server and one for the good profile.
    EXPECT_EQ(rig.requests().size(), 6U);
}

// The assigned list needs the user's id first. The profile arrives, but the session it was asked
// in has ended, so the id is not used and the list itself is never requested.
TEST(AdoPrCurrentUser, AProfileReadAcrossASignOutIsRefused)
{
    auto scripted = std::make_shared<http::ScriptedTransport>();
    auto authorizer = std::make_shared<testing::FakeAuthorizer>();
    AdoPrRepository repo({std::make_shared<testing::SignOutTransport>(scripted, authorizer, 1),
                          std::make_shared<RecordingSleeper>(), 3},
                         authorizer);
    scripted->push_response(200, profile("u-1").dump());
    EXPECT_EQ(repo.list_pull_requests("acme", "Web", PrListFilter::assigned).error(),
              AppError(AppErrorKind::ado_unauthorized));
    EXPECT_EQ(scripted->requests().size(), 1U);
}

TEST(AdoPrLists, AProjectListIsOnePageAsSent)
{
    Rig rig;
    nlohmann::json body = page(1, 2);
    body["value"].push_back(pr_entry(1)); // a repeat stays: the project list is not checked
    rig.answer(body);
    auto const listed = rig.repo.list_pull_requests("acme", "Web", PrListFilter::all);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3U);
    EXPECT_EQ((*listed)[0].id, 1U);
    EXPECT_EQ((*listed)[2].id, 1U);
}

// The skip value is the number of entries received so far, hence 0, 100 and 150. The second page
// has only 50 entries and still does not end the list; only the empty page does, which costs a
// third request.
TEST(AdoPrLists, ARepositoryListPagesUntilAnEmptyPage)
{
    Rig rig;
    rig.answer(page(1, 100));
    rig.answer(page(101, 50, "REPO-1")); // the id in other letter case is the same repository
    rig.answer(page(0, 0));
    auto const listed = rig.repo.list_repository_pull_requests("acme", "Web", "repo-1", PrListFilter::all);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 150U);
    auto const urls = rig.urls();
    ASSERT_EQ(urls.size(), 3U);
    EXPECT_NE(urls[0].find("%24skip=0"), std::string::npos);
    EXPECT_NE(urls[1].find("%24skip=100"), std::string::npos);
    EXPECT_NE(urls[2].find("%24skip=150"), std::string::npos);
}

// A list that cannot be shown to be complete is an error, not a shorter list. The request counts
// prove where the repository stops.
TEST(AdoPrLists, ARepositoryListFailsRatherThanLoopOrMix)
{
    struct Case {
        char const* name;
        std::vector<nlohmann::json> pages;
        std::size_t expected_requests;
        AppError expected;
    };
    std::vector<nlohmann::json> hundred_pages;
    // Page p starts at p * 100 + 1, so the pages hold 1 to 10,000 without a repeat. Each page
    // brings new entries, and only the limit of 100 pages can stop the reading.
    for (std::uint32_t p = 0; p < 100; ++p)
        hundred_pages.push_back(page(p * 100 + 1, 100));
    std::vector<Case> const cases = {
        {"a page of repeats only", {page(1, 3), page(1, 3)}, 2,
         AppError::mapping_failed("repository PR pagination incomplete")},
        {"a pull request of another repository", {page(1, 2, "repo-2")}, 1, AppError::mapping_failed("repository PR scope")},
        {"the 100th page still brings new ones", hundred_pages, 100,
         AppError::mapping_failed("repository PR pagination incomplete")},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        Rig rig;
        for (auto const& body : row.pages)
            rig.answer(body);
        auto const listed = rig.repo.list_repository_pull_requests("acme", "Web", "repo-1", PrListFilter::all);
        ASSERT_FALSE(listed);
        EXPECT_EQ(listed.error(), row.expected);
        EXPECT_EQ(rig.requests().size(), row.expected_requests);
    }
}

// The page itself is good, but it belongs to a session that has ended. Its five entries are
// dropped and no second page is asked for.
TEST(AdoPrLists, ASignOutWhileAPageIsInFlightDropsTheList)
{
    auto scripted = std::make_shared<http::ScriptedTransport>();
    auto authorizer = std::make_shared<testing::FakeAuthorizer>();
    AdoPrRepository repo({std::make_shared<testing::SignOutTransport>(scripted, authorizer, 1),
                          std::make_shared<RecordingSleeper>(), 3},
                         authorizer);
    scripted->push_response(200, page(1, 5).dump());
    auto const listed = repo.list_repository_pull_requests("acme", "Web", "repo-1", PrListFilter::all);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), AppError(AppErrorKind::ado_unauthorized));
    EXPECT_EQ(scripted->requests().size(), 1U);
}

// The iterations come as 3, 1, 2, and the address below shows that the highest id is taken, not
// the last entry. Folders are known by isFolder or by the object type "tree"; an entry without an
// item is left out as well.
TEST(AdoPrChangedFiles, TakeTheHighestIterationAndSkipFolders)
{
    Rig rig;
    rig.answer({{"value", {{{"id", 3}}, {{"id", 1}}, {{"id", 2}}}}});
    rig.answer({{"changeEntries",
                 {{{"changeType", "edit, rename"}, {"item", {{"path", "/src/a.cpp"}}}},
                  {{"changeType", "Add"}, {"item", {{"path", "/src"}, {"isFolder", true}}}},
                  {{"changeType", "add"}, {"item", {{"path", "/lib"}, {"gitObjectType", "tree"}}}},
                  {{"changeType", "delete"}},
                  {{"changeType", "Add"}, {"item", {{"path", "/"}}}}}}});
    auto const files = rig.repo.list_changed_files("acme", "repo-1", 7);
    ASSERT_TRUE(files);
    // "edit, rename" counts as a rename, and "Add" is read despite its capital. Paths lose their
    // leading slash, so "/" stays in the list as an empty path.
    EXPECT_EQ(*files, (ChangedFileSet{3, {{"src/a.cpp", FileChangeType::rename, 0, 0}, {"", FileChangeType::add, 0, 0}}}));
    EXPECT_EQ(rig.urls().at(1), testing::org_base() + "acme/_apis/git/repositories/repo-1/pullRequests/7/iterations/3/changes?api-version=7.1");
}

TEST(AdoPrChangedFiles, NoIterationIsNotFoundAndAsksNoChanges)
{
    Rig rig;
    rig.answer({{"value", nlohmann::json::array()}});
    EXPECT_EQ(rig.repo.list_changed_files("acme", "repo-1", 7).error(), AppError::ado_not_found("PR 반복(iteration)"));
    EXPECT_EQ(rig.requests().size(), 1U);
}

// The answers are used in the order pull request, target version, source version. A 404 for the
// target version means the file is new: the old side is empty and both lines show as added.
TEST(AdoPrFileDiff, ReadsBothVersionsAndComparesThem)
{
    Rig added;
    added.answer(pr_entry(7));
    added.answer_status(404); // not at the target commit
    added.answer({{"content", "one\ntwo\n"}});
    auto const diff = added.repo.get_file_diff("acme", "repo-1", 7, "src/new.txt");
    ASSERT_TRUE(diff);
    ASSERT_EQ(diff->hunks.size(), 1U);
    EXPECT_EQ(diff->hunks[0].old_start, 1U);
    EXPECT_EQ(diff->hunks[0].new_start, 1U);
    EXPECT_EQ(diff->hunks[0].lines, (std::vector<DiffLine>{{DiffLineKind::added, "one"}, {DiffLineKind::added, "two"}}));
    EXPECT_NE(added.urls().at(1).find("versionDescriptor.version=" + std::string(40, 'b')), std::string::npos);

    // Without a source commit the new side is the empty text and is not asked for.
    Rig no_source;
    nlohmann::json entry = pr_entry(7);
    entry.erase("lastMergeSourceCommit");
    no_source.answer(entry);
    no_source.answer({{"content", "gone\n"}});
    auto const removed = no_source.repo.get_file_diff("acme", "repo-1", 7, "a.txt");
    ASSERT_TRUE(removed);
    ASSERT_EQ(removed->hunks.size(), 1U);
    EXPECT_EQ(removed->hunks[0].lines, (std::vector<DiffLine>{{DiffLineKind::deleted, "gone"}}));
    // One request for the pull request and one for the old text. A third would mean that the
    // missing source version was asked for.
    EXPECT_EQ(no_source.requests().size(), 2U);
}

} // namespace
} // namespace brinkel::ado
