/*
 * Keeps each account's custom comment presets in the cache and applies the same preset rules when
 * loading as when saving. Loading decodes the entry, checks it and deletes it if it is unusable;
 * saving validates first and then writes the whole list as one document. Both refuse a blank
 * account before any key is built, and both report whether the presets outlast this run.
 */
#include "infrastructure/cache/comment_preset_store.hpp"

#include "infrastructure/cache/cache_keys.hpp"
#include "domain/white_space.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::cache {

namespace {

Result<std::vector<brinkel::CommentPreset>> validated(std::span<CommentPresetInput const> presets)
{
    // The built-in aliases are part of the check, so a list that was valid when saved can fail
    // later if those aliases change.
    auto const built_in = built_in_comment_preset_aliases();
    return validate_comment_presets(presets, built_in);
}

// The stored list as it reads under the preset rules, or none.
std::optional<std::vector<brinkel::CommentPreset>> usable_presets(CachedEntry const& entry)
{
    if (entry.expired)
        return std::nullopt;
    // A document that decodes but carries another schema version, such as 2, counts as unusable
    // too.
    auto document = CommentPresetFamily::decode(entry.payload);
    if (!document || document->schema_version != 1)
        return std::nullopt;
    std::vector<CommentPresetInput> inputs;
    inputs.reserve(document->presets.size());
    for (auto& preset : document->presets)
        inputs.push_back({std::move(preset.alias), std::move(preset.name), std::move(preset.body)});
    // The rules apply to the list as a whole: one preset that breaks them makes the entire stored
    // list unusable.
    auto presets = validated(inputs);
    if (!presets)
        return std::nullopt;
    return std::move(*presets);
}

} // namespace

Result<StoredCommentPresets> CacheCommentPresetStore::load_comment_presets(std::string_view account_id)
{
    if (is_blank(account_id))
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    auto const key = CommentPresetFamily::key(account_id);
    auto entry = cache_->get(key);
    // Having nothing stored is not an error: the list is empty, and the flag still tells whether
    // the cache keeps entries across runs.
    if (!entry)
        return StoredCommentPresets{{}, cache_->keeps_across_runs()};
    auto presets = usable_presets(*entry);
    if (!presets) {
        cache_->invalidate_key(key);
        return StoredCommentPresets{};
    }
    // Saved earlier in this run, a database in memory still holds them, until the program ends.
    return StoredCommentPresets{std::move(*presets), cache_->keeps_across_runs()};
}

Result<StoredCommentPresets> CacheCommentPresetStore::save_comment_presets(std::string_view account_id,
                                                                           std::span<CommentPresetInput const> presets)
{
    if (is_blank(account_id))
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    // A list that breaks the rules returns its error here, before anything is written, so the
    // presets stored earlier stay.
    auto valid = TRY(validated(presets));
    CommentPresetRecord document;
    document.presets.reserve(valid.size());
    // Copied, not moved, because the validated list is also the answer below.
    for (auto const& preset : valid)
        document.presets.push_back({preset.alias, preset.name, preset.body});
    document.updated_at = format_rfc3339_utc(std::chrono::time_point_cast<std::chrono::nanoseconds>(clock_->now()));
    // A failed write is not an error: it only turns the flag false, and the caller still gets the
    // validated presets.
    bool const persisted = cache_->put_persistent(CommentPresetFamily::key(account_id), CommentPresetFamily::org_column,
                                                  CommentPresetFamily::encode(document));
    return StoredCommentPresets{std::move(valid), persisted};
}

} // namespace brinkel::cache
