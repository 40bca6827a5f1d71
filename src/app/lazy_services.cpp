/*
 * Loads the services module on first use and hands out the transport, secret store and URL opener
 * it makes. The forwarding classes ask LazyServices for their service on every call, and its
 * getters run load() first, so whichever call comes first does the loading and later ones reuse
 * answer_ or get the stored failure.
 */
#include "app/lazy_services.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/program_modules.hpp"

namespace brinkel {

LazyServices::LazyServices(ServicesRequest request) : request_(std::move(request)) { }

Status LazyServices::load()
{
    // Concurrent first callers wait here until one has finished, so failure_ and answer_ are
    // complete when read below. A failure is kept and not retried.
    std::call_once(once_, [this] {
        auto entry = load_program_module_entry(services_module_file, services_entry_name, "services");
        if (!entry) {
            failure_ = entry.error();
            return;
        }
        request_.diagnostics = forward_module_diagnostic;
        // The cast checks nothing: ServicesEntry must match the function the module exports. The
        // diagnostics hook is set before this call because the module receives request_ here.
        reinterpret_cast<ServicesEntry>(*entry)(&request_, &answer_);
        // All three services are required; one missing makes every getter fail, even for the two
        // that were made.
        if (!answer_.transport || !answer_.secrets || !answer_.url_opener)
            failure_ = AppError::internal(answer_.error.empty() ? "the services module made nothing" : answer_.error);
    });
    if (failure_)
        return std::unexpected(*failure_);
    return {};
}

Result<std::shared_ptr<http::HttpTransport>> LazyServices::transport()
{
    TRY(load());
    return answer_.transport;
}

Result<std::shared_ptr<SecretStore>> LazyServices::secrets()
{
    TRY(load());
    return answer_.secrets;
}

// Looks only for the file and loads nothing, so a file that exists but cannot be loaded shows up
// first in load().
std::optional<std::string> services_module_missing()
{
    auto const path = program_module_path(services_module_file);
    if (!path)
        return app_error_message(path.error());
    // With an error code exists does not throw; it returns false on failure, so a path that cannot
    // be examined is reported as missing too.
    std::error_code error;
    if (!std::filesystem::exists(*path, error))
        return "the services module could not be loaded: " + path->string() + " is missing";
    return std::nullopt;
}

Result<std::shared_ptr<auth::UrlOpener>> LazyServices::url_opener()
{
    TRY(load());
    return answer_.url_opener;
}

Result<http::HttpResponse> LazyHttpTransport::send(http::HttpRequest request)
{
    auto transport = TRY(services_->transport());
    return transport->send(std::move(request));
}

Result<std::optional<std::string>> LazySecretStore::get_secret(std::string_view key)
{
    auto secrets = TRY(services_->secrets());
    return secrets->get_secret(key);
}

Status LazySecretStore::set_secret(std::string_view key, std::string_view value)
{
    auto secrets = TRY(services_->secrets());
    return secrets->set_secret(key, value);
}

Status LazySecretStore::delete_secret(std::string_view key)
{
    auto secrets = TRY(services_->secrets());
    return secrets->delete_secret(key);
}

Status LazyUrlOpener::open_url(std::string_view url)
{
    auto opener = TRY(services_->url_opener());
    return opener->open_url(url);
}

} // namespace brinkel
