#pragma once

#include <cstdint>

#include "support/result.hpp"

namespace brinkel {

// Shows the number of pull requests awaiting the user's vote wherever the desktop offers it.
// Shared and callable from any task.
class BadgeIndicator {
public:
    virtual ~BadgeIndicator() = default;
    virtual Status show_count(std::uint32_t count) = 0;
};

// What the tray holds until, or unless, the desktop's tray is there to show a count.
class SilentBadgeIndicator final : public BadgeIndicator {
public:
    Status show_count(std::uint32_t) override { return {}; }
};

} // namespace brinkel
