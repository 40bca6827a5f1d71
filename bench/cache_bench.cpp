// A read-through hit of a stored list of 100 pull requests (row read, decryption, JSON
// decoding into the domain records) and a store of the same list (encoding, encryption, upsert), beside a bare
// SQLite SELECT of the same blob as the floor every cached read pays.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/pull_request_codecs.hpp"
#include "infrastructure/cache/read_through.hpp"
#include "support/utc_instant.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"

namespace {

using PullRequests = std::vector<brinkel::PullRequest>;

// The row that Rig stores, that both the read-through and the store use, and that the bare SELECT
// binds, so all of them work on one and the same entry.
constexpr char const* list_key = "pr:list:acme:web:all";

// Preferences with the cache switched on and nothing else set. The setters report success and drop
// their argument, so nothing a benchmark calls can turn the cache off midway.
class AlwaysOn final : public brinkel::PreferencesStore {
public:
    std::optional<std::string> system_locale() const override { return std::nullopt; }
    brinkel::StoredPersonalization personalization() const override { return {}; }
    brinkel::Status set_personalization(brinkel::StoredPersonalization const&) override { return {}; }
    bool cache_enabled() const override { return true; }
    brinkel::Status set_cache_enabled(bool) override { return {}; }
    std::optional<std::uint64_t> poll_interval_secs() const override { return std::nullopt; }
    brinkel::Status set_poll_interval_secs(std::optional<std::uint64_t>) override { return {}; }
    std::vector<brinkel::WatchTargetPref> watch_targets() const override { return {}; }
    brinkel::Status set_watch_targets(std::vector<brinkel::WatchTargetPref> const&) override { return {}; }
};

// Builds the same records on every call, since nothing here is random or read from the clock. The
// index i varies the id, title, source branch, one reviewer id, time and link: for 100 records the
// ids run from 1000 to 1099.
PullRequests make_list(std::size_t count)
{
    PullRequests list;
    for (std::size_t i = 0; i < count; ++i) {
        brinkel::PullRequest rec;
        rec.id = static_cast<std::uint32_t>(1000 + i);
        rec.title = "Make the build pipeline retry flaky integration tests " + std::to_string(i);
        rec.description = "Retries each failing integration test once before failing the build.";
        rec.author = "Kim Minji";
        rec.source_branch = "feature/retry-" + std::to_string(i);
        rec.target_branch = "main";
        // i % 10 adds exactly one digit, so each reviewer id keeps the same length whatever the
        // index: record 23 gets an id ending in 3.
        rec.reviewers = {{"a1b2c3d4-0000-0000-0000-00000000000" + std::to_string(i % 10), "Lee Jun", brinkel::ReviewerVote::approved, true},
                         {"e5f6a7b8-0000-0000-0000-000000000001", "Park Seo", brinkel::ReviewerVote::no_vote, false}};
        // One minute (60,000 ms) between neighbours: record 99 is dated 5,940,000 ms after record
        // 0.
        rec.created_at = brinkel::utc_instant_from_epoch_millis(1'700'000'000'000 + static_cast<std::int64_t>(i) * 60'000);
        rec.repo_id = "5f0a1c7e-3b2d-4e8f-9a6b-1c2d3e4f5a6b";
        rec.repository_name = "web";
        rec.project = "Platform";
        rec.web_url = "https://dev.azure.com/acme/Platform/_git/web/pullrequest/" + std::to_string(rec.id);
        rec.source_commit_id = "0123456789abcdef0123456789abcdef01234567";
        list.push_back(std::move(rec));
    }
    return list;
}

// The codecs the cached pull request repository stores its lists with.
std::optional<PullRequests> decode_list(std::string_view payload) { return brinkel::cache::decode_pull_request_list(payload); }

std::optional<std::string> encode_list(PullRequests const& list) { return brinkel::cache::encode_pull_request_list(list); }

// One database file under /tmp for the whole run, removed at exit.
struct Rig {
    std::filesystem::path dir;
    std::shared_ptr<brinkel::cache::CacheManager> manager;
    // Initialised before the constructor body runs, which is why the body can already encode it.
    PullRequests list = make_list(100);
    std::string payload;

    Rig()
    {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, and dir may only
        // be taken from it after the call succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "brinkel-cache-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        manager = std::make_shared<brinkel::cache::CacheManager>(
            dir / "cache.sqlite3", std::make_shared<brinkel::InMemorySecretStore>(), std::make_shared<AlwaysOn>(),
            std::make_shared<brinkel::SystemWallClock>());
        payload = *encode_list(list);
        // Stores the list up front, so that the first read-through and the bare SELECT already
        // find a row.
        manager->put(list_key, "acme", 60, payload);
    }

    ~Rig()
    {
        // Lets go of the manager before its database file is deleted from under it. The error_code
        // overload below keeps a failed removal from throwing out of the destructor.
        manager.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Built on the first call and destroyed at exit. Each benchmark calls it ahead of its loop, so
// whichever runs first pays for the setup outside the timed part.
Rig& rig()
{
    static Rig instance;
    return instance;
}

void cache_read_through_hit(benchmark::State& state)
{
    Rig& r = rig();
    for (auto _ : state) {
        // Reset for each pass. On a miss the fetch would return r.list, which also has 100
        // entries, so only this flag tells a real hit from a miss.
        bool fetched = false;
        auto answer = brinkel::cache::read_through(
            *r.manager, list_key, "acme",
            [&]() -> brinkel::Result<PullRequests> {
                fetched = true;
                return r.list;
            },
            decode_list, encode_list);
        if (fetched || !answer || answer->size() != 100)
            state.SkipWithError("the stored list was not served");
        benchmark::DoNotOptimize(answer);
    }
    // The encoded text's size before the manager stores it, not the size of the stored blob.
    state.counters["payload_bytes"] = static_cast<double>(r.payload.size());
}

// The decoding alone, to see its share of a hit.
void cache_decode_list(benchmark::State& state)
{
    // Decodes the copy kept in memory, so neither the database nor the decryption is part of the
    // time.
    Rig& r = rig();
    for (auto _ : state) {
        auto list = decode_list(r.payload);
        if (!list || list->size() != 100)
            state.SkipWithError("the payload did not decode");
        benchmark::DoNotOptimize(list);
    }
}

// Encoding and storing are timed together. The key stays the same, so passes replace one row
// instead of growing the table.
void cache_store_list(benchmark::State& state)
{
    Rig& r = rig();
    for (auto _ : state) {
        auto payload = encode_list(r.list);
        r.manager->put(list_key, "acme", 60, *payload);
    }
    // Asked once after the loop, so that the check adds nothing to the time of a store.
    if (r.manager->degraded())
        state.SkipWithError("the cache degraded");
}

// The same SELECT on its own connection, prepared per call, copying the blob out.
void bare_sqlite_select(benchmark::State& state)
{
    // Must come before the open: it creates the database file and the row. Without
    // SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. NOMUTEX fits
    // because this connection stays on one thread.
    Rig& r = rig();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((r.dir / "cache.sqlite3").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT payload, fetched_at, ttl_seconds FROM cache_entry WHERE cache_key = ?1", -1,
                           &statement, nullptr);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, which holds
        // because list_key lives as long as the program.
        sqlite3_bind_text(statement, 1, list_key, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_ROW)
            state.SkipWithError("no row");
        // The blob belongs to the statement and is gone after sqlite3_finalize, so it is copied
        // into a vector first.
        auto const* bytes = static_cast<std::uint8_t const*>(sqlite3_column_blob(statement, 0));
        std::vector<std::uint8_t> blob(bytes, bytes + sqlite3_column_bytes(statement, 0));
        benchmark::DoNotOptimize(blob);
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 1));
        // Needed in each pass: sqlite3_close refuses to close a connection that still has
        // unfinalized statements.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

} // namespace

// The order here is only the order of the report. Each case gets its row through rig(), so a
// filter may pick any one alone.
BENCHMARK(bare_sqlite_select);
BENCHMARK(cache_read_through_hit);
BENCHMARK(cache_decode_list);
BENCHMARK(cache_store_list);
