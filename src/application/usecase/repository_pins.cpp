// The pin operations of the repository use case. Lock order: the pin gate, then (pinning
// only) the snapshot, released again, then the pin memory.

#include <algorithm>
#include <utility>

#include "application/usecase/repository_use_case.hpp"
#include "domain/repository_ids.hpp"

namespace brinkel {

Result<RepositoryPins> RepositoryUseCase::get_repository_pins(RepositoryScopeDto const& scope)
{
    std::lock_guard gate(pin_gate_);
    auto const epoch = TRY(open_repository_scope(scope));
    std::lock_guard memory(pin_memory_mutex_);
    auto entry = pin_memory_.find(scope);
    if (entry == pin_memory_.end())
        entry = pin_memory_.emplace(scope, pins_->load_repository_pins(scope)).first;
    RepositoryPins copy = entry->second;
    TRY(catalog_->check_session_epoch(epoch));
    return copy;
}

Result<std::vector<std::string>> RepositoryUseCase::current_pins(RepositoryScopeDto const& scope)
{
    if (auto const entry = pin_memory_.find(scope); entry != pin_memory_.end() && !entry->second.load_failure)
        return entry->second.repository_ids;
    // A list remembered from a failed read is read again: the store may be readable now, and
    // a change must never replace stored pins it did not see.
    auto loaded = pins_->load_repository_pins(scope);
    if (loaded.load_failure)
        return std::unexpected(std::move(*loaded.load_failure));
    return std::move(loaded.repository_ids);
}

Result<RepositoryPins> RepositoryUseCase::set_repository_pin(RepositoryScopeDto const& scope,
                                                             std::string_view repo_id, bool pinned)
{
    std::lock_guard gate(pin_gate_);
    auto const epoch = TRY(open_repository_scope(scope));
    auto const id = normalize_guid(repo_id);
    if (!id)
        return std::unexpected(AppError::ado_bad_request("repository.pin"));
    // Unpinning needs no listing, so a repository that left the catalogue can be unpinned.
    if (pinned && !find_in_snapshot(scope, epoch, *id))
        return std::unexpected(AppError::ado_not_found("Repository"));

    std::lock_guard memory(pin_memory_mutex_);
    auto ids = TRY(current_pins(scope));
    std::erase(ids, *id);
    if (pinned)
        ids.push_back(*id);
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() > max_repository_pins)
        return std::unexpected(AppError::ado_bad_request("repository.pinLimit"));
    TRY(catalog_->check_session_epoch(epoch));
    bool const persisted = pins_->save_repository_pins(scope, ids);
    RepositoryPins result{std::move(ids), persisted, std::nullopt};
    pin_memory_.insert_or_assign(scope, result);
    return result;
}

} // namespace brinkel
