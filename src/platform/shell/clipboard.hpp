#pragma once

#include <string_view>

#include "support/result.hpp"

namespace brinkel::platform {

// The desktop's clipboard. A shell whose pages live in someone else's browser has none: the
// page copies with that browser's clipboard instead.
class Clipboard {
public:
    static constexpr std::string_view capability_name = "clipboard";

    virtual ~Clipboard() = default;

    // Plain text; may be called from any thread.
    virtual Status write_clipboard_text(std::string_view text) = 0;
};

} // namespace brinkel::platform
