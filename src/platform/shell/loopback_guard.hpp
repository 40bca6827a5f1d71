#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brinkel::platform {

// A page of ours is only ever addressed as 127.0.0.1:PORT or localhost:PORT; any other Host
// is a rebound name, and any Origin but the page's own is another site's script.
bool loopback_host_allowed(std::string_view host, std::uint16_t port);
bool loopback_origin_allowed(std::optional<std::string_view> origin, std::string_view host);

// "Bearer TOKEN", compared in constant time.
bool bearer_token_matches(std::string_view authorization, std::string_view token);

} // namespace brinkel::platform
