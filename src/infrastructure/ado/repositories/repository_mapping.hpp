#pragma once

// The checks every repository and branch of an Azure DevOps answer must pass before the
// catalogue answers it. One entry that fails fails the whole answer.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "domain/catalog_records.hpp"
#include "domain/repository_scope_dto.hpp"
#include "infrastructure/ado/repository_records.hpp"

namespace brinkel::ado {

inline constexpr std::size_t max_branch_name_bytes = 1024;
inline constexpr std::size_t max_continuation_token_bytes = 4096;

// `seen_ids` holds the lower-cased ids of the entries before it; the entry's is added.
std::optional<CatalogRepository> map_repository_entry(Entry const& entry, RepositoryScopeDto const& scope,
                                                      std::unordered_set<std::string>& seen_ids);

// `default_branch` is a full ref name, compared before "refs/heads/" is taken off.
std::optional<CatalogBranch> map_branch_entry(BranchEntry const& entry, std::optional<std::string_view> default_branch);

// 1 to 4,096 bytes without control characters.
bool is_acceptable_continuation_token(std::string_view token);

} // namespace brinkel::ado
