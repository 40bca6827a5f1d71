/*
 * Tests the parts of the IPC path that need no server: the bounds put on JSON before it is parsed,
 * the reading of a bridge message, the text of a server-sent event, and the choice of shell from
 * environment variables. Each is a plain function from input to result, so the tests share no
 * state.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/shell/bounded_json.hpp"
#include "platform/shell/event_hub.hpp"
#include "platform/shell/ipc_message.hpp"
#include "platform/shell/shell_choice.hpp"

namespace brinkel::platform {
namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BoundedJson, RefusesNestingPastTheLimitBeforeParsing)
{
    struct Row {
        std::string name;
        std::string text;
        bool exceeds;
        bool parses;
    };
    // The depth is counted on the raw text, so brackets inside strings must not count, and an
    // escaped quote must not be taken for the string's end. The 300 closers must not wrap the
    // count below zero and past the limit; they fail in the parser instead.
    Row const rows[] = {
        {"at the limit", nested(max_ipc_nesting_depth), false, true},
        {"one past", nested(max_ipc_nesting_depth + 1), true, false},
        {"brackets inside a string", "[\"" + std::string(500, '[') + "\"]", false, true},
        {"escaped quote keeps the string open", "[\"\\\"" + std::string(500, '{') + "\"]", false, true},
        {"unbalanced closers", std::string(300, ']'), false, false},
        {"objects count too", std::string(200, '{'), true, false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(json_nesting_exceeds(row.text, max_ipc_nesting_depth), row.exceeds);
        EXPECT_EQ(parse_bounded_json(row.text).has_value(), row.parses);
    }
}

TEST(BoundedJson, RefusesOversizeBodies)
{
    // The text is valid JSON but two bytes over the limit, as the quotes come on top of
    // max_ipc_body_bytes letters, so its size alone gets it refused.
    std::string body = "\"" + std::string(max_ipc_body_bytes, 'a') + "\"";
    EXPECT_FALSE(parse_bounded_json(body).has_value());
}

TEST(IpcMessage, ReadsTheBridgeMessage)
{
    auto message = read_ipc_message(R"({"cmd":"list_projects","args":{"org":"a"},"window":"main","id":7})");
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->command, "list_projects");
    EXPECT_EQ(message->arguments, nlohmann::json({{"org", "a"}}));
    EXPECT_EQ(message->window_label, "main");
    EXPECT_EQ(message->id, 7u);

    auto bare = read_ipc_message(R"({"cmd":"app_info","args":null})");
    ASSERT_TRUE(bare.has_value());
    // A null args reads as an empty object, the same as a call with no arguments.
    EXPECT_EQ(bare->arguments, nlohmann::json::object());
    EXPECT_FALSE(bare->window_label.has_value());
}

TEST(IpcMessage, RefusesMalformedMessages)
{
    char const* const rows[] = {
        "not json", "[]", R"({"args":{}})", R"({"cmd":3})", R"({"cmd":"x","args":[1]})",
        R"({"cmd":"x","window":1})", R"({"cmd":"x","id":-1})",
    };
    for (auto const* row : rows) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(read_ipc_message(row).has_value());
    }
}

TEST(ServerSentEvent, WritesOneDataLinePerLine)
{
    EXPECT_EQ(format_server_sent_event("builds-changed", R"({"n":1})"), "event: builds-changed\ndata: {\"n\":1}\n\n");
    // The line break is dropped from the event name, where it would start a new field, and the
    // carriage return from the data. Three lines of data give three data: lines.
    EXPECT_EQ(format_server_sent_event("x\ny", "{\r\n\"a\": 1\n}"), "event: xy\ndata: {\ndata: \"a\": 1\ndata: }\n\n");
}

TEST(ShellChoice, FollowsTheVariables)
{
    struct Row {
        char const* shell;
        char const* display;
        char const* wayland;
        bool ok;
        ShellKind kind;
    };
    // BRINKEL_SHELL decides before the displays do. An empty variable counts as unset, so "" with
    // :0 gives gtk and two empty displays give loopback. GTK in capitals is an error, and the kind
    // in that row is not compared.
    Row const rows[] = {
        {"gtk", nullptr, nullptr, true, ShellKind::gtk},
        {"loopback", ":0", nullptr, true, ShellKind::loopback},
        {nullptr, ":0", nullptr, true, ShellKind::gtk},
        {nullptr, nullptr, "wayland-0", true, ShellKind::gtk},
        {nullptr, "", "", true, ShellKind::loopback},
        {nullptr, nullptr, nullptr, true, ShellKind::loopback},
        {"", ":0", nullptr, true, ShellKind::gtk},
        {"GTK", ":0", nullptr, false, ShellKind::gtk},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(::testing::Message() << (row.shell ? row.shell : "<unset>") << "/"
                                          << (row.display ? row.display : "<unset>"));
        auto kind = choose_shell_kind([&](char const* name) -> char const* {
            std::string_view wanted = name;
            if (wanted == "BRINKEL_SHELL")
                return row.shell;
            if (wanted == "DISPLAY")
                return row.display;
            if (wanted == "WAYLAND_DISPLAY")
                return row.wayland;
            return nullptr;
        });
        ASSERT_EQ(kind.has_value(), row.ok);
        if (row.ok) {
            EXPECT_EQ(*kind, row.kind);
        }
    }
}

} // namespace
} // namespace brinkel::platform
