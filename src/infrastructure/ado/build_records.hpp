/*
 * Records for the build, pipeline, timeline and log answers of Azure DevOps, with the traits that
 * map their JSON members. The structs come first and hold what the service sent; the RecordTraits
 * specialisations below name each JSON member and say whether it is required or defaulted. Little
 * is required, since the build mappings fill gaps or drop incomplete entries later. A new member
 * has to be added in both places, with an optional type or a default that the mapping can tell
 * from real data.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/json/record.hpp"

// Status, result, state, type and queue-status words are kept as the service sent them;
// the build mappings give them meaning.

namespace brinkel::ado {

struct WebLink {
    // A page address sits under three optional levels: links, web and href. build_from_entry tests
    // each one and makes the address itself when one is absent.
    std::optional<std::string> href;
};

// The `_links` of a build or pipeline; only the web page link is read.
struct BuildLinks {
    std::optional<WebLink> web;
};

// The pipeline a build belongs to.
struct BuildDefinitionEntry {
    // list_pipeline_runs compares this id with the pipeline it was asked for, and requeue_build
    // sends it back as the only part of the definition.
    std::uint32_t id = 0;
    // May be empty; build_from_entry then puts a made-up name in its place.
    std::string name;
};

// One run of a pipeline.
struct BuildEntry {
    std::uint32_t id = 0;
    std::string build_number;
    // requeue_build goes on only when this is exactly "completed"; an absent status counts as not
    // completed.
    std::optional<std::string> status;
    // The mapping treats an absent result like an empty word.
    std::optional<std::string> result;
    std::optional<std::string> start_time;  // as the service writes it
    std::optional<std::string> finish_time; // as the service writes it
    // Such as "refs/heads/main". The mapping strips the heads prefix for the domain build, while a
    // requeue sends the text unstripped, so it must be kept whole here.
    std::optional<std::string> source_branch; // full ref name
    // A requeue repeats this when it is not blank, so the new run names the same version as the
    // old one.
    std::optional<std::string> source_version;
    // Both parameter members are sent back unchanged when a build is queued again.
    std::optional<std::string> parameters;
    // Held as raw JSON because a requeue only passes it on. It can be absent or hold a JSON null,
    // and requeue_body leaves it out in both cases.
    std::optional<nlohmann::json> template_parameters;
    // list_pipeline_runs skips a build without a definition, and requeue_build rejects it; the
    // other mappings accept it.
    std::optional<BuildDefinitionEntry> definition;
    std::optional<BuildLinks> links;
};

struct BuildListResponse {
    std::vector<BuildEntry> value;
};

// One pipeline (build definition) with its latest builds.
struct PipelineEntry {
    std::uint32_t id = 0;
    std::string name;
    std::string path;
    std::string queue_status;
    // Both builds are held by value, so BuildEntry has to be complete before this struct.
    std::optional<BuildEntry> latest_build;
    std::optional<BuildEntry> latest_completed_build;
    std::optional<BuildLinks> links;
};

struct PipelineListResponse {
    std::vector<PipelineEntry> value;
};

// The log a timeline record points to.
struct BuildLogReference {
    // Becomes the log_id of the domain record; a step without a log leaves that absent.
    std::uint32_t id = 0;
};

// One step of a build's plan: a stage, a job, a task and so on.
struct TimelineEntry {
    // An entry with an empty id is neither indexed nor turned into a record.
    std::string id;
    // May name an entry that the mapping drops; the record then gets the nearest kept ancestor as
    // its parent.
    std::optional<std::string> parent_id;
    std::string type;
    std::string name;
    std::optional<std::string> state;
    std::optional<std::string> result;
    // Sorting puts an absent order last, as if it were the greatest 32-bit value.
    std::optional<std::int32_t> order;
    std::optional<std::string> start_time;
    std::optional<std::string> finish_time;
    std::optional<BuildLogReference> log;
};

struct TimelineResponse {
    // Only the mapping parses this, so an unreadable text costs the change time and not the whole
    // timeline.
    std::optional<std::string> last_changed_on; // kept unparsed
    // A flat list: the tree of steps exists only through parent_id, and a parent may stand after
    // its child.
    std::vector<TimelineEntry> records;
};

// One log of a build.
struct BuildLogEntry {
    std::uint32_t id = 0;
    std::uint64_t line_count = 0;
};

struct BuildLogListResponse {
    std::vector<BuildLogEntry> value;
};

} // namespace brinkel::ado

namespace brinkel::json {

// The tables below repeat the struct members by pointer, so renaming a C++ member does not change
// the JSON name it is read from.
template <>
struct RecordTraits<ado::WebLink> {
    static constexpr std::string_view name = "WebLink";
    static constexpr auto fields = std::tuple{
        field<&ado::WebLink::href>("href", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::BuildLinks> {
    static constexpr std::string_view name = "BuildLinks";
    static constexpr auto fields = std::tuple{
        field<&ado::BuildLinks::web>("web", Presence::defaulted),
    };
};

// A definition that is present must carry its id, because filtering and requeueing both rest on
// it; the name may be missing.
template <>
struct RecordTraits<ado::BuildDefinitionEntry> {
    static constexpr std::string_view name = "BuildDefinitionEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::BuildDefinitionEntry::id>("id", Presence::required),
        field<&ado::BuildDefinitionEntry::name>("name", Presence::defaulted),
    };
};

// Only the id is required, so a sparse build can still be read and mapped. The links member is
// read from "_links", with the underscore.
template <>
struct RecordTraits<ado::BuildEntry> {
    static constexpr std::string_view name = "BuildEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::BuildEntry::id>("id", Presence::required),
        field<&ado::BuildEntry::build_number>("buildNumber", Presence::defaulted),
        field<&ado::BuildEntry::status>("status", Presence::defaulted),
        field<&ado::BuildEntry::result>("result", Presence::defaulted),
        field<&ado::BuildEntry::start_time>("startTime", Presence::defaulted),
        field<&ado::BuildEntry::finish_time>("finishTime", Presence::defaulted),
        field<&ado::BuildEntry::source_branch>("sourceBranch", Presence::defaulted),
        field<&ado::BuildEntry::source_version>("sourceVersion", Presence::defaulted),
        field<&ado::BuildEntry::parameters>("parameters", Presence::defaulted),
        field<&ado::BuildEntry::template_parameters>("templateParameters", Presence::defaulted),
        field<&ado::BuildEntry::definition>("definition", Presence::defaulted),
        field<&ado::BuildEntry::links>("_links", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::BuildListResponse> {
    static constexpr std::string_view name = "BuildListResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::BuildListResponse::value>("value", Presence::defaulted),
    };
};

// The name is required here, though it is defaulted in BuildDefinitionEntry, where the mapping has
// a fallback for it.
template <>
struct RecordTraits<ado::PipelineEntry> {
    static constexpr std::string_view name = "PipelineEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::PipelineEntry::id>("id", Presence::required),
        field<&ado::PipelineEntry::name>("name", Presence::required),
        field<&ado::PipelineEntry::path>("path", Presence::defaulted),
        field<&ado::PipelineEntry::queue_status>("queueStatus", Presence::defaulted),
        field<&ado::PipelineEntry::latest_build>("latestBuild", Presence::defaulted),
        field<&ado::PipelineEntry::latest_completed_build>("latestCompletedBuild", Presence::defaulted),
        field<&ado::PipelineEntry::links>("_links", Presence::defaulted),
    };
};

// The one list in this file whose "value" is required; the build, log and timeline lists are
// defaulted.
template <>
struct RecordTraits<ado::PipelineListResponse> {
    static constexpr std::string_view name = "PipelineListResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::PipelineListResponse::value>("value", Presence::required),
    };
};

template <>
struct RecordTraits<ado::BuildLogReference> {
    static constexpr std::string_view name = "BuildLogReference";
    static constexpr auto fields = std::tuple{
        field<&ado::BuildLogReference::id>("id", Presence::required),
    };
};

// No member is required, so that one incomplete step need not spoil the whole timeline; the
// mapping later drops steps without an id, a name or a known type.
template <>
struct RecordTraits<ado::TimelineEntry> {
    static constexpr std::string_view name = "TimelineEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::TimelineEntry::id>("id", Presence::defaulted),
        field<&ado::TimelineEntry::parent_id>("parentId", Presence::defaulted),
        field<&ado::TimelineEntry::type>("type", Presence::defaulted),
        field<&ado::TimelineEntry::name>("name", Presence::defaulted),
        field<&ado::TimelineEntry::state>("state", Presence::defaulted),
        field<&ado::TimelineEntry::result>("result", Presence::defaulted),
        field<&ado::TimelineEntry::order>("order", Presence::defaulted),
        field<&ado::TimelineEntry::start_time>("startTime", Presence::defaulted),
        field<&ado::TimelineEntry::finish_time>("finishTime", Presence::defaulted),
        field<&ado::TimelineEntry::log>("log", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::TimelineResponse> {
    static constexpr std::string_view name = "TimelineResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::TimelineResponse::last_changed_on>("lastChangedOn", Presence::defaulted),
        field<&ado::TimelineResponse::records>("records", Presence::defaulted),
    };
};

// Both members are required, so a log entry without a line count is not taken for an empty log.
template <>
struct RecordTraits<ado::BuildLogEntry> {
    static constexpr std::string_view name = "BuildLogEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::BuildLogEntry::id>("id", Presence::required),
        field<&ado::BuildLogEntry::line_count>("lineCount", Presence::required),
    };
};

template <>
struct RecordTraits<ado::BuildLogListResponse> {
    static constexpr std::string_view name = "BuildLogListResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::BuildLogListResponse::value>("value", Presence::defaulted),
    };
};

} // namespace brinkel::json
