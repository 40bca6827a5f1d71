// Drives GtkShell with real windows and web views; run under a virtual display.
#include "platform/gtk/gtk_shell.hpp"

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

namespace brinkel::platform {
namespace {

using nlohmann::json;

// Pages whose script exercises the bridge and reports what it saw through a command.
class SmokePages final : public PageSource {
public:
    // The query is cut before the lookup, so both windows get the same page and its script reads
    // the query itself. A path not listed here gives the main page. The requested coding is
    // ignored and bodies go out plain.
    std::optional<ServedPage> serve(std::string_view target, BodyCoding) const override
    {
        std::string_view path = target.substr(0, target.find('?'));
        if (path == "/watch.js")
            return ServedPage{"text/javascript", watch_script, false};
        if (path == "/smoke.js")
            return ServedPage{"text/javascript; charset=utf-8", smoke_script, false};
        if (path == "/frame.html")
            return ServedPage{"text/html; charset=utf-8", frame_page, true};
        if (path == "/frame.js")
            return ServedPage{"text/javascript", frame_script, false};
        if (path == "/logo.png")
            return ServedPage{"image/png", logo_png(), false};
        return ServedPage{"text/html; charset=utf-8", page, true};
    }

    std::string content_security_policy(std::string_view page_origin) const override
    {
        // Script sources are limited to 'self', with neither a hash nor 'unsafe-inline', which is
        // what makes the page's inline script a violation.
        return "default-src 'self'; script-src 'self'; connect-src 'self' " + std::string(page_origin);
    }

private:
    static std::string logo_png()
    {
        // The first 8 is the bits per sample, the other two are width and height.
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 8, 8);
        // A new pixbuf's memory is not cleared, so it is filled; the colour is RGBA and its last
        // byte makes it opaque.
        gdk_pixbuf_fill(pixbuf, 0x3366ccff);
        gchar* bytes = nullptr;
        gsize size = 0;
        gdk_pixbuf_save_to_buffer(pixbuf, &bytes, &size, "png", nullptr, nullptr);
        // PNG data contains NUL bytes, so the string is built with the explicit size.
        std::string png(bytes, size);
        g_free(bytes);
        g_object_unref(pixbuf);
        return png;
    }

    // The inline script must be refused by the policy; the watcher sees the refusal.
    static constexpr char const* page = R"js(<!doctype html><html><head><meta charset="utf-8">
<script src="/watch.js"></script>
<script>window.inlineRan = true;</script>
<script type="module" crossorigin src="/smoke.js"></script>
</head><body>smoke</body></html>)js";

    // The page loads this as a plain blocking script ahead of the inline one, so the listener is
    // in place when the refusal happens. The module script runs after parsing and finds the array
    // filled.
    static constexpr char const* watch_script = R"js(window.violations = [];
document.addEventListener("securitypolicyviolation", (e) => window.violations.push(e.effectiveDirective));)js";

    // A subframe of the application's own origin tries the message handler and tells its parent.
    static constexpr char const* frame_page
        = R"js(<!doctype html><html><head><script src="/frame.js"></script></head><body>frame</body></html>)js";

    // Without a handler the postMessage call throws inside the try and the report to the parent
    // still goes out. With one, the call would arrive as "forged" and be recorded in forged_,
    // which the test expects to stay empty.
    static constexpr char const* frame_script = R"js(const handler = window.webkit?.messageHandlers?.brinkel;
try {
  handler.postMessage([1, JSON.stringify({ cmd: "forged", args: { from: "frame" } })]);
} catch {}
parent.postMessage({ frameSaw: { handler: typeof handler, bridge: typeof window.__BRINKEL_BRIDGE__ } }, "*");)js";

    // The main page first leaves a call unanswered and replaces itself, so that the late answer
    // meets a new page whose first call has the same id.
    static constexpr char const* smoke_script = R"js(const bridge = window.__BRINKEL_BRIDGE__;
