#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "domain/secret_store.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "infrastructure/http/curl_transport.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "support/diagnostics.hpp"

// The HTTP transport, the Secret Service store and the browser opener live in a module that
// the program loads on their first use: libcurl, libsecret and GIO bring some forty libraries
// with them, which a start that answers from memory has no need of. The module keeps its own copies of the
// static libraries it uses; what crosses over is plain interfaces built by the same compiler.
namespace brinkel {

// Beside the program's executable.
inline constexpr std::string_view services_module_file = "brinkel_services.so";
// Raise both together whenever the request or the answer changes shape.
inline constexpr std::string_view services_entry_name = "brinkel_services_v1";
inline constexpr int services_interface_version = 1;

struct ServicesRequest {
    int interface_version = services_interface_version;
    http::CurlTransportOptions transport;
    std::string secret_user_name;
    std::string secret_service_prefix;
    // Where the module's diagnostics go: its own sink slot is not the program's.
    std::function<void(DiagEvent const&)> diagnostics;
};

struct ServicesAnswer {
    std::shared_ptr<http::HttpTransport> transport;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<auth::UrlOpener> url_opener;
    std::string error; // why there are none
};

extern "C" {
using ServicesEntry = void (*)(ServicesRequest* request, ServicesAnswer* answer);
}

} // namespace brinkel
