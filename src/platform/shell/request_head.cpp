#include "platform/shell/request_head.hpp"

namespace brinkel::platform {

RequestHeadState judge_request_head(std::string_view received)
{
    auto const line_end = received.find("\r\n");
    if (line_end == std::string_view::npos ? received.size() > max_request_line_bytes
                                           : line_end > max_request_line_bytes)
        return RequestHeadState::line_too_long;
    auto const head_end = received.find("\r\n\r\n");
    if (head_end == std::string_view::npos ? received.size() > max_request_head_bytes
                                           : head_end + 4 > max_request_head_bytes)
        return RequestHeadState::head_too_large;
    return head_end == std::string_view::npos ? RequestHeadState::incomplete : RequestHeadState::complete;
}

} // namespace brinkel::platform
