/*
 * Pins the JSON for a pull request's changed files, file diffs and review progress. The first two
 * are mapped from domain values and the last is written directly from its DTO. The inputs are
 * chosen to reveal sorting, trimmed line endings and wrong escaping, and each payload is also
 * written with an empty list, which must give [].
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/commands/payloads/pr_file_payloads.hpp"
#include "application/commands/payloads/pr_mappings.hpp"
#include "support/json/writer.hpp"

namespace brinkel::commands {
namespace {

TEST(PrFilePayloads, ChangedFilesKeepTheIterationsOrder)
{
    // The paths are deliberately out of alphabetical order, so sorting them would fail the
    // comparison.
    ChangedFileSet const set{7,
                             {
                                 {"src/b.cpp", FileChangeType::delete_, 0, 0},
                                 {"src/a.cpp", FileChangeType::rename, 3, 1},
                             }};
    EXPECT_EQ(json::write_json(changed_files_dto_from_set(set)),
              R"({"iterationId":7,"files":[{"path":"src/b.cpp","changeType":"delete","addedLines":0,"deletedLines":0},)"
              R"({"path":"src/a.cpp","changeType":"rename","addedLines":3,"deletedLines":1}]})");
    EXPECT_EQ(json::write_json(changed_files_dto_from_set(ChangedFileSet{3, {}})), R"({"iterationId":3,"files":[]})");
}

TEST(PrFilePayloads, FileDiffEscapesLineTextWithoutChangingIt)
{
    FileDiff diff;
    diff.hunks.push_back({4, 5,
                          {
                              {DiffLineKind::context, "say \"hi\"\\"},
                              {DiffLineKind::deleted, "old\r"},
                              {DiffLineKind::added, "tab\there\x01"},
                          }});
    auto const dto = file_diff_dto_from_diff("dir/file.txt", diff);
    // Reads the DTO before it is written, so that a stripped carriage return is traced to the
    // mapping and not to the writer.
    EXPECT_EQ(dto.hunks.at(0).lines.at(1).content, "old\r");
    EXPECT_EQ(json::write_json(dto),
              R"({"path":"dir/file.txt","hunks":[{"oldStart":4,"newStart":5,"lines":[)"
              R"({"kind":"context","content":"say \"hi\"\\"},{"kind":"deleted","content":"old\r"},)"
              R"({"kind":"added","content":"tab\there\u0001"}]}]})");
    EXPECT_EQ(json::write_json(file_diff_dto_from_diff("same.txt", FileDiff{})), R"({"path":"same.txt","hunks":[]})");
}

TEST(PrFilePayloads, ReviewProgressWritesEmptyPathsAsAnArray)
{
    EXPECT_EQ(json::write_json(ReviewProgressDto{2, {"b.txt", "a.txt"}, true}),
              R"({"iterationId":2,"viewedPaths":["b.txt","a.txt"],"persisted":true})");
    // An empty path list must remain an array, so that readers can loop over it without a null
    // check.
    EXPECT_EQ(json::write_json(ReviewProgressDto{2, {}, false}), R"({"iterationId":2,"viewedPaths":[],"persisted":false})");
}

} // namespace
} // namespace brinkel::commands
