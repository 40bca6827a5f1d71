/*
 * Converts the viewed-files record to and from JSON; schema version and iteration are not compared
 * here, so callers must.
 */
#include "infrastructure/cache/review_progress_document.hpp"

#include "support/json/writer.hpp"

namespace brinkel::cache {

std::string serialize_review_progress_record(ReviewProgressRecord const& document)
{
    return json::write_json(document);
}

std::expected<ReviewProgressRecord, json::ReadError> read_review_progress_record(std::string_view text)
{
    return json::read_json<ReviewProgressRecord>(text);
}

} // namespace brinkel::cache
