/*
 * Converts comment preset records to JSON and back; the schema version is read like any other
 * number and left for the caller to judge.
 */
#include "infrastructure/cache/comment_preset_document.hpp"

#include "support/json/writer.hpp"

namespace brinkel::cache {

std::string serialize_comment_preset_record(CommentPresetRecord const& document) { return json::write_json(document); }

std::expected<CommentPresetRecord, json::ReadError> read_comment_preset_record(std::string_view text)
{
    return json::read_json<CommentPresetRecord>(text);
}

} // namespace brinkel::cache
