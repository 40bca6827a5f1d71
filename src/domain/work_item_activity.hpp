#pragma once

// The discussion and the history of a work item, each read a page at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/work_item.hpp"
#include "support/calendar_instant.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

struct WorkItemComment {
    std::uint32_t id = 0;
    std::string text_html; // cleaned; cut without a mark when it was too long
    IdentitySummary author;
    UtcInstant created_at{};

    bool operator==(WorkItemComment const&) const = default;
};

struct WorkItemCommentPage {
    std::vector<WorkItemComment> comments; // newest first
    std::optional<std::string> continuation_token;

    bool operator==(WorkItemCommentPage const&) const = default;
};

struct WorkItemUpdate {
    std::uint32_t id = 0; // the update's number
    IdentitySummary revised_by;
    CalendarInstant revised_at{}; // 9999-01-01, past UtcInstant's span, on the current revision
    std::string message; // one line, at most 512 characters

    bool operator==(WorkItemUpdate const&) const = default;
};

struct WorkItemUpdatePage {
    std::vector<WorkItemUpdate> updates;
    std::optional<std::uint32_t> next_offset; // only when more updates exist

    bool operator==(WorkItemUpdatePage const&) const = default;
};

} // namespace brinkel
