// The tray on a real session bus with a stand-in tray host, over the GTK shell on a virtual
// display: the item registers, its texts carry the count, a click toggles the popover, the
// menu's Quit ends the loop with 0, and the launcher hears the count; a tray host that starts
// after the program, or again, gets the item.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/desktop_tray.hpp"
#include "app/tray_badge_indicator.hpp"
#include "platform/assets/embedded_page_source.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "tests/support/doubles/fixed_preferences.hpp"
#include "tests/tools/bus_script.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel::testing {
namespace {

using namespace std::chrono_literals;

// The whole file is read again on each call, so a caller that polls sees lines appended since the
// last one. A file that does not exist yet gives an empty list rather than an error, which lets a
// test ask before the watcher has written anything. Each line has to be a complete JSON document
// of its own, since parse throws on anything else.
std::vector<nlohmann::json> records(std::string const& path)
{
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The sender of the first item that registered with the watcher; empty before one did.
std::string registered_sender(std::string const& path)
{
    for (auto const& line : records(path)) {
        if (line.contains("registered"))
            return line["sender"];
    }
    return {};
}

// Polls every 50 ms on the monotonic clock, so a change of the system time cannot stretch or cut
// the wait. The check runs once more after the deadline, so even a limit of zero tests it once. A
// slow check is not interrupted: one that begins just before the deadline still runs to its end.
template <class Check>
bool eventually(Check check, std::chrono::milliseconds limit = 10s)
{
    for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
        if (check())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return check();
}

// The client side, as a tray host would call the item: a connection of its own.
class Host {
public:
    // Opened by address because g_bus_get_sync would hand back the connection shared within this
    // process, and the host must be a separate peer on the bus. The message-bus flag makes GDBus
    // say Hello and obtain a unique name. The error is dropped; a failure leaves bus_ null, which
    // connected() reports.
    Host() { bus_ = g_dbus_connection_new_for_address_sync(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                           GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                                                | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                           nullptr, nullptr, nullptr); }
    ~Host()
    {
        if (bus_ != nullptr)
            g_object_unref(bus_);
    }
    bool connected() const { return bus_ != nullptr; }

    // Blocks for up to 5000 ms, so the tests call it from a second thread while the main one sits
    // in shell.run(). A floating `parameters` is consumed. The reply belongs to the caller, and
    // null stands for any failure, including a timeout.
    GVariant* call(std::string const& service, char const* path, char const* interface, char const* method,
                   GVariant* parameters)
    {
        return g_dbus_connection_call_sync(bus_, service.c_str(), path, interface, method, parameters, nullptr,
                                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    }
    // The item's property, owned by the caller; null when it could not be read.
    GVariant* property(std::string const& service, char const* name)
    {
        GVariant* answer = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        if (answer == nullptr)
            return nullptr;
        GVariant* value = nullptr;
        // Unpacking "v" yields a new reference to the inner value, so it stays valid after the
        // answer is released.
        g_variant_get(answer, "(v)", &value);
        g_variant_unref(answer);
        return value;
    }
    std::string text_property(std::string const& service, char const* name)
    {
        GVariant* value = property(service, name);
        // The string is borrowed from the variant, so it is copied before the unref below. A
        // failed read becomes a visible marker that shows up in the expectation's message instead
        // of passing for an empty property.
        std::string text = value != nullptr ? g_variant_get_string(value, nullptr) : "(unreadable)";
        if (value != nullptr)
            g_variant_unref(value);
        return text;
    }
    std::string tooltip(std::string const& service)
    {
        GVariant* value = property(service, "ToolTip");
        if (value == nullptr)
            return "(unreadable)";
        char const* description = nullptr;
        // The tooltip is a structure whose fourth member, index 3, is the description text. "&s"
        // borrows it, hence the copy into `text` before the variant is released.
        g_variant_get_child(value, 3, "&s", &description);
        std::string text = description;
        g_variant_unref(value);
        return text;
    }
    // The id of the menu item labelled `label`, or -1.
    int menu_item(std::string const& service, std::string const& menu_path, std::string const& label)
    {
        // Parent 0 is the root of the menu, depth -1 asks for the full tree, and the empty name
        // list asks for all properties.
        GVariant* layout = call(service, menu_path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                                g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        if (layout == nullptr)
            return -1;
        int found = -1;
        GVariant* root = g_variant_get_child_value(layout, 1);
        GVariant* children = g_variant_get_child_value(root, 2);
        // Only the root's direct children are searched, not submenus. If two entries carry the
        // same label, the later one wins.
        for (gsize index = 0; index < g_variant_n_children(children); ++index) {
            GVariant* boxed = g_variant_get_child_value(children, index);
            // Children travel as variants inside an array, so each has to be unboxed before its id
            // and properties can be read.
            GVariant* child = g_variant_get_variant(boxed);
            gint32 id = 0;
            g_variant_get_child(child, 0, "i", &id);
            GVariant* properties = g_variant_get_child_value(child, 1);
            char const* text = nullptr;
            // An entry without a label, such as a separator, fails the lookup and is passed over
            // before `text` is compared.
            if (g_variant_lookup(properties, "label", "&s", &text) && label == text)
                found = id;
            g_variant_unref(properties);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(layout);
        return found;
    }

private:
    GDBusConnection* bus_ = nullptr;
};

// The GTK shell over the program's pages, as the program starts it.
Result<std::unique_ptr<platform::GtkShell>> program_shell(EmbeddedPageSource const& pages)
{
    platform::GtkShellOptions options;
    // The sandbox stays on unless the variable exists; its value does not matter, so even an empty
    // one turns the sandbox off.
    options.web_process_sandbox = std::getenv("BRINKEL_TEST_NO_WEB_SANDBOX") == nullptr;
    return platform::GtkShell::create(pages, platform::ShellHandlers{}, options);
}

std::shared_ptr<TrayPreferences> tray_preferences()
{
    auto tray = std::make_shared<TrayPreferences>();
    tray->preferences = std::make_shared<FixedPreferences>();
    return tray;
}

// Only presence is checked. If one of the four variables is missing, the tests skip themselves
// instead of failing, so they can be started on an ordinary desktop.
bool on_private_desktop()
{
    return std::getenv("BRINKEL_PRIVATE_BUS") != nullptr && std::getenv("BRINKEL_TRAY_WATCHER") != nullptr
           && std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr && std::getenv("DISPLAY") != nullptr;
}

// The main thread runs the shell's loop while a second thread acts as the tray host. That thread
// stores what it saw in locals, and the expectations read them after the join.
TEST(TrayDesktop, TheItemRegistersShowsTheCountTogglesThePopoverAndQuits)
{
    if (!on_private_desktop())
        GTEST_SKIP() << "needs a private session bus and a display (ctest runs it under Xvfb and dbus-run-session)";
    TempDir dir;
    std::string const record = (dir.path() / "watcher.jsonl").string();
    // The watcher is up before setup_tray runs, so the item finds a host at once; the opposite
    // order is the next test's subject.
    BusScript watcher(std::getenv("BRINKEL_TRAY_WATCHER"), record);
    ASSERT_TRUE(watcher.ready());

    EmbeddedPageSource const pages;
    auto created = program_shell(pages);
    ASSERT_TRUE(created) << created.error().text();
    platform::GtkShell& shell = **created;
    ASSERT_TRUE(shell.create_window(platform::main_window_label));

    auto const tray = tray_preferences();
    auto const set_up = setup_tray(shell, tray);
    ASSERT_TRUE(set_up) << set_up.error().text();
    TrayBadgeIndicator indicator(shell, tray);
    ASSERT_TRUE(indicator.show_count(3));

    // Window state is asked for on the shell's loop through post, while the host thread waits for
    // the answer. The promise is shared with the posted task because that task may still run after
    // the wait gave up, when this call's locals are gone. No answer within five seconds counts as
    // false.
    auto popover_visible = [&shell] {
        auto answer = std::make_shared<std::promise<bool>>();
        auto visible = answer->get_future();
        shell.post([&shell, answer] { answer->set_value(shell.window_visible(platform::tray_window_label)); });
        return visible.wait_for(5s) == std::future_status::ready && visible.get();
    };

    std::string service;
    std::string tooltip;
    std::string title;
    bool shown_after_click = false;
    bool hidden_after_second_click = false;
    int quit_id = -1;
    std::thread host_side([&] {
        Host host;
        if (!host.connected() || !eventually([&] { return !registered_sender(record).empty(); })) {
            // Without this the main thread would stay in run() forever. The code 2 then fails the
            // exit code expectation.
            shell.quit(2);
            return;
        }
        service = registered_sender(record);
        // The result is ignored on purpose: this only gives the count time to arrive, and the
        // exact comparison at the end prints the text that was really there.
        eventually([&] { return host.tooltip(service).find("3") != std::string::npos; });
        tooltip = host.tooltip(service);
        title = host.text_property(service, "Title");
        std::string const menu_path = [&] {
            GVariant* value = host.property(service, "Menu");
            std::string path = value != nullptr ? g_variant_get_string(value, nullptr) : "";
            if (value != nullptr)
                g_variant_unref(value);
            return path;
        }();

        if (GVariant* done = host.call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                                       g_variant_new("(ii)", 640, 1000)))
            g_variant_unref(done);
        // Both clicks are the same Activate call, so the popover must be seen open before the
        // second one is sent; otherwise the two states could not be told apart.
        shown_after_click = eventually([&] { return popover_visible(); });
        if (GVariant* done = host.call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                                       g_variant_new("(ii)", 640, 1000)))
            g_variant_unref(done);
        hidden_after_second_click = eventually([&] { return !popover_visible(); });

        quit_id = host.menu_item(service, menu_path, "Quit");
        // This path has no shell.quit call, so a return from run() with 0 shows that the menu
        // click itself ended the loop.
        if (GVariant* done = host.call(service, menu_path.c_str(), "com.canonical.dbusmenu", "Event",
                                       g_variant_new("(isvu)", quit_id, "clicked", g_variant_new_int32(0), 0u)))
            g_variant_unref(done);
    });
    int const exit_code = shell.run();
    // The join orders the host thread's writes before the reads below, which is why the locals
    // need no lock.
    host_side.join();

    EXPECT_EQ(exit_code, 0);
    EXPECT_FALSE(service.empty());
    EXPECT_EQ(tooltip, "Brinkel \u2014 Pending reviews: 3");
    EXPECT_EQ(title, "3");
    EXPECT_TRUE(shown_after_click);
    EXPECT_TRUE(hidden_after_second_click);
    EXPECT_GE(quit_id, 0);
    // One matching line is enough, so launcher updates with other counts may stand before or after
    // it.
    bool heard = false;
    for (auto const& line : records(record))
        heard = heard || (line.contains("launcher") && line["launcher"] == "application://com.talmerc.brinkel.desktop"
                          && line["count"] == 3 && line["visible"] == true);
    EXPECT_TRUE(heard);
}

// Here setup_tray runs with no watcher started by the test, and must succeed all the same.
TEST(TrayDesktop, AWatcherThatStartsLaterOrAgainGetsTheItem)
{
    if (!on_private_desktop())
        GTEST_SKIP() << "needs a private session bus and a display (ctest runs it under Xvfb and dbus-run-session)";
    EmbeddedPageSource const pages;
    auto created = program_shell(pages);
    ASSERT_TRUE(created) << created.error().text();
    platform::GtkShell& shell = **created;

    auto const tray = tray_preferences();
    auto const set_up = setup_tray(shell, tray);
    ASSERT_TRUE(set_up) << set_up.error().text();

    TempDir dir;
    // Each watcher's sender as it took the item, and the item's id read back from there.
    struct Seen {
        std::string sender;
        std::string id;
    };
    std::vector<Seen> seen;
    std::thread host_side([&] {
        Host host;
        // Each round has its own record file, so a registration seen by the first watcher cannot
        // be mistaken for one with the second. The watcher lives for one pass of the loop body and
        // is destroyed before its successor is constructed.
        for (char const* name : {"first.jsonl", "restarted.jsonl"}) {
            std::string const record = (dir.path() / name).string();
            BusScript watcher(std::getenv("BRINKEL_TRAY_WATCHER"), record);
            // Leaving early keeps `seen` short, which the size assertion reports; the quit after
            // the loop is still reached.
            if (!host.connected() || !watcher.ready() || !eventually([&] { return !registered_sender(record).empty(); }))
                break;
            std::string const sender = registered_sender(record);
            seen.push_back({sender, host.text_property(sender, "Id")});
        }
        shell.quit(0);
    });
    int const exit_code = shell.run();
    host_side.join();

    EXPECT_EQ(exit_code, 0);
    // An assertion rather than an expectation, because both elements are indexed below.
    ASSERT_EQ(seen.size(), 2u);
    for (auto const& watcher : seen) {
        EXPECT_FALSE(watcher.sender.empty());
        EXPECT_EQ(watcher.id, "brinkel-tray");
    }
    // Equal senders show that the same bus connection registered again, not a second one opened
    // for the restarted watcher.
    EXPECT_EQ(seen[0].sender, seen[1].sender);
}

} // namespace
} // namespace brinkel::testing
