/*
 * Answers preference queries with constants, apart from the language and the system locale, which
 * come from two public fields the test can change between calls. Setters report success and drop
 * their argument, so a later read still gives the old answer.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/preferences_store.hpp"

namespace brinkel::testing {

// Preferences whose language the test sets; everything else at its default and not kept.
class FixedPreferences final : public PreferencesStore {
public:
    explicit FixedPreferences(LocalePreference chosen = LocalePreference::en) : locale(chosen) { }

    std::optional<std::string> system_locale() const override { return system; }
    StoredPersonalization personalization() const override
    {
        // Built anew on each call, so only the locale is set apart from the defaults.
        StoredPersonalization stored;
        stored.locale = locale;
        return stored;
    }
    Status set_personalization(StoredPersonalization const&) override { return {}; }
    bool cache_enabled() const override { return true; }
    Status set_cache_enabled(bool) override { return {}; }
    std::optional<std::uint64_t> poll_interval_secs() const override { return std::nullopt; }
    Status set_poll_interval_secs(std::optional<std::uint64_t>) override { return {}; }
    std::vector<WatchTargetPref> watch_targets() const override { return {}; }
    Status set_watch_targets(std::vector<WatchTargetPref> const&) override { return {}; }

    LocalePreference locale;
    // Empty by default, as on a system that reports no locale.
    std::optional<std::string> system;
};

} // namespace brinkel::testing
