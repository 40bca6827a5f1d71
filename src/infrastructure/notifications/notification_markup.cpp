/*
 * Escapes in a single pass over the input, so the ampersands it adds are not escaped again;
 * quotation marks pass through unchanged.
 */
#include "infrastructure/notifications/notification_markup.hpp"

namespace brinkel::notifications {

std::string escape_body_markup(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char const c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace brinkel::notifications
