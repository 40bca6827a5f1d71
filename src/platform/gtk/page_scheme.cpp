/*
 * Answers the web view's requests for the application's own scheme from the page source, without a
 * network server. Registration hands WebKit a callback, which reduces the address to a path and
 * query, asks the page source for that target and sends the result back with its headers.
 * Addresses that do not parse or name another host get the same empty 404 as targets the source
 * does not have.
 */
#include "platform/gtk/page_scheme.hpp"

#include <string>

#include <libsoup/soup.h>
#include "support/start_timeline.hpp"

namespace brinkel::platform {

namespace {

constexpr char const* page_host = "app";

void finish(WebKitURISchemeRequest* request, int status, std::string body, std::string const& content_type,
            std::string const* policy)
{
    auto size = static_cast<gint64>(body.size());
    // GBytes releases its data with g_free, so it needs a GLib-allocated copy; the string's own
    // buffer is gone once this function returns.
    GBytes* bytes = g_bytes_new_take(g_memdup2(body.data(), body.size()), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!content_type.empty()) {
        // WebKit wants the bare media type; the parameters stay in the header.
        std::string const media_type = content_type.substr(0, content_type.find(';'));
        webkit_uri_scheme_response_set_content_type(response, media_type.c_str());
        soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    }
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    if (policy != nullptr)
        soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
    // The response takes over the headers.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request and the stream hold their own references to what they still need, so only the
    // local ones are dropped here.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// "/index.html?view=tray" from "brinkel://app/index.html?view=tray"; none for another host.
std::optional<std::string> request_target(char const* uri_text)
{
    // The encoded flag keeps percent escapes as written, so the page source receives the path and
    // query undecoded.
    GUri* uri = g_uri_parse(uri_text, G_URI_FLAGS_ENCODED, nullptr);
    if (uri == nullptr)
        return std::nullopt;
    std::optional<std::string> target;
    char const* host = g_uri_get_host(uri);
    // GLib reports a missing port as -1, so an address with any explicit port is turned away, as
    // is one with user information.
    if (host != nullptr && std::string_view(host) == page_host && g_uri_get_userinfo(uri) == nullptr
        && g_uri_get_port(uri) == -1) {
        char const* path = g_uri_get_path(uri);
        target = (path != nullptr && *path != '\0') ? path : "/";
        if (char const* query = g_uri_get_query(uri))
            target->append("?").append(query);
    }
    g_uri_unref(uri);
    return target;
}

void serve(WebKitURISchemeRequest* request, gpointer data)
{
    auto const& pages = *static_cast<PageSource const*>(data);
#ifdef BRINKEL_TEST_HOOKS
    mark_start_step(std::string("served ") + webkit_uri_scheme_request_get_uri(request));
#endif
    auto target = request_target(webkit_uri_scheme_request_get_uri(request));
    if (!target)
        return finish(request, 404, {}, "text/plain", nullptr);
    // WebKit reads the bytes in-process: expanded, nothing to gain from the stored form.
    auto served = pages.serve(*target, BodyCoding::identity);
    if (!served)
        return finish(request, 404, {}, "text/plain", nullptr);
    // Only pages carry the content security policy, built for this shell's origin; scripts, styles
    // and other files go out without it.
    if (served->is_page) {
        std::string const policy = pages.content_security_policy(gtk_page_origin_text);
        return finish(request, 200, std::move(served->body), served->content_type, &policy);
    }
    finish(request, 200, std::move(served->body), served->content_type, nullptr);
}

} // namespace

void register_page_scheme(WebKitWebContext* context, PageSource const& pages)
{
    std::string const scheme(gtk_page_scheme);
    // WebKit keeps the bare pointer with no destroy callback, so the page source must outlive the
    // context's use of the scheme. The const_cast only fits the gpointer parameter; serve reads it
    // back as const.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<PageSource*>(&pages), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure, so the page is a secure context; CORS-enabled, so module scripts load from it.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace brinkel::platform
