/*
 * Turns a build into notification text and a matching kind: the status separates a start from a
 * completion, and the result then picks the completion's wording.
 */
#include "polling/build_notification.hpp"

#include <fmt/format.h>

namespace brinkel {

namespace {

struct CompletionWords {
    std::string_view word;
    BuildNotificationKind kind;
};

CompletionWords completion_words(std::optional<BuildResult> result)
{
    // A build without a result gets the neutral wording and kind, as does a value outside the
    // enumerators after the switch.
    if (!result)
        return {"완료", BuildNotificationKind::completed};
    switch (*result) {
    case BuildResult::succeeded: return {"성공", BuildNotificationKind::succeeded};
    case BuildResult::failed: return {"실패", BuildNotificationKind::failed};
    case BuildResult::canceled: return {"취소됨", BuildNotificationKind::canceled};
    case BuildResult::partially_succeeded: return {"부분 성공", BuildNotificationKind::partial};
    }
    return {"완료", BuildNotificationKind::completed};
}

} // namespace

BuildNotification build_notification_from_build(Build const& build)
{
    BuildNotification notification;
    // Every status other than in_progress is worded as a completion, even one that has not
    // started, so callers must decide beforehand whether the build is worth announcing.
    if (build.status == BuildRunStatus::in_progress) {
        notification.title = fmt::format("파이프라인 실행 시작 · {}", build.pipeline_name);
        notification.kind = BuildNotificationKind::started;
    } else {
        auto const words = completion_words(build.result);
        notification.title = fmt::format("빌드 {} · {}", words.word, build.pipeline_name);
        notification.kind = words.kind;
    }
    notification.body = fmt::format("#{} · {}", build.build_number, build.branch);
    notification.name = build.pipeline_name;
    return notification;
}

} // namespace brinkel
