#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/program_modules.hpp"
#include "domain/notifier.hpp"
#include "domain/secret_store.hpp"
#include "infrastructure/auth/entra_pkce/url_opener.hpp"
#include "infrastructure/http/http_downloader.hpp"
#include "infrastructure/http/http_transport.hpp"
#include "support/result.hpp"

namespace brinkel {

template <class Interface>
class ForwardingTo : public Interface {
protected:
    // The service that does the work, or why there is none.
    virtual Result<Interface*> target() = 0;
};

// How a call of `Interface` is handed on to `target()`. C++ cannot override methods it does
// not name, so each interface a module serves has one specialisation here, a line a method.
template <class Interface>
class Forwarding;

template <>
class Forwarding<http::HttpTransport> : public ForwardingTo<http::HttpTransport> {
public:
    Result<http::HttpResponse> send(http::HttpRequest request) override { return TRY(target())->send(std::move(request)); }
};

template <>
class Forwarding<http::HttpDownloader> : public ForwardingTo<http::HttpDownloader> {
public:
    Result<http::HttpDownload> download(http::HttpRequest request, http::DownloadChunkObserver const& on_chunk) override
    {
        return TRY(target())->download(std::move(request), on_chunk);
    }
};

template <>
class Forwarding<SecretStore> : public ForwardingTo<SecretStore> {
public:
    Result<std::optional<std::string>> get_secret(std::string_view key) override { return TRY(target())->get_secret(key); }
    Status set_secret(std::string_view key, std::string_view value) override { return TRY(target())->set_secret(key, value); }
    Status delete_secret(std::string_view key) override { return TRY(target())->delete_secret(key); }
};

template <>
class Forwarding<auth::UrlOpener> : public ForwardingTo<auth::UrlOpener> {
public:
    Status open_url(std::string_view url) override { return TRY(target())->open_url(url); }
};

template <>
class Forwarding<Notifier> : public ForwardingTo<Notifier> {
public:
    Status show_notification(std::string_view title, std::string_view body) override
    {
        return TRY(target())->show_notification(title, body);
    }
};

template <class Interface>
using ServiceMaker = std::function<Result<std::shared_ptr<Interface>>()>;

// A service made the first time it is used. Making happens once: later uses get the same
// object, or the same failure.
template <class Interface>
class LazyService final : public Forwarding<Interface> {
public:
    explicit LazyService(ServiceMaker<Interface> make) : make_(std::move(make)) { }

private:
    Result<Interface*> target() override
    {
        std::call_once(once_, [this] {
            made_ = make_();
            make_ = nullptr; // what it holds is needed no more
        });
        if (!made_)
            return std::unexpected(made_.error());
        return made_->get();
    }

    std::once_flag once_;
    ServiceMaker<Interface> make_;
    Result<std::shared_ptr<Interface>> made_;
};

// The service that `factory` of a module's table makes from `arguments`, loading the module
// when the service is first used.
template <class Table, class Interface, class... Parameters, class... Arguments>
std::shared_ptr<Interface> lazy_module_service(Result<std::shared_ptr<Interface>> (*Table::*factory)(Parameters...),
                                               Arguments... arguments)
{
    return std::make_shared<LazyService<Interface>>(
        [factory, ... arguments = std::move(arguments)]() mutable -> Result<std::shared_ptr<Interface>> {
            Table const* table = TRY(program_module_table<Table>());
            auto made = TRY((table->*factory)(std::move(arguments)...));
            if (!made)
                return std::unexpected(AppError::internal("the " + std::string(Table::identity.name) + " module made nothing"));
            return made;
        });
}

} // namespace brinkel
