/*
 * Checks three sets of input rules: comment presets, the key of review progress, and the list of
 * viewed paths. Each test feeds table rows to one domain function and expects either acceptance,
 * with the normalised value where there is one, or an exact refusal text. Where a row breaks
 * several rules, that text also fixes which check comes first. In the loops ASSERT guards the
 * access to a result, and since it leaves the whole test, later rows do not run after it fails.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/comment_preset_rules.hpp"
#include "domain/review_progress_rules.hpp"
#include "tests/support/repeat_text.hpp"

namespace brinkel {
namespace {

using brinkel::testing::repeat;

// Shared by the rows for a bad first character, a stray slash or blank, and a length over 24,
// which all give the same refusal.
constexpr char const* alias_text = "alias는 영문 소문자로 시작하고 영문·숫자·-·_만 사용할 수 있습니다";

TEST(CommentPresetRules, Table)
{
    struct Row {
        char const* name;
        std::vector<CommentPresetInput> input;
        // An empty list is a valid answer, so a refused row needs std::nullopt rather than an
        // empty vector.
        std::optional<std::vector<CommentPreset>> accepted;
        char const* refusal = "";
    };
    // Each entry is invalid by itself, so getting the count message shows that the limit of 20 is
    // checked before the entries.
    std::vector<CommentPresetInput> twenty_one(21, CommentPresetInput{"", "", ""});
    std::vector<CommentPresetInput> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back({"p" + std::to_string(i), "n", "b"});
    // An alias is trimmed, loses one leading slash and is lower-cased, so " /Review-1 " becomes
    // "review-1"; "//x" still holds a slash and "/ x" a blank, and both fail. The built-in and
    // duplicate checks use the normalised alias, which is why "/Fix" and "fix" collide. Names
    // count characters, not bytes: 40 Hangul syllables pass at 120 bytes. A body keeps its outer
    // blanks and they count, so 1 + 1,998 + 1 passes at 2,000 while 1 + 1,999 + 1 is refused.
    std::vector<Row> const rows = {
        {"empty list", {}, std::vector<CommentPreset>{}},
        {"21 presets, all invalid", twenty_one, std::nullopt, "프리셋은 최대 20개까지 저장할 수 있습니다"},
        {"slash, blanks and capitals", {{" /Review-1 ", " Name ", "a\r\nb\rc"}}, std::vector<CommentPreset>{{"review-1", "Name", "a\nb\nc"}}},
        {"double slash", {{"//x", "n", "b"}}, std::nullopt, alias_text},
        {"slash then blank", {{"/ x", "n", "b"}}, std::nullopt, alias_text},
        {"24 characters", {{repeat("a", 24), "n", "b"}}, std::vector<CommentPreset>{{repeat("a", 24), "n", "b"}}},
        {"25 characters", {{repeat("a", 25), "n", "b"}}, std::nullopt, alias_text},
        {"digit first", {{"1a", "n", "b"}}, std::nullopt, alias_text},
        {"built-in in capitals", {{"LGTM", "n", "b"}}, std::nullopt, "기본 프리셋과 같은 alias는 사용할 수 없습니다"},
        {"built-in with slash", {{"/nit", "n", "b"}}, std::nullopt, "기본 프리셋과 같은 alias는 사용할 수 없습니다"},
        {"near a built-in", {{"nit2", "n", "b"}}, std::vector<CommentPreset>{{"nit2", "n", "b"}}},
        {"duplicate after normalising", {{"/Fix", "n", "b"}, {"fix", "n", "b"}}, std::nullopt, "중복된 alias가 있습니다"},
        {"40 Hangul name", {{"k", repeat("가", 40), "b"}}, std::vector<CommentPreset>{{"k", repeat("가", 40), "b"}}},
        {"41 character name", {{"k", repeat("가", 41), "b"}}, std::nullopt, "이름은 1~40자여야 합니다"},
        {"blank name", {{"k", " \t", "b"}}, std::nullopt, "이름은 1~40자여야 합니다"},
        {"line break body", {{"k", "n", "\r\n"}}, std::nullopt, "본문은 1~2,000자여야 합니다"},
        {"2000 with blanks kept", {{"k", "n", " " + repeat("x", 1998) + " "}},
         std::vector<CommentPreset>{{"k", "n", " " + repeat("x", 1998) + " "}}},
        {"2001 with blanks", {{"k", "n", " " + repeat("x", 1999) + " "}}, std::nullopt, "본문은 1~2,000자여야 합니다"},
    };
    auto const built_in = built_in_comment_preset_aliases();
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto result = validate_comment_presets(row.input, built_in);
        if (row.accepted) {
            ASSERT_TRUE(result) << result.error().text();
            EXPECT_EQ(*result, *row.accepted);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), AppErrorKind::mapping_failed);
            EXPECT_EQ(result.error().text(), row.refusal);
        }
    }
    auto twenty_valid = validate_comment_presets(twenty, built_in);
    ASSERT_TRUE(twenty_valid);
    // Its own output is accepted unchanged.
    std::vector<CommentPresetInput> again;
    for (auto const& preset : *twenty_valid)
        again.push_back({preset.alias, preset.name, preset.body});
    EXPECT_EQ(validate_comment_presets(again, built_in).value(), *twenty_valid);
}

TEST(ReviewProgressRules, KeyTable)
{
    struct Row {
        char const* name;
        ReviewProgressKey key;
        char const* refusal; // empty: valid
    };
    // Texts are checked before numbers: the row with a blank repo_id and a pr_id of 0 reports the
    // repo_id. Blanks around a text do no harm as long as something else is there, so " a "
    // passes.
    std::vector<Row> const rows = {
        {"valid, untrimmed", {" a ", "o", "p", "r", 1, 1}, ""},
        {"blank account", {" ", "o", "p", "r", 1, 1}, "account_id 값이 비어 있습니다"},
        {"blank org", {"a", "  ", "p", "r", 1, 1}, "org 값이 비어 있습니다"},
        {"blank project", {"a", "o", "", "r", 1, 1}, "project 값이 비어 있습니다"},
        {"blank repo before zero pr", {"a", "o", "p", "\t", 0, 1}, "repo_id 값이 비어 있습니다"},
        {"zero iteration", {"a", "o", "p", "r", 1, 0}, "pr_id 또는 iteration_id가 0입니다"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto status = validate_review_progress_key(row.key);
        // The view looks at the characters; comparing the pointer with "" would compare addresses.
        if (std::string_view(row.refusal).empty()) {
            EXPECT_TRUE(status);
        } else {
            ASSERT_FALSE(status);
            EXPECT_EQ(status.error().text(), row.refusal);
        }
    }
}

TEST(ReviewProgressRules, ViewedPathTable)
{
    struct Row {
        char const* name;
        std::vector<std::string> paths;
        std::optional<std::vector<std::string>> normal;
        char const* refusal = "";
    };
    std::vector<std::string> five_hundred;
    for (int i = 0; i < 500; ++i)
        five_hundred.push_back("f" + std::to_string(i));
    // Paths come back sorted by byte value without repeats, so B (0x42) stands before a (0x61).
    // Length is in bytes: 1,366 Hangul syllables of 3 bytes each are 4,098 and exceed 4,096. The
    // limit of 500 applies before repeats are dropped, so 501 equal paths are refused though one
    // would remain.
    std::vector<Row> const rows = {
        {"repeat dropped", {"b", "a", "b"}, std::vector<std::string>{"a", "b"}},
        {"byte order", {"a", "B"}, std::vector<std::string>{"B", "a"}},
        {"blanks kept", {" x "}, std::vector<std::string>{" x "}},
        {"blank only", {"  "}, std::nullopt, "viewed_path가 비어 있거나 너무 깁니다"},
        {"4096 bytes", {repeat("a", 4096)}, std::vector<std::string>{repeat("a", 4096)}},
        {"4097 bytes", {repeat("a", 4097)}, std::nullopt, "viewed_path가 비어 있거나 너무 깁니다"},
        {"1366 Hangul", {repeat("가", 1366)}, std::nullopt, "viewed_path가 비어 있거나 너무 깁니다"},
        {"501 equal paths", std::vector<std::string>(501, "a"), std::nullopt, "viewed_paths는 최대 500개입니다"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto result = normalize_viewed_paths(row.paths);
        if (row.normal) {
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, *row.normal);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().text(), row.refusal);
        }
    }
    EXPECT_EQ(normalize_viewed_paths(five_hundred).value().size(), 500u);
}

} // namespace
} // namespace brinkel
