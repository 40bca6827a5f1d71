#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/page_source.hpp"

namespace brinkel::platform {

// Pages held in memory; an unknown path gets the page shell, as the embedded table does. The
// script has a stored form, answered to clients that take Brotli.
class FakePages final : public PageSource {
public:
    static constexpr std::string_view stored_script = "\x8b\x06\x80" "console.log(1)\x03";

    std::optional<ServedPage> serve(std::string_view target, BodyCoding accepted) const override
    {
        std::string path(target.substr(0, target.find('?')));
        if (path.empty() || path == "/")
            path = "/index.html";
        auto page = pages_.find(path);
        if (page == pages_.end())
            page = pages_.find("/index.html");
        if (page == pages_.end())
            return std::nullopt;
        if (page->first == "/assets/app.js" && accepted == BodyCoding::brotli)
            return ServedPage{"text/javascript", std::string(stored_script), false, BodyCoding::brotli};
        return page->second;
    }

    std::string content_security_policy(std::string_view page_origin) const override
    {
        return "default-src 'self'; connect-src 'self' " + std::string(page_origin);
    }

private:
    std::map<std::string, ServedPage> pages_{
        {"/index.html", {"text/html; charset=utf-8", "<!doctype html><div id=\"root\"></div>", true}},
        {"/assets/app.js", {"text/javascript", "console.log(1)", false}},
    };
};

} // namespace brinkel::platform
