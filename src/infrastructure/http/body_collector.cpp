#include "infrastructure/http/body_collector.hpp"

#include <algorithm>

#include "infrastructure/http/utf8_lossy.hpp"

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

bool BodyCollector::append(std::string_view chunk)
{
    if (passed_limit_)
        return false;
    if (!limit_) {
        bytes_.append(chunk);
        return true;
    }
    // Room for the limit plus the one byte that proves the body went past it.
    std::size_t const room = *limit_ - std::min(*limit_, bytes_.size()) + 1;
    if (chunk.size() < room) {
        bytes_.append(chunk);
        return true;
    }
    bytes_.append(chunk.substr(0, room));
    passed_limit_ = true;
    return false;
}

CollectedBody BodyCollector::finish() &&
{
    if (!limit_)
        return {decode_utf8_lossy(std::move(bytes_)).text, false};

    std::size_t const limit = *limit_;
    bool const dropped = bytes_.size() > limit;
    if (dropped)
        bytes_.resize(limit);
    auto decoded = decode_utf8_lossy(std::move(bytes_));
    bool cut = false;
    if (decoded.text.size() > limit) {
        decoded.text.resize(utf8_boundary_at_or_below(decoded.text, limit));
        cut = true;
    }
    return {std::move(decoded.text), dropped || decoded.replaced || cut};
}

} // namespace brinkel::http
