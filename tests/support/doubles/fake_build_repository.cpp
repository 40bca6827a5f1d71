/*
 * Answers each repository operation from a canned value and logs the call first. An operation
 * formats its name and arguments into one line, passes it to record(), then takes the lock again
 * to copy out its answer. Setters, log and answers share one mutex, so a test can change an answer
 * while another thread is calling. An answer stays in place until it is set again, and the
 * arguments never affect which answer comes back.
 */
#include "tests/support/doubles/fake_build_repository.hpp"

#include <fmt/format.h>

namespace brinkel {

void FakeBuildRepository::record(std::string call)
{
    // The mutex is not recursive, so callers must not hold it here: each operation calls record()
    // before it takes its own lock.
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> FakeBuildRepository::calls() const
{
    std::lock_guard lock(mutex_);
    // A copy, so the test can walk it while other threads go on recording.
    return calls_;
}

std::size_t FakeBuildRepository::count(std::string_view operation) const
{
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    // Only the text before the first "|" is compared, so "get_build|acme|web|7" counts for
    // "get_build" and not for "get_build_timeline", and a "|" inside an argument does no harm.
    // Without a "|", find() gives npos and the whole entry is compared.
    for (auto const& call : calls_)
        n += call.substr(0, call.find('|')) == operation ? 1 : 0;
    return n;
}

Result<std::vector<Pipeline>> FakeBuildRepository::list_pipelines(std::string_view org, std::string_view project)
{
    record(fmt::format("list_pipelines|{}|{}", org, project));
    std::lock_guard lock(mutex_);
    return pipelines_;
}

Result<std::vector<Build>> FakeBuildRepository::list_pipeline_runs(
    std::string_view org, std::string_view project, std::uint32_t pipeline_id)
{
    record(fmt::format("list_pipeline_runs|{}|{}|{}", org, project, pipeline_id));
    std::lock_guard lock(mutex_);
    return runs_;
}

Result<std::vector<Build>> FakeBuildRepository::list_builds(
    std::string_view org, std::string_view project, std::optional<std::string_view> branch)
{
    // The quotes keep a branch that is called none apart from no branch at all: the entry ends in
    // 'none' with quotes for the first and without them for the second.
    record(fmt::format("list_builds|{}|{}|{}", org, project, branch ? fmt::format("'{}'", *branch) : "none"));
    std::lock_guard lock(mutex_);
    return builds_;
}

Result<Build> FakeBuildRepository::get_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    record(fmt::format("get_build|{}|{}|{}", org, project, build_id));
    std::lock_guard lock(mutex_);
    return build_;
}

Result<BuildTimeline> FakeBuildRepository::get_build_timeline(
    std::string_view org, std::string_view project, std::uint32_t build_id)
{
    record(fmt::format("get_build_timeline|{}|{}|{}", org, project, build_id));
    std::lock_guard lock(mutex_);
    return timeline_;
}

Result<BuildLogPreview> FakeBuildRepository::get_failure_log_preview(std::string_view org, std::string_view project,
    std::uint32_t build_id, std::uint32_t log_id, std::string_view record_id)
{
    record(fmt::format("get_failure_log_preview|{}|{}|{}|{}|{}", org, project, build_id, log_id, record_id));
    std::lock_guard lock(mutex_);
    return preview_;
}

Result<Build> FakeBuildRepository::requeue_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    record(fmt::format("requeue_build|{}|{}|{}", org, project, build_id));
    std::lock_guard lock(mutex_);
    return requeued_;
}

Status FakeBuildRepository::delete_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    record(fmt::format("delete_build|{}|{}|{}", org, project, build_id));
    std::lock_guard lock(mutex_);
    return deleted_;
}

Status FakeBuildRepository::invalidate_pipeline_cache(std::string_view org)
{
    record(fmt::format("invalidate_pipeline_cache|{}", org));
    std::lock_guard lock(mutex_);
    return invalidated_;
}

// Each use defines one setter that replaces the stored answer under the lock. A type with a comma
// outside parentheses would be split into two macro arguments, so such a type needs an alias
// first.
#define BRINKEL_FAKE_SETTER(name, member, type)                                                                        \
    void FakeBuildRepository::name(type answer)                                                                        \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        member = std::move(answer);                                                                                    \
    }
BRINKEL_FAKE_SETTER(set_pipelines, pipelines_, Result<std::vector<Pipeline>>)
BRINKEL_FAKE_SETTER(set_runs, runs_, Result<std::vector<Build>>)
BRINKEL_FAKE_SETTER(set_builds, builds_, Result<std::vector<Build>>)
BRINKEL_FAKE_SETTER(set_build, build_, Result<Build>)
BRINKEL_FAKE_SETTER(set_timeline, timeline_, Result<BuildTimeline>)
BRINKEL_FAKE_SETTER(set_preview, preview_, Result<BuildLogPreview>)
BRINKEL_FAKE_SETTER(set_requeued, requeued_, Result<Build>)
BRINKEL_FAKE_SETTER(set_deleted, deleted_, Status)
BRINKEL_FAKE_SETTER(set_invalidated, invalidated_, Status)
#undef BRINKEL_FAKE_SETTER

} // namespace brinkel
