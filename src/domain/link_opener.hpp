#pragma once

#include <string_view>

#include "support/result.hpp"

namespace brinkel {

// The desktop's way to open an address in the default browser.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual Status open_link(std::string_view url) = 0;
};

} // namespace brinkel
