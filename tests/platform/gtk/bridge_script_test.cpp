/*
 * Runs the bridge scripts in a bare JavaScriptCore context on top of a small JavaScript model of a
 * browser. Page code calls invoke or listen in the page world; a call crosses to the bridge world
 * as a document event and ends up in the global array posted. The test then plays the shell by
 * running answer or event scripts in the bridge world, and the page's callbacks collect what
 * arrives in the array seen. The same engine also evaluates generated string literals and converts
 * posted strings, so those helpers are checked against real JavaScript behaviour.
 */
#include "platform/gtk/bridge_script.hpp"
#include "platform/shell/ipc_message.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

namespace brinkel::platform {
namespace {

// Just enough of a browser for the two bridge scripts: frames whose page world and bridge world
// share a location and a document, events dispatched on that document that run the listeners
// of both worlds at once, in the order they were added, and a message handler that records
// what reaches the shell.
constexpr std::string_view browser_model = R"js(
var posted = [], seen = [];
class CustomEvent {
  constructor(type, init = {}) {
    this.type = type;
    this.detail = init.detail === undefined ? null : init.detail;
    this.cancelable = init.cancelable === true;
    this.defaultPrevented = false;
    this.stopped = false;
  }
  preventDefault() { if (this.cancelable) this.defaultPrevented = true; }
  stopImmediatePropagation() { this.stopped = true; }
}
const makeFrame = (protocol, host, parent) => {
  const location = { protocol, host };
  const dom = { listeners: [] };
  const document = {
    dispatchEvent(event) {
      for (const listener of [...dom.listeners]) if (!event.stopped && listener.type === event.type) listener.fn(event);
      return !event.defaultPrevented;
    },
  };
  const addEventListener = (type, fn) => dom.listeners.push({ type, fn });
  const page = { location, document, addEventListener };
  page.top = parent ? parent.page.top : page;
  const world = { location, document, addEventListener, top: parent ? parent.world.top : null,
    webkit: { messageHandlers: { brinkel: { postMessage(message) { posted.push(message); } } } } };
  world.top = world.top || world;
  return { page, world, dom };
};
// Runs a script with `window`, `location` and `document` of one world of a frame.
const runIn = (world, source) =>
  new Function("window", "location", "document", source)(world, world.location, world.document);
var top = makeFrame("brinkel:", "app");
)js";

// Owns one context with the browser model loaded. Globals such as posted, seen and top live as
// long as the engine, so a test builds up state over several calls and a new engine is the way to
// start afresh.
class ScriptEngine {
public:
    ScriptEngine() : context_(jsc_context_new()) { run(std::string(browser_model)); }
    ~ScriptEngine() { g_object_unref(context_); }
    // A copy would release the same context reference twice.
    ScriptEngine(ScriptEngine const&) = delete;
    ScriptEngine& operator=(ScriptEngine const&) = delete;

    // The value of the script as JSON text, or the text of the exception it threw.
    std::string json(std::string const& script) { return text("JSON.stringify(" + script + ")"); }

    std::string text(std::string const& script)
    {
        // The length is given explicitly, so the script is not measured up to its first NUL.
        JSCValue* value = jsc_context_evaluate(context_, script.c_str(), static_cast<gssize>(script.size()));
        std::string out;
        // The exception has to be looked at before the value: a script that threw gives an
        // undefined value, which run would take for success. Clearing it keeps it out of the next
        // evaluation.
        if (JSCException* exception = jsc_context_get_exception(context_)) {
            out = std::string("exception: ") + jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_);
        } else if (jsc_value_is_undefined(value)) {
            out = "undefined";
        } else {
            // This is a C string, so whatever follows a NUL character is lost here; posted takes
            // the other route, through posted_string_bytes, to keep it.
            char* raw = jsc_value_to_string(value);
            out = raw;
            g_free(raw);
        }
        g_object_unref(value);
        return out;
    }

    // The added "void 0" makes a script that succeeds end as undefined, so an exception shows up
    // as differing text. ASSERT_EQ leaves this function only, and the calling test goes on.
    void run(std::string const& script) { ASSERT_EQ(text(script + ";void 0"), "undefined") << script; }

