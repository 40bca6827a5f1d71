/*
 * Tests two ways of joining a cached list with a remote fetch. read_through answers from a fresh
 * copy and fetches only when it has none, while network_first asks the remote even when the copy
 * is fresh. Both store what they fetched, and both fall back to an old copy only when the network
 * is offline, which marks the manager stale until a later success. The run helper gives both the
 * same call shape, with FakeRemote as the network and the build codecs turning lists into stored
 * text.
 */
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/build_rows.hpp"
#include "infrastructure/cache/cached_record_codecs.hpp"
#include "infrastructure/cache/network_first.hpp"
#include "infrastructure/cache/read_through.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::cache {
namespace {

using namespace std::chrono_literals;
using Builds = std::vector<BuildRec>;

BuildRec build(std::uint32_t id)
{
    // The texts that vary are derived from the id, so two of these records are equal exactly when
    // their ids are.
    BuildRec rec;
    rec.id = id;
    rec.pipeline_id = 9;
    rec.pipeline_name = "ci";
    rec.build_number = "2024." + std::to_string(id);
    rec.branch = "main";
    rec.status = BuildRunStatus::completed;
    rec.result = BuildResult::succeeded;
    rec.web_url = "https://example.invalid/" + std::to_string(id);
    return rec;
}

std::optional<Builds> decode_builds(std::string_view payload)
{
    // The stored record and the answered one are the same type here, so the conversion hands it
    // through unchanged; the encoder below does the same.
    return decode_row_list<BuildRec>(payload, [](BuildRec&& rec) { return std::move(rec); });
}

std::optional<std::string> encode_builds(Builds const& builds)
{
    return encode_row_list<BuildRec>(std::span<BuildRec const>(builds), [](BuildRec const& rec) { return rec; });
}

// A scripted remote: answers with what it is told and counts the calls.
struct FakeRemote {
    // The remote answers build 1 by default while the tests store builds 5 and 6, so the id in an
    // answer tells where it came from.
    Result<Builds> answer = Builds{build(1)};
    int calls = 0;

    Result<Builds> operator()()
    {
        ++calls;
        return answer;
    }
};

enum class Strategy { read_through, network_first };

Result<Builds> run(Strategy strategy, CacheManager& cache, std::string const& key, FakeRemote& remote)
{
    // Captured by reference, so the call count grows on the test's own remote and not on a copy.
    auto fetch = [&] { return remote(); };
    if (strategy == Strategy::read_through)
        return read_through(cache, key, "acme", fetch, decode_builds, encode_builds);
    return network_first(cache, key, "acme", fetch, decode_builds, encode_builds);
}

// The strategies are given no lifetime; they find it from the family of the key. For this one it
// is 30 seconds, as the row check after a refetch shows.
constexpr char const* build_key = "build:list:acme:web:*";

class StrategyTest : public ::testing::Test {
protected:
    void store(std::string const& key, Builds const& builds) { rig.manager->put(key, "acme", 30, *encode_builds(builds)); }

    testing::ManagerRig rig;
    FakeRemote remote;
};

TEST_F(StrategyTest, ReadThroughAnswersAFreshCopyWithoutTheNetwork)
{
    store(build_key, {build(5)});
    // Raised beforehand to prove that a fresh hit clears the flag, rather than merely leaving it
    // unset.
    rig.manager->set_stale(true);
    auto answer = run(Strategy::read_through, *rig.manager, build_key, remote);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Builds{build(5)});
    EXPECT_EQ(remote.calls, 0);
    EXPECT_FALSE(rig.manager->stale());
}

TEST_F(StrategyTest, ReadThroughFetchesAndOverwritesAnExpiredCopy)
{
    store(build_key, {build(5)});
    // An age of 30 seconds against a lifetime of 30 already counts as expired.
    rig.clock->advance(30s);
    auto answer = run(Strategy::read_through, *rig.manager, build_key, remote);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Builds{build(1)});
    EXPECT_EQ(remote.calls, 1);
    testing::RawDb raw(rig.db_path);
    auto row = raw.entry(build_key);
    ASSERT_TRUE(row);
    // The time of the second fetch, not of the first store, so the row was really replaced.
    EXPECT_EQ(row->fetched_at, testing::test_start_seconds + 30);
    EXPECT_EQ(row->ttl_seconds, 30);
    EXPECT_EQ(decode_builds(rig.manager->get(build_key)->payload), Builds{build(1)});
}

TEST_F(StrategyTest, ReadThroughFetchesPastACopyThatDoesNotParse)
{
    // The copy is fresh by age, so only its failure to parse can send the call to the network.
    rig.manager->put(build_key, "acme", 30, "{not json");
    auto answer = run(Strategy::read_through, *rig.manager, build_key, remote);
    ASSERT_TRUE(answer);
    EXPECT_EQ(remote.calls, 1);

    // The same unreadable copy cannot stand in for an offline network either.
    rig.manager->put(build_key, "acme", 30, "{not json");
    remote.answer = std::unexpected(AppError(AppErrorKind::network_offline));
    auto offline = run(Strategy::read_through, *rig.manager, build_key, remote);
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error().kind(), AppErrorKind::network_offline);
    EXPECT_EQ(remote.calls, 2);
}

