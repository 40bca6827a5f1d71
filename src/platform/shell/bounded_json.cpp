/*
 * Tests a message's size, then its nesting, then its syntax, and turns each failure into an error
 * value.
 */
#include "platform/shell/bounded_json.hpp"

#include <fmt/format.h>

#include "support/json/value_tree.hpp"

namespace brinkel::platform {

// Counts open brackets without checking that they pair up, which is left to the parser. With limit
// 2, "[[" passes and the third bracket of "[[[" ends the scan.
bool json_nesting_exceeds(std::string_view text, std::size_t limit)
{
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Reached only above zero, so a stray closing bracket cannot wrap the unsigned depth.
            --depth;
        }
    }
    return false;
}

Result<nlohmann::json> parse_bounded_json(std::string_view text)
{
    if (text.size() > max_ipc_body_bytes)
        return std::unexpected(AppError::internal(fmt::format("message larger than {} bytes", max_ipc_body_bytes)));
    if (json_nesting_exceeds(text, max_ipc_nesting_depth))
        return std::unexpected(AppError::internal(fmt::format("message nested deeper than {} levels", max_ipc_nesting_depth)));
    auto value = json::parse_value_tree(text);
    if (!value)
        return std::unexpected(AppError::internal("message is not JSON"));
    return std::move(*value);
}

} // namespace brinkel::platform
