#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace brinkel::platform {

// Bounds on what a client may send before its request is judged: the request line, the
// whole head, and the time it may take to arrive.
inline constexpr std::size_t max_request_line_bytes = 8192;
inline constexpr std::size_t max_request_head_bytes = 32768;
inline constexpr std::chrono::milliseconds request_head_deadline{5000};

enum class RequestHeadState {
    incomplete,
    complete,
    line_too_long, // 414
    head_too_large, // 431
};

// Judges the bytes of a connection received so far; `complete` once the blank line that
// ends the head is among them within the bounds.
RequestHeadState judge_request_head(std::string_view received);

// The body after a complete head when all of it is among `received`, by the head's one
// Content-Length; none for a head without one, with a transfer coding, or with a body that has
// not all come or is followed by more.
std::optional<std::string_view> whole_body(std::string_view received);

// A body this small is awaited at the gate with its head, so that a small call is whole when
// it is served and a slow sender of one holds no worker.
inline constexpr std::size_t small_body_bytes = 16 * 1024;
// How many bytes of a whole head's small body have not come yet; 0 when all have, when the
// body is larger or framed otherwise, or when the head itself has not all come.
std::size_t small_body_still_to_come(std::string_view received);

} // namespace brinkel::platform
