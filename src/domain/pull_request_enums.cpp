/*
 * Turns the texts and numbers of the service into the domain enumerations, and votes back into
 * numbers. Status-like words go through lookup tables, change types through a substring search,
 * and build states through a fold over the whole list. No conversion reports an error: input that
 * is not recognised ends in a fallback value chosen for each enumeration.
 */
#include "domain/pull_request_enums.hpp"

#include "support/ascii_case.hpp"

namespace brinkel {

namespace {

// "active" needs no entry, because a word that is not found already reads as active.
constexpr ServiceWord<PrStatus> pr_status_table[] = {
    {"completed", PrStatus::completed},
    {"abandoned", PrStatus::abandoned},
};

// Looked up without lower-casing, unlike the thread and comment tables, so the capitals in
// "rejectedByPolicy" matter.
constexpr ServiceWord<PrMergeStatus> merge_status_table[] = {
    {"queued", PrMergeStatus::queued},
    {"conflicts", PrMergeStatus::conflicts},
    {"succeeded", PrMergeStatus::succeeded},
    {"rejectedByPolicy", PrMergeStatus::rejected_by_policy},
    {"failure", PrMergeStatus::failure},
};

// Compared after ASCII lower-casing.
constexpr ServiceWord<PrThreadStatus> thread_status_table[] = {
    {"active", PrThreadStatus::active},
    {"fixed", PrThreadStatus::fixed},
    {"wontfix", PrThreadStatus::wont_fix},
    {"won't fix", PrThreadStatus::wont_fix},
    {"closed", PrThreadStatus::closed},
    {"bydesign", PrThreadStatus::by_design},
    {"by design", PrThreadStatus::by_design},
    {"pending", PrThreadStatus::pending},
};

// The keys must be lower case because the input is lowered first: "codeChange" arrives here as
// "codechange".
constexpr ServiceWord<PrCommentKind> comment_kind_table[] = {
    {"text", PrCommentKind::text},
    {"system", PrCommentKind::system},
    {"codechange", PrCommentKind::code_change},
    {"code_change", PrCommentKind::code_change},
};

// Reduces many states to one by precedence: failed, then in progress, then succeeded, then none.
// For "succeeded", "pending", "succeeded" the result goes to succeeded, then to in_progress, and
// stays there. An empty list, or one with only unknown words, gives none.
template <class Text>
PrBuildStatus fold_build_states(std::span<Text const> states)
{
    PrBuildStatus status = PrBuildStatus::none;
    for (std::string_view state : states) {
        // Nothing outranks a failure, so the remaining states need not be read.
        if (state == "error" || state == "failed")
            return PrBuildStatus::failed;
        // Overwrites an earlier success, while the branch below accepts a success only when
        // nothing else has been seen; together they make the result independent of the order.
        if (state == "pending" || state == "notSet" || state == "notApplicable")
            status = PrBuildStatus::in_progress;
        else if (state == "succeeded" && status == PrBuildStatus::none)
            status = PrBuildStatus::succeeded;
    }
    return status;
}

} // namespace

PrStatus pr_status_from_service(std::string_view status)
{
    return find_service_word<PrStatus>(pr_status_table, status).value_or(PrStatus::active);
}

ReviewerVote reviewer_vote_from_service(std::int64_t vote)
{
    // Only these four numbers carry a vote; 0 and any unexpected number read as no_vote.
    switch (vote) {
    case 10: return ReviewerVote::approved;
    case 5: return ReviewerVote::approved_with_suggestions;
    case -5: return ReviewerVote::waiting_for_author;
    case -10: return ReviewerVote::rejected;
    default: return ReviewerVote::no_vote;
    }
}

// Relies on the enumerator order: approved is code 0 and gives 10, no_vote is code 2 and gives 0,
// rejected is code 4 and gives -10.
std::int32_t reviewer_vote_value(ReviewerVote vote) { return 10 - 5 * static_cast<std::int32_t>(vote); }

PrBuildStatus pr_build_status_from_states(std::span<std::string_view const> states) { return fold_build_states(states); }

PrBuildStatus pr_build_status_from_states(std::span<std::string const> states) { return fold_build_states(states); }

PrMergeStatus pr_merge_status_from_service(std::string_view merge_status)
{
    return find_service_word<PrMergeStatus>(merge_status_table, merge_status).value_or(PrMergeStatus::not_set);
}

FileChangeType file_change_type_from_service(std::string_view change_type)
{
    // The service combines flags ("edit, rename", "sourceRename, delete"); a rename wins.
    std::string const lowered = ascii_lower(change_type);
    // Tested before the others because a combined text can match several: "sourceRename, delete"
    // contains both "rename" and "delete" and has to come out as a rename.
    if (lowered.find("rename") != std::string::npos)
        return FileChangeType::rename;
    if (lowered.find("add") != std::string::npos)
        return FileChangeType::add;
    if (lowered.find("delete") != std::string::npos)
        return FileChangeType::delete_;
    // Also the answer for an empty or unfamiliar text.
    return FileChangeType::edit;
}

PrThreadStatus pr_thread_status_from_service(std::string_view status)
{
    // Lower-casing lets "wontFix" and "WontFix" both match the key "wontfix".
    return find_service_word<PrThreadStatus>(thread_status_table, ascii_lower(status)).value_or(PrThreadStatus::unknown);
}

PrCommentKind pr_comment_kind_from_service(std::string_view comment_type)
{
    return find_service_word<PrCommentKind>(comment_kind_table, ascii_lower(comment_type)).value_or(PrCommentKind::unknown);
}

} // namespace brinkel
