#pragma once

// The user's preferences as the settings commands and the cache manager see them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/cache/personalization_pref.hpp"
#include "infrastructure/cache/prefs_document.hpp"
#include "support/result.hpp"

namespace brinkel::cache {

// Synchronous, safe to call from any thread. Getters answer copies.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // The first of the operating system's preferred interface languages, as it names it.
    virtual std::optional<std::string> system_locale() const = 0;
    virtual PersonalizationPreference personalization() const = 0;
    virtual Status set_personalization(PersonalizationPreference const& personalization) = 0;
    virtual bool cache_enabled() const = 0;
    virtual Status set_cache_enabled(bool enabled) = 0;
    virtual std::optional<std::uint64_t> poll_interval_secs() const = 0;
    virtual Status set_poll_interval_secs(std::optional<std::uint64_t> seconds) = 0;
    virtual std::vector<WatchTargetPref> watch_targets() const = 0;
    virtual Status set_watch_targets(std::vector<WatchTargetPref> const& targets) = 0;
};

} // namespace brinkel::cache
