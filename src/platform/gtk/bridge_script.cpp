#include "platform/gtk/bridge_script.hpp"

#include <fmt/format.h>
#include <jsc/jsc.h>

namespace brinkel::platform {

namespace {

// Runs in the page's own world before any page script: it defines the page's bridge as a
// non-writable global. The two worlds share the document, and talk through events dispatched on
// it: a dispatch runs every world's listeners at once, where a message port's message would
// travel through another process and back. Only strings cross, so neither world ever holds an
// object of the other. A call the bridge's world takes is cancelled by it; one that nobody took
// waits for that world to say it is ready.
constexpr std::string_view page_source = R"js((() => {
  if (location.protocol !== "brinkel:" || location.host !== "app" || window.top !== window
      || "__BRINKEL_BRIDGE__" in window) return;
  const pending = new Map();
  const listeners = new Map();
  const waiting = [];
  let nextId = 1;
  const parse = JSON.parse.bind(JSON);
  // Taken now, before any page script could replace them.
  const dispatch = document.dispatchEvent.bind(document);
  const Custom = CustomEvent;
  const offer = (text) => !dispatch(new Custom("brinkel-bridge-call", { detail: text, cancelable: true }));
  const send = (text) => {
    if (waiting.length > 0 || !offer(text)) waiting.push(text);
  };
  const invoke = (cmd, argsJson) => new Promise((resolve, reject) => {
    let body;
    try {
      const args = argsJson === undefined || argsJson === null ? {} : JSON.parse(String(argsJson));
      body = JSON.stringify({ cmd: String(cmd), args });
    } catch (error) {
      reject(error);
      return;
    }
    const id = nextId++;
    pending.set(id, { resolve, reject });
    send(id + ":" + body);
  });
  const listen = (name, cb) => {
    const key = String(name);
    let set = listeners.get(key);
    if (!set) listeners.set(key, (set = new Set()));
    const entry = { cb };
    set.add(entry);
    return () => {
      set.delete(entry);
      if (set.size === 0 && listeners.get(key) === set) listeners.delete(key);
    };
  };
  const answer = (id, ok, text) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    let value;
    try {
      value = parse(text);
    } catch (error) {
      call.reject(error);
      return;
    }
    (ok ? call.resolve : call.reject)(value);
  };
  const event = (name, text) => {
    const set = listeners.get(name);
    if (!set) return;
    let payload;
    try {
      payload = parse(text);
    } catch {
      return;
    }
    for (const entry of [...set]) {
      try {
        entry.cb(payload);
      } catch (error) {
        setTimeout(() => { throw error; });
      }
    }
  };
  // "a<1|0><id>:<json>" settles a call, "e<name length>:<name><json>" is an event, "r" says the
  // bridge's world is listening.
  const deliver = (message) => {
    const text = message.detail;
    message.stopImmediatePropagation();
    if (typeof text !== "string") return;
    const colon = text.indexOf(":");
    if (text[0] === "a" && colon > 2) {
      answer(Number(text.slice(2, colon)), text[1] === "1", text.slice(colon + 1));
    } else if (text[0] === "e" && colon > 1) {
      const length = Number(text.slice(1, colon));
      event(text.substr(colon + 1, length), text.slice(colon + 1 + length));
    } else if (text === "r") {
      while (waiting.length > 0 && offer(waiting[0])) waiting.shift();
    }
  };
  window.addEventListener("brinkel-bridge-deliver", deliver, true);
  const fixed = { configurable: false, enumerable: false, writable: false };
  Object.defineProperty(window, "__BRINKEL_BRIDGE__", { ...fixed, value: Object.freeze({ invoke, listen }) });
})();
)js";

// Runs in the shell's own script world, which page scripts and subframes cannot reach: only
// it sees the message handler, and it forwards calls only while it is the top document of
// the application origin. The shell's answers and events are evaluated here and passed on.
constexpr std::string_view world_source = R"js((() => {
  const own = () => window.top === window && location.protocol === "brinkel:" && location.host === "app";
  if (!own() || "__BRINKEL_DELIVER__" in window) return;
  const channel = window.webkit.messageHandlers.brinkel;
  const post = channel.postMessage.bind(channel);
  const dispatch = document.dispatchEvent.bind(document);
  window.addEventListener("brinkel-bridge-call", (call) => {
    const text = call.detail;
    call.stopImmediatePropagation();
    if (!own() || typeof text !== "string") return;
    const colon = text.indexOf(":");
    const id = Number(text.slice(0, colon));
    if (colon < 1 || !Number.isSafeInteger(id) || id < 1) return;
    call.preventDefault();
    post([id, text.slice(colon + 1)]);
  }, true);
  const send = (text) => dispatch(new CustomEvent("brinkel-bridge-deliver", { detail: text }));
  const answer = (id, ok, text) => send("a" + (ok ? "1" : "0") + id + ":" + text);
  const event = (name, text) => send("e" + name.length + ":" + name + text);
  const fixed = { configurable: false, enumerable: false, writable: false };
  Object.defineProperty(window, "__BRINKEL_DELIVER__", { ...fixed, value: Object.freeze({ answer, event }) });
  send("r");
})();
)js";

void append_escape(std::string& out, unsigned code) { fmt::format_to(std::back_inserter(out), "\\u{:04x}", code); }

// The length of the well-formed UTF-8 sequence at `at`, or 0 (overlong forms, surrogates and
// code points past U+10FFFF are not well formed).
std::size_t sequence_length(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char const lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

std::string_view bridge_page_script() { return page_source; }

std::string_view bridge_world_script() { return world_source; }

std::string script_string_literal(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        std::size_t const length = sequence_length(text, i);
        if (length == 0) {
            append_escape(out, 0xFFFD);
            ++i;
            continue;
        }
        if (length > 1) {
            std::string_view const sequence = text.substr(i, length);
            // U+2028 and U+2029 end a line in older script grammars.
            if (sequence == "\u2028" || sequence == "\u2029")
                append_escape(out, sequence == "\u2028" ? 0x2028 : 0x2029);
            else
                out.append(sequence);
            i += length;
            continue;
        }
        auto const byte = static_cast<unsigned char>(text[i++]);
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '<':
        case '>':
        case '&':
        case '\'':
        case '`':
        case 0x7F:
            append_escape(out, byte);
            break;
        default:
            if (byte < 0x20)
                append_escape(out, byte);
            else
                out += static_cast<char>(byte);
        }
    }
    out += '"';
    return out;
}

std::string answer_script(std::uint64_t id, IpcReply const& reply)
{
    return fmt::format("window.__BRINKEL_DELIVER__.answer({}, {}, {});", id, reply.ok ? "true" : "false",
                       script_string_literal(reply.json));
}

std::string posted_string_bytes(JSCValue* value)
{
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    if (bytes == nullptr)
        return {};
    gsize size = 0;
    auto const* data = static_cast<char const*>(g_bytes_get_data(bytes, &size));
    std::string text(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

std::string event_script(std::string_view name, std::string_view json_text)
{
    return fmt::format("window.__BRINKEL_DELIVER__.event({}, {});", script_string_literal(name),
                       script_string_literal(json_text));
}

} // namespace brinkel::platform
