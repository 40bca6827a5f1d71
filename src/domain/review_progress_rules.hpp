#pragma once

// The scope of a review progress record and the viewed paths it accepts; every refusal is
// MAPPING_FAILED naming the broken rule.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace brinkel {

// The strings are kept as the front end sent them (not trimmed).
struct ReviewProgressKey {
    std::string account_id;
    std::string org;
    std::string project;
    std::string repo_id;
    std::uint32_t pr_id = 0;
    std::uint32_t iteration_id = 0;

    bool operator==(ReviewProgressKey const&) const = default;
};

inline constexpr std::size_t max_viewed_paths = 500;
inline constexpr std::size_t max_viewed_path_bytes = 4096;

Status validate_review_progress_key(ReviewProgressKey const& key);

// Sorted by bytes and without repeats; each path stays byte for byte as sent.
Result<std::vector<std::string>> normalize_viewed_paths(std::span<std::string const> paths);

} // namespace brinkel
