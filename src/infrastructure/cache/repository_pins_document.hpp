#pragma once

// The pinned repositories of one workspace scope, stored under `repository-pins:v1:`.
// A closed record: a key it does not declare fails the read.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache::repository_pins {

struct Record {
    std::uint8_t schema_version = 1;
    std::vector<std::string> repository_ids;
    std::string updated_at; // RFC 3339; kept as text, never interpreted here
    bool operator==(Record const&) const = default;
};

std::string serialize_record(Record const& document);
std::expected<Record, json::ReadError> read_record(std::string_view text);

} // namespace brinkel::cache::repository_pins

namespace brinkel::json {

template <>
struct RecordTraits<cache::repository_pins::Record> {
    using R = cache::repository_pins::Record;
    static constexpr std::string_view name = "Record";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::schema_version>("schemaVersion", Presence::required),
        field<&R::repository_ids>("repositoryIds", Presence::required),
        field<&R::updated_at>("updatedAt", Presence::required),
    };
};

} // namespace brinkel::json
