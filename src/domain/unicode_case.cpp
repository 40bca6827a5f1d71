/*
 * Lower-cases UTF-8 text through ICU, retrying once with a larger buffer when the first proves too
 * small.
 */
#include "domain/unicode_case.hpp"

#include <memory>

#include <unicode/ucasemap.h>

namespace brinkel {
namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

} // namespace

std::string unicode_lower_case(std::string_view text)
{
    // Each thread opens its own map on first use and keeps it until the thread ends.
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> const map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
    }();
    // Lower-casing can lengthen text: U+0130 grows from two bytes to three, hence the spare room.
    std::string lower(text.size() + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t const length = ucasemap_utf8ToLower(map.get(), lower.data(), static_cast<int32_t>(lower.size()),
                                                    text.data(), static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU reports the length it needs, so the second attempt has enough space.
            lower.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status))
            break;
        lower.resize(static_cast<std::size_t>(length));
        return lower;
    }
    return std::string(text); // no case map: the exact names still order the list
}

} // namespace brinkel
