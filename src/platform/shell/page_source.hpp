#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brinkel::platform {

// The custom scheme and host under which GtkShell serves the pages.
inline constexpr std::string_view gtk_page_scheme = "brinkel";
inline constexpr std::string_view gtk_page_origin_text = "brinkel://app";

// The form of an asset's bytes: what a client takes, and what a body is.
enum class BodyCoding : std::uint8_t { identity, brotli };

// A response of the page origin, ready to send.
struct ServedPage {
    std::string content_type;
    std::string body;
    bool is_page = false; // HTML: sent with the content security policy
    BodyCoding coding = BodyCoding::identity; // brotli: the stored stream, sent as `Content-Encoding: br`
};

// Where the shells' pages come from: the embedded asset table in the program, anything
// else in tests. The shells only add transport and headers.
class PageSource {
public:
    virtual ~PageSource() = default;
    // The answer for a request target (path, maybe with a query); none only when even the
    // page shell is missing. A client that takes `brotli` may get the bytes as stored.
    virtual std::optional<ServedPage> serve(std::string_view target, BodyCoding accepted) const = 0;
    // The policy of a page served from `page_origin` ("http://127.0.0.1:PORT", "brinkel://app").
    virtual std::string content_security_policy(std::string_view page_origin) const = 0;
};

} // namespace brinkel::platform
