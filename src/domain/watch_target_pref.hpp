#pragma once

// One watched pipeline, as the preferences keep it.

#include <cstdint>
#include <optional>
#include <string>

namespace brinkel {

struct WatchTargetPref {
    std::uint32_t pipeline_id = 0;
    std::optional<std::string> branch_filter; // none watches every branch
    bool notify_on_success = false;
    bool notify_on_failure = false;

    bool operator==(WatchTargetPref const&) const = default;
};

} // namespace brinkel
