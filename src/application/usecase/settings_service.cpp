/*
 * Answers the settings view's questions and carries out its changes through the preferences store
 * and the cache. The getters pass straight through, while the setters for personalization and poll
 * interval validate before they write. The cache switch and the cache clearing also involve the
 * comment presets, and there the order matters: presets are fetched before the cache goes off, and
 * dropped only after a clear has succeeded.
 */
#include "application/usecase/settings_service.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "application/usecase/effective_locale.hpp"

namespace brinkel {

namespace {

constexpr std::array<std::uint64_t, 3> offered_poll_intervals_secs{30, 60, 300};

bool is_offered_poll_interval(std::uint64_t seconds)
{
    // Only exact matches count: 60 passes, 45 does not.
    return std::ranges::find(offered_poll_intervals_secs, seconds) != offered_poll_intervals_secs.end();
}

} // namespace

SettingsService::SettingsService(std::shared_ptr<CacheControl> cache,
                                 std::shared_ptr<PreferencesStore> preferences,
                                 std::shared_ptr<CommentPresetMemory> presets)
    : cache_(std::move(cache)), preferences_(std::move(preferences)), presets_(std::move(presets))
{
}

AppliedPersonalization SettingsService::personalization() const
{
    return AppliedPersonalization{preferences_->personalization(), effective_locale_from_prefs(*preferences_)};
}

CacheStatus SettingsService::cache_status() const { return cache_->status(); }

std::optional<std::uint64_t> SettingsService::poll_interval_secs() const { return preferences_->poll_interval_secs(); }

std::vector<WatchTargetPref> SettingsService::watch_targets() const { return preferences_->watch_targets(); }

ThemePreference SettingsService::theme() const { return preferences_->personalization().theme; }

Result<AppliedPersonalization> SettingsService::apply_personalization(
    AppHandle& app, StoredPersonalization const& personalization)
{
    // Checked before the store is touched, so a refused size leaves both the saved values and the
    // windows as they were.
    if (!is_allowed_font_size(personalization.editor_font_size_px))
        return std::unexpected(AppError::ado_bad_request("personalization.fontSize"));
    TRY(preferences_->set_personalization(personalization));
    // The choice is saved; a window that will not switch keeps its look until the next start.
    (void)app.set_theme(personalization.theme);
    // Read back from the store instead of echoing the argument, so the locale is resolved from the
    // preferences just saved.
    return this->personalization();
}

Status SettingsService::set_cache_enabled(bool enabled)
{
    if (!enabled && presets_)
        (void)TRY(presets_->fetch_comment_presets());
    return cache_->set_enabled(enabled);
}

Status SettingsService::clear_cache(std::optional<std::string_view> org_name)
{
    // Only a named organisation is refused here; a request to clear everything still goes on to
    // the cache.
    if (org_name && cache_->status().degraded)
        return std::unexpected(AppError::cache_unavailable("조직의 캐시를 삭제할 수 없습니다"));
    TRY(cache_->clear(org_name));
    // Runs after the clear has succeeded, so a failure leaves the preset memory alone. Clearing a
    // single organisation leaves it alone too.
    if (!org_name && presets_)
        presets_->clear_comment_preset_cache(std::nullopt);
    return {};
}

Status SettingsService::set_watch_targets(std::vector<WatchTargetPref> const& targets)
{
    return preferences_->set_watch_targets(targets);
}

Status SettingsService::set_poll_interval_secs(std::optional<std::uint64_t> seconds)
{
    if (seconds && !is_offered_poll_interval(*seconds))
        return std::unexpected(AppError::mapping_failed(fmt::format("지원하지 않는 폴링 간격입니다: {}초", *seconds)));
    return preferences_->set_poll_interval_secs(seconds);
}

} // namespace brinkel
