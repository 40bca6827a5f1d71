/*
 * Exercises the service that lists and saves comment presets, using a fake account source and a
 * store whose answers are scripted. A fetch goes from the account to the store and then to a
 * per-account memory, and the built-in presets are appended to whatever list results. A save is
 * validated, offered to the store and kept in memory. The tests seed and read that memory
 * directly, under the hashed account key, to see which outcomes change it. Scripted loads are used
 * up in order, so each fetch that reaches the store needs one queued beforehand.
 */
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/usecase/comment_preset_service.hpp"
#include "domain/comment_preset_store.hpp"
#include "tests/application/commands/session_commands_support.hpp"

namespace brinkel {
namespace {

// Answers the scripted loads in order and records who was asked for.
class ScriptedPresetStore final : public CommentPresetStore {
public:
    Result<StoredCommentPresets> load_comment_presets(std::string_view account_id) override
    {
        loaded_accounts.emplace_back(account_id);
        // Calling front() on an empty deque is undefined, so an unscripted load is recorded as a
        // test failure and answered with an error.
        if (loads.empty()) {
            ADD_FAILURE() << "unexpected load";
            return std::unexpected(AppError::internal("unscripted"));
        }
        auto answer = loads.front();
        loads.pop_front();
        return answer;
    }
    Result<StoredCommentPresets> save_comment_presets(std::string_view account_id,
                                                             std::span<CommentPresetInput const> presets) override
    {
        // Recorded before the scripted error is looked at, so refused saves are counted as well.
        saved_accounts.emplace_back(account_id);
        if (!save_answer)
            return std::unexpected(save_answer.error());
        // Echoes the given presets back with the scripted flag, which lets a test see the values
        // as the service cleaned them up.
        StoredCommentPresets stored{{}, save_answer->persisted};
        for (auto const& preset : presets)
            stored.presets.push_back({preset.alias, preset.name, preset.body});
        return stored;
    }

    std::deque<Result<StoredCommentPresets>> loads;
    // Only its flag, or its error, is used: a save answers what it was given.
    Result<StoredCommentPresets> save_answer = StoredCommentPresets{{}, true};
    std::vector<std::string> saved_accounts;
    std::vector<std::string> loaded_accounts;
};

std::vector<std::string> ids_of(CommentPresetList const& list)
{
    std::vector<std::string> ids;
    for (auto const& entry : list.presets)
        ids.push_back(entry.id);
    return ids;
}

// The order matters: the lists are compared element by element, with the built-ins in this
// sequence.
std::vector<std::string> const built_in_ids{"builtin:lgtm", "builtin:nit", "builtin:question", "builtin:suggestion"};

// Takes the ids by value so the built-ins can be appended to the copy.
std::vector<std::string> with_built_ins(std::vector<std::string> custom_ids)
{
    custom_ids.insert(custom_ids.end(), built_in_ids.begin(), built_in_ids.end());
    return custom_ids;
}

CommentPreset const review{"review", "Review", "Looks good"};
CommentPreset const ship{"ship", "Ship it", "Ship it!"};

// GoogleTest creates a new fixture for each test, so the memory, the queue and the recorded
// accounts start out empty.
class CommentPresetServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service shares these fakes with the test, so replacing the account or queueing loads
        // later takes effect on the next call.
        accounts->account = std::optional<Account>(testing::dana());
        service = std::make_shared<CommentPresetService>(accounts, store);
    }

    // An empty optional means the account has no entry; an empty vector means an empty list was
    // remembered. The tests rely on that difference.
    std::optional<std::vector<CommentPreset>> remembered(std::string const& account_id)
    {
        return service->memory().find(preset_store_key(account_id));
    }

    std::shared_ptr<testing::FakeAccounts> accounts = std::make_shared<testing::FakeAccounts>();
    std::shared_ptr<ScriptedPresetStore> store = std::make_shared<ScriptedPresetStore>();
    std::shared_ptr<CommentPresetService> service;
};

