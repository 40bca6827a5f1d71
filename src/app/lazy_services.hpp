#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/services_module.hpp"
#include "domain/secret_store.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "support/result.hpp"

namespace brinkel {

// The HTTP transport and the Secret Service store, made by the services module the first
// time either is needed. Loading happens once: later uses get the same objects, or the same
// failure.
class LazyServices {
public:
    explicit LazyServices(ServicesRequest request);
    LazyServices(LazyServices const&) = delete;
    LazyServices& operator=(LazyServices const&) = delete;

    Result<std::shared_ptr<http::HttpTransport>> transport();
    Result<std::shared_ptr<SecretStore>> secrets();
    Result<std::shared_ptr<auth::UrlOpener>> url_opener();

private:
    Status load();

    std::once_flag once_;
    ServicesRequest request_;
    ServicesAnswer answer_;
    std::optional<AppError> failure_;
};

// Why the program cannot use the module, when its file is not beside the executable.
std::optional<std::string> services_module_missing();

class LazyHttpTransport final : public http::HttpTransport {
public:
    explicit LazyHttpTransport(std::shared_ptr<LazyServices> services) : services_(std::move(services)) { }
    Result<http::HttpResponse> send(http::HttpRequest request) override;

private:
    std::shared_ptr<LazyServices> services_;
};

class LazySecretStore final : public SecretStore {
public:
    explicit LazySecretStore(std::shared_ptr<LazyServices> services) : services_(std::move(services)) { }
    Result<std::optional<std::string>> get_secret(std::string_view key) override;
    Status set_secret(std::string_view key, std::string_view value) override;
    Status delete_secret(std::string_view key) override;

private:
    std::shared_ptr<LazyServices> services_;
};

class LazyUrlOpener final : public auth::UrlOpener {
public:
    explicit LazyUrlOpener(std::shared_ptr<LazyServices> services) : services_(std::move(services)) { }
    Status open_url(std::string_view url) override;

private:
    std::shared_ptr<LazyServices> services_;
};

} // namespace brinkel
