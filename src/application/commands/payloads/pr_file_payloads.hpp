/*
 * Describes the diff view's answers as nested plain records with their JSON traits. A changed-file
 * set holds files with their line counts, while a file diff holds hunks and these hold lines; the
 * review progress stands apart and lists paths only. Each struct has a RecordTraits that maps its
 * members to camelCase keys. All keys are required, so an empty list is sent as a list and not
 * left out.
 */
#pragma once

// Answers of the diff view: the changed files of an iteration, one file's line diff and
// the files the user marked as viewed.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "domain/pull_request_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

struct ChangedFileDto {
    std::string path;
    FileChangeType change_type = FileChangeType::edit;
    // Counts for the whole file, copied from the domain record and not computed from a diff.
    std::uint32_t added_lines = 0;
    std::uint32_t deleted_lines = 0;

    bool operator==(ChangedFileDto const&) const = default;
};

struct ChangedFilesDto {
    // Names the iteration the files belong to, so that a list can be told from that of another
    // iteration.
    std::uint32_t iteration_id = 0;
    std::vector<ChangedFileDto> files;

    bool operator==(ChangedFilesDto const&) const = default;
};

struct DiffLineDto {
    // Tells what the line is in the diff. The kind has its own key, so a reader need not look for
    // a marker in `content`.
    DiffLineKind kind = DiffLineKind::context;
    std::string content;

    bool operator==(DiffLineDto const&) const = default;
};

struct DiffHunkDto {
    // The hunk gives only where it starts on the old and the new side. It has no lengths, so a
    // reader that needs them has to count `lines` by kind.
    std::uint32_t old_start = 0;
    std::uint32_t new_start = 0;
    std::vector<DiffLineDto> lines;

    bool operator==(DiffHunkDto const&) const = default;
};

struct FileDiffDto {
    std::string path;
    // In the order of the diff; a diff without hunks gives an empty list under its path.
    std::vector<DiffHunkDto> hunks;

    bool operator==(FileDiffDto const&) const = default;
};

struct ReviewProgressDto {
    std::uint32_t iteration_id = 0;
    // Holds only the viewed files, so a path missing here counts as not viewed.
    std::vector<std::string> viewed_paths;
    bool persisted = false; // false: kept only for this run, e.g. with the cache off

    bool operator==(ReviewProgressDto const&) const = default;
};

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct RecordTraits<commands::ChangedFileDto> {
    using R = commands::ChangedFileDto;
    static constexpr std::string_view name = "ChangedFileDto";
    static constexpr auto fields = std::tuple{
        field<&R::path>("path", Presence::required),
        field<&R::change_type>("changeType", Presence::required),
        field<&R::added_lines>("addedLines", Presence::required),
        field<&R::deleted_lines>("deletedLines", Presence::required),
    };
};

template <>
struct RecordTraits<commands::ChangedFilesDto> {
    using R = commands::ChangedFilesDto;
    static constexpr std::string_view name = "ChangedFilesDto";
    static constexpr auto fields = std::tuple{
        field<&R::iteration_id>("iterationId", Presence::required),
        field<&R::files>("files", Presence::required),
    };
};

template <>
struct RecordTraits<commands::DiffLineDto> {
    using R = commands::DiffLineDto;
    static constexpr std::string_view name = "DiffLineDto";
    static constexpr auto fields = std::tuple{
        field<&R::kind>("kind", Presence::required),
        field<&R::content>("content", Presence::required),
    };
};

template <>
struct RecordTraits<commands::DiffHunkDto> {
    using R = commands::DiffHunkDto;
    static constexpr std::string_view name = "DiffHunkDto";
    // The order of the lines matters: line numbers follow from the two starts and the position in
    // `lines`.
    static constexpr auto fields = std::tuple{
        field<&R::old_start>("oldStart", Presence::required),
        field<&R::new_start>("newStart", Presence::required),
        field<&R::lines>("lines", Presence::required),
    };
};

template <>
struct RecordTraits<commands::FileDiffDto> {
    using R = commands::FileDiffDto;
    static constexpr std::string_view name = "FileDiffDto";
    static constexpr auto fields = std::tuple{
        field<&R::path>("path", Presence::required),
        field<&R::hunks>("hunks", Presence::required),
    };
};

template <>
struct RecordTraits<commands::ReviewProgressDto> {
    using R = commands::ReviewProgressDto;
    static constexpr std::string_view name = "ReviewProgressDto";
    // `persisted` is required, so a reader can tell progress that will not be kept.
    static constexpr auto fields = std::tuple{
        field<&R::iteration_id>("iterationId", Presence::required),
        field<&R::viewed_paths>("viewedPaths", Presence::required),
        field<&R::persisted>("persisted", Presence::required),
    };
};

} // namespace brinkel::json
