/*
 * Tests the part of JsonPreferencesStore that remembers an organisation and a project for each
 * account in settings.json. Input is trimmed and validated first, the account is turned into a
 * digest that serves as the key, and the file is written only when the selection changes. Many
 * tests use the file itself as the witness: they delete it, or begin without it, and then look
 * whether a call made it appear. Others load a second store from the same directory to see what
 * really reached the disk.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/json_preferences_store.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::cache {
namespace {

// Repeats a piece of several bytes, which the fill constructor of std::string cannot do, as it
// takes a single char.
std::string repeated(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

class WorkspaceSelectionTest : public ::testing::Test {
protected:
    std::filesystem::path settings() const { return data_dir / "settings.json"; }

    // The order of these members matters. data_dir is built from temp and store from data_dir, and
    // initialisers run in declaration order; on destruction the fixture lets go of the store
    // before the directory goes.
    testing::TempDir temp;
    std::filesystem::path data_dir = temp.path() / "brinkel";
    std::shared_ptr<JsonPreferencesStore> store = JsonPreferencesStore::load(data_dir);
};

TEST(WorkspaceSelectionKey, IsTheDigestOfTheTrimmedAccount)
{
    // Pinned as a literal because it is the key inside saved files: with another digest,
    // selections already stored would no longer be found.
    EXPECT_EQ(workspace_selection_digest("abc"), "25a84bfb8841d564b9e9bb769f3cc2d9a176c93d0aa321b5d0b60e01d8b828cf");
}

TEST(WorkspaceFieldRule, Cases)
{
    struct Row {
        char const* name;
        std::string text;
        std::optional<std::string> expected; // none: refused
    };
    // The limit counts bytes, not characters: 127 + 65 * 2 = 257 is refused and 126 + 65 * 2 = 256
    // accepted, though both are under 200 characters. A tab at the edge is trimmed away, but a
    // control character inside refuses the field, U+0085 included. Some literals are split before
    // "b" because a hex escape would otherwise take that letter as another digit.
    std::vector<Row> const rows = {
        {"trimmed", "  org-1 \t", "org-1"},
        {"inner space", "my org", "my org"},
        {"256 bytes", std::string(256, 'a'), std::string(256, 'a')},
        {"257 bytes", std::string(257, 'a'), std::nullopt},
        {"two-byte characters count two", std::string(127, 'a') + repeated("\xC3\xA9", 65), std::nullopt},
        {"two-byte characters up to 256", std::string(126, 'a') + repeated("\xC3\xA9", 65),
         std::string(126, 'a') + repeated("\xC3\xA9", 65)},
        {"blank", " \xE3\x80\x80 ", std::nullopt},
        {"tab inside", "a\tb", std::nullopt},
        {"newline inside", "a\nb", std::nullopt},
        {"DEL inside", "a\x7F" "b", std::nullopt},
        {"U+0085 inside", "a\xC2\x85" "b", std::nullopt},
        {"U+00A0 inside is fine", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto checked = validate_workspace_field(row.text, "organization");
        if (row.expected) {
            ASSERT_TRUE(checked);
            EXPECT_EQ(*checked, *row.expected);
        } else {
            ASSERT_FALSE(checked);
            // The error names the field by the label passed in, so callers can tell which one was
            // refused.
            EXPECT_EQ(checked.error(), AppError::ado_bad_request("workspace organization"));
        }
    }
}

TEST_F(WorkspaceSelectionTest, SetThenGetTrimmedUnderTheTrimmedAccount)
{
    ASSERT_TRUE(store->set_workspace_selection("abc", {"  org-1 ", "proj-1"}));
    auto selection = store->get_workspace_selection("  abc  ");
    ASSERT_TRUE(selection);
    EXPECT_EQ(*selection, (WorkspaceSelection{"org-1", "proj-1"}));
    // A second store reads the file afresh, so these checks see what was written and not what the
    // first one holds in memory. The account appears only as its digest.
    auto reloaded = JsonPreferencesStore::load(data_dir);
    auto const& entries = reloaded->prefs().workspace_selections;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, "25a84bfb8841d564b9e9bb769f3cc2d9a176c93d0aa321b5d0b60e01d8b828cf");
    EXPECT_EQ(entries.begin()->second, (WorkspaceSelectionPref{1, "org-1", "proj-1"}));
}

TEST_F(WorkspaceSelectionTest, TheFirstInvalidFieldIsReported)
{
    struct Row {
        char const* name;
        std::string account;
        UncheckedWorkspaceSelection input;
        std::string field;
    };
    // The first row has a bad account and a bad organisation and must name the account. The others
    // move the fault along, which fixes the order of checking as account, organisation, project.
    std::vector<Row> const rows = {
        {"account and organisation", " ", {"a\tb", "p"}, "workspace account"},
        {"organisation", "abc", {"a\nb", "p"}, "workspace organization"},
        {"project", "abc", {"org", "a\xC2\x85" "b"}, "workspace project"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto refused = store->set_workspace_selection(row.account, row.input);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), AppError::ado_bad_request(row.field));
    }
    EXPECT_FALSE(std::filesystem::exists(settings()));
    // A blank account is an error on reading too, unlike a valid account that has no selection.
    auto blank = store->get_workspace_selection("");
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error(), AppError::ado_bad_request("workspace account"));
}

TEST_F(WorkspaceSelectionTest, TheSameSelectionTwiceWritesOnce)
{
    ASSERT_TRUE(store->set_workspace_selection("abc", {"org", "proj"}));
    // With the file gone, a needless write would bring it back. The second selection differs only
    // in its blanks, so the comparison must use the trimmed values, and it must be made against
    // memory since there is no file to read.
    std::filesystem::remove(settings());
    ASSERT_TRUE(store->set_workspace_selection("abc", {" org", "proj "}));
    EXPECT_FALSE(std::filesystem::exists(settings()));
    ASSERT_TRUE(store->set_workspace_selection("abc", {"org", "other"}));
    EXPECT_TRUE(std::filesystem::exists(settings()));
}

TEST_F(WorkspaceSelectionTest, AtMostSixteenAccounts)
{
    // Accounts 0 to 15 fill the table, so "account-16" is the seventeenth.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(store->set_workspace_selection("account-" + std::to_string(i), {"org", "proj"}));
    auto seventeenth = store->set_workspace_selection("account-16", {"org", "proj"});
    ASSERT_FALSE(seventeenth);
    EXPECT_EQ(seventeenth.error(), AppError::vote_conflict("workspace preference account limit reached"));
    // The limit counts accounts, not writes: a known account can still change its selection when
    // the table is full, and clearing one makes room for a new one.
    EXPECT_TRUE(store->set_workspace_selection("account-3", {"org", "other"}));
    ASSERT_TRUE(store->clear_workspace_selection("account-0"));
    EXPECT_TRUE(store->set_workspace_selection("account-16", {"org", "proj"}));
    EXPECT_FALSE(store->get_workspace_selection("account-0").value());
}

TEST_F(WorkspaceSelectionTest, UnusableStoredEntriesReadAsAbsentUntilReplaced)
{
    // Saved as whole preferences, past the field checks, to plant entries that
    // set_workspace_selection would not write: one with schema version 2 and one with a tab in the
    // organisation.
    Prefs prefs;
    auto const key = workspace_selection_digest("abc");
    prefs.workspace_selections[key] = WorkspaceSelectionPref{2, "org", "proj"};
    prefs.workspace_selections[workspace_selection_digest("def")] = WorkspaceSelectionPref{1, "a\tb", "proj"};
    ASSERT_TRUE(store->save_prefs(prefs));
    auto loaded = JsonPreferencesStore::load(data_dir);
    // Unusable entries count as no selection, not as an error, so the user can simply choose
    // again.
    EXPECT_EQ(loaded->get_workspace_selection("abc").value(), std::nullopt);
    EXPECT_EQ(loaded->get_workspace_selection("def").value(), std::nullopt);
    ASSERT_TRUE(loaded->set_workspace_selection("abc", {"org", "proj"}));
    // The new entry takes the place of the old one under the same digest, now with schema version
    // 1.
    EXPECT_EQ(loaded->prefs().workspace_selections.at(key).schema_version, 1);
}

TEST_F(WorkspaceSelectionTest, ClearingWhatIsNotThereTouchesNothing)
{
    // Clearing an absent selection succeeds, and must not create the settings file just to record
    // that nothing changed.
    ASSERT_TRUE(store->clear_workspace_selection("abc"));
    ASSERT_TRUE(store->clear_all_workspace_selections());
    EXPECT_FALSE(std::filesystem::exists(settings()));
    ASSERT_TRUE(store->set_workspace_selection("abc", {"org", "proj"}));
    ASSERT_TRUE(store->set_workspace_selection("def", {"org", "proj"}));
    ASSERT_TRUE(store->clear_all_workspace_selections());
    EXPECT_TRUE(JsonPreferencesStore::load(data_dir)->prefs().workspace_selections.empty());
}

TEST_F(WorkspaceSelectionTest, AFailedSaveKeepsTheOldSelection)
{
    ASSERT_TRUE(store->set_workspace_selection("abc", {"org", "proj"}));
    std::filesystem::remove(settings());
    // A directory that is not empty now stands where the file belongs, so a finished file cannot
    // be renamed over it.
    std::filesystem::create_directories(settings() / "inner");
    // Nor can it be moved aside over an older file.
    std::ofstream(settings().string() + ".unreadable") << "older";
    EXPECT_FALSE(store->set_workspace_selection("abc", {"org", "other"}));
    // The value in memory may change only once the save has succeeded; otherwise the store would
    // answer a selection that the disk does not have.
    EXPECT_EQ(store->get_workspace_selection("abc").value(), (WorkspaceSelection{"org", "proj"}));
}

} // namespace
} // namespace brinkel::cache
