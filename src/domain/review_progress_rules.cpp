/*
 * Checks a review progress key and turns a list of viewed paths into a canonical set, returning
 * the first broken rule as an error value. The two functions share no state and neither calls the
 * other.
 */
#include "domain/review_progress_rules.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "domain/white_space.hpp"

namespace brinkel {

Status validate_review_progress_key(ReviewProgressKey const& key)
{
    std::pair<std::string_view, std::string_view> const fields[] = {
        {"account_id", key.account_id},
        {"org", key.org},
        {"project", key.project},
        {"repo_id", key.repo_id},
    };
    for (auto const& [name, value] : fields) {
        if (is_blank(value))
            return std::unexpected(AppError::mapping_failed(fmt::format("{} 값이 비어 있습니다", name)));
    }
    if (key.pr_id == 0 || key.iteration_id == 0)
        return std::unexpected(AppError::mapping_failed("pr_id 또는 iteration_id가 0입니다"));
    return {};
}

Result<std::vector<std::string>> normalize_viewed_paths(std::span<std::string const> paths)
{
    // The count is taken before repeats are dropped, so 501 copies of one path are refused.
    if (paths.size() > max_viewed_paths)
        return std::unexpected(AppError::mapping_failed(fmt::format("viewed_paths는 최대 {}개입니다", max_viewed_paths)));
    std::vector<std::string> normal;
    normal.reserve(paths.size());
    for (auto const& path : paths) {
        if (is_blank(path) || path.size() > max_viewed_path_bytes)
            return std::unexpected(AppError::mapping_failed("viewed_path가 비어 있거나 너무 깁니다"));
        normal.push_back(path);
    }
    std::stable_sort(normal.begin(), normal.end());
    // std::unique drops only adjacent repeats, so the sort has to come first: b, a, b becomes a,
    // b, b and then a, b.
    normal.erase(std::unique(normal.begin(), normal.end()), normal.end());
    return normal;
}

} // namespace brinkel
