#pragma once

// What the settings commands may do to the cache.

#include <optional>
#include <string_view>

#include "support/result.hpp"

namespace brinkel {

struct CacheStatus {
    bool enabled = false; // switched on and not degraded
    bool stale = false;   // the last cached answer stood in for an offline network
    bool degraded = false;

    bool operator==(CacheStatus const&) const = default;
};

class CacheControl {
public:
    virtual ~CacheControl() = default;

    virtual CacheStatus status() const = 0;
    // Saves the switch; switching off also removes the database files.
    virtual Status set_enabled(bool enabled) = 0;
    // One organisation's rows, or, without one, the whole database.
    virtual Status clear(std::optional<std::string_view> org_name) = 0;
};

} // namespace brinkel
