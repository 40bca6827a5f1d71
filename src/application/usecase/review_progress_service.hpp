#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/current_account_reader.hpp"
#include "domain/review_progress_rules.hpp"
#include "domain/review_progress_store.hpp"
#include "support/result.hpp"

namespace brinkel {

struct ReviewProgress {
    std::uint32_t iteration_id = 0; // as asked
    std::vector<std::string> viewed_paths;
    bool persisted = false;
};

// The files the signed-in account ticked off in one iteration of a pull request. The
// store holds the only copy; it checks the key's fields before the paths, so the order
// is sign-in, key, paths.
class ReviewProgressService {
public:
    ReviewProgressService(std::shared_ptr<CurrentAccountReader> accounts, std::shared_ptr<ReviewProgressStore> store);

    // No check here: the store makes it.
    Result<ReviewProgressKey> resolve_review_progress_key(std::string_view org, std::string_view project,
        std::string_view repo_id, std::uint32_t pr_id, std::uint32_t iteration_id);

    Result<ReviewProgress> get_review_progress(std::string_view org, std::string_view project,
        std::string_view repo_id, std::uint32_t pr_id, std::uint32_t iteration_id);
    // The normalised list replaces the iteration's earlier one.
    Result<ReviewProgress> set_review_progress(std::string_view org, std::string_view project,
        std::string_view repo_id, std::uint32_t pr_id, std::uint32_t iteration_id,
        std::span<std::string const> viewed_paths);

private:
    std::shared_ptr<CurrentAccountReader> accounts_;
    std::shared_ptr<ReviewProgressStore> store_;
};

} // namespace brinkel
