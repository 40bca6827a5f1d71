#include "infrastructure/http/body_collector.hpp"

#include <algorithm>

#include "infrastructure/http/utf8_lossy.hpp"
#include "support/utf8.hpp"

namespace brinkel::http {
namespace {

constexpr std::size_t first_reservation_cap = 16'384;
// An announced length is the server's word: room beyond this is only made as bytes arrive.
constexpr std::size_t announced_reservation_cap = 64 * 1024 * 1024;

} // namespace

BodyCollector::BodyCollector(std::optional<std::size_t> limit)
    : limit_(limit)
{
    if (limit_)
        bytes_.reserve(std::min(*limit_, first_reservation_cap));
}

void BodyCollector::expect(std::size_t length)
{
    std::size_t room = std::min(length, announced_reservation_cap);
    if (limit_)
        room = std::min(room, *limit_ + 1);
    if (room > bytes_.capacity())
        bytes_.reserve(room);
}

void BodyCollector::check_arrived()
{
    // Stops at the first byte that starts no well-formed sequence, which may be a character
    // the next chunk completes: it is looked at again then.
    checked_ = utf8_valid_until(bytes_, checked_);
}

bool BodyCollector::append(std::string_view chunk)
{
    if (passed_limit_)
        return false;
    if (!limit_) {
        bytes_.append(chunk);
        check_arrived();
        return true;
    }
    // Room for the limit plus the one byte that proves the body went past it.
    std::size_t const room = *limit_ - std::min(*limit_, bytes_.size()) + 1;
    if (chunk.size() < room) {
        bytes_.append(chunk);
        check_arrived();
        return true;
    }
    bytes_.append(chunk.substr(0, room));
    check_arrived();
    passed_limit_ = true;
    return false;
}

CollectedBody BodyCollector::finish() &&
{
    if (!limit_)
        return {decode_utf8_lossy(std::move(bytes_), checked_).text, false};

    std::size_t const limit = *limit_;
    bool const dropped = bytes_.size() > limit;
    // A character the cut splits is no longer known to be whole: it is checked again.
    std::size_t const known_valid = dropped ? utf8_boundary_at_or_below(bytes_, std::min(checked_, limit)) : checked_;
    if (dropped)
        bytes_.resize(limit);
    auto decoded = decode_utf8_lossy(std::move(bytes_), known_valid);
    bool cut = false;
    if (decoded.text.size() > limit) {
        decoded.text.resize(utf8_boundary_at_or_below(decoded.text, limit));
        cut = true;
    }
    return {std::move(decoded.text), dropped || decoded.replaced || cut};
}

} // namespace brinkel::http
