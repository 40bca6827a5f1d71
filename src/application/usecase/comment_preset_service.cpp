/*
 * Reads and saves the signed-in account's custom comment presets, keeping a copy in memory beside
 * the store. Loading prefers what the store has persisted and falls back to memory; saving
 * validates first, then updates memory, then the store. Both finish in comment_preset_listing,
 * which adds the built-in presets and the flags for the caller.
 */
#include "application/usecase/comment_preset_service.hpp"

#include <string>
#include <utility>

namespace brinkel {

CommentPresetService::CommentPresetService(std::shared_ptr<CurrentAccountReader> accounts,
                                           std::shared_ptr<CommentPresetStore> store)
    : accounts_(std::move(accounts)), store_(std::move(store))
{
}

Result<CommentPresetList> CommentPresetService::fetch_comment_presets()
{
    auto account = TRY(accounts_->get_account());
    // With nobody signed in the built-in presets are still listed, marked as not customizable.
    if (!account)
        return comment_preset_listing({}, false, false);
    std::string key = preset_store_key(account->id);
    auto loaded = TRY(store_->load_comment_presets(account->id));
    // A persisted result replaces the copy in memory, even when it is an empty list. Otherwise the
    // remembered presets, if any, stand in for the loaded ones, and persisted stays false.
    if (loaded.persisted) {
        memory_.set(std::move(key), loaded.presets);
    } else if (auto remembered = memory_.find(key)) {
        loaded.presets = std::move(*remembered);
    }
    return comment_preset_listing(std::move(loaded.presets), loaded.persisted, true);
}

Result<CommentPresetList> CommentPresetService::set_comment_presets(std::span<CommentPresetInput const> presets)
{
    auto account = TRY(accounts_->get_account());
    if (!account)
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    auto const built_ins = built_in_comment_preset_aliases();
    // Invalid input returns here, before memory or the store has changed.
    auto validated = TRY(validate_comment_presets(presets, built_ins));
    // Set before the save, so the presets stay usable in memory if the store fails. Copied because
    // the loop below still reads validated.
    memory_.set(preset_store_key(account->id), validated);
    std::vector<CommentPresetInput> inputs;
    inputs.reserve(validated.size());
    for (auto const& preset : validated)
        inputs.push_back({preset.alias, preset.name, preset.body});
    auto saved = TRY(store_->save_comment_presets(account->id, inputs));
    return comment_preset_listing(std::move(saved.presets), saved.persisted, true);
}

void CommentPresetService::clear_comment_preset_cache(std::optional<std::string_view> account_id)
{
    if (account_id)
        memory_.remove(preset_store_key(*account_id));
    else
        memory_.clear();
}

// Custom presets come first and the built-in ones follow, so two custom presets occupy the first
// two places.
std::vector<CommentPresetEntry> merge_default_presets(std::vector<CommentPreset> custom)
{
    auto entries = collect_custom_comment_presets(std::move(custom));
    for (auto const& built_in : built_in_comment_presets)
        entries.push_back(comment_preset_entry_from_built_in(built_in));
    return entries;
}

CommentPresetList comment_preset_listing(std::vector<CommentPreset> custom, bool persisted, bool can_customize)
{
    CommentPresetList list;
    list.presets = merge_default_presets(std::move(custom));
    list.persisted = persisted;
    list.can_customize = can_customize;
    // The limit counts custom presets only, not the built-in ones in the same list.
    list.max_custom_presets = max_custom_comment_presets;
    return list;
}

} // namespace brinkel
