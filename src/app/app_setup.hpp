#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "app/desktop_tray.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/product_identity.hpp"
#include "domain/link_opener.hpp"
#include "domain/notifier.hpp"
#include "domain/secret_store.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/json_preferences_store.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "polling/poll_loop.hpp"
#include "polling/polling_state.hpp"

namespace brinkel {

inline constexpr std::string_view setup_target = "brinkel_lib";

class ShellAppHandle;

struct SetupInputs {
    // The identifier of the compiled configuration.
    std::string_view configured_identifier = app_identifier;
    cache::EnvironmentReader environment = cache::read_process_environment;
    // Tests keep the user's keyring out of it; null takes the Secret Service.
    std::shared_ptr<SecretStore> secrets;
    // Tests record notifications here; null takes the desktop's notification service.
    std::shared_ptr<Notifier> notifier;
    // The desktop whose tray, badge and global shortcut setup installs; null: none of them.
    ShellAppHandle* desktop = nullptr;
};

// Every long-lived object of the back end, made once by `setup` and kept until the
// process ends.
struct BackEnd {
    std::shared_ptr<http::HttpTransport> transport;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<cache::JsonPreferencesStore> preferences;
    std::shared_ptr<cache::CacheManager> cache;
    std::shared_ptr<LinkOpener> link_opener;
    std::shared_ptr<TrayPreferences> tray_preferences; // null without a desktop
    AppState state;
    PollingState polling;
    std::shared_ptr<BuildWatcher> build_watcher;
    // Last, so that it stops before anything it uses goes away.
    std::unique_ptr<PollLoopTask> poll_loop;
};

// Builds the back end in its fixed order once the windows exist, applies the stored theme
// through `app` and starts the poll loop, which sends its events through `app` until it is
// stopped (`poll_loop`), so `app` must outlive that. A failure carries the text that ends start-up; before the identifier
// check passes nothing is created or touched.
std::expected<std::unique_ptr<BackEnd>, std::string> setup(SetupInputs const& inputs, AppHandle& app);

} // namespace brinkel
