#pragma once

#include <string_view>

#include "support/result.hpp"

namespace brinkel::auth {

// Opens a sign-in page in the user's default browser and returns at once, without waiting
// for the browser. Failure is AUTH_BROWSER_OPEN_FAILED.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual Status open_url(std::string_view url) = 0;
};

} // namespace brinkel::auth
