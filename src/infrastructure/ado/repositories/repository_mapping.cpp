/*
 * Checks single repository and branch entries and converts them into catalog values, returning
 * none for an entry that breaks a rule. Ids are brought to lower case so that later comparisons
 * and duplicate checks don't depend on the service's spelling. The continuation token check guards
 * the paging loop that feeds the branch mapping.
 */
#include "infrastructure/ado/repositories/repository_mapping.hpp"

#include "infrastructure/ado/repositories/repository_url.hpp"

#include <cstddef>

#include "domain/control_characters.hpp"
#include "domain/unicode_case.hpp"
#include "domain/white_space.hpp"
#include "support/ascii_case.hpp"

namespace brinkel::ado {

namespace {

constexpr std::string_view branch_prefix = "refs/heads/";
constexpr std::size_t object_id_digits = 40;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

std::optional<CatalogRepository> map_repository_entry(Entry const& entry, RepositoryScopeDto const& scope,
                                                      std::unordered_set<std::string>& seen_ids)
{
    // The project must match the requested scope, so an entry from another project is rejected.
    if (entry.id.empty() || is_blank(entry.name) || !equals_ignoring_ascii_case(entry.project.id, scope.project_id))
        return std::nullopt;
    // Lowered before the duplicate check, so "AB1" and "ab1" count as one repository and the
    // second is rejected.
    std::string id = unicode_lower(entry.id);
    if (!seen_ids.insert(id).second)
        return std::nullopt;
    CatalogRepository repository;
    repository.id = std::move(id);
    repository.name = entry.name;
    repository.project_id = entry.project.id;
    repository.project_name = entry.project.name;
    repository.default_branch = entry.default_branch;
    // A missing or refused link leaves the repository without that address, never fails it.
    repository.web_url = normalize_repository_url(entry.web_url, scope, entry);
    repository.clone_url = normalize_repository_url(entry.remote_url, scope, entry);
    repository.is_disabled = entry.is_disabled;
    repository.is_in_maintenance = entry.is_in_maintenance;
    return repository;
}

std::optional<CatalogBranch> map_branch_entry(BranchEntry const& entry, std::optional<std::string_view> default_branch)
{
    std::string_view const ref = entry.name;
    if (!ref.starts_with(branch_prefix))
        return std::nullopt;
    // "refs/heads/feature/a" becomes "feature/a"; the bare prefix leaves an empty name and is
    // rejected. The length limit counts bytes, not characters.
    std::string_view const name = ref.substr(branch_prefix.size());
    if (name.empty() || name.size() > max_branch_name_bytes || has_control_character(name))
        return std::nullopt;
    // Only full ids of 40 hex digits pass; abbreviated ones don't.
    if (entry.object_id.size() != object_id_digits)
        return std::nullopt;
    for (char const c : entry.object_id) {
        if (!is_hex_digit(c))
            return std::nullopt;
    }
    // The default is matched against the full ref, so `default_branch` has to carry the
    // "refs/heads/" prefix: "main" alone would match nothing.
    return CatalogBranch{.name = std::string(name),
                         .object_id = ascii_lower(entry.object_id),
                         .is_default = default_branch && ref == *default_branch,
                         .is_locked = entry.is_locked};
}

bool is_acceptable_continuation_token(std::string_view token)
{
    // An empty token is rejected here, so callers must treat it as the end of paging before they
    // ask.
    return !token.empty() && token.size() <= max_continuation_token_bytes && !has_control_character(token);
}

} // namespace brinkel::ado
