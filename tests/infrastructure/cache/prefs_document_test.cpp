/*
 * Checks how preferences are turned into pretty-printed JSON text and read back. Two fixed texts
 * pin the layout, and the same two values pass through writer and reader to show that nothing is
 * lost. The other tests feed hand-written JSON to `read_prefs` and separate three outcomes: an
 * error that rejects the whole file, a damaged part that is replaced or dropped while the rest
 * still reads, and an absent or unknown key that is tolerated. The last test reads the
 * personalization type directly, where the same kind of damage is an error.
 */
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/cache/prefs_document.hpp"
#include "tests/infrastructure/cache/read_outcome.hpp"

namespace brinkel::cache::testing {
namespace {

// The text is compared byte for byte, so the two-space indent, the key order, `[]` and `{}` on one
// line and the lack of a final newline all belong to the format. An interval that is not set is
// still written, as `null`.
constexpr char const* default_file = R"({
  "personalization": {
    "locale": "system",
    "theme": "system",
    "editorFont": "system_mono",
    "editorFontSizePx": 12,
    "editorLineHeight": "normal"
  },
  "cache_enabled": true,
  "poll_interval_secs": null,
  "watch_targets": [],
  "workspace_selections": {}
})";

// Every member differs from its default, so a member that the writer skips or the reader ignores
// shows up as a mismatch instead of passing by luck.
Prefs chosen_prefs()
{
    Prefs prefs;
    prefs.personalization = {LocalePreference::ko, ThemePreference::dark, EditorFontPreference::fira_code, 16,
                             EditorLineHeight::relaxed};
    prefs.cache_enabled = false;
    prefs.poll_interval_secs = 30;
    // One target has a branch and the other has none, which covers both the string and the `null`
    // form of `branch_filter`.
    prefs.watch_targets = {{12, "main", false, true}, {13, std::nullopt, true, true}};
    // `ff01` is listed first here but `0a9b` comes first in `chosen_file`: the text follows the
    // order of the keys, not the order of insertion.
    prefs.workspace_selections = {{"ff01", {1, "org-2", "proj-2"}}, {"0a9b", {1, "org-1", "proj-1"}}};
    return prefs;
}

// The format mixes key styles: personalization and workspace entries use camelCase, the top level
// and the watch targets snake_case. Changing a key breaks files already stored, because the reader
// would skip the old key and then default the member or report it missing.
constexpr char const* chosen_file = R"({
  "personalization": {
    "locale": "ko",
    "theme": "dark",
    "editorFont": "fira_code",
    "editorFontSizePx": 16,
    "editorLineHeight": "relaxed"
  },
  "cache_enabled": false,
  "poll_interval_secs": 30,
  "watch_targets": [
    {
      "pipeline_id": 12,
      "branch_filter": "main",
      "notify_on_success": false,
      "notify_on_failure": true
    },
    {
      "pipeline_id": 13,
      "branch_filter": null,
      "notify_on_success": true,
      "notify_on_failure": true
    }
  ],
  "workspace_selections": {
    "0a9b": {
      "schemaVersion": 1,
      "organizationId": "org-1",
      "projectId": "proj-1"
    },
    "ff01": {
      "schemaVersion": 1,
      "organizationId": "org-2",
      "projectId": "proj-2"
    }
  }
})";

TEST(PrefsDocument, WritesThePrettyFileText)
{
    EXPECT_EQ(serialize_prefs(Prefs{}), default_file);
    EXPECT_EQ(serialize_prefs(chosen_prefs()), chosen_file);
}

TEST(PrefsDocument, FileTextReadsBackAsWritten)
{
    for (auto const& prefs : {Prefs{}, chosen_prefs()}) {
        auto back = read_prefs(serialize_prefs(prefs));
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, prefs);
    }
}

