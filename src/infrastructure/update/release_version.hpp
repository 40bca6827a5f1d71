#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brinkel::update {

// "MAJOR.MINOR.PATCH" with an optional "-pre-release"; a pre-release comes before its release.
struct ReleaseVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release; // empty for a release

    bool operator==(ReleaseVersion const&) const = default;
};

std::optional<ReleaseVersion> parse_release_version(std::string_view text);

// Pre-releases compare by their text in byte order, a coarse but total order.
std::strong_ordering compare_release_versions(ReleaseVersion const& a, ReleaseVersion const& b);

} // namespace brinkel::update
