#pragma once

#include <string>
#include <string_view>

namespace brinkel::notifications {

// Plain text as a notification server that reads body markup shows it unchanged: the
// characters that open a tag or an entity become entities.
std::string escape_body_markup(std::string_view text);

} // namespace brinkel::notifications
