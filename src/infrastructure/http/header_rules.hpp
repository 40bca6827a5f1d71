#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brinkel::http {

// An HTTP token: one or more of the letters, digits and !#$%&'*+-.^_`|~.
bool is_valid_header_name(std::string_view name);

// No control byte but tab, no DEL; bytes above 0x7F pass.
bool is_valid_header_value(std::string_view value);

// Only visible ASCII (0x20 to 0x7E) and tab: a received value we are willing to read as text.
bool is_visible_ascii_text(std::string_view value);

// A received retry-after value as whole seconds: an optional "+" then decimal digits that fit
// 64 bits. A date, a sign "-", a fraction or spaces give none.
std::optional<std::uint64_t> parse_retry_after(std::string_view value);

// ASCII case-insensitive equality, for header names.
bool header_name_equals(std::string_view a, std::string_view b);

} // namespace brinkel::http
