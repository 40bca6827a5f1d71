/*
 * Keys start with their family row's prefix, followed by readable fields joined with colons or by
 * SHA-256 digests; the workspace selection digest alone has no readable prefix. The same rows give
 * a key its lifetime and an organisation its deletion prefix, so a key builder and its row's
 * org_reach must agree on what follows the prefix. Lifetime lookup takes the first row that
 * matches, which makes the table's order matter and is why a compile-time check compares
 * overlapping rows.
 */
#include "infrastructure/cache/cache_keys.hpp"

#include <fmt/format.h>

namespace brinkel::cache {

namespace {

// A row whose prefix an earlier row's prefix begins is never looked up itself, so its
// keys get the earlier row's lifetime; that is only right while the two agree.
constexpr bool shadowed_rows_agree()
{
    // Each row is compared with those before it. If "a:" came first with 300 seconds and "a:b:"
    // later with 60, the key "a:b:1" would get 300, so the build stops instead.
    for (std::size_t later = 0; later < cache_family_rows.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            auto const& shadow = cache_family_rows[earlier];
            auto const& row = cache_family_rows[later];
            if (row.prefix.starts_with(shadow.prefix)
                && (row.storage != shadow.storage || row.ttl_seconds != shadow.ttl_seconds))
                return false;
        }
    }
    return true;
}
static_assert(shadowed_rows_agree());

std::string prefixed_digest(CacheFamilyRow const& row, std::string_view digested)
{
    return std::string(row.prefix) + sha256_digest(digested);
}

} // namespace

std::optional<std::int64_t> cache_ttl_for_key(std::string_view key)
{
    for (auto const& row : cache_family_rows) {
        if (!key.starts_with(row.prefix))
            continue;
        // A match on a row that does not expire ends the search. The caller gets the same empty
        // answer as for an unknown key and cannot tell the two apart.
        if (row.storage != FamilyStorage::expiring)
            return std::nullopt;
        return row.ttl_seconds;
    }
    return std::nullopt;
}

std::optional<std::string> organization_key_prefix(CacheFamilyRow const& row, std::string_view org_name)
{
    switch (row.org_reach) {
    // The closing colon ends the name, so the prefix for "acme" does not reach keys of "acme2".
    // The name is used as given here, while the digest case normalises it first.
    case OrgReach::name_prefix:
        return fmt::format("{}{}:", row.prefix, org_name);
    case OrgReach::whole_key:
        return fmt::format("{}{}", row.prefix, org_name);
    case OrgReach::name_digest:
        return fmt::format("{}{}:", row.prefix, sha256_digest(organization_normal_form(org_name)));
    // The name alone gives no prefix for these kinds, so callers must handle the empty result.
    case OrgReach::scope_digest:
    case OrgReach::unscoped:
    case OrgReach::not_fixed:
        break;
    }
    return std::nullopt;
}

std::string pr_list_cache_key(std::string_view org, std::string_view project, PrListFilter filter)
{
    return fmt::format("{}{}:{}:{}", PrListFamily::row.prefix, org, project, word_of(filter));
}

// The organisation comes first and is closed by a colon, which lets a prefix ending in "acme:"
// cover the lists of all its projects.
std::string pipeline_list_cache_key(std::string_view org, std::string_view project)
{
    return fmt::format("{}{}:{}", PipelineListFamily::row.prefix, org, project);
}

std::string build_runs_cache_key(std::string_view org, std::string_view project, std::uint32_t pipeline_id)
{
    return fmt::format("{}{}:{}:{}", BuildRunsFamily::row.prefix, org, project, pipeline_id);
}

std::string build_list_cache_key(std::string_view org, std::string_view project, std::optional<std::string_view> branch)
{
    // No branch is written as "*", which Git does not allow in a branch name, so it cannot meet a
    // real one. An empty branch string is a different key, ending in a colon.
    return fmt::format("{}{}:{}:{}", BuildListFamily::row.prefix, org, project, branch.value_or("*"));
}

std::string pr_detail_cache_key(std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    return fmt::format("{}{}:{}:{}", PrDetailFamily::row.prefix, org, repo_id, pr_id);
}

std::string pr_changed_files_cache_key(std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    // The ending keeps these keys apart from those of pr_detail_cache_key, which end in the
    // number.
    return fmt::format("{}{}:{}:{}:files", PrChangedFilesFamily::row.prefix, org, repo_id, pr_id);
}

// The organisation goes in twice: its own digest comes first so that one prefix reaches its rows,
// and it is hashed again with the other fields. Both use the normal form, so "Acme" and "acme"
// give the same key.
std::string pr_viewed_key(PrViewedKeyFields const& fields)
{
    auto const org = organization_normal_form(fields.org);
    auto const pr_id = std::to_string(fields.pr_id);
    auto const iteration_id = std::to_string(fields.iteration_id);
    auto const scope =
        length_prefixed_fields({fields.account_id, org, fields.project, fields.repo_id, pr_id, iteration_id});
    return pr_viewed_org_prefix(fields.org) + sha256_digest(scope);
}

std::string pr_viewed_org_prefix(std::string_view org_name)
{
    return *organization_key_prefix(PrViewedFamily::row, org_name);
}

// Lists, metadata and invalidate_work_item_lists share this digest and must pass the same fields.
// Only the organisation is normalised; account and project ids count byte for byte.
std::string work_item_scope_digest(std::string_view account_id, std::string_view org_name,
                                   std::string_view project_id)
{
    auto const org = organization_normal_form(org_name);
    return sha256_digest(length_prefixed_fields({account_id, org, project_id}));
}

std::string work_item_list_key(std::string_view account_id, std::string_view org_name, std::string_view project_id,
                               WorkItemAssignmentScope assignment)
{
    // The starting value also covers an assignment outside the enumerators. The word follows the
    // digest and a colon, so a deletion by that prefix clears the lists of every assignment.
    std::string_view word = "all";
    switch (assignment) {
    case WorkItemAssignmentScope::assigned_to_me: word = "assigned-to-me"; break;
    case WorkItemAssignmentScope::unassigned: word = "unassigned"; break;
    case WorkItemAssignmentScope::all: word = "all"; break;
    }
    return std::string(WorkItemListFamily::row.prefix) + work_item_scope_digest(account_id, org_name, project_id) + ":" +
           std::string(word) + ":incomplete";
}

std::string work_item_metadata_key(std::string_view account_id, std::string_view org_name,
                                   std::string_view project_id)
{
    return std::string(WorkItemMetadataFamily::row.prefix) + work_item_scope_digest(account_id, org_name, project_id);
}

std::string org_projects_key(std::string_view organization)
{
    return *organization_key_prefix(OrgProjectsFamily::row, organization);
}

// The prefix is the whole key, so there is a single such row, not one per account.
std::string signed_in_account_key() { return std::string(SignedInAccountFamily::row.prefix); }

std::string repository_pins_key(std::string_view account_id, std::string_view org_id, std::string_view project_id)
{
    return prefixed_digest(RepositoryPinsFamily::row, length_prefixed_fields({account_id, org_id, project_id}));
}

std::string comment_preset_storage_key(std::string_view account_id)
{
    return prefixed_digest(CommentPresetFamily::row, length_prefixed_fields({account_id}));
}

// The family prefix is hashed as the first field, which keeps this digest apart from a comment
// preset's for the same account. Trimming is up to the caller: a stray space would give another
// digest.
std::string workspace_selection_digest(std::string_view trimmed_account_id)
{
    return sha256_digest(length_prefixed_fields({WorkspaceSelectionFamily::row.prefix, trimmed_account_id}));
}

} // namespace brinkel::cache
