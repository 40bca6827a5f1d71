#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "application/usecase/app_handle.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/product_identity.hpp"
#include "domain/secret_store.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/json_preferences_store.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "polling/polling_state.hpp"

namespace brinkel {

inline constexpr std::string_view setup_target = "brinkel_lib";

struct SetupInputs {
    // The identifier of the compiled configuration.
    std::string_view configured_identifier = app_identifier;
    cache::EnvironmentReader environment = cache::read_process_environment;
    // Tests keep the user's keyring out of it; null takes the Secret Service.
    std::shared_ptr<SecretStore> secrets;
};

// Every long-lived object of the back end, made once by `setup` and kept until the
// process ends.
struct BackEnd {
    std::shared_ptr<http::HttpTransport> transport;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<cache::JsonPreferencesStore> preferences;
    std::shared_ptr<cache::CacheManager> cache;
    AppState state;
    PollingState polling;
};

// Builds the back end in its fixed order once the windows exist, and applies the stored
// theme through `app`. A failure carries the text that ends start-up; before the identifier
// check passes nothing is created or touched.
std::expected<std::unique_ptr<BackEnd>, std::string> setup(SetupInputs const& inputs, AppHandle& app);

} // namespace brinkel
