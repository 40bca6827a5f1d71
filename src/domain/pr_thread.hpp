#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/pull_request_enums.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

struct PrCommentAuthor {
    std::string id;
    std::string display_name; // "알 수 없는 사용자" when the service's name is blank

    bool operator==(PrCommentAuthor const&) const = default;
};

struct PrThreadComment {
    std::uint32_t id = 0;
    std::uint32_t parent_comment_id = 0; // 0 for the comment that opens the thread
    std::optional<PrCommentAuthor> author;
    std::string content; // at most 20,000 characters; empty when deleted
    std::optional<UtcInstant> published_at;
    std::optional<UtcInstant> updated_at;
    bool deleted = false;
    bool truncated = false;
    PrCommentKind kind = PrCommentKind::unknown;

    bool operator==(PrThreadComment const&) const = default;
};

struct PrThread {
    std::uint32_t id = 0;
    PrThreadStatus status = PrThreadStatus::unknown;
    std::vector<PrThreadComment> comments; // ascending by id

    bool operator==(PrThread const&) const = default;
};

} // namespace brinkel
