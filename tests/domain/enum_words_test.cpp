/*
 * Pins the text form of the domain enumerations: which word stands for which code, and how words
 * are read back. One test walks each listed table in code order and checks that every word leads
 * back to its member. The others check the strict lookup, which refuses a word that does not match
 * exactly and names the choices, and the lenient one, which falls back to the first member. Small
 * function templates with a common signature let one table cover many enumeration types.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "domain/account_enums.hpp"
#include "domain/build_enums.hpp"
#include "domain/front_end_enums.hpp"
#include "domain/preference_enums.hpp"
#include "domain/pull_request_enums.hpp"

namespace brinkel {
namespace {

// The words of every code, in code order, joined by blanks; and whether each word leads
// back to its own code through the strict lookup.
template <class E>
std::string words_in_code_order()
{
    std::string joined;
    // The codes are taken to run from 0 to count - 1 without gaps, since each index is cast
    // straight to a member.
    constexpr auto count = json::EnumTraits<E>::words.size();
    for (std::size_t code = 0; code < count; ++code) {
        auto const member = static_cast<E>(code);
        auto const word = word_of(member);
        auto const back = parse_word<E>(word);
        // A failure is returned as text in place of the list, so the comparison in the test fails
        // and prints the word at fault.
        if (!back || *back != member)
            return "word `" + std::string(word) + "` does not lead back to its code";
        // The blank goes in front of every word but the first, so the joined text has none at
        // either end.
        joined += (code ? " " : "") + std::string(word);
    }
    return joined;
}

// A plain function pointer hides the enumeration type, so instances of the template for different
// types fit in one array.
struct WordTableCase {
    char const* enumeration;
    std::string (*words)();
    char const* expected;
};

TEST(EnumWords, EveryTableListsItsWordsInCodeOrder)
{
    // The expected text fixes order as well as spelling. Swapping two words, or putting a new one
    // in the middle, changes the codes of the members after it and fails here. A member added at
    // the end needs its word added to the row too.
    WordTableCase const cases[] = {
        {"PrStatus", &words_in_code_order<PrStatus>, "active completed abandoned"},
        {"ReviewerVote", &words_in_code_order<ReviewerVote>, "approved approved_with_suggestions no_vote waiting_for_author rejected"},
        {"PrBuildStatus", &words_in_code_order<PrBuildStatus>, "none in_progress succeeded failed"},
        {"PrMergeStatus", &words_in_code_order<PrMergeStatus>, "not_set queued conflicts succeeded rejected_by_policy failure"},
        {"FileChangeType", &words_in_code_order<FileChangeType>, "add edit delete rename"},
        {"DiffLineKind", &words_in_code_order<DiffLineKind>, "added deleted context"},
        {"PrThreadStatus", &words_in_code_order<PrThreadStatus>, "active fixed wont_fix closed by_design pending unknown"},
        {"PrCommentKind", &words_in_code_order<PrCommentKind>, "text system code_change unknown"},
        {"PolicyBlockerKind", &words_in_code_order<PolicyBlockerKind>,
         "policy_running policy_rejected policy_broken conflict draft inactive missing_source_commit stale_source_commit unavailable"},
        {"CompletionReadinessState", &words_in_code_order<CompletionReadinessState>, "waiting ready blocked unknown"},
        {"BuildRunStatus", &words_in_code_order<BuildRunStatus>, "not_started in_progress completed canceling"},
        {"BuildResult", &words_in_code_order<BuildResult>, "succeeded failed canceled partially_succeeded"},
        {"PipelineQueueStatus", &words_in_code_order<PipelineQueueStatus>, "enabled paused disabled unknown"},
        {"TimelineRecordKind", &words_in_code_order<TimelineRecordKind>, "stage job task"},
        {"TimelineRecordState", &words_in_code_order<TimelineRecordState>, "pending in_progress completed"},
        {"TimelineRecordResult", &words_in_code_order<TimelineRecordResult>,
         "succeeded succeeded_with_issues failed canceled skipped abandoned"},
        {"AuthMethod", &words_in_code_order<AuthMethod>, "entra_device_code entra_pkce pat"},
        {"CredentialKind", &words_in_code_order<CredentialKind>, "pat entra"},
        {"LocalePreference", &words_in_code_order<LocalePreference>, "system ko en"},
        {"ThemePreference", &words_in_code_order<ThemePreference>, "system light dark"},
        {"EditorFontPreference", &words_in_code_order<EditorFontPreference>,
         "system_mono cascadia_mono consolas jetbrains_mono fira_code"},
        {"EditorLineHeight", &words_in_code_order<EditorLineHeight>, "normal compact relaxed"},
        {"PrFilterDto", &words_in_code_order<PrFilterDto>, "assigned_to_me created_by_me all_active"},
        {"VoteDto", &words_in_code_order<VoteDto>, "approved approved_with_suggestions waiting_for_author rejected"},
        {"MergeStrategyDto", &words_in_code_order<MergeStrategyDto>, "no_fast_forward squash rebase rebase_merge"},
        {"WorkItemAssignmentScopeDto", &words_in_code_order<WorkItemAssignmentScopeDto>, "assigned_to_me unassigned all"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.enumeration);
        EXPECT_EQ(row.words(), row.expected);
    }
}

// Gives one string either way: the word of the member found, or the error message. A word that is
// accepted therefore comes back unchanged, and a refused one shows its full message.
template <class E>
std::string strict(std::string_view word)
{
    auto member = parse_word<E>(word);
    return member ? std::string(word_of(*member)) : member.error();
}

// As in the table above, the pointer lets rows for different enumerations share one type; here the
// function also takes the word to look up.
struct StrictCase {
    std::string_view word;
    std::string (*lookup)(std::string_view);
    char const* expected;
};

TEST(EnumWords, StrictLookupTakesExactWordsOnly)
{
    // Case, blanks and spelling all count: "Active", "active " and "cancelling" are refused, and
    // the message quotes the input as it came. The message has two forms: two choices are joined
    // by "or", as for CredentialKind, while longer lists follow "one of". The last row shows that
    // each enumeration has its own words: no_vote belongs to ReviewerVote but is not a vote that
    // VoteDto accepts.
    StrictCase const cases[] = {
        {"completed", &strict<PrStatus>, "completed"},
        {"Active", &strict<PrStatus>, "unknown variant `Active`, expected one of `active`, `completed`, `abandoned`"},
        {"active ", &strict<PrStatus>, "unknown variant `active `, expected one of `active`, `completed`, `abandoned`"},
        {"", &strict<BuildRunStatus>,
         "unknown variant ``, expected one of `not_started`, `in_progress`, `completed`, `canceling`"},
        {"inProgress", &strict<BuildRunStatus>,
         "unknown variant `inProgress`, expected one of `not_started`, `in_progress`, `completed`, `canceling`"},
        {"cancelling", &strict<BuildRunStatus>,
         "unknown variant `cancelling`, expected one of `not_started`, `in_progress`, `completed`, `canceling`"},
        {"wont_fix", &strict<PrThreadStatus>, "wont_fix"},
        {"won't fix", &strict<PrThreadStatus>,
         "unknown variant `won't fix`, expected one of `active`, `fixed`, `wont_fix`, `closed`, `by_design`, `pending`, `unknown`"},
        {"Pat", &strict<CredentialKind>, "unknown variant `Pat`, expected `pat` or `entra`"},
        {"no_vote", &strict<VoteDto>,
         "unknown variant `no_vote`, expected one of `approved`, `approved_with_suggestions`, `waiting_for_author`, `rejected`"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(row.lookup(row.word), row.expected);
    }
}

// The fallback makes the order of the members matter here as well: whichever comes first in the
// enumeration is what an unknown word turns into, so moving another member to the front changes
// the default.
TEST(EnumWords, LenientLookupFallsBackToTheFirstMember)
{
    EXPECT_EQ(parse_word_or_first<ThemePreference>("dark"), ThemePreference::dark);
    // The lenient lookup is still exact about case. "Dark" is not read as dark but counts as
    // unknown and gives system.
    EXPECT_EQ(parse_word_or_first<ThemePreference>("Dark"), ThemePreference::system);
    EXPECT_EQ(parse_word_or_first<EditorFontPreference>("fira_code"), EditorFontPreference::fira_code);
    EXPECT_EQ(parse_word_or_first<EditorFontPreference>("fira code"), EditorFontPreference::system_mono);
    EXPECT_EQ(parse_word_or_first<EditorLineHeight>(""), EditorLineHeight::normal);
}

} // namespace
} // namespace brinkel
