/*
 * Ties the two stored shapes to the generic JSON writer and reader, which work from the
 * RecordTraits beside the structs; text that cannot be read comes back as a ReadError value.
 */
#include "infrastructure/cache/work_item_rows.hpp"

#include "support/json/writer.hpp"

namespace brinkel::cache {

std::string serialize_work_item_list_rec(WorkItemListRec const& row) { return json::write_json(row); }

std::string serialize_metadata_record_list(std::vector<MetadataRecord> const& rows) { return json::write_json(rows); }

std::expected<WorkItemListRec, json::ReadError> read_work_item_list_rec(std::string_view text)
{
    return json::read_json<WorkItemListRec>(text);
}

std::expected<std::vector<MetadataRecord>, json::ReadError> read_metadata_record_list(std::string_view text)
{
    return json::read_json<std::vector<MetadataRecord>>(text);
}

} // namespace brinkel::cache
