#pragma once

// The changed files of a pull request and the line diff of one of them.

#include <cstdint>
#include <string>
#include <vector>

#include "domain/pull_request_enums.hpp"

namespace brinkel {

struct ChangedFile {
    std::string path; // without a leading "/"
    FileChangeType change_type = FileChangeType::edit;
    // The service's change lists carry no line counts, so these stay 0 when read from it.
    std::uint32_t added_lines = 0;
    std::uint32_t deleted_lines = 0;

    bool operator==(ChangedFile const&) const = default;
};

// The changes of the pull request's latest iteration, in the service's order.
struct ChangedFileSet {
    std::uint32_t iteration_id = 0;
    std::vector<ChangedFile> files;

    bool operator==(ChangedFileSet const&) const = default;
};

struct DiffLine {
    DiffLineKind kind = DiffLineKind::context;
    std::string content; // without its line feed; a carriage return before it stays

    bool operator==(DiffLine const&) const = default;
};

struct DiffHunk {
    std::uint32_t old_start = 0; // 1-based line numbers at the hunk's first line
    std::uint32_t new_start = 0;
    std::vector<DiffLine> lines;

    bool operator==(DiffHunk const&) const = default;
};

// No hunks: both versions have the same lines. The caller knows the file's path.
struct FileDiff {
    std::vector<DiffHunk> hunks;

    bool operator==(FileDiff const&) const = default;
};

} // namespace brinkel
