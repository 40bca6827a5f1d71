#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brinkel {

// The 8-4-4-4-12 hexadecimal form, exactly 36 bytes, in lower case; nothing trimmed, no
// braces. The one identifier check the repository commands, the pins and pull request
// creation share.
std::optional<std::string> normalize_guid(std::string_view text);

} // namespace brinkel
