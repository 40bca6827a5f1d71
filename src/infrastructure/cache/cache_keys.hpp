#pragma once

// Every cache key family, once: its prefix, how long its rows live, how an organisation
// reaches them and, where something writes it already, its key builder and codec. The
// lifetime lookup, the decorators, the stores and every invalidation read these rows; no
// key text is written anywhere else.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/pr_repository_enums.hpp"
#include "domain/work_item_enums.hpp"
#include "infrastructure/cache/account_codecs.hpp"
#include "infrastructure/cache/cache_key_digests.hpp"
#include "infrastructure/cache/comment_preset_document.hpp"
#include "infrastructure/cache/list_codecs.hpp"
#include "infrastructure/cache/project_codecs.hpp"
#include "infrastructure/cache/pull_request_codecs.hpp"
#include "infrastructure/cache/repository_pins_document.hpp"
#include "infrastructure/cache/review_progress_document.hpp"
#include "infrastructure/cache/work_item_codecs.hpp"

namespace brinkel::cache {

enum class FamilyStorage : std::uint8_t {
    expiring,      // a cache row that lives ttl_seconds
    persistent,    // a cache row kept until it is replaced
    settings_file, // a settings.json member keyed by a digest that begins with the prefix
};

// How the rows of one organisation are found by its name.
enum class OrgReach : std::uint8_t {
    name_prefix,  // the prefix, the name as given, ":"
    whole_key,    // the prefix and the name as given are the whole key
    name_digest,  // the prefix, the digest of the name's normal form, ":"
    scope_digest, // the name is folded into a workspace digest: only the whole scope reaches it
    unscoped,     // the key holds no organisation name
    not_fixed,    // nothing writes the family yet, so its key form is open
};

struct CacheFamilyRow {
    std::string_view prefix;
    FamilyStorage storage = FamilyStorage::expiring;
    std::int64_t ttl_seconds = 0; // expiring families only
    OrgReach org_reach = OrgReach::unscoped;
};

// The builders, each declared here and named by its family below.

// The prefix, "{org}:{project}:{assigned|created|all}", every part as given.
std::string pr_list_cache_key(std::string_view org, std::string_view project, PrListFilter filter);
std::string pr_detail_cache_key(std::string_view org, std::string_view repo_id, std::uint32_t pr_id);
std::string pr_changed_files_cache_key(std::string_view org, std::string_view repo_id, std::uint32_t pr_id);

// The fields of a review progress key; org is brought to normal form, the rest is used as given.
struct PrViewedKeyFields {
    std::string_view account_id;
    std::string_view org;
    std::string_view project;
    std::string_view repo_id;
    std::uint32_t pr_id = 0;
    std::uint32_t iteration_id = 0;
};
std::string pr_viewed_key(PrViewedKeyFields const& fields);

std::string work_item_scope_digest(std::string_view account_id, std::string_view org_name,
                                   std::string_view project_id);

// The prefix, "{org}:{project}", then the pipeline id or the branch ("*" for every branch),
// every text as given.
std::string pipeline_list_cache_key(std::string_view org, std::string_view project);
std::string build_runs_cache_key(std::string_view org, std::string_view project, std::uint32_t pipeline_id);
std::string build_list_cache_key(std::string_view org, std::string_view project, std::optional<std::string_view> branch);
// The prefix, the scope digest, ":", the assignment word with hyphens and ":incomplete".
std::string work_item_list_key(std::string_view account_id, std::string_view org_name, std::string_view project_id,
                               WorkItemAssignmentScope assignment);
// The prefix and the scope digest.
std::string work_item_metadata_key(std::string_view account_id, std::string_view org_name,
                                   std::string_view project_id);

// The prefix and the organisation exactly as passed.
std::string org_projects_key(std::string_view organization);

// The scope's orgName is not part of the key: renaming an organisation keeps its pins.
std::string repository_pins_key(std::string_view account_id, std::string_view org_id, std::string_view project_id);

std::string comment_preset_storage_key(std::string_view account_id);

// The one key of the signed-in account's copy.
std::string signed_in_account_key();

// 64 hex digits of SHA-256 over the length-prefixed family prefix and the trimmed account id.
std::string workspace_selection_digest(std::string_view trimmed_account_id);

// ---- the table -----------------------------------------------------------------------

struct PrListFamily {
    static constexpr CacheFamilyRow row{"pr:list:", FamilyStorage::expiring, 60, OrgReach::name_prefix};
    static constexpr auto key = &pr_list_cache_key;
    static constexpr auto encode = &encode_pull_request_list;
    static constexpr auto decode = &decode_pull_request_list;
};

struct PrDetailFamily {
    static constexpr CacheFamilyRow row{"pr:detail:", FamilyStorage::expiring, 120, OrgReach::name_prefix};
    static constexpr auto key = &pr_detail_cache_key;
    static constexpr auto encode = &encode_pull_request_detail;
    static constexpr auto decode = &decode_pull_request_detail;
};

// Its keys also begin with PrDetailFamily's prefix, which the lookup meets first.
struct PrChangedFilesFamily {
    static constexpr CacheFamilyRow row{"pr:detail:v2:", FamilyStorage::expiring, 120, OrgReach::name_prefix};
    static constexpr auto key = &pr_changed_files_cache_key;
    static constexpr auto encode = &encode_changed_file_set;
    static constexpr auto decode = &decode_changed_file_set;
};

struct PrViewedFamily {
    static constexpr CacheFamilyRow row{"pr:viewed:v1:", FamilyStorage::expiring, 7'776'000, OrgReach::name_digest};
    static constexpr auto key = &pr_viewed_key;
    static constexpr auto encode = &serialize_review_progress_record;
    static constexpr auto decode = &read_review_progress_record;
};

struct PrDiffFamily {
    static constexpr CacheFamilyRow row{"pr:diff:", FamilyStorage::expiring, 600, OrgReach::not_fixed};
};

struct BuildListFamily {
    static constexpr CacheFamilyRow row{"build:list:", FamilyStorage::expiring, 30, OrgReach::name_prefix};
    static constexpr auto key = &build_list_cache_key;
    static constexpr auto encode = &encode_build_list;
    static constexpr auto decode = &decode_build_list;
};

struct PipelineListFamily {
    static constexpr CacheFamilyRow row{"pipeline:list:", FamilyStorage::expiring, 30, OrgReach::name_prefix};
    static constexpr auto key = &pipeline_list_cache_key;
    static constexpr auto encode = &encode_pipeline_list;
    static constexpr auto decode = &decode_pipeline_list;
};

struct BuildRunsFamily {
    static constexpr CacheFamilyRow row{"build:runs:", FamilyStorage::expiring, 30, OrgReach::name_prefix};
    static constexpr auto key = &build_runs_cache_key;
    static constexpr auto encode = &encode_build_list;
    static constexpr auto decode = &decode_build_list;
};

// Keys continue with work_item_scope_digest and ":".
struct WorkItemListFamily {
    static constexpr CacheFamilyRow row{"work-item:list:v1:", FamilyStorage::expiring, 60, OrgReach::scope_digest};
    static constexpr auto key = &work_item_list_key;
    static constexpr auto encode = &encode_work_item_list;
    static constexpr auto decode = &decode_work_item_list;
};

struct WorkItemMetadataFamily {
    static constexpr CacheFamilyRow row{"work-item:meta:v1:", FamilyStorage::expiring, 86'400, OrgReach::scope_digest};
    static constexpr auto key = &work_item_metadata_key;
    static constexpr auto encode = &serialize_metadata_record_list;
    static constexpr auto decode = &read_metadata_record_list;
};

struct OrgProjectsFamily {
    static constexpr CacheFamilyRow row{"org:projects:", FamilyStorage::expiring, 86'400, OrgReach::whole_key};
    static constexpr auto key = &org_projects_key;
    static constexpr auto encode = &encode_project_list;
    static constexpr auto decode = &decode_project_list;
};

struct RepositoryPinsFamily {
    static constexpr CacheFamilyRow row{"repository-pins:v1:", FamilyStorage::persistent, 0, OrgReach::unscoped};
    static constexpr auto key = &repository_pins_key;
    static constexpr auto encode = &repository_pins::serialize_record;
    static constexpr auto decode = &repository_pins::read_record;
};

struct CommentPresetFamily {
    static constexpr CacheFamilyRow row{"comment:preset:v1:", FamilyStorage::persistent, 0, OrgReach::unscoped};
    // The rows belong to the account, so the organisation column holds this instead.
    static constexpr std::string_view org_column = "@account-settings";
    static constexpr auto key = &comment_preset_storage_key;
    static constexpr auto encode = &serialize_comment_preset_record;
    static constexpr auto decode = &read_comment_preset_record;
};

// The account of the stored sign-in, for a start that finds the network gone; like the
// presets it belongs to no organisation.
struct SignedInAccountFamily {
    static constexpr CacheFamilyRow row{"account:signed-in:v1", FamilyStorage::persistent, 0, OrgReach::unscoped};
    static constexpr std::string_view org_column = CommentPresetFamily::org_column;
    static constexpr auto key = &signed_in_account_key;
    static constexpr auto encode = &encode_signed_in_account;
    static constexpr auto decode = &decode_signed_in_account;
};

struct WorkspaceSelectionFamily {
    static constexpr CacheFamilyRow row{"workspace-selection:v1", FamilyStorage::settings_file, 0, OrgReach::unscoped};
    static constexpr auto key = &workspace_selection_digest;
};

// In lookup order: the first row whose prefix begins a key is its family.
inline constexpr std::array cache_family_rows{
    PrListFamily::row,       PrDetailFamily::row,         PrChangedFilesFamily::row, PrViewedFamily::row,
    PrDiffFamily::row,       BuildListFamily::row,        PipelineListFamily::row,   BuildRunsFamily::row,
    WorkItemListFamily::row, WorkItemMetadataFamily::row, OrgProjectsFamily::row,    RepositoryPinsFamily::row,
    CommentPresetFamily::row, SignedInAccountFamily::row, WorkspaceSelectionFamily::row,
};

inline constexpr std::int64_t review_progress_ttl_seconds = PrViewedFamily::row.ttl_seconds;

// The lifetime of a key's family, by byte prefix (case matters); none: not an expiring family.
std::optional<std::int64_t> cache_ttl_for_key(std::string_view key);

// What begins every row of the organisation in the family (for whole_key, the key itself);
// none when its name alone does not reach them.
std::optional<std::string> organization_key_prefix(CacheFamilyRow const& row, std::string_view org_name);

// Begins every pr_viewed_key of the organisation, however its name was typed.
std::string pr_viewed_org_prefix(std::string_view org_name);

} // namespace brinkel::cache
