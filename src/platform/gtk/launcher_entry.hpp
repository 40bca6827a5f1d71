#pragma once

#include <cstdint>
#include <string_view>

#include "support/desktop_identity.hpp"
#include "support/result.hpp"

namespace brinkel::platform {

// The launcher's count beside the program's entry: the Unity launcher-entry `Update` signal on
// the session bus, for the application of the installed desktop entry.
Status send_launcher_count(std::uint32_t count);

} // namespace brinkel::platform