TEST_F(StrategyTest, OfflineBothAnswerAnOldCopyAsStaleUntilTheNextSuccess)
{
    for (auto strategy : {Strategy::read_through, Strategy::network_first}) {
        SCOPED_TRACE(strategy == Strategy::read_through ? "read_through" : "network_first");
        store(build_key, {build(5), build(6)});
        // A week is far beyond the 30 second lifetime, yet the copy must still be served. Expired
        // rows therefore have to stay in the table: deleting them on a read would take away the
        // offline fallback.
        rig.clock->advance(std::chrono::hours(24 * 7));
        remote.answer = std::unexpected(AppError(AppErrorKind::network_offline));
        auto offline = run(strategy, *rig.manager, build_key, remote);
        ASSERT_TRUE(offline);
        EXPECT_EQ(*offline, (Builds{build(5), build(6)}));
        EXPECT_TRUE(rig.manager->status().stale);

        remote.answer = Builds{build(7)};
        auto online = run(strategy, *rig.manager, build_key, remote);
        ASSERT_TRUE(online);
        EXPECT_EQ(*online, Builds{build(7)});
        EXPECT_FALSE(rig.manager->status().stale);
    }
}

TEST_F(StrategyTest, FetchErrorsWithoutAFallback)
{
    struct Row {
        char const* name;
        Strategy strategy;
        bool stored;
        AppError error;
    };
    // Only an offline network may be covered by a copy. A refusal or a server error must reach the
    // caller even when a copy exists, and being offline is an error only when nothing is stored.
    Row const rows[] = {
        {"offline, nothing stored, read_through", Strategy::read_through, false, AppError(AppErrorKind::network_offline)},
        {"offline, nothing stored, network_first", Strategy::network_first, false, AppError(AppErrorKind::network_offline)},
        {"forbidden with a copy, read_through", Strategy::read_through, true, AppError::ado_forbidden("Build(Read)")},
        {"forbidden with a copy, network_first", Strategy::network_first, true, AppError::ado_forbidden("Build(Read)")},
        {"unauthorised with a copy", Strategy::network_first, true, AppError(AppErrorKind::ado_unauthorized)},
        {"rate limited with a copy", Strategy::network_first, true, AppError::ado_rate_limited(30)},
        {"server error with a copy", Strategy::network_first, true, AppError::ado_server_error(503)},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        testing::ManagerRig fresh;
        if (row.stored) {
            fresh.manager->put(build_key, "acme", 30, *encode_builds({build(5)}));
            // Expired, so read_through asks the network too.
            fresh.clock->advance(31s);
        }
        // Set in advance to show that a failed fetch without a fallback leaves the flag as it was.
        fresh.manager->set_stale(true);
        FakeRemote failing;
        failing.answer = std::unexpected(row.error);
        auto answer = run(row.strategy, *fresh.manager, build_key, failing);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), row.error);
        EXPECT_TRUE(fresh.manager->stale());
        testing::RawDb raw(fresh.db_path);
        // A failure neither removes the existing copy nor stores anything of its own.
        EXPECT_EQ(raw.keys().size(), row.stored ? 1u : 0u);
    }
}

TEST_F(StrategyTest, NetworkFirstAlwaysAsks)
{
    // This copy is still fresh, which would be enough for read_through to skip the fetch.
    store(build_key, {build(5)});
    auto answer = run(Strategy::network_first, *rig.manager, build_key, remote);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Builds{build(1)});
    EXPECT_EQ(remote.calls, 1);
    EXPECT_EQ(decode_builds(rig.manager->get(build_key)->payload), Builds{build(1)});
}

TEST_F(StrategyTest, AFamilyWithoutALifetimeIsNotStored)
{
    for (auto strategy : {Strategy::read_through, Strategy::network_first}) {
        // No lifetime is known for this key family, so the result is answered but not kept. The
        // second strategy finds no copy and fetches again, which makes two calls.
        auto answer = run(strategy, *rig.manager, "builds-of-nobody:acme", remote);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, Builds{build(1)});
    }
    EXPECT_EQ(remote.calls, 2);
    testing::RawDb raw(rig.db_path);
    EXPECT_TRUE(raw.keys().empty());
}

TEST_F(StrategyTest, SwitchedOffIsThePlainFetch)
{
    store(build_key, {build(5)});
    // The copy was stored while the cache was on. Afterwards it must serve neither as a fresh
    // answer nor, in the second half, as the offline fallback.
    rig.preferences->switch_cache(false);
    auto answer = run(Strategy::read_through, *rig.manager, build_key, remote);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Builds{build(1)});
    remote.answer = std::unexpected(AppError(AppErrorKind::network_offline));
    EXPECT_FALSE(run(Strategy::network_first, *rig.manager, build_key, remote));
    EXPECT_EQ(remote.calls, 2);
}

TEST(RowCodecs, ListsRoundTripCompactAndRefuseWhatDoesNotRead)
{
    Builds const builds{build(1), build(2)};
    auto const payload = encode_builds(builds);
    ASSERT_TRUE(payload);
    // None of the test values contains a space, so one found here would come from the JSON layout.
    EXPECT_EQ(payload->find(' '), std::string::npos);
    EXPECT_EQ(decode_builds(*payload), builds);
    // An empty list is a valid copy and differs from nullopt, which tells the strategies that the
    // copy cannot be used.
    EXPECT_EQ(decode_builds("[]"), Builds{});
    EXPECT_EQ(decode_builds(""), std::nullopt);
    // One record with missing fields makes the whole list unreadable; it is not skipped or filled
    // with defaults.
    EXPECT_EQ(decode_builds(R"([{"id":1}])"), std::nullopt);
    EXPECT_EQ(decode_builds("{}"), std::nullopt);
}

} // namespace
} // namespace brinkel::cache