    // The string the script gives, as the shell takes a posted message's body.
    std::string posted(std::string const& script)
    {
        JSCValue* value = jsc_context_evaluate(context_, script.c_str(), static_cast<gssize>(script.size()));
        std::string out = posted_string_bytes(value);
        g_object_unref(value);
        return out;
    }

    // Runs `source` in one world ("page" or "world") of the frame that `frame` names.
    void run_in(std::string const& frame, std::string const& world, std::string_view source)
    {
        // The JSON dump turns the source into a JavaScript string literal, so its quotes and line
        // breaks survive the trip into runIn. The frame is pasted in as an expression and must
        // name a global such as "top" or "other".
        run("runIn(" + frame + "." + world + ", " + nlohmann::json(std::string(source)).dump() + ")");
    }

    // Installs both scripts in a frame, as the shell does at each document start.
    void install(std::string const& frame = "top")
    {
        // In this order the page's side exists before the bridge world listens; a test that needs
        // the time in between runs the two scripts by hand.
        run_in(frame, "page", bridge_page_script());
        run_in(frame, "world", bridge_world_script());
    }

    // Answers and events enter through the bridge world of the top frame and reach the page from
    // there.
    void shell_runs(std::string const& script) { run_in("top", "world", script); }

private:
    JSCContext* context_;
};

TEST(PostedStringBytes, KeepsWhatFollowsANulCharacter)
{
    ScriptEngine engine;
    std::string const first = R"({"cmd":"app_info","args":{}})";
    std::string const second = R"({"cmd":"logout","args":{}})";
    std::string const body = engine.posted("'" + first + "' + String.fromCharCode(0) + '" + second + "'");
    EXPECT_EQ(body, first + '\0' + second);
    // Cut at the NUL, the body would read as a well-formed app_info call; kept whole, it is
    // refused.
    EXPECT_FALSE(read_ipc_message(body).has_value());
    EXPECT_EQ(engine.posted("'한국어'"), "한국어");
}

