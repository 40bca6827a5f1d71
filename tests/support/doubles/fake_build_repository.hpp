/*
 * Declares a repository double that works without any setup: an untouched instance succeeds with
 * empty lists and default-constructed values. The overrides read the answer fields, the setters
 * replace them, and calls() and count() let the test inspect what the code under test asked for.
 * All of that state sits behind one mutex.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "domain/build_repository.hpp"

namespace brinkel {

// A build repository whose answers the test sets and whose calls it counts; a call is
// recorded as its operation name and arguments joined by "|". Safe to use from several
// threads (the poll loop calls it from its own).
class FakeBuildRepository final : public BuildRepository {
public:
    Result<std::vector<Pipeline>> list_pipelines(std::string_view org, std::string_view project) override;
    Result<std::vector<Build>> list_pipeline_runs(
        std::string_view org, std::string_view project, std::uint32_t pipeline_id) override;
    Result<std::vector<Build>> list_builds(
        std::string_view org, std::string_view project, std::optional<std::string_view> branch) override;
    Result<Build> get_build(std::string_view org, std::string_view project, std::uint32_t build_id) override;
    Result<BuildTimeline> get_build_timeline(
        std::string_view org, std::string_view project, std::uint32_t build_id) override;
    Result<BuildLogPreview> get_failure_log_preview(std::string_view org, std::string_view project,
        std::uint32_t build_id, std::uint32_t log_id, std::string_view record_id) override;
    Result<Build> requeue_build(std::string_view org, std::string_view project, std::uint32_t build_id) override;
    Status delete_build(std::string_view org, std::string_view project, std::uint32_t build_id) override;
    Status invalidate_pipeline_cache(std::string_view org) override;

    // Setters take a whole Result, so a test can hand in an error as well as a value.
    void set_pipelines(Result<std::vector<Pipeline>> answer);
    void set_runs(Result<std::vector<Build>> answer);
    void set_builds(Result<std::vector<Build>> answer);
    void set_build(Result<Build> answer);
    void set_timeline(Result<BuildTimeline> answer);
    void set_preview(Result<BuildLogPreview> answer);
    void set_requeued(Result<Build> answer);
    void set_deleted(Status answer);
    void set_invalidated(Status answer);

    // Entries appear in the order the calls were recorded, across threads; the setters leave no
    // entry.
    std::vector<std::string> calls() const;
    // Takes the bare operation name, such as "list_builds", without arguments; an unknown name
    // gives 0.
    std::size_t count(std::string_view operation) const;

private:
    void record(std::string call);

    // Mutable so that the const calls() and count() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    Result<std::vector<Pipeline>> pipelines_ = std::vector<Pipeline>{};
    Result<std::vector<Build>> runs_ = std::vector<Build>{};
    Result<std::vector<Build>> builds_ = std::vector<Build>{};
    Result<Build> build_ = Build{};
    Result<BuildTimeline> timeline_ = BuildTimeline{};
    Result<BuildLogPreview> preview_ = BuildLogPreview{};
    // Kept apart from build_, so a test can tell the requeued build from the one get_build()
    // returns.
    Result<Build> requeued_ = Build{};
    Status deleted_;
    Status invalidated_;
};

} // namespace brinkel
