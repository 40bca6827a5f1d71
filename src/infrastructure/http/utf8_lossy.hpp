#pragma once

#include <string>
#include <string_view>

namespace brinkel::http {

struct LossyText {
    std::string text;
    bool replaced = false; // at least one invalid sequence became U+FFFD
};

// UTF-8 with each maximal invalid subpart replaced by one U+FFFD (the Unicode practice
// that browsers follow too); never fails.
LossyText decode_utf8_lossy(std::string_view bytes);
// The same, keeping the string itself when it is already well-formed. `known_valid`: a length
// of the bytes' beginning already found well-formed, which is not looked at again.
LossyText decode_utf8_lossy(std::string&& bytes, std::size_t known_valid = 0);

// The largest length at or below `limit` that does not split a character of `text`,
// which must be valid UTF-8.
std::size_t utf8_boundary_at_or_below(std::string_view text, std::size_t limit);

} // namespace brinkel::http