// For "user-1" the hashed input is seven zero bytes, the byte 06 and the six characters. The row
// "User-1 " gives another key because neither case nor the trailing space is normalised.
TEST(PresetStoreKey, HashesTheLengthFramedIdUnchanged)
{
    struct Row {
        std::string account_id;
        std::string key;
    };
    // Computed apart from the code: SHA-256 of the 8-byte big-endian length and the bytes.
    Row const rows[] = {
        {"", "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc"},
        {"user-1", "1860361497d9380fb727bdf1b83ed3bef9e01f0e06da57266d9d54a0ee83f5c7"},
        {"User-1 ", "239920132db70db6eda1f88f320880984f7aa63ce06a53a28e7429b8eb85ba5a"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.account_id);
        EXPECT_EQ(preset_store_key(row.account_id), row.key);
    }
}

// Without an account there is no key to load under, so the list is the four built-ins and
// customising is switched off.
TEST_F(CommentPresetServiceTest, NobodySignedInGetsTheBuiltInsWithoutAskingTheStore)
{
    accounts->account = std::optional<Account>();
    auto listed = service->fetch_comment_presets();
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(ids_of(*listed), built_in_ids);
    EXPECT_EQ(listed->presets[0],
              (CommentPresetEntry{"builtin:lgtm", "/lgtm", "LGTM", "LGTM 👍", true}));
    EXPECT_FALSE(listed->persisted);
    EXPECT_FALSE(listed->can_customize);
    EXPECT_EQ(listed->max_custom_presets, 20u);
    EXPECT_TRUE(store->loaded_accounts.empty());
}

// The steps depend on their order, because each begins with the memory the previous one left.
TEST_F(CommentPresetServiceTest, TheMemoryFollowsTheDatabaseAndStandsInWhenItCannotAnswer)
{
    struct Step {
        char const* name;
        StoredCommentPresets loaded;
        std::vector<std::string> listed_ids;
        // nullopt for no entry at all, as opposed to an entry holding an empty list.
        std::optional<std::vector<CommentPreset>> remembered_after;
    };
    // In the last step the store offers "ship" unpersisted, but the remembered empty list counts
    // as an answer and wins, so only the built-ins are listed.
    Step const steps[] = {
        // Nothing in memory yet: the store's answer, not persisted, is used and not kept.
        {"first read with the cache off", {{ship}, false}, with_built_ins({"custom:ship"}), std::nullopt},
        {"read from the database", {{review}, true}, with_built_ins({"custom:review"}), std::vector{review}},
        // The database cannot answer: the copy in memory wins over the store's empty list.
        {"cache switched off", {{}, false}, with_built_ins({"custom:review"}), std::vector{review}},
        // An empty stored list also replaces the memory's copy.
        {"database emptied", {{}, true}, built_in_ids, std::vector<CommentPreset>{}},
        {"cache off after the empty list", {{ship}, false}, built_in_ids, std::vector<CommentPreset>{}},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        store->loads.push_back(step.loaded);
        auto listed = service->fetch_comment_presets();
        ASSERT_TRUE(listed.has_value());
        EXPECT_EQ(ids_of(*listed), step.listed_ids);
        // The flag reports the store's state, even when the list itself came from memory.
        EXPECT_EQ(listed->persisted, step.loaded.persisted);
        EXPECT_TRUE(listed->can_customize);
        EXPECT_EQ(remembered("user-1"), step.remembered_after);
    }
    // The count and value constructor gives five copies of "user-1", one load for each step: a
    // remembered list does not spare the store a call.
    EXPECT_EQ(store->loaded_accounts, std::vector<std::string>(std::size(steps), "user-1"));
}

TEST_F(CommentPresetServiceTest, FailuresPassThroughAndLeaveTheMemory)
{
    // Seeded so that a failure could be hidden by the remembered list; both calls must return
    // their error instead.
    service->memory().set(preset_store_key("user-1"), {review});
    accounts->account = std::unexpected(AppError(AppErrorKind::network_offline));
    auto no_account = service->fetch_comment_presets();
    ASSERT_FALSE(no_account.has_value());
    EXPECT_EQ(no_account.error().kind(), AppErrorKind::network_offline);
    EXPECT_TRUE(store->loaded_accounts.empty());

    accounts->account = std::optional<Account>(testing::dana());
    // Unlike an answer that is merely not persisted, a store error does not fall back to the
    // memory.
    store->loads.push_back(std::unexpected(AppError::cache_unavailable("disk full")));
    auto no_store = service->fetch_comment_presets();
    ASSERT_FALSE(no_store.has_value());
    EXPECT_EQ(no_store.error().kind(), AppErrorKind::cache_unavailable);
    EXPECT_EQ(remembered("user-1"), std::vector{review});
}

