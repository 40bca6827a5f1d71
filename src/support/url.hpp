#pragma once

// Absolute URLs parsed and written out by the rules of the WHATWG URL Standard, for every
// scheme except "file" and without a base URL: the one parser the program checks addresses
// with, so that a check and the address it lets through can never read the text differently.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brinkel {

struct Url {
    std::string scheme;  // lower case, without the ":"
    std::string username;  // percent-encoded as written out
    std::string password;
    std::optional<std::string> host;  // written-out form: lower-case domain, dotted IPv4, [IPv6]
    std::optional<std::uint16_t> port;  // none for the scheme's default port
    bool has_opaque_path = false;  // "mailto:x": the whole path is path.front()
    std::vector<std::string> path;  // segments, percent-encoded as written out
    std::optional<std::string> query;  // without the "?"
    std::optional<std::string> fragment;  // without the "#"

    bool is_special() const;
    std::string href() const;
    std::string pathname() const;

    // One more path segment: every byte a segment cannot hold as it is ("/" and "%" too)
    // is percent-encoded, so the text always stays one segment. A URL with an opaque path
    // takes none and answers false, and so does a dot segment (".", "..", "%2e" and the
    // like), which would address another resource.
    [[nodiscard]] bool push_path_segment(std::string_view text);
    // "name=value" after the query so far, joined by "&", form-encoded.
    void append_query_pair(std::string_view name, std::string_view value);

    bool operator==(Url const&) const = default;
};

// The reason is a short English phrase ("invalid port number").
std::expected<Url, std::string> parse_url(std::string_view input);

// The scheme's default port, for the special schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

} // namespace brinkel