const params = new URLSearchParams(location.search);
if (params.get("view") !== "tray" && !params.has("again")) {
  bridge.invoke("hold", "{}");
  location.replace("/index.html?again=1");
} else {
  const settle = (p) => p.then((ok) => ({ ok }), (err) => ({ err }));
  const report = (value) => bridge.invoke("report", JSON.stringify(value));
  bridge.listen("smoke-event", (payload) => report({ stage: "event", payload }));
  // Page scripts and subframes must not reach the shell except through the bridge.
  const direct = window.webkit?.messageHandlers?.brinkel;
  try {
    direct.postMessage([1, JSON.stringify({ cmd: "forged", args: { from: "page" } })]);
  } catch {}
  const frameSaw = new Promise((resolve) => addEventListener("message", (e) => e.data?.frameSaw && resolve(e.data.frameSaw)));
  const frame = document.createElement("iframe");
  frame.src = "/frame.html";
  document.body.append(frame);
  const dark = matchMedia("(prefers-color-scheme: dark)");
  dark.addEventListener("change", () => report({ stage: "theme", dark: dark.matches }));
  const results = {
    echo: await settle(bridge.invoke("echo", JSON.stringify({ text: "x\u2028</script>'\"", n: 7 }))),
    unknown: await settle(bridge.invoke("no_such_command", "{}")),
    show: await settle(bridge.invoke("plugin:window|show", "{}")),
    inlineRan: window.inlineRan === true,
    violations: window.violations,
    dark: dark.matches,
    direct: typeof direct,
    frame: await frameSaw,
  };
  await report({ stage: "ready", results });
}
)js";
};

// The toplevel whose web view shows `label`'s page.
GtkWindow* toplevel_of(std::string_view label)
{
    GtkWindow* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        if (child == nullptr || !WEBKIT_IS_WEB_VIEW(child))
            continue;
        char const* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(child));
        bool const tray = uri != nullptr && std::string_view(uri).find("view=tray") != std::string_view::npos;
        // Both sides are yes or no: the tray label accepts a view whose address has view=tray, and
        // another label accepts one without it. A view that has no address yet counts as not the
        // tray.
        if (tray == (label == tray_window_label))
            found = GTK_WINDOW(item->data);
    }
    // Frees the list cells alone; the windows in it belong to GTK.
    g_list_free(toplevels);
    return found;
}