TEST(PrefsDocument, AbsentMembersTakeTheirDefaults)
{
    // `cache_enabled` is false, the opposite of its default, so the check below proves that it was
    // read. The unknown `old_key` is skipped together with its nested value.
    auto prefs = read_prefs(R"({"cache_enabled":false,"watch_targets":[],"old_key":{"x":[1]}})");
    ASSERT_TRUE(prefs) << prefs.error().display();
    EXPECT_EQ(prefs->personalization, StoredPersonalization{});
    EXPECT_FALSE(prefs->cache_enabled);
    EXPECT_FALSE(prefs->poll_interval_secs.has_value());
    EXPECT_TRUE(prefs->workspace_selections.empty());

    // An explicit `null` interval reads the same as an absent one, and a target without
    // `branch_filter` gets no filter.
    auto target = read_prefs(R"({"cache_enabled":true,"poll_interval_secs":null,"watch_targets":[{"pipeline_id":4,"notify_on_success":true,"notify_on_failure":false}]})");
    ASSERT_TRUE(target) << target.error().display();
    EXPECT_FALSE(target->poll_interval_secs.has_value());
    EXPECT_EQ(target->watch_targets, (std::vector<WatchTargetPref>{{4, std::nullopt, true, false}}));

    // A record may also come as an array, matched by position: personalization, cache flag,
    // interval, targets. Here `null` in the first place does not fail the file, and the missing
    // fifth element, the workspace selections, is defaulted.
    auto array = read_prefs(R"([null,true,60,[[1,null,false,false]]])");
    ASSERT_TRUE(array) << array.error().display();
    EXPECT_EQ(array->poll_interval_secs, 60u);
    EXPECT_EQ(array->watch_targets.size(), 1u);
}

TEST(PrefsDocument, FailuresThatCostTheWholeFile)
{
    // Errors are pinned with their position. A scalar is reported at its last character, a missing
    // field at the closing brace, and a sequence in the wrong place just before its bracket:
    // column 64 is the colon, while `null` in the same spot ends at 68. The trailing comma shows
    // that tolerance for damaged personalization stops at broken JSON syntax.
    OutcomeCase const cases[] = {
        {"{}", "missing field `cache_enabled` at line 1 column 2"},
        {R"({"watch_targets":[]})", "missing field `cache_enabled` at line 1 column 20"},
        {R"({"cache_enabled":true})", "missing field `watch_targets` at line 1 column 22"},
        {R"({"cache_enabled":true,"watch_targets":[],"poll_interval_secs":30.0})",
         "invalid type: floating point `30.0`, expected u64 at line 1 column 66"},
        {R"({"cache_enabled":true,"watch_targets":[],"poll_interval_secs":-1})",
         "invalid value: integer `-1`, expected u64 at line 1 column 64"},
        {R"({"cache_enabled":true,"watch_targets":[{"pipeline_id":1,"notify_on_success":true}]})",
         "missing field `notify_on_failure` at line 1 column 81"},
        {R"({"cache_enabled":true,"watch_targets":[{"pipeline_id":4294967296}]})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 64"},
        {R"({"cache_enabled":true,"watch_targets":[[1,false,false]]})",
         "invalid type: boolean `false`, expected a string at line 1 column 47"},
        {R"({"cache_enabled":true,"watch_targets":[[1,null,false]]})",
         "invalid length 3, expected struct WatchTargetPref with 4 elements at line 1 column 53"},
        {R"({"cache_enabled":true,"watch_targets":[],"workspace_selections":[]})",
         "invalid type: sequence, expected a map at line 1 column 64"},
        {R"({"cache_enabled":true,"watch_targets":[],"workspace_selections":null})",
         "invalid type: null, expected a map at line 1 column 68"},
        {R"({"cache_enabled":true,"watch_targets":[],"personalization":{"theme":"dark",}})",
         "trailing comma at line 1 column 76"},
        {R"([{}])", "invalid length 1, expected struct Prefs with 5 elements at line 1 column 4"},
        {R"([{},true,null])", "invalid length 3, expected struct Prefs with 5 elements at line 1 column 14"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(outcome<&read_prefs>(row.input), row.expected);
    }
}

TEST(PrefsDocument, DamagedWorkspaceSelectionsAreDroppedOneByOne)
{
    // Entries `b` to `e` are dropped for a wrong type, a version of 256, a missing `projectId` and
    // a numeric `organizationId`. `f` is a valid positional entry, `g` survives its unknown key,
    // and the second `a` replaces the first, so `o4` is expected and not `o1`.
    auto prefs = read_prefs(R"({"cache_enabled":true,"watch_targets":[],"workspace_selections":{
        "a": {"schemaVersion":1,"organizationId":"o1","projectId":"p1"},
        "b": 5,
        "c": {"schemaVersion":256,"organizationId":"o","projectId":"p"},
        "d": {"schemaVersion":1,"organizationId":"o"},
        "e": {"schemaVersion":1,"organizationId":7,"projectId":"p"},
        "f": [2,"o2","p2"],
        "g": {"schemaVersion":1,"organizationId":"o3","projectId":"p3","note":"kept"},
        "a": {"schemaVersion":1,"organizationId":"o4","projectId":"p4"}
    }})");
    ASSERT_TRUE(prefs) << prefs.error().display();
    WorkspaceSelections const expected{
        {"a", {1, "o4", "p4"}},
        {"f", {2, "o2", "p2"}},
        {"g", {1, "o3", "p3"}},
    };
    EXPECT_EQ(prefs->workspace_selections, expected);
}

