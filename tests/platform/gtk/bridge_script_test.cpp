#include "platform/gtk/bridge_script.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

namespace brinkel::platform {
namespace {

// A script engine with just enough of a page around it for the bridge: a location, and a
// message handler that records what the bridge posts.
class ScriptEngine {
public:
    explicit ScriptEngine(std::string_view protocol = "brinkel:", std::string_view host = "app")
        : context_(jsc_context_new())
    {
        run(std::string("var window = globalThis; var posted = []; var seen = [];"
                        "var location = { protocol: '")
            + std::string(protocol) + "', host: '" + std::string(host)
            + "' };"
              "window.webkit = { messageHandlers: { brinkel: { postMessage(m) { posted.push(m); } } } };");
    }
    ~ScriptEngine() { g_object_unref(context_); }
    ScriptEngine(ScriptEngine const&) = delete;
    ScriptEngine& operator=(ScriptEngine const&) = delete;

    // The value of the script as JSON text, or the text of the exception it threw.
    std::string json(std::string const& script) { return text("JSON.stringify(" + script + ")"); }

    std::string text(std::string const& script)
    {
        JSCValue* value = jsc_context_evaluate(context_, script.c_str(), static_cast<gssize>(script.size()));
        std::string out;
        if (JSCException* exception = jsc_context_get_exception(context_)) {
            out = std::string("exception: ") + jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_);
        } else if (jsc_value_is_undefined(value)) {
            out = "undefined";
        } else {
            char* raw = jsc_value_to_string(value);
            out = raw;
            g_free(raw);
        }
        g_object_unref(value);
        return out;
    }

    void run(std::string const& script) { ASSERT_EQ(text(script + ";void 0"), "undefined") << script; }

private:
    JSCContext* context_;
};

TEST(ScriptStringLiteral, EvaluatesToTheSameTextAndCannotEndAScript)
{
    struct Row {
        std::string_view name;
        std::string text;
        std::string expected; // what the engine reads; the input itself when empty
    };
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
        for (char forbidden : {'<', '>', '\n', '\r', '\0', '`', '\''})
            EXPECT_EQ(literal.find(forbidden), std::string::npos) << "contains byte " << int(forbidden);
        EXPECT_EQ(literal.find("\u2028"), std::string::npos);
        EXPECT_EQ(literal.find("\u2029"), std::string::npos);
        // A JSON string literal is also a script string literal: an independent reference.
        std::string const expected = nlohmann::json(row.expected.empty() ? row.text : row.expected).dump();
        ScriptEngine engine;
        EXPECT_EQ(engine.text(literal + " === " + expected), "true");
    }
}

TEST(ScriptStringLiteral, KoreanTextSurvivesUnescaped)
{
    ScriptEngine engine;
    EXPECT_EQ(engine.text(script_string_literal("창 " "\u2028" " 열기")), "창 \u2028 열기");
}

TEST(BridgeScript, InvokePostsTheCallAndAnswersSettleIt)
{
    ScriptEngine engine;
    engine.run(std::string(bridge_user_script()));
    engine.run("const b = window.__BRINKEL_BRIDGE__;"
               "b.invoke('echo', JSON.stringify({ text: 'x' })).then(v => seen.push(['ok', v]), e => seen.push(['err', e]));"
               "b.invoke('missing', '{}').then(v => seen.push(['ok', v]), e => seen.push(['err', e]));"
               "b.invoke('noargs').then(v => seen.push(['ok', v]));");
    EXPECT_EQ(engine.json("posted"),
              R"([[1,"{\"cmd\":\"echo\",\"args\":{\"text\":\"x\"}}"],[2,"{\"cmd\":\"missing\",\"args\":{}}"],[3,"{\"cmd\":\"noargs\",\"args\":{}}"]])");

    engine.run(answer_script(2, IpcReply{false, R"("Command missing not found")"}));
    engine.run(answer_script(1, IpcReply{true, R"({"text":"a)" "\u2028" R"(</script>"})"}));
    engine.run(answer_script(1, IpcReply{true, R"("a second answer is ignored")"}));
    engine.run(answer_script(99, IpcReply{true, "1"}));
    EXPECT_EQ(engine.json("seen"),
              R"([["err","Command missing not found"],["ok",{"text":"a)" "\u2028" R"(</script>"}]])");
}

TEST(BridgeScript, BadArgumentsRejectWithoutPosting)
{
    ScriptEngine engine;
    engine.run(std::string(bridge_user_script()));
    engine.run("window.__BRINKEL_BRIDGE__.invoke('echo', '{not json').catch(e => seen.push(e instanceof SyntaxError))");
    EXPECT_EQ(engine.json("seen"), "[true]");
    EXPECT_EQ(engine.json("posted"), "[]");
}

TEST(BridgeScript, EventsReachTheirListenersUntilTheyUnsubscribe)
{
    ScriptEngine engine;
    engine.run(std::string(bridge_user_script()));
    engine.run("const b = window.__BRINKEL_BRIDGE__;"
               "var stopA = b.listen('tick', p => seen.push(['a', p]));"
               "b.listen('tick', p => seen.push(['b', p]));"
               "b.listen('other', p => seen.push(['other', p]));");
    engine.run(event_script("tick", R"({"n":1})"));
    engine.run(event_script("tick", "{broken"));
    engine.run("stopA()");
    engine.run(event_script("tick", "2"));
    engine.run(event_script("nobody", "3"));
    EXPECT_EQ(engine.json("seen"), R"([["a",{"n":1}],["b",{"n":1}],["b",2]])");
}

TEST(BridgeScript, ThePageCannotReplaceTheBridge)
{
    ScriptEngine engine;
    engine.run(std::string(bridge_user_script()));
    engine.run("window.__BRINKEL_BRIDGE__ = null; window.__BRINKEL_DELIVER__ = null;"
               "try { window.__BRINKEL_BRIDGE__.invoke = null; } catch {}");
    EXPECT_EQ(engine.text("typeof window.__BRINKEL_BRIDGE__.invoke + ' ' + typeof window.__BRINKEL_DELIVER__.answer"),
              "function function");
}

TEST(BridgeScript, IsNotInstalledOutsideTheApplicationOrigin)
{
    struct Row {
        std::string_view protocol;
        std::string_view host;
    };
    for (auto const& row : {Row{"https:", "app"}, Row{"brinkel:", "evil"}, Row{"http:", "127.0.0.1:1420"}}) {
        SCOPED_TRACE(std::string(row.protocol) + "//" + std::string(row.host));
        ScriptEngine engine(row.protocol, row.host);
        engine.run(std::string(bridge_user_script()));
        EXPECT_EQ(engine.text("typeof window.__BRINKEL_BRIDGE__"), "undefined");
    }
}

} // namespace
} // namespace brinkel::platform
