/*
 * Checks the stores that keep build snapshots and pinned repository ids in the cache database, and
 * what each answers when the cache is switched off, degraded or damaged, or when nobody is signed
 * in. Tests that need a database build a ManagerRig, hand its manager to a store and drive the
 * store through its public calls. Where the result must be seen or spoiled behind the store's
 * back, they open the same file with RawDb or call the manager directly. A loaded pin list carries
 * ids, a persisted flag and an optional failure, and the combination of the three tells the
 * situations apart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/build_snapshot_store.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/repository_pin_store.hpp"
#include "infrastructure/cache/repository_pins_document.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::cache {
namespace {

// Gives the 8-4-4-4-12 shape, 36 characters, from one repeated letter. The letter is not checked,
// so guid('g') has the right shape but is no valid id.
std::string guid(char fill) { return std::string(8, fill) + "-" + std::string(4, fill) + "-" + std::string(4, fill) + "-" + std::string(4, fill) + "-" + std::string(12, fill); }

// The key of the pins is built from the first, second and fourth values; "Acme" is only the
// display name. Tests that look a row up directly repeat those three values in
// repository_pins_key, so both places must change together.
RepositoryScopeDto const scope{"acct", "org-id", "Acme", "proj"};

TEST(BuildSnapshotStore, SavesAndLoadsThroughTheCache)
{
    testing::ManagerRig rig;
    CacheBuildSnapshotStore store(rig.manager);
    BuildSnapshot const snapshot{11, 2, BuildRunStatus::completed, BuildResult::failed, true};
    ASSERT_TRUE(store.save_build_snapshot(snapshot));
    auto loaded = store.load_build_snapshots();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, std::vector<BuildSnapshot>{snapshot});
}

TEST(BuildSnapshotStore, ForgottenBuildsLeaveTheTable)
{
    testing::ManagerRig rig;
    CacheBuildSnapshotStore store(rig.manager);
    for (std::uint32_t id = 1; id <= 4; ++id)
        ASSERT_TRUE(store.save_build_snapshot({id, 2, BuildRunStatus::completed, BuildResult::succeeded, false}));
    // Build 9 was never saved: forgetting an unknown id must not fail the call or disturb the
    // others, so 2 and 4 remain.
    std::vector<std::uint32_t> const forgotten{1, 3, 9};
    ASSERT_TRUE(store.forget_build_snapshots(forgotten));
    auto loaded = store.load_build_snapshots();
    ASSERT_TRUE(loaded);
    std::vector<std::uint32_t> ids;
    for (auto const& snapshot : *loaded)
        ids.push_back(snapshot.build_id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 4}));
}

// A switched-off cache is not an error for snapshots: the save reports success and the load gives
// an empty list. The missing file shows that neither call even created the database.
TEST(BuildSnapshotStore, SwitchedOffItLoadsNothingAndSavesNothing)
{
    testing::ManagerRig rig;
    rig.preferences->switch_cache(false);
    CacheBuildSnapshotStore store(rig.manager);
    EXPECT_TRUE(store.save_build_snapshot({11, 2, BuildRunStatus::in_progress, std::nullopt, false}));
    auto loaded = store.load_build_snapshots();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->empty());
    EXPECT_FALSE(std::filesystem::exists(rig.db_path));
}

TEST(BuildSnapshotStore, DatabaseErrorsArePassedOnWithoutDegrading)
{
    testing::ManagerRig rig;
    CacheBuildSnapshotStore store(rig.manager);
    ASSERT_TRUE(store.save_build_snapshot({11, 2, BuildRunStatus::in_progress, std::nullopt, false}));
    // The save above has already made the table, so dropping it through a second connection makes
    // the next statements fail. Both calls must report that failure, yet one broken table must not
    // put the whole manager into its degraded state.
    testing::RawDb(rig.db_path).execute("DROP TABLE build_snapshot");
    EXPECT_FALSE(store.load_build_snapshots());
    EXPECT_FALSE(store.save_build_snapshot({12, 2, BuildRunStatus::in_progress, std::nullopt, false}));
    EXPECT_FALSE(rig.manager->degraded());
}

TEST(RepositoryPinIds, Normalisation)
{
    // An expected value of nullopt means the whole list is refused; an empty vector is a valid
    // result for an empty list.
    struct Row {
        char const* name;
        std::vector<std::string> ids;
        std::optional<std::vector<std::string>> expected;
    };
    // One bad id refuses the list, not just that id. The misplaced hyphen row still has 36
    // characters, so a length check alone would let it through. The last two rows show that the
    // limit of 500 counts ids before repeats are dropped: 501 copies of one id would otherwise
    // shrink to a single id and pass.
    std::vector<Row> const rows = {
        {"empty", {}, std::vector<std::string>{}},
        {"capitals, order and repeats", {guid('B'), guid('a'), guid('b'), guid('A')}, std::vector<std::string>{guid('a'), guid('b')}},
        {"not a guid", {guid('a'), "not-a-guid"}, std::nullopt},
        {"hyphen misplaced", {"aaaaaaaaa-aaa-aaaa-aaaa-aaaaaaaaaaaa"}, std::nullopt},
        {"non-hex letter", {guid('g')}, std::nullopt},
        {"500 ids", std::vector<std::string>(500, guid('c')), std::vector<std::string>{guid('c')}},
        {"501 ids", std::vector<std::string>(501, guid('c')), std::nullopt},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalize_repository_pin_ids(row.ids), row.expected);
    }
}

TEST(RepositoryPinStore, SavedPinsReadBackNormalisedUnderTheScopeKey)
{
    testing::ManagerRig rig;
    CacheRepositoryPinStore store(rig.manager, rig.clock);
    // Nothing stored yet still counts as persisted: the cache works, it just holds no pins.
    EXPECT_EQ(store.load_repository_pins(scope), (RepositoryPins{{}, true, std::nullopt}));
    // F, 1 and f become 1 and f: lower case first, which turns the first and last into repeats,
    // then sorted.
    ASSERT_TRUE(store.save_repository_pins(scope, {guid('F'), guid('1'), guid('f')}));
    EXPECT_EQ(store.load_repository_pins(scope), (RepositoryPins{{guid('1'), guid('f')}, true, std::nullopt}));

    // The organisation's display name is not part of the key.
    auto renamed = scope;
    renamed.org_name = "Acme Renamed";
    EXPECT_EQ(store.load_repository_pins(renamed).repository_ids.size(), 2u);

    testing::RawDb raw(rig.db_path);
    auto row = raw.entry(repository_pins_key("acct", "org-id", "proj"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->org_name, "Acme");
    EXPECT_EQ(row->ttl_seconds, never_expires_ttl);
    // The row seen through RawDb holds the sealed payload, so the document is read through the
    // manager, which unseals it. The expected time is epoch second 1,700,000,000, which holds only
    // while the store takes its time from the rig's clock.
    auto document = repository_pins::read_record(rig.manager->get(row->cache_key)->payload);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->updated_at, "2023-11-14T22:13:20+00:00");
}

// A refused save must leave no trace, so the load after both refusals looks like a store never
// written to. With the cache off, saving pins fails, unlike saving a build snapshot, because the
// caller has to know that the choice was not kept.
TEST(RepositoryPinStore, RefusedListsAndASwitchedOffCache)
{
    testing::ManagerRig rig;
    CacheRepositoryPinStore store(rig.manager, rig.clock);
    EXPECT_FALSE(store.save_repository_pins(scope, {guid('a'), "nope"}));
    EXPECT_FALSE(store.save_repository_pins(scope, std::vector<std::string>(501, guid('a'))));
    EXPECT_EQ(store.load_repository_pins(scope), (RepositoryPins{{}, true, std::nullopt}));

    rig.preferences->switch_cache(false);
    EXPECT_EQ(store.load_repository_pins(scope), (RepositoryPins{{}, false, std::nullopt}));
    EXPECT_FALSE(store.save_repository_pins(scope, {guid('a')}));
}

TEST(RepositoryPinStore, ADegradedCacheReportsWhyItCouldNotRead)
{
    testing::ManagerRig rig;
    CacheRepositoryPinStore store(rig.manager, rig.clock);
    ASSERT_TRUE(store.save_repository_pins(scope, {guid('a')}));
    // A pin was saved first, so an empty answer here comes from the degraded state and not from an
    // empty table. Unlike a switched-off cache, this case fills load_failure.
    rig.manager->mark_degraded(AppError::internal("disk full"));
    auto const pins = store.load_repository_pins(scope);
    EXPECT_EQ(pins.repository_ids, std::vector<std::string>{});
    EXPECT_FALSE(pins.persisted);
    ASSERT_TRUE(pins.load_failure);
    EXPECT_EQ(app_error_code(*pins.load_failure), "CACHE_UNAVAILABLE");
}

// Writes payloads through the manager, past the store's own checks, so each row unseals properly
// but its document is unusable. The store answers with no ids and persisted false, and must leave
// the row in place; each round overwrites the same key.
TEST(RepositoryPinStore, ADamagedRowReadsAsNothingAndStays)
{
    testing::ManagerRig rig;
    CacheRepositoryPinStore store(rig.manager, rig.clock);
    auto const key = repository_pins_key("acct", "org-id", "proj");
    struct Row {
        char const* name;
        std::string payload;
    };
    std::vector<Row> const rows = {
        {"not json", "{oops"},
        {"schema 2", R"({"schemaVersion":2,"repositoryIds":[],"updatedAt":"x"})"},
        {"bad id", R"({"schemaVersion":1,"repositoryIds":["x"],"updatedAt":"x"})"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(rig.manager->put_persistent(key, "Acme", row.payload));
        EXPECT_EQ(store.load_repository_pins(scope), (RepositoryPins{{}, false, std::nullopt}));
        EXPECT_TRUE(rig.manager->get(key));
    }
}

TEST(RepositoryPinStore, ARowThatNoLongerDecryptsIsSetAsideAndTheStoreGoesOn)
{
    testing::ManagerRig rig;
    CacheRepositoryPinStore store(rig.manager, rig.clock);
    ASSERT_TRUE(store.save_repository_pins(scope, {guid('a')}));
    auto const key = repository_pins_key("acct", "org-id", "proj");
    {
        // The braces close this second connection before the store reads the changed row.
        testing::RawDb raw(rig.db_path);
        auto sealed = raw.entry(key)->payload;
        // Flipping one bit always changes the byte, so the sealed payload no longer matches what
        // was written.
        sealed[sealed.size() / 2] ^= 0x01;
        raw.set_payload(key, sealed);
    }
    // Here persisted stays true, unlike for a damaged document: the unreadable row is taken out of
    // the table, and the store carries on as if nothing had been saved, ready for the next save.
    EXPECT_EQ(store.load_repository_pins(scope), (RepositoryPins{{}, true, std::nullopt}));
    EXPECT_FALSE(testing::RawDb(rig.db_path).entry(key));
    ASSERT_TRUE(store.save_repository_pins(scope, {guid('b')}));
    EXPECT_EQ(store.load_repository_pins(scope), (RepositoryPins{{guid('b')}, true, std::nullopt}));
    EXPECT_FALSE(rig.manager->status().degraded);
}

// This store needs no manager. It refuses even a valid list, and its load looks like that of a
// switched-off cache, with no failure to report.
TEST(RepositoryPinStore, SignedOutStoreKeepsNothing)
{
    SignedOutRepositoryPinStore store;
    EXPECT_FALSE(store.save_repository_pins(scope, {guid('a')}));
    EXPECT_EQ(store.load_repository_pins(scope), (RepositoryPins{{}, false, std::nullopt}));
}

} // namespace
} // namespace brinkel::cache
