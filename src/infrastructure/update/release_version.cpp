/*
 * Parses version text into three numbers and an optional pre-release, and orders two such
 * versions. Parsing is strict: a malformed part makes the whole result nullopt, never a partly
 * filled version. The comparison looks at the pre-release only when all three numbers are equal.
 */
#include "infrastructure/update/release_version.hpp"

#include <charconv>

namespace brinkel::update {

namespace {

// Digits only, no leading zero but for "0" itself.
std::optional<std::uint64_t> number_part(std::string_view text)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse stops at the first character that is not a digit, so the end check refuses "12a".
    // A number above the 64-bit range sets the error instead.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool valid_pre_release(std::string_view text)
{
    if (text.empty())
        return false;
    for (char const c : text) {
        bool const allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

std::optional<ReleaseVersion> parse_release_version(std::string_view text)
{
    ReleaseVersion version;
    // Only the first dash splits: "1.2.0-rc-1" gives the pre-release "rc-1", and "1.2.0-" is
    // refused because nothing follows the dash.
    if (auto const dash = text.find('-'); dash != std::string_view::npos) {
        if (!valid_pre_release(text.substr(dash + 1)))
            return std::nullopt;
        version.pre_release = std::string(text.substr(dash + 1));
        text = text.substr(0, dash);
    }
    auto const first = text.find('.');
    // Without a first dot the second also becomes npos, so one test covers both.
    auto const second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    auto const major = number_part(text.substr(0, first));
    // In "1.20.3" the dots are at 1 and 4, so this takes 2 characters from position 2, "20".
    auto const minor = number_part(text.substr(first + 1, second - first - 1));
    auto const patch = number_part(text.substr(second + 1));
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::strong_ordering compare_release_versions(ReleaseVersion const& a, ReleaseVersion const& b)
{
    if (auto const order = a.major <=> b.major; order != 0)
        return order;
    if (auto const order = a.minor <=> b.minor; order != 0)
        return order;
    if (auto const order = a.patch <=> b.patch; order != 0)
        return order;
    // False orders before true, so 1.2.0-rc comes before 1.2.0, and two releases are equal.
    if (a.pre_release.empty() || b.pre_release.empty())
        return a.pre_release.empty() <=> b.pre_release.empty();
    return a.pre_release <=> b.pre_release;
}

} // namespace brinkel::update
