#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/dispatcher.hpp"

typedef struct _JSCValue JSCValue;

namespace brinkel::platform {

// The message handler, window.webkit.messageHandlers.<name>, exists only in this script world.
inline constexpr std::string_view bridge_message_handler = "brinkel";
inline constexpr std::string_view bridge_script_world = "brinkel-bridge";

// The user script, in the page's world, that installs window.__BRINKEL_BRIDGE__ before any
// page script runs.
std::string_view bridge_page_script();

// The user script, in the bridge's world of the top frame, that carries the page's calls to
// the message handler and the shell's answers and events (evaluated in that world) to the page.
std::string_view bridge_world_script();

// `text` as a double-quoted script string literal that evaluates to the same text. Nothing in
// it can end the literal or a surrounding <script> element, and invalid UTF-8 becomes U+FFFD.
std::string script_string_literal(std::string_view text);

// Both run in the bridge's world. Settles the page's call `id` with the reply; the JSON text
// only ever travels as a string literal that the page parses, never as script.
std::string answer_script(std::uint64_t id, IpcReply const& reply);

// The bytes of a string the page posted, all of them: read as a C string, one with a NUL
// character would end there and whatever the page put after it would go unread.
std::string posted_string_bytes(JSCValue* value);

// Hands the event to the page's listeners of `name`.
std::string event_script(std::string_view name, std::string_view json_text);

} // namespace brinkel::platform
