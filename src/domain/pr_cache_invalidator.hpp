#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/result.hpp"

namespace brinkel {

// What a user's change to a pull request makes stale: the organisation's stored lists and
// details.
class PrCacheInvalidator {
public:
    virtual ~PrCacheInvalidator() = default;

    // Called after every change a user makes; by default there is nothing to forget.
    virtual Status invalidate_pull_requests(std::string_view org, std::optional<std::uint32_t> pr_id);
};

} // namespace brinkel