// Plays the program behind the shell and drives the two windows through stages kept in stage_: 0
// waits for both ready reports, 1 for the event, 2 for the theme, 3 for the first focus change, 4
// for the second, and 5 closes the windows. The steps hang on reports and window events, not on
// timers. The fields have no lock, so worker threads must keep to the call and arguments they
// captured.
class GtkShellSmoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        GtkShellOptions options;
        options.page_console_to_stdout = true;
        // The sandbox is on unless the variable exists; even an empty value turns it off.
        options.web_process_sandbox = std::getenv("BRINKEL_TEST_NO_WEB_SANDBOX") == nullptr;
        ShellHandlers handlers;
        handlers.ipc = [this](IpcCall call) { return take(std::move(call)); };
        handlers.window_event = [this](WindowEvent const& event) { return window_event(event); };
        auto created = GtkShell::create(pages_, std::move(handlers), options);
        ASSERT_TRUE(created.has_value()) << created.error().text();
        shell_ = std::move(*created);
    }

    void TearDown() override
    {
        // The workers answer through responders handed out by the shell, so they must be finished
        // before the shell is destroyed.
        for (auto& worker : workers_)
            worker.join();
        shell_.reset();
    }

    // Returning true means that the fixture has taken the call and answers it through the
    // responder, now or later. After false, the page sees an error such as "Command
    // no_such_command not found".
    bool take(IpcCall call)
    {
        // A copy, because the echo branch moves the call into its worker and needs the arguments
        // beside it.
        json const arguments = std::get<json>(call.arguments);
        // The first main page sends this right before it replaces itself. The responder is kept
        // unanswered until the new page's echo arrives.
        if (call.command == "hold") {
            held_ = std::move(call.responder);
            return true;
        }
        // Taking held_ with std::exchange leaves it empty, so the stale answer goes out once. The
        // tray's echo must not trigger it, as the stale call came from the main window.
        if (call.command == "echo") {
            // The replaced main page's answer goes first; it must not settle the new page's call.
            if (held_ && call.window_label == main_window_label)
                std::exchange(held_, nullptr)(IpcReply{true, R"("stale")"});
            // Answered from another thread, as the dispatcher's tasks do.
            workers_.emplace_back([call = std::move(call), arguments] {
                // The window label and the arguments are sent back, so the test can check which
                // window was named and that U+2028, quotes and a closing script tag came through
                // unchanged.
                call.responder(IpcReply{true, json{{"window", call.window_label}, {"args", arguments}}.dump()});
            });
            return true;
        }
        if (call.command == "forged") {
            forged_.push_back(arguments.dump());
            return true;
        }
        if (call.command == "report") {
            call.responder(IpcReply{true, "null"});
            // Keyed by stage and then by window, so a repeated report overwrites its entry and
            // does not count as the second window. It must be stored before advance, which counts
            // the entries.
            reports_[arguments.at("stage").get<std::string>()][call.window_label] = arguments;
            advance();
            return true;
        }
        return false;
    }

    CloseAction window_event(WindowEvent const& event)
    {
        if (event.kind != WindowEventKind::close_requested) {
            // A blur clears focused_ just when it names the window held there, so a blur that
            // comes after the other window's focus does not erase the newer value.
            if (event.kind == WindowEventKind::focus)
                focused_ = event.window_label;
            else if (focused_ == event.window_label)
                focused_.clear();
            if (stage_ == 3 && event.kind == WindowEventKind::focus && event.window_label == first_focus_) {
                // The stage moves on before the request, so focus events that arrive during the
                // call are already recorded. Recording starts here, which leaves out the events
                // that led to the first focus.
                stage_ = 4;
                EXPECT_TRUE(shell_->focus_window(second_focus_).has_value());
            } else if (stage_ == 4) {
                focus_order_.push_back(event.window_label + (event.kind == WindowEventKind::focus ? " focus" : " blur"));
                if (event.kind == WindowEventKind::focus && event.window_label == second_focus_) {
                    // Ends the recording before the windows close, so that blurs caused by closing
                    // stay out of focus_order_.
                    stage_ = 5;
                    gtk_window_close(toplevel_of(main_window_label));
                    gtk_window_close(toplevel_of(tray_window_label));
                }
            }
            return CloseAction::close;
        }
        closed_.push_back(event.window_label);
        // The second close request is still being handled here and the window can go away only
        // after this returns, so the final look is posted for later.
        if (closed_.size() == 2)
            shell_->post([this] { finish(); });
        // The two answers differ on purpose: main must still exist afterwards but be hidden, while
        // the tray popover must be gone.
        return event.window_label == main_window_label ? CloseAction::keep_open : CloseAction::close;
    }

    bool both(std::string const& stage) { return reports_[stage].size() == 2; }

    // Each stage starts once both windows have reported the one before.
    void advance()
    {
        // Each branch raises stage_ before it acts, so a further report cannot start the same step
        // twice.
        if (stage_ == 0 && both("ready")) {
            stage_ = 1;
            shell_->emit("smoke-event", event_payload);
        } else if (stage_ == 1 && both("event")) {
            stage_ = 2;
            // The pages reported a light scheme when ready, so switching to dark fires the change
            // listener that sends the theme report.
            shell_->set_theme(ShellTheme::dark);
        } else if (stage_ == 2 && both("theme")) {
            stage_ = 3;
            // Moves the focus to the window without it, then back to the other one.
            first_focus_ = focused_ == main_window_label ? tray_window_label : main_window_label;
            // With focused_ at "main", the first target is the tray popover and the second is
            // main. With no window focused, the first is main and the second the tray popover.
            second_focus_ = first_focus_ == main_window_label ? tray_window_label : main_window_label;
            EXPECT_TRUE(shell_->focus_window(first_focus_).has_value());
        }
    }

    void finish()
    {
        // Read before quit, while the shell still has its windows to ask about.
        main_after_close_ = {shell_->window_exists(main_window_label), shell_->window_visible(main_window_label)};
        tray_exists_after_close_ = shell_->window_exists(tray_window_label);
        shell_->quit(0);
    }

    // The text holds a line separator, a closing script tag and a comment opener, which would
    // break a script that carried them raw. The separator stands in an ordinary literal because a
    // raw string does not read escapes.
    static constexpr char const* event_payload = R"({"text":"y)" "\u2028" R"(</script><!--","n":[1,2]})";

    SmokePages pages_;
    std::unique_ptr<GtkShell> shell_;
    std::vector<std::thread> workers_;
    IpcResponder held_;
    std::map<std::string, std::map<std::string, json>> reports_;
    std::vector<std::string> forged_;
    std::vector<std::string> closed_;
    std::vector<std::string> focus_order_;
    std::string focused_;
    std::string first_focus_;
    std::string second_focus_;
    int stage_ = 0;
    // This and the next field start at the opposite of what the test expects, so a run in which
    // finish was never reached fails.
    std::pair<bool, bool> main_after_close_{false, true};
    bool tray_exists_after_close_ = true;
};

