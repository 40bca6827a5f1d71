/*
 * Converts the pin record to and from JSON; the schema version is not compared here, so callers
 * must.
 */
#include "infrastructure/cache/repository_pins_document.hpp"

#include "support/json/writer.hpp"

namespace brinkel::cache::repository_pins {

std::string serialize_record(Record const& document) { return json::write_json(document); }

std::expected<Record, json::ReadError> read_record(std::string_view text) { return json::read_json<Record>(text); }

} // namespace brinkel::cache::repository_pins
