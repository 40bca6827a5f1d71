/*
 * Keeps one chosen organization and project per account inside the same preferences record. The
 * methods that take an account trim and check it first, then derive the map key from the result,
 * so an account written with outer spaces finds the same entry as one without. Writers look under
 * a shared lock whether anything would change, and go through update only if it would, which
 * spares needless file writes.
 */
#include "infrastructure/cache/json_preferences_store.hpp"

#include <cstdint>
#include <functional>
#include <mutex>

#include "infrastructure/cache/cache_keys.hpp"
#include "domain/control_characters.hpp"
#include "domain/white_space.hpp"

namespace brinkel::cache {

namespace {

// Counted in bytes after trimming, not in characters: 85 Hangul syllables in UTF-8 take 255 bytes
// and pass, 86 take 258 and fail.
constexpr std::size_t max_field_bytes = 256;

// The leading 1 is the schema version that get_workspace_selection tests for. Changing one without
// the other makes new entries read as nothing chosen.
WorkspaceSelectionPref entry_of(WorkspaceSelection const& selection)
{
    return WorkspaceSelectionPref{1, selection.organization_id, selection.project_id};
}

} // namespace

Result<std::string> validate_workspace_field(std::string_view text, std::string_view field_name)
{
    auto const trimmed = trim_white_space(text);
    if (trimmed.empty() || trimmed.size() > max_field_bytes || has_control_character(trimmed))
        return std::unexpected(AppError::ado_bad_request("workspace " + std::string(field_name)));
    return std::string(trimmed);
}

Result<std::optional<WorkspaceSelection>> JsonPreferencesStore::get_workspace_selection(std::string_view account_id) const
{
    auto const account = TRY(validate_workspace_field(account_id, "account"));
    auto const key = WorkspaceSelectionFamily::key(account);
    // Held to the end of the method, because found points into the map and its strings are still
    // being read.
    std::shared_lock lock(mutex_);
    auto const found = prefs_.workspace_selections.find(key);
    if (found == prefs_.workspace_selections.end() || found->second.schema_version != 1)
        return std::optional<WorkspaceSelection>{};
    // A stored entry that no longer passes the rules reads as nothing chosen.
    auto organization = validate_workspace_field(found->second.organization_id, "organization");
    if (!organization)
        return std::optional<WorkspaceSelection>{};
    auto project = validate_workspace_field(found->second.project_id, "project");
    if (!project)
        return std::optional<WorkspaceSelection>{};
    return std::optional<WorkspaceSelection>{WorkspaceSelection{std::move(*organization), std::move(*project)}};
}

Status JsonPreferencesStore::set_workspace_selection(std::string_view account_id, UncheckedWorkspaceSelection const& input)
{
    auto const account = TRY(validate_workspace_field(account_id, "account"));
    auto const key = WorkspaceSelectionFamily::key(account);
    WorkspaceSelection selection;
    selection.organization_id = TRY(validate_workspace_field(input.organization_id, "organization"));
    selection.project_id = TRY(validate_workspace_field(input.project_id, "project"));
    // Built from the trimmed values, so input that differs only in outer white space compares
    // equal to what is stored.
    auto const entry = entry_of(selection);
    {
        // The block ends this shared lock before update takes the exclusive one on the same mutex;
        // holding both would deadlock.
        std::shared_lock lock(mutex_);
        auto const& selections = prefs_.workspace_selections;
        auto const found = selections.find(key);
        if (found != selections.end() && found->second == entry)
            return {};
        // Only a new account is refused at the limit. Replacing the choice of an account already
        // present does not grow the map.
        if (found == selections.end() && selections.size() >= max_workspace_selections)
            return std::unexpected(AppError::vote_conflict("workspace preference account limit reached"));
    }
    // The lambda looks the key up again, since it works on a copy of the record and found belongs
    // to the original.
    return update([&](Prefs& prefs) { prefs.workspace_selections.insert_or_assign(key, entry); });
}

Status JsonPreferencesStore::clear_workspace_selection(std::string_view account_id)
{
    auto const account = TRY(validate_workspace_field(account_id, "account"));
    auto const key = WorkspaceSelectionFamily::key(account);
    {
        std::shared_lock lock(mutex_);
        // Clearing an account with no entry succeeds without a save.
        if (!prefs_.workspace_selections.contains(key))
            return {};
    }
    return update([&](Prefs& prefs) { prefs.workspace_selections.erase(key); });
}

Status JsonPreferencesStore::clear_all_workspace_selections()
{
    {
        std::shared_lock lock(mutex_);
        if (prefs_.workspace_selections.empty())
            return {};
    }
    return update([](Prefs& prefs) { prefs.workspace_selections.clear(); });
}

} // namespace brinkel::cache
