/*
 * Reads and replaces the list of viewed files for one pull request iteration on behalf of the
 * signed-in account. The read and the write both build a key from the account id and the caller's
 * coordinates, pass it to the store and repackage its answer. TRY returns the first failure, so
 * the store is not reached when the account id cannot be had.
 */
#include "application/usecase/review_progress_service.hpp"

#include <utility>

#include "application/usecase/auth_use_cases.hpp"

namespace brinkel {

ReviewProgressService::ReviewProgressService(std::shared_ptr<CurrentAccountReader> accounts,
                                             std::shared_ptr<ReviewProgressStore> store)
    : accounts_(std::move(accounts)), store_(std::move(store))
{
}

Result<ReviewProgressKey> ReviewProgressService::resolve_review_progress_key(std::string_view org,
    std::string_view project, std::string_view repo_id, std::uint32_t pr_id, std::uint32_t iteration_id)
{
    auto account_id = TRY(signed_in_account_id(*accounts_));
    // The views are copied into owned strings, so the key does not depend on the caller's buffers.
    return ReviewProgressKey{std::move(account_id), std::string(org), std::string(project), std::string(repo_id),
                             pr_id, iteration_id};
}

Result<ReviewProgress> ReviewProgressService::get_review_progress(std::string_view org, std::string_view project,
    std::string_view repo_id, std::uint32_t pr_id, std::uint32_t iteration_id)
{
    auto const key = TRY(resolve_review_progress_key(org, project, repo_id, pr_id, iteration_id));
    auto loaded = TRY(store_->load_review_progress(key));
    return ReviewProgress{iteration_id, std::move(loaded.paths), loaded.persisted};
}

Result<ReviewProgress> ReviewProgressService::set_review_progress(std::string_view org, std::string_view project,
    std::string_view repo_id, std::uint32_t pr_id, std::uint32_t iteration_id,
    std::span<std::string const> viewed_paths)
{
    auto const key = TRY(resolve_review_progress_key(org, project, repo_id, pr_id, iteration_id));
    auto saved = TRY(store_->save_review_progress(key, viewed_paths));
    // The paths come from the store's answer, not from viewed_paths, so the caller sees the list
    // as it was saved.
    return ReviewProgress{iteration_id, std::move(saved.paths), saved.persisted};
}

} // namespace brinkel
