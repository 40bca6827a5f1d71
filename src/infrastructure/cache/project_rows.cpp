/*
 * Reads and writes ProjectRec, singly and as lists, through the generic JSON functions, which
 * learn the fields from the RecordTraits in the header; read errors are passed on unchanged.
 */
#include "infrastructure/cache/project_rows.hpp"

#include "support/json/writer.hpp"

namespace brinkel::cache {

std::string serialize_project_rec(ProjectRec const& row) { return json::write_json(row); }
std::string serialize_project_rec_list(std::vector<ProjectRec> const& rows) { return json::write_json(rows); }

std::expected<ProjectRec, json::ReadError> read_project_rec(std::string_view text)
{
    return json::read_json<ProjectRec>(text);
}

std::expected<std::vector<ProjectRec>, json::ReadError> read_project_rec_list(std::string_view text)
{
    return json::read_json<std::vector<ProjectRec>>(text);
}

} // namespace brinkel::cache
