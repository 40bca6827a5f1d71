#pragma once

// The preferences held in memory and in settings.json. Memory is the truth after start-up;
// every setter saves a changed copy first and swaps it in only when the save succeeded,
// so memory never holds what the file does not.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "domain/preferences_store.hpp"
#include "domain/workspace_selection_store.hpp"
#include "infrastructure/cache/prefs_document.hpp"

namespace brinkel::cache {

// Reads one environment variable; null when it is not set.
using EnvironmentReader = std::function<char const*(char const*)>;
char const* read_process_environment(char const* name);

// Trimmed of Unicode White_Space, 1 to 256 bytes, no C0 or C1 control character; else
// ADO_BAD_REQUEST carrying "workspace " and the field's name.
Result<std::string> validate_workspace_field(std::string_view text, std::string_view field_name);

class JsonPreferencesStore final : public PreferencesStore, public WorkspaceSelectionStore {
public:
    // Reads the file once; anything wrong with it gives the defaults, silently. Nothing is
    // written and the directory is not created until the first setter.
    static std::shared_ptr<JsonPreferencesStore> load(std::filesystem::path const& data_dir,
                                                      EnvironmentReader environment = read_process_environment);

    JsonPreferencesStore(std::filesystem::path path, Prefs prefs, EnvironmentReader environment);

    std::filesystem::path const& path() const { return path_; }
    Prefs prefs() const;

    // From LANGUAGE, LC_ALL, LC_MESSAGES and LANG, the first that names a language.
    std::optional<std::string> system_locale() const override;
    StoredPersonalization personalization() const override;
    Status set_personalization(StoredPersonalization const& personalization) override;
    bool cache_enabled() const override;
    Status set_cache_enabled(bool enabled) override;
    std::optional<std::uint64_t> poll_interval_secs() const override;
    Status set_poll_interval_secs(std::optional<std::uint64_t> seconds) override;
    std::vector<WatchTargetPref> watch_targets() const override;
    Status set_watch_targets(std::vector<WatchTargetPref> const& targets) override;

    Result<std::optional<WorkspaceSelection>> get_workspace_selection(std::string_view account_id) const override;
    Status set_workspace_selection(std::string_view account_id, UncheckedWorkspaceSelection const& input) override;
    Status clear_workspace_selection(std::string_view account_id) override;
    Status clear_all_workspace_selections() override;

    // Writes the record to the file without touching memory.
    Status save_prefs(Prefs const& prefs) const;

private:
    // Copy, change, save, swap, all under the write lock, so saves happen in the order of
    // the changes.
    Status update(std::function<void(Prefs&)> const& change);

    std::filesystem::path path_;
    EnvironmentReader environment_;
    mutable std::shared_mutex mutex_;
    Prefs prefs_;
};

} // namespace brinkel::cache