TEST_F(CommentPresetServiceTest, ClearingForgetsOneAccountOrEveryAccount)
{
    service->memory().set(preset_store_key("user-1"), {review});
    service->memory().set(preset_store_key("user-2"), {ship});

    service->clear_comment_preset_cache("user-1");
    EXPECT_EQ(remembered("user-1"), std::nullopt);
    EXPECT_EQ(remembered("user-2"), std::vector{ship});
    // The id is taken as is: another spelling is another account.
    service->clear_comment_preset_cache("USER-2");
    EXPECT_EQ(remembered("user-2"), std::vector{ship});

    service->memory().set(preset_store_key("user-1"), {review});
    // nullopt clears the entries of both accounts, which is why the first one was put back just
    // before.
    service->clear_comment_preset_cache(std::nullopt);
    EXPECT_EQ(remembered("user-1"), std::nullopt);
    EXPECT_EQ(remembered("user-2"), std::nullopt);
}

// One custom preset and four built-ins make five entries. The id is "custom:" plus the alias, and
// the alias shown gains a leading slash.
TEST(MergeDefaultPresets, CustomPresetsComeBeforeTheBuiltIns)
{
    auto entries = merge_default_presets({review});
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], (CommentPresetEntry{"custom:review", "/review", "Review", "Looks good", false}));
    std::vector<std::string> ids;
    for (auto const& entry : entries)
        ids.push_back(entry.id);
    EXPECT_EQ(ids, with_built_ins({"custom:review"}));
}

TEST_F(CommentPresetServiceTest, SavingValidatesThenKeepsTheListInMemoryEvenWhenTheDatabaseRefusesIt)
{
    // The alias " /Review " becomes "review": spaces and slash removed, letters lowered. The name
    // is only trimmed, and CRLF in the body turns into LF.
    std::vector<CommentPresetInput> const typed{{" /Review ", " Review ", "a\r\nb"}};
    auto saved = service->set_comment_presets(typed);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(ids_of(*saved), with_built_ins({"custom:review"}));
    EXPECT_EQ(saved->presets[0], (CommentPresetEntry{"custom:review", "/review", "Review", "a\nb", false}));
    EXPECT_TRUE(saved->persisted);
    EXPECT_TRUE(saved->can_customize);
    EXPECT_EQ(store->saved_accounts, (std::vector<std::string>{"user-1"}));

    // A refused list stores nothing and leaves the memory as it was.
    std::vector<CommentPresetInput> const reserved{{"lgtm", "Mine", "x"}};
    EXPECT_EQ(service->set_comment_presets(reserved).error(), AppError::mapping_failed("기본 프리셋과 같은 alias는 사용할 수 없습니다"));
    // Still one save, so the reserved alias was refused before the store was called.
    EXPECT_EQ(store->saved_accounts.size(), 1U);
    EXPECT_EQ(remembered("user-1"), (std::vector<CommentPreset>{{"review", "Review", "a\nb"}}));

    // The call returns the store's error, yet "ship" replaces "review" in memory: the typed list
    // outlives a failed write.
    store->save_answer = std::unexpected(AppError::cache_unavailable("disk"));
    std::vector<CommentPresetInput> const second{{"ship", "Ship it", "Ship it!"}};
    EXPECT_FALSE(service->set_comment_presets(second).has_value());
    EXPECT_EQ(remembered("user-1"), (std::vector<CommentPreset>{ship}));

    // Saving needs an account to save under, so it fails here, where fetching would still list the
    // built-ins.
    accounts->account = std::optional<Account>();
    EXPECT_EQ(service->set_comment_presets(second).error().kind(), AppErrorKind::ado_unauthorized);
}

} // namespace
} // namespace brinkel
