#pragma once

// The field-by-field checks of the Azure DevOps answers the creation flow reads. Each gives
// none for an entry that breaks a rule; one such entry refuses the whole answer.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "domain/pr_creation.hpp"

namespace brinkel::ado {

// `seen` holds the names earlier in the page; the entry's is added.
std::optional<PrCreationBranch> map_pr_creation_branch(nlohmann::json const& entry, PrCreationContext const& context,
                                                       std::unordered_set<std::string>& seen);

std::optional<PrCreationPrRef> map_pr_creation_pr_ref(nlohmann::json const& entry, PrCreationContext const& context,
                                                      std::string_view source_ref, std::string_view target_ref);

// The repository of `load_repository`, for the normalised id and the scope asked for.
std::optional<PrCreationContext> map_pr_creation_repository(nlohmann::json const& answer,
                                                            RepositoryScopeDto const& scope,
                                                            std::string const& repository_id,
                                                            std::uint64_t session_generation);

// The ahead count of a commit comparison that echoes both ids.
std::optional<std::uint32_t> map_pr_creation_ahead_count(nlohmann::json const& answer, std::string_view source_commit,
                                                         std::string_view target_commit);

} // namespace brinkel::ado
