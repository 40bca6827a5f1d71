#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "domain/notifier.hpp"
#include "domain/secret_store.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "infrastructure/http/curl_transport.hpp"
#include "infrastructure/http/http_downloader.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "support/module_table.hpp"

// The HTTP transport, the Secret Service store, the browser opener and the notifier live in a module that
// the program loads on their first use: libcurl, libsecret, libnotify and GIO bring some forty libraries
// with them, which a start that answers from memory has no need of.
namespace brinkel {

struct ServicesModuleTable {
    static constexpr ModuleIdentity identity{"brinkel_services.so", "services", 4};

    ModuleTableHeader header;
    Result<std::shared_ptr<http::HttpTransport>> (*make_transport)(http::CurlTransportOptions options);
    Result<std::shared_ptr<SecretStore>> (*make_secret_store)(std::string user_name, std::string service_prefix);
    Result<std::shared_ptr<auth::UrlOpener>> (*make_url_opener)();
    Result<std::shared_ptr<Notifier>> (*make_notifier)(std::string app_name);
    Result<std::shared_ptr<http::HttpDownloader>> (*make_downloader)(http::CurlTransportOptions options);
};

} // namespace brinkel
