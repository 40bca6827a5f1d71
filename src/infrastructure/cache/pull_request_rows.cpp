/*
 * Turns pull request rows, single or as a list, into JSON text and back; the keys come from
 * RecordTraits, so one added there reaches both directions without a change here.
 */
#include "infrastructure/cache/pull_request_rows.hpp"

#include "support/json/writer.hpp"

namespace brinkel::cache {

std::string serialize_pull_request_rec(PullRequestRec const& row) { return json::write_json(row); }

std::string serialize_pull_request_rec_list(std::vector<PullRequestRec> const& rows) { return json::write_json(rows); }

std::expected<PullRequestRec, json::ReadError> read_pull_request_rec(std::string_view text)
{
    return json::read_json<PullRequestRec>(text);
}

std::expected<std::vector<PullRequestRec>, json::ReadError> read_pull_request_rec_list(std::string_view text)
{
    return json::read_json<std::vector<PullRequestRec>>(text);
}

} // namespace brinkel::cache
