/*
 * Turns domain files into cache rows and row sets into JSON and back.
 */
#include "infrastructure/cache/changed_file_rows.hpp"

#include "support/json/writer.hpp"

namespace brinkel::cache {

std::vector<ChangedFileRec> collect_changed_file_recs(std::span<ChangedFile const> files)
{
    std::vector<ChangedFileRec> rows;
    rows.reserve(files.size());
    // The values fill ChangedFileRec by position, so they must follow its member order: swapping
    // the two counts would still compile.
    for (auto const& file : files)
        rows.push_back({file.path, file.change_type, file.added_lines, file.deleted_lines});
    return rows;
}

std::string serialize_changed_file_set_rec(ChangedFileSetRec const& row) { return json::write_json(row); }

std::expected<ChangedFileSetRec, json::ReadError> read_changed_file_set_rec(std::string_view text)
{
    return json::read_json<ChangedFileSetRec>(text);
}

} // namespace brinkel::cache
