#pragma once

#include <string_view>

#include "support/result.hpp"

namespace brinkel {

// The desktop's notification service: a title and a body, shown at once.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual Status show_notification(std::string_view title, std::string_view body) = 0;
};

} // namespace brinkel
