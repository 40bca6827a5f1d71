/*
 * Turns the service's words into the program's enums. Each reader looks its word up in a constant
 * table through find_service_word, and a miss becomes a fallback value or an empty optional
 * instead of an error. The two timeline readers also say whether the word was recognised, so a
 * caller can tell a fallback from a real answer.
 */
#include "domain/build_enums.hpp"

namespace brinkel {

namespace {

// Both spellings of canceling lead to one member. There is no row for not_started: it is the
// fallback of build_run_status_from_service, so "notStarted" and an unknown word read alike.
constexpr ServiceWord<BuildRunStatus> run_status_table[] = {
    {"inProgress", BuildRunStatus::in_progress},
    {"completed", BuildRunStatus::completed},
    {"cancelling", BuildRunStatus::canceling},
    {"canceling", BuildRunStatus::canceling},
};

constexpr ServiceWord<BuildResult> build_result_table[] = {
    {"succeeded", BuildResult::succeeded},
    {"failed", BuildResult::failed},
    {"canceled", BuildResult::canceled},
    {"cancelled", BuildResult::canceled},
    {"partiallySucceeded", BuildResult::partially_succeeded},
};

constexpr ServiceWord<PipelineQueueStatus> queue_status_table[] = {
    {"enabled", PipelineQueueStatus::enabled},
    {"paused", PipelineQueueStatus::paused},
    {"disabled", PipelineQueueStatus::disabled},
};

constexpr ServiceWord<TimelineRecordKind> record_kind_table[] = {
    {"Stage", TimelineRecordKind::stage},
    {"Job", TimelineRecordKind::job},
    {"Task", TimelineRecordKind::task},
};

constexpr ServiceWord<TimelineRecordState> record_state_table[] = {
    {"pending", TimelineRecordState::pending},
    {"inProgress", TimelineRecordState::in_progress},
    {"completed", TimelineRecordState::completed},
};

// "partiallySucceeded" shares a member with "succeededWithIssues" here, while build_result_table
// gives it a member of its own.
constexpr ServiceWord<TimelineRecordResult> record_result_table[] = {
    {"succeeded", TimelineRecordResult::succeeded},
    {"succeededWithIssues", TimelineRecordResult::succeeded_with_issues},
    {"partiallySucceeded", TimelineRecordResult::succeeded_with_issues},
    {"failed", TimelineRecordResult::failed},
    {"canceled", TimelineRecordResult::canceled},
    {"cancelled", TimelineRecordResult::canceled},
    {"skipped", TimelineRecordResult::skipped},
    {"abandoned", TimelineRecordResult::abandoned},
};

} // namespace

BuildRunStatus build_run_status_from_service(std::string_view status)
{
    return find_service_word<BuildRunStatus>(run_status_table, status).value_or(BuildRunStatus::not_started);
}

std::optional<BuildResult> build_result_from_service(std::string_view result)
{
    // A miss stays empty, so an unknown word looks the same as a build that has no result yet.
    return find_service_word<BuildResult>(build_result_table, result);
}

PipelineQueueStatus pipeline_queue_status_from_service(std::string_view queue_status)
{
    return find_service_word<PipelineQueueStatus>(queue_status_table, queue_status).value_or(PipelineQueueStatus::unknown);
}

std::optional<TimelineRecordKind> timeline_record_kind_from_service(std::string_view type)
{
    return find_service_word<TimelineRecordKind>(record_kind_table, type);
}

TimelineStateReading timeline_record_state_from_service(std::optional<std::string_view> state)
{
    if (state) {
        if (auto member = find_service_word<TimelineRecordState>(record_state_table, *state))
            return {*member, true};
    }
    // Both an absent state and an unknown word end here.
    return {TimelineRecordState::pending, false};
}

TimelineResultReading timeline_record_result_from_service(std::optional<std::string_view> result)
{
    // Must come before the lookup: it guards the dereference below, and "none" has no row in the
    // table, so it would otherwise be reported as unrecognised.
    if (!result || *result == "none")
        return {std::nullopt, true};
    if (auto member = find_service_word<TimelineRecordResult>(record_result_table, *result))
        return {*member, true};
    return {std::nullopt, false};
}

} // namespace brinkel
