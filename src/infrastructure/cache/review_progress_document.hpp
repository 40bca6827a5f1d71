#pragma once

// The viewed files of one pull request iteration, stored under `pr:viewed:v1:`. Unlike
// the other stored documents it skips keys it does not declare.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct ReviewProgressRecord {
    std::uint8_t schema_version = 1;
    std::uint32_t iteration_id = 0;
    std::vector<std::string> viewed_paths;
    std::string updated_at; // RFC 3339; kept as text, never interpreted here
    bool operator==(ReviewProgressRecord const&) const = default;
};

std::string serialize_review_progress_record(ReviewProgressRecord const& document);
std::expected<ReviewProgressRecord, json::ReadError> read_review_progress_record(std::string_view text);

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<cache::ReviewProgressRecord> {
    using R = cache::ReviewProgressRecord;
    static constexpr std::string_view name = "ReviewProgressRecord";
    static constexpr auto fields = std::tuple{
        field<&R::schema_version>("schemaVersion", Presence::required),
        field<&R::iteration_id>("iterationId", Presence::required),
        field<&R::viewed_paths>("viewedPaths", Presence::required),
        field<&R::updated_at>("updatedAt", Presence::required),
    };
};

} // namespace brinkel::json
