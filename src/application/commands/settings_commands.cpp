/*
 * Reads and changes the application settings: personalization, cache, watch targets and poll
 * interval. The commands decode their arguments, call the settings service and map its answer.
 * Where a change also concerns the rest of the running program, the service is called first, so a
 * failure returns early and leaves the running state as it was. The second step is an event to the
 * windows for personalization, and an update of the polling state for watch targets and the poll
 * interval.
 */
#include "application/commands/settings_commands.hpp"

#include <string>
#include <utility>
#include <vector>

#include "application/commands/args/app_command_args.hpp"
#include "application/commands/args/common_command_args.hpp"
#include "application/commands/payloads/settings_payloads.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/settings_service.hpp"
#include "polling/polling_state.hpp"
#include "support/diagnostics.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

constexpr std::string_view settings_target = "brinkel_lib::application::commands::settings";
constexpr std::string_view personalization_changed_event = "personalization-changed";

std::expected<SettingsService*, CommandFailure> settings_service(CommandCall const& call)
{
    SettingsService* settings = call.context.app_state->settings.get();
    if (settings == nullptr)
        return std::unexpected(CommandFailure::refusal("the settings service is not built into this program"));
    return settings;
}

// The fields are filled by position, so this list must follow the member order of
// StoredPersonalization.
StoredPersonalization stored_form(PersonalizationPreference const& preference)
{
    return {preference.locale, preference.theme, preference.editor_font, preference.editor_font_size_px,
            preference.editor_line_height};
}

// Sends effective_locale next to the stored locale, so the page need not work it out itself.
commands::PersonalizationDto personalization_dto(AppliedPersonalization const& applied)
{
    auto const& stored = applied.personalization;
    return {stored.locale, stored.theme, stored.editor_font, stored.editor_font_size_px, stored.editor_line_height,
            applied.effective_locale};
}

commands::CacheStatusDto cache_status_dto(CacheStatus const& status)
{
    return {status.enabled, status.stale, status.degraded};
}

} // namespace

// Takes no arguments and collects the whole answer through separate service reads, one for each
// part.
CommandOutcome get_settings_command(CommandCall const& call)
{
    SettingsService* settings = TRY(settings_service(call));
    commands::SettingsDto answer;
    answer.personalization = personalization_dto(settings->personalization());
    answer.cache = cache_status_dto(settings->cache_status());
    answer.poll_interval_secs = settings->poll_interval_secs();
    for (auto const& target : settings->watch_targets())
        answer.watch_targets.push_back(
            {target.pipeline_id, target.branch_filter, target.notify_on_success, target.notify_on_failure});
    return json::write_json(answer);
}

CommandOutcome set_personalization_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<SetPersonalizationArgs>(call.args));
    SettingsService* settings = TRY(settings_service(call));
    AppHandle& app = *call.context.app;
    // Comes before the event: a failure here returns at once, and no window is told of a change.
    auto applied = TRY(settings->apply_personalization(app, stored_form(args.personalization)));
    // One text serves as both event payload and answer, so the windows get the same values.
    std::string payload = json::write_json(personalization_dto(applied));
    // The change is stored and the answer tells this window; other windows catch up on
    // their next read.
    if (auto delivered = app.emit_to_all(personalization_changed_event, payload); !delivered)
        diag_warn(settings_target, "Personalization event delivery failed",
                  {{"error", app_error_message(delivered.error())}});
    return payload;
}

CommandOutcome set_cache_enabled_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<SetCacheEnabledArgs>(call.args));
    SettingsService* settings = TRY(settings_service(call));
    TRY(settings->set_cache_enabled(args.enabled));
    return std::string("null");
}

CommandOutcome get_cache_status_command(CommandCall const& call)
{
    SettingsService* settings = TRY(settings_service(call));
    return json::write_json(cache_status_dto(settings->cache_status()));
}

CommandOutcome clear_cache_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<OptionalOrgArgs>(call.args));
    SettingsService* settings = TRY(settings_service(call));
    // An absent org stays an empty optional, which is distinct from a given but empty string. The
    // view points into args, which must therefore outlive the clear_cache call.
    std::optional<std::string_view> org;
    if (args.org)
        org = *args.org;
    TRY(settings->clear_cache(org));
    return std::string("null");
}

CommandOutcome set_watch_target_prefs_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<SetWatchTargetPrefsArgs>(call.args));
    SettingsService* settings = TRY(settings_service(call));
    std::vector<WatchTargetPref> targets;
    targets.reserve(args.targets.size());
    // Not const, so that each branch filter can be moved out of args.
    for (auto& target : args.targets)
        targets.push_back({target.pipeline_id, std::move(target.branch_filter), target.notify_on_success,
                           target.notify_on_failure});
    // The running list follows only what was stored.
    TRY(settings->set_watch_targets(targets));
    // The list is given away only here, after the settings service has read it, since nothing
    // needs it afterwards.
    replace_watch_targets(*call.context.polling_state->registry, std::move(targets));
    return std::string("null");
}

CommandOutcome set_poll_interval_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<SetPollIntervalArgs>(call.args));
    SettingsService* settings = TRY(settings_service(call));
    TRY(settings->set_poll_interval_secs(args.seconds));
    // The scheduler takes a plain number: 45 is passed as 45, an absent value as 0. Reached only
    // once the settings service has accepted the interval.
    set_poll_interval_override(*call.context.polling_state->scheduler, args.seconds.value_or(0));
    return std::string("null");
}

} // namespace brinkel