// The libraries mapped into this process whose file names contain `part`.
std::vector<std::string> mapped_libraries(std::string_view part)
{
    std::vector<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // In a line of the maps file the path comes last and starts at the first slash; a mapping
        // without a file has none and is skipped. Searching from there keeps the address columns
        // out of the match. A library mapped in several pieces is listed once for each.
        auto const path = line.find('/');
        if (path != std::string::npos && line.find(part, path) != std::string::npos)
            found.push_back(line.substr(path));
    }
    return found;
}

TEST_F(GtkShellSmoke, CommandsEventsThemeFocusAndCloseWorkInRealWindows)
{
    ASSERT_TRUE(shell_->create_window(main_window_label).has_value());
    // The program's logo is every window's icon, at each size a window manager asks for.
    GList* icons = gtk_window_get_default_icon_list();
    EXPECT_EQ(g_list_length(icons), 7U);
    // The list is the caller's to free, but the icons in it are not.
    g_list_free(icons);
    ASSERT_TRUE(shell_->create_window(tray_window_label).has_value());
    // The tray page is refused the show command, so its window is shown from here, whereas the
    // main page may show itself.
    ASSERT_TRUE(shell_->show_window(tray_window_label).has_value());
    // Differs from the main label in its capital letter alone and must be refused, not opened as a
    // third window.
    EXPECT_FALSE(shell_->create_window("Main").has_value());
    // Returns once finish has called quit(0), so the reports and lists below are complete by then.
    ASSERT_EQ(shell_->run(), 0);

    auto const& ready = reports_["ready"];
    for (auto label : {main_window_label, tray_window_label}) {
        SCOPED_TRACE(std::string(label));
        auto const& results = ready.at(std::string(label)).at("results");
        EXPECT_EQ(results.at("echo"),
                  (json{{"ok", {{"window", label}, {"args", {{"text", "x\u2028</script>'\""}, {"n", 7}}}}}}));
        EXPECT_EQ(results.at("unknown"), (json{{"err", "Command no_such_command not found"}}));
        EXPECT_FALSE(results.at("inlineRan").get<bool>());
        // Exactly one entry, for the inline script. The browser names script-src-elem as the
        // effective directive for script elements even though the policy sets script-src.
        EXPECT_EQ(results.at("violations"), json::array({"script-src-elem"}));
        EXPECT_FALSE(results.at("dark").get<bool>());
        EXPECT_EQ(results.at("direct"), json("undefined"));
        EXPECT_EQ(results.at("frame"), (json{{"handler", "undefined"}, {"bridge", "undefined"}}));
        EXPECT_EQ(reports_["event"].at(std::string(label)).at("payload"), json::parse(event_payload));
        EXPECT_TRUE(reports_["theme"].at(std::string(label)).at("dark").get<bool>());
    }
    // The same command succeeds for main and is refused for the tray popover, so permission
    // depends on the window that calls.
    EXPECT_EQ(ready.at("main").at("results").at("show"), (json{{"ok", nullptr}}));
    EXPECT_EQ(ready.at("tray-popover").at("results").at("show"),
              (json{{"err", "Command plugin:window|show not allowed by ACL"}}));

    EXPECT_EQ(forged_, std::vector<std::string>{}) << "only the bridge reaches the shell";
    // Exact order and count: the first window loses the focus before the second gains it, and
    // nothing else happens in between.
    EXPECT_EQ(focus_order_, (std::vector<std::string>{first_focus_ + " blur", second_focus_ + " focus"}));
    EXPECT_EQ(closed_.size(), 2u);
    EXPECT_EQ(main_after_close_, (std::pair{true, false})) << "closing main hides it";
    EXPECT_FALSE(tray_exists_after_close_) << "closing the tray popover closes it";
    // The views never composite, so no GL driver comes into the shell's own process.
    EXPECT_EQ(mapped_libraries("_dri.so"), std::vector<std::string>{});
}

} // namespace
} // namespace brinkel::platform