TEST(ScriptStringLiteral, EvaluatesToTheSameTextAndCannotEndAScript)
{
    struct Row {
        std::string_view name;
        std::string text;
        std::string expected; // what the engine reads; the input itself when empty
    };
    // In broken UTF-8 each bad byte becomes its own U+FFFD: the cut sequence e2 80 gives two, the
    // encoded surrogate ed a0 80 gives three, and f4 90 80 80, which lies above U+10FFFF, gives
    // four. Such rows must state their expected text, because the JSON dump below throws on
    // invalid UTF-8.
    Row const rows[] = {
        {"plain", "hello", ""},
        {"quotes and backslashes", R"(a"b'c\d`e)", ""},
        {"control characters", std::string("tab\tline\nreturn\r nul") + '\0' + "\x1f\x7f", ""},
        {"line and paragraph separators", "a\u2028b\u2029c", ""},
        {"markup", "</script><!-- <script>alert(1)</script> & -->", ""},
        {"template and interpolation", "`${alert(1)}`", ""},
        {"Korean", "허용되지 않은 창입니다", ""},
        {"JSON with a separator inside a string", R"({"t":"x)" "\u2028" R"(</script>"})", ""},
        {"a stray byte and a cut sequence", "a\xff" "b\xe2\x80", "a\uFFFDb\uFFFD\uFFFD"},
        {"an overlong slash and a surrogate", "\xc0\xaf|\xed\xa0\x80", "\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD"},
        {"four-byte characters", "\xf0\x9f\x98\x80 \xf4\x90\x80\x80", "\U0001F600 \uFFFD\uFFFD\uFFFD\uFFFD"},
        {"empty", "", ""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        std::string const literal = script_string_literal(row.text);
        // None of these may stand raw in the literal: an angle bracket could form a closing script
        // tag or a comment opener, and a line break would end the literal early.
        for (char forbidden : {'<', '>', '\n', '\r', '\0', '`', '\''})
            EXPECT_EQ(literal.find(forbidden), std::string::npos) << "contains byte " << int(forbidden);
        EXPECT_EQ(literal.find("\u2028"), std::string::npos);
        EXPECT_EQ(literal.find("\u2029"), std::string::npos);
        // A JSON string literal is also a script string literal: an independent reference.
        std::string const expected = nlohmann::json(row.expected.empty() ? row.text : row.expected).dump();
        ScriptEngine engine;
        // The comparison happens inside the engine, because reading the value back through text
        // would cut the row that contains a NUL.
        EXPECT_EQ(engine.text(literal + " === " + expected), "true");
    }
}

TEST(ScriptStringLiteral, KoreanTextSurvivesUnescaped)
{
    ScriptEngine engine;
    EXPECT_EQ(engine.text(script_string_literal("창 " "\u2028" " 열기")), "창 \u2028 열기");
}

TEST(BridgeScript, CallsMadeBeforeTheBridgesWorldListensAreCarriedInOrderAndAnswersSettleThem)
{
    ScriptEngine engine;
    // The bridge world's script is held back here, so the first two calls have nobody to take them
    // and must wait in the page.
    engine.run_in("top", "page", bridge_page_script());
    // Calls from the first page script, before the bridge's world listens.
    engine.run("const b = top.page.__BRINKEL_BRIDGE__;"
               "b.invoke('echo', JSON.stringify({ text: 'x' })).then(v => seen.push(['ok', v]), e => seen.push(['err', e]));"
               "b.invoke('missing', '{}').then(v => seen.push(['ok', v]), e => seen.push(['err', e]));");
    EXPECT_EQ(engine.json("posted"), "[]");
    engine.run_in("top", "world", bridge_world_script());
    engine.run("b.invoke('noargs').then(v => seen.push(['ok', v]));");
    // Each message is a pair of id and call text. The ids count up from 1 in the order of the
    // invoke calls, and a call without arguments sends an empty object.
    EXPECT_EQ(engine.json("posted"),
              R"([[1,"{\"cmd\":\"echo\",\"args\":{\"text\":\"x\"}}"],[2,"{\"cmd\":\"missing\",\"args\":{}}"],[3,"{\"cmd\":\"noargs\",\"args\":{}}"]])");

    // The answers come in reverse order, so only matching by id can settle the right promise. The
    // second answer for 1 and the answer for the unknown id 99 must change nothing.
    engine.shell_runs(answer_script(2, IpcReply{false, R"("Command missing not found")"}));
    engine.shell_runs(answer_script(1, IpcReply{true, R"({"text":"a:)" "\u2028" R"(</script>"})"}));
    engine.shell_runs(answer_script(1, IpcReply{true, R"("a second answer is ignored")"}));
    engine.shell_runs(answer_script(99, IpcReply{true, "1"}));
    // The entries follow the order of the answers: call 2 was rejected first, then call 1 was
    // fulfilled.
    EXPECT_EQ(engine.json("seen"),
              R"([["err","Command missing not found"],["ok",{"text":"a:)" "\u2028" R"(</script>"}]])");
}

TEST(BridgeScript, BadArgumentsRejectWithoutPosting)
{
    ScriptEngine engine;
    engine.install();
    // The failure has to arrive through the promise; a direct throw would leave the script with an
    // exception and fail run.
    engine.run("top.page.__BRINKEL_BRIDGE__.invoke('echo', '{not json').catch(e => seen.push(e instanceof SyntaxError))");
    EXPECT_EQ(engine.json("seen"), "[true]");
    EXPECT_EQ(engine.json("posted"), "[]");
}

TEST(BridgeScript, EventsReachTheirListenersUntilTheyUnsubscribe)
{
    ScriptEngine engine;
    engine.install();
    engine.run("const b = top.page.__BRINKEL_BRIDGE__;"
               "var stopA = b.listen('tick', p => seen.push(['a', p]));"
               "b.listen('tick', p => seen.push(['b', p]));"
               "b.listen('tick:1', p => seen.push(['colon', p]));"
               "b.listen('other', p => seen.push(['other', p]));");
    engine.shell_runs(event_script("tick", R"({"n":1})"));
    // A payload that is not valid JSON reaches no listener and throws nothing, and the later
    // events still arrive.
    engine.shell_runs(event_script("tick", "{broken"));
    // Both the name and the payload contain a colon, so a wrong split between them would show, as
    // would a delivery to the plain tick listeners.
    engine.shell_runs(event_script("tick:1", "\"1:2\""));
    // The function that listen returned removes that one listener, so the payload 2 reaches b
    // alone.
    engine.run("stopA()");
    engine.shell_runs(event_script("tick", "2"));
    engine.shell_runs(event_script("nobody", "3"));
    EXPECT_EQ(engine.json("seen"), R"([["a",{"n":1}],["b",{"n":1}],["colon","1:2"],["b",2]])");
}

TEST(BridgeScript, ThePageCannotReplaceTheBridge)
{
    ScriptEngine engine;
    engine.install();
    // In sloppy mode a write to a read-only property is silently ignored, so the first assignment
    // can stand outside the try; if it threw, run would fail.
    engine.run("top.page.__BRINKEL_BRIDGE__ = null; try { top.page.__BRINKEL_BRIDGE__.invoke = null; } catch {}");
    EXPECT_EQ(engine.text("typeof top.page.__BRINKEL_BRIDGE__.invoke"), "function");
}

// What a page script dispatches under the bridge's event names goes no further than a call
// would: the shell gets only calls with an id, and no one else sees the bridge's traffic.
TEST(BridgeScript, OnlyCallsWithAnIdReachTheShellAndTheBridgesEventsStayBetweenItsWorlds)
{
    ScriptEngine engine;
    engine.install();
    // These listeners are added after install, and the model runs listeners in the order they were
    // added, so the bridge's own see each event first and can stop it.
    engine.run("var overheard = [];"
               "top.page.addEventListener('brinkel-bridge-call', e => overheard.push(e.detail));"
               "top.page.addEventListener('brinkel-bridge-deliver', e => overheard.push(e.detail));"
               "const forge = (detail) => top.page.document.dispatchEvent(new CustomEvent('brinkel-bridge-call', { detail, cancelable: true }));"
               "var taken = [forge(':{}'), forge('x:{}'), forge('0:{}'), forge('1.5:{}'), forge(['7', '{}']), forge('{}')];"
               "top.page.__BRINKEL_BRIDGE__.invoke('echo', '{}').then(v => seen.push(v));");
    engine.shell_runs(answer_script(1, IpcReply{true, "5"}));
    // dispatchEvent gives true when no listener cancelled the event, so none of the six was taken
    // as a call: their ids are missing, not a number, zero or a fraction, or the detail is an
    // array or has no colon.
    EXPECT_EQ(engine.json("taken"), "[true,true,true,true,true,true]");
    EXPECT_EQ(engine.json("posted"), R"([[1,"{\"cmd\":\"echo\",\"args\":{}}"]])");
    EXPECT_EQ(engine.json("overheard"), "[]");
    EXPECT_EQ(engine.json("seen"), "[5]");
}

TEST(BridgeScript, NothingReachesTheShellOutsideTheApplicationsTopDocument)
{
    struct Row {
        std::string_view name;
        std::string_view frame; // made by the browser model
    };
    // The first three are top frames whose scheme, host or both are wrong. The last has the right
    // address and is turned away just for lying below another frame.
    Row const rows[] = {
        {"another scheme", "makeFrame('https:', 'app')"},
        {"another host", "makeFrame('brinkel:', 'evil')"},
        {"the loopback address", "makeFrame('http:', '127.0.0.1:1420')"},
        {"a subframe of the application", "makeFrame('brinkel:', 'app', top)"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptEngine engine;
        engine.run("var other = " + std::string(row.frame));
        engine.install("other");
        EXPECT_EQ(engine.text("typeof other.page.__BRINKEL_BRIDGE__ + ' ' + typeof other.world.__BRINKEL_DELIVER__"),
                  "undefined undefined");
        // With no listener on the document, events dispatched there have nothing of the bridge to
        // run.
        EXPECT_EQ(engine.json("other.dom.listeners.length"), "0");
    }
}

} // namespace
} // namespace brinkel::platform
