/*
 * Gives build and pipeline rows, single or in lists, plain functions over the generic JSON writer
 * and reader. The stored shape comes from the RecordTraits beside the row types. Writing has no
 * failure result; reading hands on the reader's error.
 */
#include "infrastructure/cache/build_rows.hpp"

#include "support/json/writer.hpp"

namespace brinkel::cache {

std::string serialize_build_rec(BuildRec const& row) { return json::write_json(row); }
std::string serialize_build_rec_list(std::vector<BuildRec> const& rows) { return json::write_json(rows); }
std::string serialize_pipeline_rec(PipelineRec const& row) { return json::write_json(row); }
std::string serialize_pipeline_rec_list(std::vector<PipelineRec> const& rows) { return json::write_json(rows); }

std::expected<BuildRec, json::ReadError> read_build_rec(std::string_view text) { return json::read_json<BuildRec>(text); }

// The result is a whole list or an error, never the rows before a bad one.
std::expected<std::vector<BuildRec>, json::ReadError> read_build_rec_list(std::string_view text)
{
    return json::read_json<std::vector<BuildRec>>(text);
}

std::expected<PipelineRec, json::ReadError> read_pipeline_rec(std::string_view text)
{
    return json::read_json<PipelineRec>(text);
}

std::expected<std::vector<PipelineRec>, json::ReadError> read_pipeline_rec_list(std::string_view text)
{
    return json::read_json<std::vector<PipelineRec>>(text);
}

} // namespace brinkel::cache
