/*
 * Loads the preferences from disk once, then serves them from memory and writes each change back.
 * A getter copies its value out under a shared lock; a setter hands a small lambda to update,
 * which applies it under the exclusive lock. The locale is the exception: system_locale asks the
 * environment reader on each call and touches neither the file nor the lock.
 */
#include "infrastructure/cache/json_preferences_store.hpp"

#include <mutex>

#include "infrastructure/cache/prefs_file.hpp"
#include "support/diagnostics.hpp"

namespace brinkel::cache {

namespace {

constexpr std::string_view preferences_target = "brinkel::preferences";

// "ko_KR.UTF-8" names the language "ko_KR"; "C" and "POSIX" name none.
std::optional<std::string> language_of(std::string_view value)
{
    // With neither mark present, find_first_of gives npos and substr keeps the whole value.
    // "de_DE@euro" gives "de_DE", "C.UTF-8" is cut to "C" and so gives none, and ".UTF-8" is cut
    // to nothing.
    auto const end = value.find_first_of(".@");
    auto const language = value.substr(0, end);
    if (language.empty() || language == "C" || language == "POSIX")
        return std::nullopt;
    return std::string(language);
}

} // namespace

char const* read_process_environment(char const* name) { return std::getenv(name); }

std::shared_ptr<JsonPreferencesStore> JsonPreferencesStore::load(std::filesystem::path const& data_dir,
                                                                 EnvironmentReader environment)
{
    sweep_temporary_prefs_files(data_dir);
    auto path = data_dir / prefs_file_name;
    auto prefs = read_prefs_file(path);
    std::error_code ignored;
    // A missing file is a normal first start and gives no warning. symlink_status looks at the
    // link itself, so a link whose target is gone still counts as present, and the error_code
    // overload keeps a failed look-up from throwing.
    if (!prefs && std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        diag_warn(preferences_target, "설정 파일을 읽을 수 없어 기본값으로 시작합니다; 다음 저장 때 옆으로 옮겨집니다",
                  {{"path", path.string()}});
    return std::make_shared<JsonPreferencesStore>(std::move(path), std::move(prefs).value_or(Prefs{}),
                                                  std::move(environment));
}

JsonPreferencesStore::JsonPreferencesStore(std::filesystem::path path, Prefs prefs, EnvironmentReader environment)
    : path_(std::move(path)), environment_(std::move(environment)), prefs_(std::move(prefs))
{
}

Prefs JsonPreferencesStore::prefs() const
{
    std::shared_lock lock(mutex_);
    return prefs_;
}

// Takes no lock, because update calls it while holding mutex_ exclusively and the mutex is not
// recursive.
Status JsonPreferencesStore::save_prefs(Prefs const& prefs) const { return save_prefs_file(path_, prefs); }

Status JsonPreferencesStore::update(std::function<void(Prefs&)> const& change)
{
    // Held across the file write, so getters wait for it too. The change must not call back into
    // this store's locking methods, or it would deadlock.
    std::unique_lock lock(mutex_);
    Prefs changed = prefs_;
    change(changed);
    TRY(save_prefs(changed));
    prefs_ = std::move(changed);
    return {};
}

std::optional<std::string> JsonPreferencesStore::system_locale() const
{
    // LANGUAGE is a list ("ko:en"); the others name one locale.
    if (char const* languages = environment_("LANGUAGE")) {
        std::string_view const list(languages);
        // Only the entry before the first colon is tried: "ko:en" gives "ko". An empty or "C"
        // entry falls through to the variables below.
        if (auto language = language_of(list.substr(0, list.find(':'))))
            return language;
    }
    for (char const* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (char const* value = environment_(name)) {
            if (auto language = language_of(value))
                return language;
        }
    }
    return std::nullopt;
}

StoredPersonalization JsonPreferencesStore::personalization() const
{
    std::shared_lock lock(mutex_);
    return prefs_.personalization;
}

Status JsonPreferencesStore::set_personalization(StoredPersonalization const& personalization)
{
    // Checked before the lock is taken, so a refused size reaches neither the file nor memory.
    if (!is_allowed_font_size(personalization.editor_font_size_px))
        return std::unexpected(AppError::ado_bad_request("personalization.fontSize"));
    return update([&](Prefs& prefs) { prefs.personalization = personalization; });
}

bool JsonPreferencesStore::cache_enabled() const
{
    std::shared_lock lock(mutex_);
    return prefs_.cache_enabled;
}

Status JsonPreferencesStore::set_cache_enabled(bool enabled)
{
    return update([&](Prefs& prefs) { prefs.cache_enabled = enabled; });
}

std::optional<std::uint64_t> JsonPreferencesStore::poll_interval_secs() const
{
    std::shared_lock lock(mutex_);
    return prefs_.poll_interval_secs;
}

Status JsonPreferencesStore::set_poll_interval_secs(std::optional<std::uint64_t> seconds)
{
    return update([&](Prefs& prefs) { prefs.poll_interval_secs = seconds; });
}

std::vector<WatchTargetPref> JsonPreferencesStore::watch_targets() const
{
    std::shared_lock lock(mutex_);
    return prefs_.watch_targets;
}

Status JsonPreferencesStore::set_watch_targets(std::vector<WatchTargetPref> const& targets)
{
    return update([&](Prefs& prefs) { prefs.watch_targets = targets; });
}

} // namespace brinkel::cache
