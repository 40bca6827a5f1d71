/*
 * Exercises the two stores that keep review data in the cache database: comment presets per
 * account, and viewed paths per pull request iteration. The tests build a ManagerRig, put a store
 * over its manager and clock, go through the store's load and save calls, and then look at the
 * table itself through a separate RawDb. A successful answer pairs the data with a flag for
 * persistence, so most expectations compare both at once. Refused input must leave no row, and a
 * stored document that cannot be used must be gone after the load that met it.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/comment_preset_store.hpp"
#include "infrastructure/cache/review_progress_store.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::cache {
namespace {

// Input as typed and the form the store must answer: the alias loses its blanks and slash and is
// lower-cased, the name is trimmed, and CRLF in the body becomes LF. A change to the validation
// rules has to change both lists.
std::vector<CommentPresetInput> const typed = {{" /Review ", " Review ", "Please look\r\nagain"}};
std::vector<brinkel::CommentPreset> const stored = {{"review", "Review", "Please look\nagain"}};

TEST(CommentPresetStore, SaveThenLoadAnswersTheValidatedPresetsPersisted)
{
    testing::ManagerRig rig;
    CacheCommentPresetStore store(rig.manager, rig.clock);
    auto first = store.load_comment_presets("acct");
    ASSERT_TRUE(first);
    // Nothing stored is a success with an empty list, not an error.
    EXPECT_EQ(*first, (StoredCommentPresets{{}, true}));

    auto saved = store.save_comment_presets("acct", typed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (StoredCommentPresets{stored, true}));
    auto loaded = store.load_comment_presets("acct");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (StoredCommentPresets{stored, true}));

    // Reading the row past the store shows the columns a load does not give back. The key comes
    // from the account alone, so a fixed marker fills the organisation column.
    auto row = testing::RawDb(rig.db_path).entry(comment_preset_storage_key("acct"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->org_name, "@account-settings");
    EXPECT_EQ(row->ttl_seconds, std::numeric_limits<std::int64_t>::max()); // never expires
}

TEST(CommentPresetStore, SwitchedOffItAnswersThePresetsNotPersisted)
{
    testing::ManagerRig rig;
    rig.preferences->switch_cache(false);
    CacheCommentPresetStore store(rig.manager, rig.clock);
    EXPECT_EQ(store.load_comment_presets("acct").value(), (StoredCommentPresets{{}, false}));
    // Validation still runs with the cache off: the answer is the normalised list, and only the
    // flag turns false.
    EXPECT_EQ(store.save_comment_presets("acct", typed).value(), (StoredCommentPresets{stored, false}));
}

TEST(CommentPresetStore, BlankAccountAndRefusedPresetsFailWithoutWriting)
{
    testing::ManagerRig rig;
    CacheCommentPresetStore store(rig.manager, rig.clock);
    // The second account is a space, a tab and U+3000, so the blank check has to know Unicode
    // white space as well as ASCII.
    for (std::string_view account : {"", " \t\u3000"}) {
        SCOPED_TRACE(std::string(account));
        EXPECT_EQ(store.load_comment_presets(account).error().kind(), AppErrorKind::ado_unauthorized);
        EXPECT_EQ(store.save_comment_presets(account, typed).error().kind(), AppErrorKind::ado_unauthorized);
    }
    std::vector<CommentPresetInput> const built_in = {{"/LGTM", "Mine", "ok"}};
    auto refused = store.save_comment_presets("acct", built_in);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "기본 프리셋과 같은 alias는 사용할 수 없습니다");
    EXPECT_EQ(store.load_comment_presets("acct").value(), (StoredCommentPresets{{}, true}));
    EXPECT_FALSE(testing::RawDb(rig.db_path).entry(comment_preset_storage_key("acct")));
}

TEST(CommentPresetStore, AnUnusableStoredListIsDeletedOnLoad)
{
    struct Row {
        char const* name;
        std::string document;
    };
    // Each document is unusable for a reason of its own. They are written straight through the
    // manager because a save would not produce them.
    std::vector<Row> const rows = {
        {"schema 2", R"({"schemaVersion":2,"presets":[],"updatedAt":"x"})"},
        {"built-in alias", R"({"schemaVersion":1,"presets":[{"alias":"lgtm","name":"n","body":"b"}],"updatedAt":"x"})"},
        {"unknown key", R"({"schemaVersion":1,"presets":[],"updatedAt":"x","extra":1})"},
        {"not json", "{"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A new rig for each row keeps one bad document from influencing the next case.
        testing::ManagerRig rig;
        CacheCommentPresetStore store(rig.manager, rig.clock);
        auto const key = comment_preset_storage_key("acct");
        ASSERT_TRUE(rig.manager->put_persistent(key, "@account-settings", row.document));
        // The flag is false although the cache is on, unlike a load that finds no row at all. The
        // review progress store differs here: it answers true after dropping a row.
        EXPECT_EQ(store.load_comment_presets("acct").value(), (StoredCommentPresets{{}, false}));
        EXPECT_FALSE(testing::RawDb(rig.db_path).entry(key));
    }
}

ReviewProgressKey const key{"acct", "Contoso", "Web", "repo-1", 7, 3};

TEST(ReviewProgressStore, SaveThenLoadAnswersTheNormalisedPathsEvenUnderAnotherOrgSpelling)
{
    testing::ManagerRig rig;
    CacheReviewProgressStore store(rig.manager, rig.clock);
    // Nothing saved yet, the cache working: an empty list that will be kept.
    EXPECT_EQ(store.load_review_progress(key).value(), (ViewedPaths{{}, true}));

    // Out of order and with a duplicate: three paths go in, two come back sorted.
    std::vector<std::string> const paths = {"src/b.cpp", "src/a.cpp", "src/b.cpp"};
    std::vector<std::string> const normal = {"src/a.cpp", "src/b.cpp"};
    EXPECT_EQ(store.save_review_progress(key, paths).value(), (ViewedPaths{normal, true}));

    ReviewProgressKey lower = key;
    // The row saved for "Contoso" must be found as "contoso", so the key ignores the case of the
    // organisation, while the org_name column checked below keeps the spelling used on saving.
    lower.org = "contoso";
    EXPECT_EQ(store.load_review_progress(lower).value(), (ViewedPaths{normal, true}));

    auto rows = testing::RawDb(rig.db_path).entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].org_name, "Contoso");
    // 90 days of 86,400 seconds.
    EXPECT_EQ(rows[0].ttl_seconds, 7'776'000);
}

TEST(ReviewProgressStore, AnotherIterationOrAnExpiredRowIsDeleted)
{
    testing::ManagerRig rig;
    CacheReviewProgressStore store(rig.manager, rig.clock);
    std::vector<std::string> const paths = {"a"};
    ASSERT_TRUE(store.save_review_progress(key, paths));
    // The same row key under another iteration cannot occur through the store; write one.
    auto const cache_key = pr_viewed_key({key.account_id, key.org, key.project, key.repo_id, key.pr_id, key.iteration_id});
    // The document says iteration 4 under the key of iteration 3, so the load has to compare the
    // number inside the document and not rely on the key alone.
    rig.manager->put(cache_key, key.org, review_progress_ttl_seconds,
                     R"({"schemaVersion":1,"iterationId":4,"viewedPaths":["a"],"updatedAt":"x"})");
    EXPECT_EQ(store.load_review_progress(key).value(), (ViewedPaths{{}, true}));
    EXPECT_FALSE(testing::RawDb(rig.db_path).entry(cache_key));

    ASSERT_TRUE(store.save_review_progress(key, paths));
    // Advancing by exactly the lifetime pins the boundary: a row whose age equals its lifetime has
    // already expired.
    rig.clock->advance(std::chrono::seconds(review_progress_ttl_seconds));
    EXPECT_EQ(store.load_review_progress(key).value(), (ViewedPaths{{}, true}));
    EXPECT_FALSE(testing::RawDb(rig.db_path).entry(cache_key));
}

TEST(ReviewProgressStore, SwitchedOffOrRefusedWritesNothing)
{
    testing::ManagerRig rig;
    CacheReviewProgressStore store(rig.manager, rig.clock);
    rig.preferences->switch_cache(false);
    std::vector<std::string> const paths = {"b", "a"};
    // Paths are sorted even when nothing is kept.
    EXPECT_EQ(store.save_review_progress(key, paths).value(), (ViewedPaths{{"a", "b"}, false}));
    EXPECT_EQ(store.load_review_progress(key).value(), (ViewedPaths{{}, false}));
    rig.preferences->switch_cache(true);

    ReviewProgressKey no_pr = key;
    // A zero id is refused on save and on load alike, before it could become part of a row key.
    no_pr.pr_id = 0;
    EXPECT_EQ(store.save_review_progress(no_pr, paths).error().text(), "pr_id 또는 iteration_id가 0입니다");
    std::vector<std::string> const blank = {" "};
    EXPECT_EQ(store.save_review_progress(key, blank).error().text(), "viewed_path가 비어 있거나 너무 깁니다");
    EXPECT_EQ(store.load_review_progress(no_pr).error().kind(), AppErrorKind::mapping_failed);
    EXPECT_EQ(store.load_review_progress(key).value(), (ViewedPaths{{}, true}));
    // Covers the whole test: neither the save with the cache off nor the refused ones left a row
    // behind.
    EXPECT_TRUE(testing::RawDb(rig.db_path).keys().empty());
}

} // namespace
} // namespace brinkel::cache
