#pragma once
#include <span>
#include <string>
#include <string_view>

namespace brinkel {

// The page origins of the two shells.
inline constexpr std::string_view gtk_page_origin = "brinkel://app";

// The policy of every page served from `page_origin` (for the loopback shell
// "http://127.0.0.1:PORT"): the page may talk to its own origin, which carries the IPC bridge,
// and to the Azure DevOps services the back end uses. `hash_sources` join script-src.
std::string content_security_policy(std::string_view page_origin, std::span<std::string_view const> hash_sources);

// content_security_policy with the hash sources of the embedded scripts.
std::string page_content_security_policy(std::string_view page_origin);

} // namespace brinkel
