#pragma once

#include <cstdint>
#include <string_view>

#include "domain/pr_changes.hpp"
#include "domain/pull_request.hpp"
#include "support/result.hpp"

namespace brinkel {

// One pull request and its changes, for the detail and diff views.
class PrDetailReader {
public:
    virtual ~PrDetailReader() = default;

    virtual Result<PullRequest> get_pull_request(std::string_view org, std::string_view repo_id, std::uint32_t pr_id) = 0;
    // The same read as get_pull_request, never answered from a cache.
    virtual Result<PullRequest> get_pull_request_fresh(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id) = 0;
    virtual Result<ChangedFileSet> list_changed_files(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id) = 0;
    virtual Result<FileDiff> get_file_diff(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view path) = 0;
};

} // namespace brinkel
