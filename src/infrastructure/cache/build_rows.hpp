/*
 * Defines the rows in which builds and pipelines are cached, and how they map to JSON. The structs
 * hold the values, and the RecordTraits at the end tie each member to its key; the serialize and
 * read functions work through those tables. A pipeline row can contain a build row, so a change to
 * the build's shape also changes stored pipelines. A new member needs an entry in the table as
 * well as in the struct.
 */
#pragma once

// Cache rows of builds and pipelines: the payloads under `build:list:`, `build:runs:`
// (arrays of BuildRec) and `pipeline:list:` (arrays of PipelineRec).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/build_enums.hpp"
#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct BuildRec {
    std::uint32_t id = 0;
    std::uint32_t pipeline_id = 0;
    std::string pipeline_name;
    std::string build_number;
    std::string branch; // without "refs/heads/"
    BuildRunStatus status = BuildRunStatus::not_started;
    // The members held as std::optional are the ones marked optional in the traits below; the two
    // must be kept in step.
    std::optional<BuildResult> result;
    std::optional<std::int64_t> started_at_ms;
    std::optional<std::int64_t> finished_at_ms;
    std::string web_url;
    bool operator==(BuildRec const&) const = default;
};

// Comes after BuildRec because an optional member needs the complete type.
struct PipelineRec {
    std::uint32_t id = 0;
    std::string name;
    std::string project;
    std::string path;
    // The default is the same value that QueueStatusText falls back to for an unknown word.
    PipelineQueueStatus queue_status = PipelineQueueStatus::unknown;
    std::string web_url;
    std::optional<BuildRec> latest_build;
    // Compares `latest_build` too, and so depends on BuildRec keeping its own operator==.
    bool operator==(PipelineRec const&) const = default;
};

// `queue_status` is stored as free text: a text that is none of the words still reads,
// as "unknown", so an old row never costs the whole pipeline list.
struct QueueStatusText {
    // Returns false only when the value cannot be read as a string. The view is turned into an
    // enum value at once and is not kept.
    template <class Source>
    static bool read(Source& source, PipelineQueueStatus& out)
    {
        std::string_view text;
        if (!source.read_string_view(text, "a string"))
            return false;
        // An unlisted word such as "someday" is no error: find_word gives none and the row gets
        // `unknown`.
        out = find_word<PipelineQueueStatus>(text).value_or(PipelineQueueStatus::unknown);
        return true;
    }
};

// The writers return the text directly; a caller has no error to check.
std::string serialize_build_rec(BuildRec const& row);
std::string serialize_build_rec_list(std::vector<BuildRec> const& rows);
std::string serialize_pipeline_rec(PipelineRec const& row);
std::string serialize_pipeline_rec_list(std::vector<PipelineRec> const& rows);

// The readers return either a complete value or a ReadError, so the result must be tested before
// it is used.
std::expected<BuildRec, json::ReadError> read_build_rec(std::string_view text);
std::expected<std::vector<BuildRec>, json::ReadError> read_build_rec_list(std::string_view text);
std::expected<PipelineRec, json::ReadError> read_pipeline_rec(std::string_view text);
std::expected<std::vector<PipelineRec>, json::ReadError> read_pipeline_rec_list(std::string_view text);

} // namespace brinkel::cache

namespace brinkel::json {

// The optional keys have no default: an array form must carry all ten elements.
template <>
struct RecordTraits<cache::BuildRec> {
    static constexpr std::string_view name = "BuildRec";
    // An array form has no keys, so its elements are matched by this order. Moving an entry would
    // make rows already stored as arrays read into the wrong members.
    static constexpr auto fields = std::tuple{
        field<&cache::BuildRec::id>("id", Presence::required),
        field<&cache::BuildRec::pipeline_id>("pipeline_id", Presence::required),
        field<&cache::BuildRec::pipeline_name>("pipeline_name", Presence::required),
        field<&cache::BuildRec::build_number>("build_number", Presence::required),
        field<&cache::BuildRec::branch>("branch", Presence::required),
        field<&cache::BuildRec::status>("status", Presence::required),
        field<&cache::BuildRec::result>("result", Presence::optional),
        field<&cache::BuildRec::started_at_ms>("started_at_ms", Presence::optional),
        field<&cache::BuildRec::finished_at_ms>("finished_at_ms", Presence::optional),
        field<&cache::BuildRec::web_url>("web_url", Presence::required),
    };
};

// Kept in the header so that code using these rows sees the specialisation before it first needs
// the template.
template <>
struct RecordTraits<cache::PipelineRec> {
    static constexpr std::string_view name = "PipelineRec";
    // `queue_status` names its own reader, QueueStatusText; BuildRec's `status` and `result` name
    // none and go through the default handling. `latest_build` is a nested record whose shape
    // comes from the BuildRec traits above.
    static constexpr auto fields = std::tuple{
        field<&cache::PipelineRec::id>("id", Presence::required),
        field<&cache::PipelineRec::name>("name", Presence::required),
        field<&cache::PipelineRec::project>("project", Presence::required),
        field<&cache::PipelineRec::path>("path", Presence::required),
        field<&cache::PipelineRec::queue_status, cache::QueueStatusText>("queue_status", Presence::required),
        field<&cache::PipelineRec::web_url>("web_url", Presence::required),
        field<&cache::PipelineRec::latest_build>("latest_build", Presence::optional),
    };
};

} // namespace brinkel::json
