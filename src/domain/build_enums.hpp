#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

enum class BuildRunStatus : std::uint8_t { not_started, in_progress, completed, canceling };

// A build without a result holds no member (an empty optional), written as null.
enum class BuildResult : std::uint8_t { succeeded, failed, canceled, partially_succeeded };

enum class PipelineQueueStatus : std::uint8_t { enabled, paused, disabled, unknown };

enum class TimelineRecordKind : std::uint8_t { stage, job, task };

enum class TimelineRecordState : std::uint8_t { pending, in_progress, completed };

enum class TimelineRecordResult : std::uint8_t {
    succeeded,
    succeeded_with_issues,
    failed,
    canceled,
    skipped,
    abandoned,
};

// Only a finished build may be queued again.
constexpr bool can_requeue(BuildRunStatus status) { return status == BuildRunStatus::completed; }

// ---- from the service's answers (these never fail) ---------------------------------
// An absent word reads as the empty text, except where the absence itself matters.

BuildRunStatus build_run_status_from_service(std::string_view status);
std::optional<BuildResult> build_result_from_service(std::string_view result);
PipelineQueueStatus pipeline_queue_status_from_service(std::string_view queue_status);
// None: a record of another type, which the timeline leaves out.
std::optional<TimelineRecordKind> timeline_record_kind_from_service(std::string_view type);

// `recognised` false: the state was some other text (or absent); it counts as pending and
// the caller raises its warning event.
struct TimelineStateReading {
    TimelineRecordState state = TimelineRecordState::pending;
    bool recognised = true;
};
TimelineStateReading timeline_record_state_from_service(std::optional<std::string_view> state);

// `recognised` false: a result text outside the list; it means no result and the caller
// raises its warning event. "none" and an absent result are recognised as no result.
struct TimelineResultReading {
    std::optional<TimelineRecordResult> result;
    bool recognised = true;
};
TimelineResultReading timeline_record_result_from_service(std::optional<std::string_view> result);

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<BuildRunStatus> {
    static constexpr std::array<std::string_view, 4> words{"not_started", "in_progress", "completed", "canceling"};
};
static_assert(one_word_per_enumerator<BuildRunStatus>);

template <>
struct EnumTraits<BuildResult> {
    static constexpr std::array<std::string_view, 4> words{"succeeded", "failed", "canceled", "partially_succeeded"};
};
static_assert(one_word_per_enumerator<BuildResult>);

template <>
struct EnumTraits<PipelineQueueStatus> {
    static constexpr std::array<std::string_view, 4> words{"enabled", "paused", "disabled", "unknown"};
};
static_assert(one_word_per_enumerator<PipelineQueueStatus>);

template <>
struct EnumTraits<TimelineRecordKind> {
    static constexpr std::array<std::string_view, 3> words{"stage", "job", "task"};
};
static_assert(one_word_per_enumerator<TimelineRecordKind>);

template <>
struct EnumTraits<TimelineRecordState> {
    static constexpr std::array<std::string_view, 3> words{"pending", "in_progress", "completed"};
};
static_assert(one_word_per_enumerator<TimelineRecordState>);

template <>
struct EnumTraits<TimelineRecordResult> {
    static constexpr std::array<std::string_view, 6> words{
        "succeeded", "succeeded_with_issues", "failed", "canceled", "skipped", "abandoned"};
};
static_assert(one_word_per_enumerator<TimelineRecordResult>);

} // namespace brinkel::json
