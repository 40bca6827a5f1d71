#pragma once

// The user's preferences as the settings commands and the cache manager see them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/stored_personalization.hpp"
#include "domain/watch_target_pref.hpp"
#include "support/result.hpp"

namespace brinkel {

// Synchronous, safe to call from any thread. Getters answer copies.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // The first of the operating system's preferred interface languages, as it names it.
    virtual std::optional<std::string> system_locale() const = 0;
    virtual StoredPersonalization personalization() const = 0;
    virtual Status set_personalization(StoredPersonalization const& personalization) = 0;
    virtual bool cache_enabled() const = 0;
    virtual Status set_cache_enabled(bool enabled) = 0;
    virtual std::optional<std::uint64_t> poll_interval_secs() const = 0;
    virtual Status set_poll_interval_secs(std::optional<std::uint64_t> seconds) = 0;
    virtual std::vector<WatchTargetPref> watch_targets() const = 0;
    virtual Status set_watch_targets(std::vector<WatchTargetPref> const& targets) = 0;
};

} // namespace brinkel
