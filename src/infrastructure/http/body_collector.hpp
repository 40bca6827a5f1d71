#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brinkel::http {

struct CollectedBody {
    std::string text;
    bool truncated = false;
};

// Gathers a response body as it arrives. With a limit it keeps at most one byte beyond it,
// just enough to know that the body was longer, and then wants no more.
class BodyCollector {
public:
    explicit BodyCollector(std::optional<std::size_t> limit);

    // False once the limit has been passed: the rest of the body is not to be read.
    bool append(std::string_view chunk);
    bool wants_more() const { return !passed_limit_; }
    // Makes room at once for the length the answer announced, so that a large body is not
    // copied over and over as it grows; the limit and a sane bound cap the room.
    void expect(std::size_t length);

    // Decodes the bytes; with a limit the text never exceeds it and is never cut inside
    // a character, and `truncated` tells whether anything was dropped, cut or replaced.
    CollectedBody finish() &&;

private:
    // Checked as the bytes arrive, while they are still in the processor's cache: the bytes
    // before this start no ill-formed sequence.
    void check_arrived();

    std::optional<std::size_t> limit_;
    std::string bytes_;
    std::size_t checked_ = 0;
    bool passed_limit_ = false;
};

} // namespace brinkel::http