// `member` is the raw JSON put in as the value of `personalization`, so it need not be an object;
// the last rows use a string, a number, `null` and an array.
struct PersonalizationCase {
    char const* member;
    StoredPersonalization expected;
};

TEST(PrefsDocument, DamagedPersonalizationFallsBackMemberByMember)
{
    using P = StoredPersonalization;
    // A bad member falls back alone: with locale `fr` and size 15 the theme `dark` is still kept.
    // Sizes 11 and 16 are accepted but 15 and 17 are not, so the check is no simple range.
    // 4294967310 is 2^32 + 14, which would turn into 14 if cut to 32 bits before the check. A
    // variant may also be written as an object with one key and a `null` value.
    PersonalizationCase const cases[] = {
        {R"({"editorFontSizePx":15})", P{}},
        {R"({"editorFontSizePx":16})", P{.editor_font_size_px = 16}},
        {R"({"editorFontSizePx":11})", P{.editor_font_size_px = 11}},
        {R"({"editorFontSizePx":13.0})", P{}},
        {R"({"editorFontSizePx":-12})", P{}},
        {R"({"editorFontSizePx":"14"})", P{}},
        {R"({"editorFontSizePx":17})", P{}},
        {R"({"editorFontSizePx":4294967310})", P{}},
        {R"({"theme":"Dark"})", P{}},
        {R"({"theme":{"dark":null}})", P{.theme = ThemePreference::dark}},
        {R"({"theme":{"dark":null,"light":null}})", P{}},
        {R"({"theme":{"dark":1}})", P{}},
        {R"({"theme":null})", P{}},
        {R"({"theme":["dark"]})", P{}},
        {R"({"locale":"fr","editorFontSizePx":15,"theme":"dark"})", P{.theme = ThemePreference::dark}},
        {R"({"locale":"en","editorFont":"consolas","editorLineHeight":"compact","extra":1})",
         P{.locale = LocalePreference::en, .editor_font = EditorFontPreference::consolas, .editor_line_height = EditorLineHeight::compact}},
        {R"("dark")", P{}},
        {"42", P{}},
        {"null", P{}},
        {R"([["ko","dark"]])", P{}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.member);
        auto prefs = read_prefs(std::string(R"({"cache_enabled":false,"watch_targets":[],"personalization":)") + row.member + "}");
        ASSERT_TRUE(prefs) << prefs.error().display();
        EXPECT_EQ(prefs->personalization, row.expected);
        // False is not the default, so this shows that the damage did not reset the rest of the
        // file.
        EXPECT_FALSE(prefs->cache_enabled);
    }
}

TEST(PrefsDocument, PersonalizationSentByTheFrontEndIsReadStrictly)
{
    // Here `Dark` is an error, while inside a stored file it quietly becomes the default theme.
    // The tolerance therefore comes from how `read_prefs` treats the member, not from the type's
    // own reader.
    OutcomeCase const cases[] = {
        {R"({"theme":"dark"})", "ok"},
        {R"({"theme":"Dark"})", "unknown variant `Dark`, expected one of `system`, `light`, `dark` at line 1 column 15"},
        {R"({"editorFontSizePx":256})", "invalid value: integer `256`, expected u8 at line 1 column 23"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(outcome<&json::read_json<StoredPersonalization>>(row.input), row.expected);
    }
}

} // namespace
} // namespace brinkel::cache::testing
