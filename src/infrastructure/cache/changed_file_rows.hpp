/*
 * Gives the changed file rows their in-memory form and their JSON form. The structs hold the data,
 * and the RecordTraits specialisations at the end tell the JSON reader and writer which key
 * belongs to which member. A set is put together by the caller, who adds the iteration number to
 * the rows from collect_changed_file_recs.
 */
#pragma once

// Cache rows of one pull request iteration's changed files: the payload under
// `pr:detail:v2:` ... `:files` is one ChangedFileSetRec.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/pr_changes.hpp"
#include "domain/pull_request_enums.hpp"
#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct ChangedFileRec {
    std::string path;
    // The defaults serve records built in code; a stored row must carry all four keys.
    FileChangeType change_type = FileChangeType::edit;
    std::uint32_t added_lines = 0;
    std::uint32_t deleted_lines = 0;
    bool operator==(ChangedFileRec const&) const = default;
};

struct ChangedFileSetRec {
    // Not filled by collect_changed_file_recs, which sees only the files.
    std::uint32_t iteration_id = 0;
    std::vector<ChangedFileRec> files;
    bool operator==(ChangedFileSetRec const&) const = default;
};

// Each file's path, change type and line counts, in order.
std::vector<ChangedFileRec> collect_changed_file_recs(std::span<ChangedFile const> files);

std::string serialize_changed_file_set_rec(ChangedFileSetRec const& row);
// Damaged text comes back as a ReadError, not as a partly filled set.
std::expected<ChangedFileSetRec, json::ReadError> read_changed_file_set_rec(std::string_view text);

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<cache::ChangedFileRec> {
    static constexpr std::string_view name = "ChangedFileRec";
    // These keys are what stored rows contain. As all are required, renaming one or adding another
    // makes rows written earlier fail to read.
    static constexpr auto fields = std::tuple{
        field<&cache::ChangedFileRec::path>("path", Presence::required),
        field<&cache::ChangedFileRec::change_type>("change_type", Presence::required),
        field<&cache::ChangedFileRec::added_lines>("added_lines", Presence::required),
        field<&cache::ChangedFileRec::deleted_lines>("deleted_lines", Presence::required),
    };
};

template <>
struct RecordTraits<cache::ChangedFileSetRec> {
    static constexpr std::string_view name = "ChangedFileSetRec";
    // A missing "files" key is a failed read, not an iteration without changes.
    static constexpr auto fields = std::tuple{
        field<&cache::ChangedFileSetRec::iteration_id>("iteration_id", Presence::required),
        field<&cache::ChangedFileSetRec::files>("files", Presence::required),
    };
};

} // namespace brinkel::json
