/*
 * Builds the services behind their interfaces and exports the factories as one constant table of
 * function pointers. The program finds the table by its symbol, checks the header and then calls
 * through the pointers. Each factory does its work inside `run_module_factory`, under the module's
 * name.
 */
#include <memory>
#include <string>
#include <utility>

#include "app/module_api/services_module.hpp"
#include "infrastructure/auth/entra_pkce/system_url_opener.hpp"
#include "infrastructure/auth/secret_service_store.hpp"
#include "infrastructure/http/curl_transport.hpp"
#include "infrastructure/notifications/libnotify_notifier.hpp"
#include "support/module_table.hpp"

using namespace brinkel;

namespace {

constexpr std::string_view module_name = ServicesModuleTable::identity.name;

Result<std::shared_ptr<http::HttpTransport>> make_transport(http::CurlTransportOptions options)
{
    // The lambda takes the parameters by reference and moves out of them, so it must run before
    // the factory returns, and only once.
    return run_module_factory(module_name, [&]() -> Result<std::shared_ptr<http::HttpTransport>> {
        // TRY leaves the lambda, not the factory, so a failed create reaches `run_module_factory`
        // as its result.
        return TRY(http::CurlTransport::create(std::move(options)));
    });
}

Result<std::shared_ptr<SecretStore>> make_secret_store(std::string user_name, std::string service_prefix)
{
    return run_module_factory(module_name, [&]() -> Result<std::shared_ptr<SecretStore>> {
        return auth::new_secret_service_credential_store(std::move(user_name), std::move(service_prefix));
    });
}

Result<std::shared_ptr<auth::UrlOpener>> make_url_opener()
{
    return run_module_factory(module_name, []() -> Result<std::shared_ptr<auth::UrlOpener>> {
        return std::make_shared<auth::SystemUrlOpener>();
    });
}

Result<std::shared_ptr<Notifier>> make_notifier(std::string app_name)
{
    return run_module_factory(module_name, [&]() -> Result<std::shared_ptr<Notifier>> {
        return TRY(notifications::LibnotifyNotifier::create(app_name));
    });
}

Result<std::shared_ptr<http::HttpDownloader>> make_downloader(http::CurlTransportOptions options)
{
    return run_module_factory(module_name, [&]() -> Result<std::shared_ptr<http::HttpDownloader>> {
        // The same class as in `make_transport`, created by a call of its own and handed out as a
        // downloader.
        return TRY(http::CurlTransport::create(std::move(options)));
    });
}

} // namespace

// C linkage keeps the symbol's name unmangled and gives the constant external linkage; default
// visibility keeps it findable by dlsym in a build that hides symbols.
extern "C" [[gnu::visibility("default")]] ServicesModuleTable const brinkel_module_table{
    .header = module_table_header<ServicesModuleTable>(),
    .make_transport = &make_transport,
    .make_secret_store = &make_secret_store,
    .make_url_opener = &make_url_opener,
    .make_notifier = &make_notifier,
    .make_downloader = &make_downloader,
};
