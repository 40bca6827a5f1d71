#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/usecase/app_handle.hpp"
#include "application/usecase/comment_preset_memory.hpp"
#include "domain/cache_control.hpp"
#include "domain/preferences_store.hpp"
#include "support/result.hpp"

namespace brinkel {

// A personalization as stored, with the language it resolves to.
struct AppliedPersonalization {
    StoredPersonalization personalization;
    std::string effective_locale;

    bool operator==(AppliedPersonalization const&) const = default;
};

// The rules behind the settings view: the preferences store and the cache switch, and the
// comment preset memory that must follow the cache's contents.
class SettingsService {
public:
    // `presets` may be null: there is no preset memory to keep in step.
    SettingsService(std::shared_ptr<CacheControl> cache, std::shared_ptr<PreferencesStore> preferences,
                    std::shared_ptr<CommentPresetMemory> presets);

    AppliedPersonalization personalization() const;
    CacheStatus cache_status() const;
    std::optional<std::uint64_t> poll_interval_secs() const;
    std::vector<WatchTargetPref> watch_targets() const;
    ThemePreference theme() const;

    // Refuses a font size the editor does not offer, stores the rest, then applies the theme
    // to every window. Nothing changes when the store refuses.
    Result<AppliedPersonalization> apply_personalization(AppHandle& app,
                                                         StoredPersonalization const& personalization);

    // Switching off first pulls the comment presets into memory while the database still
    // holds them; a failed pull leaves the switch as it was.
    Status set_cache_enabled(bool enabled);

    // One organisation's rows, or the whole cache together with the preset memory. An
    // organisation cannot be cleared while the cache is degraded: its rows may still be on
    // disk, and success would claim they are gone.
    Status clear_cache(std::optional<std::string_view> org_name);

    // Stored as given: no check for duplicates or count.
    Status set_watch_targets(std::vector<WatchTargetPref> const& targets);
    // None is the automatic interval; a number must be one the settings view offers.
    Status set_poll_interval_secs(std::optional<std::uint64_t> seconds);

private:
    std::shared_ptr<CacheControl> cache_;
    std::shared_ptr<PreferencesStore> preferences_;
    std::shared_ptr<CommentPresetMemory> presets_;
};

} // namespace brinkel
