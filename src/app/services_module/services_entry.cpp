#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/services_module.hpp"
#include "infrastructure/auth/entra_pkce/system_url_opener.hpp"
#include "infrastructure/auth/secret_service_store.hpp"
#include "infrastructure/http/curl_transport.hpp"
#include "support/app_error.hpp"
#include "support/diagnostics.hpp"

using namespace brinkel;

extern "C" [[gnu::visibility("default")]] void brinkel_services_v1(ServicesRequest* request, ServicesAnswer* answer)
{
    // Nothing may unwind into the loader.
    try {
        if (request->interface_version != services_interface_version) {
            answer->error = "the services module does not match the program";
            return;
        }
        if (request->diagnostics)
            install_diag_sink(std::make_shared<ForwardingDiagSink>(std::move(request->diagnostics)));
        auto transport = http::CurlTransport::create(std::move(request->transport));
        if (!transport) {
            // The program wraps it as its own internal error.
            answer->error = transport.error().kind() == AppErrorKind::internal ? std::string(transport.error().text())
                                                                              : app_error_message(transport.error());
            return;
        }
        answer->transport = std::move(*transport);
        answer->secrets = auth::new_secret_service_credential_store(std::move(request->secret_user_name),
                                                                    std::move(request->secret_service_prefix));
        answer->url_opener = std::make_shared<auth::SystemUrlOpener>();
    } catch (std::exception const& failure) {
        answer->error = failure.what();
    } catch (...) {
        answer->error = "the services module failed";
    }
}
