/*
 * Runs the application's GTK windows, each holding a WebKit view, and joins their pages to the
 * application's handlers. A page's call arrives in `script_message`, goes through
 * `take_page_message` to the router, and its answer returns by way of `deliver_answer` and
 * `evaluate`. Windows live in `windows_` by label, and their addresses are the data of the signal
 * handlers, so handlers must be disconnected before a `Window` is freed. Work from other threads
 * enters through `later`, which queues it on the main loop and drops it once the shell is gone.
 * `create` must finish before windows are made, and `run` then drives the loop until `quit`.
 */
#include "platform/gtk/gtk_shell.hpp"

#include <chrono>
#include <future>

#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/gl_probes.hpp"
#include "platform/gtk/gtk_shell_window.hpp"
#include "platform/gtk/main_loop_call.hpp"
#include "platform/gtk/navigation_policy.hpp"
#include "platform/gtk/page_scheme.hpp"
#include "platform/gtk/status_notifier_item.hpp"
#include "platform/gtk/x11_hot_keys.hpp"
#include "platform/shell/ipc_message.hpp"
#include "platform/shell/ipc_router.hpp"
#include "platform/shell/window_settings.hpp"
#include "support/diagnostics.hpp"
#include "support/own_environment.hpp"
#include "support/start_timeline.hpp"

namespace brinkel::platform {

namespace {

// Page ids are counters in a script number; beyond this they would no longer be exact.
constexpr double max_page_call_id = 9007199254740991.0;
constexpr char const* program_name = "brinkel";
constexpr std::string_view diagnostics_target = "brinkel_gtk";

AppError missing_window(std::string_view label) { return AppError::internal(fmt::format("window `{}` does not exist", label)); }

// The program's logo at the sizes window managers and task switchers ask for, as every
// window's icon; without the logo the windows keep the theme's generic icon.
void set_default_window_icons(PageSource const& pages)
{
    // The bytes go straight to the image decoder, so they are asked for without any content
    // coding.
    auto const logo = pages.serve("/logo.png", BodyCoding::identity);
    if (!logo)
        return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // Both calls must succeed: writing can accept a truncated image, and only closing reports that
    // data is missing.
    bool const loaded = gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(logo->body.data()),
                                                logo->body.size(), nullptr) &&
                        gdk_pixbuf_loader_close(loader, nullptr);
    // Borrowed from the loader, which therefore has to outlive the scaling below.
    GdkPixbuf* full = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (full == nullptr) {
        diag_warn(diagnostics_target, "the window icon does not decode");
        // A loader has to be closed before its last reference goes, also after a failed write.
        if (!loaded)
            gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
        return;
    }
    GList* icons = nullptr;
    for (int const size : {16, 24, 32, 48, 64, 128, 256})
        icons = g_list_append(icons, gdk_pixbuf_scale_simple(full, size, size, GDK_INTERP_BILINEAR));
    // GTK takes its own references to the icons, so the list and the scaled copies are released
    // here.
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
    g_object_unref(loader);
}

// Runs `source` at the start of each top-frame document, in the page's world when `world` is null.
void add_top_frame_script(WebKitUserContentManager* content, std::string_view source, char const* world)
{
    // The view need not end in a NUL, while WebKit reads the source as a C string.
    std::string const text(source);
    auto const frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    auto const time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script = world == nullptr
        ? webkit_user_script_new(text.c_str(), frames, time, nullptr, nullptr)
        : webkit_user_script_new_for_world(text.c_str(), frames, time, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference from here on.
    webkit_user_script_unref(script);
}

} // namespace

// The GLib objects shared by all windows of one shell, one reference held to each. They go after
// the body of the shell's destructor has destroyed the views that use them.
struct GtkShell::Toolkit {
    GMainLoop* loop = nullptr;
    WebKitWebContext* context = nullptr;
    WebKitSettings* settings = nullptr;

    // The fields start null and are filled in by `create` only after the shell is constructed,
    // hence the checks.
    ~Toolkit()
    {
        if (settings != nullptr)
            g_object_unref(settings);
        if (context != nullptr)
            g_object_unref(context);
        if (loop != nullptr)
            g_main_loop_unref(loop);
    }
};


// The signal handlers, with access to the shell's private parts.
struct GtkShellSignals {
    using Window = GtkShell::Window;

    // Takes a posted array of call id and body text. Anything of another shape is dropped without
    // an answer, since without a usable id there is no call to settle.
    static void script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
    {
        auto& window = *static_cast<Window*>(data);
        // Only the application's own pages reach the back end.
        char const* uri = webkit_web_view_get_uri(window.view);
        if (uri == nullptr || !is_application_address(uri))
            return;
        // Borrowed from `result`; the two elements read below are new references and are released
        // at the end on every path.
        JSCValue* message = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_array(message))
            return;
        JSCValue* id_value = jsc_value_object_get_property_at_index(message, 0);
        JSCValue* body_value = jsc_value_object_get_property_at_index(message, 1);
        if (jsc_value_is_number(id_value) && jsc_value_is_string(body_value)) {
            double const id = jsc_value_to_double(id_value);
            // Checked before the cast, because converting a negative or too large double to an
            // integer is undefined. An id of 7 passes; 0, 2.5 and NaN are ignored.
            if (id >= 1 && id <= max_page_call_id && std::floor(id) == id) {
                window.shell->take_page_message(window, static_cast<std::uint64_t>(id),
                                                posted_string_bytes(body_value));
            }
        }
        g_object_unref(id_value);
        g_object_unref(body_value);
    }

    // Returning TRUE tells WebKit that the decision has been made here; FALSE leaves it to
    // WebKit's default handling.
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer data)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // What the view cannot show would be saved as a download: the pages never need that.
            if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
                return FALSE;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // The remaining types, a navigation and a new window, both carry a navigation decision, so
        // the cast below holds for either.
        auto& window = *static_cast<Window*>(data);
        WebKitNavigationAction* action
            = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        guint const modifiers = webkit_navigation_action_get_modifiers(action);
        // A plain left click on a link gives `link_click`, true, false, false. The same click with
        // Ctrl held turns the third value true, and a link that asks for a new window gives
        // `new_window` instead. A page changing its own location by script gives `other` and
        // false, as no link was clicked.
        NavigationRequest request{
            uri != nullptr ? uri : "",
            type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationKind::new_window
                : webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
                ? NavigationKind::link_click
                : NavigationKind::other,
            webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
                && webkit_navigation_action_get_mouse_button(action) == 1
                && webkit_navigation_action_is_user_gesture(action),
            (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0,
            (modifiers & (GDK_META_MASK | GDK_SUPER_MASK | GDK_MOD1_MASK)) != 0,
            window.label,
        };
        switch (decide_navigation(request)) {
        case NavigationVerdict::load:
            webkit_policy_decision_use(decision);
            return TRUE;
        case NavigationVerdict::open_in_browser: {
            // The launched program would inherit this process's environment, so the variables set
            // only for this program and its web processes are taken out first.
            GAppLaunchContext* context = g_app_launch_context_new();
            for (auto const& name : own_environment_names())
                g_app_launch_context_unsetenv(context, name.c_str());
            g_app_info_launch_default_for_uri(uri, context, nullptr);
            g_object_unref(context);
            // The address now belongs to the browser; the view must still ignore it, or it would
            // load there as well.
            break;
        }
        case NavigationVerdict::refuse:
            break;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    // Only records the failure: the window stays open and nothing is reloaded here.
    static void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        // The program ended the process itself, which is no failure to report.
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
            return;
        auto& window = *static_cast<Window*>(data);
        diag_warn(diagnostics_target, "web process ended",
                  {{"window", window.label},
                   {"reason", reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash"}});
    }

    // Returning null gives WebKit no view to open a new window in, so a page's request for one
    // comes to nothing.
    static GtkWidget* create_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    // The view's own menu keeps editing and copying; what would navigate or save goes.
    static gboolean context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer)
    {
        // Runs from the last item to the first, since removing one shifts those after it. With
        // three items it visits 2, 1 and 0; the decrement inside the test keeps the unsigned
        // counter from wrapping within the body.
        for (guint at = webkit_context_menu_get_n_items(menu); at-- > 0;) {
            WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, at);
            switch (webkit_context_menu_item_get_stock_action(item)) {
            case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
            case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
            case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
            case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
            case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
            case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
            case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
            case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
            case WEBKIT_CONTEXT_MENU_ACTION_STOP:
            case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
            case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
            case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
            case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
            case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
                webkit_context_menu_remove(menu, item);
                break;
            default:
                break;
            }
        }
        // FALSE lets WebKit show the menu with what is left in it.
        return FALSE;
    }

    // Stops a download however it was started, including one that `decide_policy` did not see as
    // an unsupported response.
    static void download_started(WebKitWebContext*, WebKitDownload* download, gpointer)
    {
        webkit_download_cancel(download);
    }

    static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_FINISHED)
            mark_start_step(event == WEBKIT_LOAD_STARTED ? "page-load-started" : "page-load-finished");
        // A committed load means a new document has replaced the old one. Calls remember the
        // generation they were made in, so an answer meant for the old document is dropped in
        // `deliver_answer` and cannot settle a call of the new one with the same id.
        if (event == WEBKIT_LOAD_COMMITTED)
            ++static_cast<Window*>(data)->generation;
    }

    // Closing is the handler's choice. FALSE lets GTK destroy the window, which leads to
    // `destroyed` and `forget_window`; otherwise the window is only hidden, and its page keeps
    // running for the next `show_window`.
    static gboolean delete_event(GtkWidget* widget, GdkEvent*, gpointer data)
    {
        auto& window = *static_cast<Window*>(data);
        if (window.shell->deliver_window_event(window, WindowEventKind::close_requested) == CloseAction::close)
            return FALSE;
        gtk_widget_hide(widget);
        return TRUE;
    }

    // FALSE here and in `focus_out` lets GTK go on with its own focus handling, which the web view
    // depends on.
    static gboolean focus_in(GtkWidget*, GdkEventFocus*, gpointer data)
    {
        auto& window = *static_cast<Window*>(data);
        window.shell->deliver_window_event(window, WindowEventKind::focus);
        return FALSE;
    }

    static gboolean focus_out(GtkWidget* widget, GdkEventFocus*, gpointer data)
    {
        auto& window = *static_cast<Window*>(data);
        // The popover is a glance: it goes away as soon as the user turns elsewhere.
        if (window.label == tray_window_label && gtk_widget_get_visible(widget)) {
            // Monotonic time in microseconds, so setting the system clock does not disturb it. It
            // is recorded only when the blur really hides the window, not when it was hidden
            // already.
            window.hidden_on_blur_at = g_get_monotonic_time();
            gtk_widget_hide(widget);
        }
        // Sent after the hiding, so a handler that asks `window_visible` about the popover gets
        // false.
        window.shell->deliver_window_event(window, WindowEventKind::blur);
        return FALSE;
    }

    // Frees the `Window` behind `data`, so nothing may use it after this call.
    static void destroyed(GtkWidget*, gpointer data)
    {
        auto& window = *static_cast<Window*>(data);
        window.shell->forget_window(window);
    }
};

// `alive_` is a token pointing back at the shell. Queued work holds it weakly and can tell from it
// whether the shell still exists.
GtkShell::GtkShell(PageSource const& pages, ShellHandlers handlers, GtkShellOptions options)
    : pages_(pages), handlers_(std::move(handlers)), options_(std::move(options)), toolkit_(std::make_unique<Toolkit>()),
      alive_(std::make_shared<Alive>(Alive{this}))
{
}

// Sets the process up in a fixed order: name and environment first, because GTK and the web
// processes read them as they start, then GTK, then the context and settings that every window
// shares.
Result<std::unique_ptr<GtkShell>> GtkShell::create(PageSource const& pages, ShellHandlers handlers,
                                                   GtkShellOptions options)
{
    // The program name becomes the windows' class and WebKit's default storage folder name.
    if (g_get_prgname() == nullptr)
        g_set_prgname(program_name);
    skip_gl_probes();
    // The script engine's optimising tier keeps optimised copies of hot functions and the
    // profiles that lead to them: some 10 MB in the web process for pages whose time goes to
    // layout and painting, not to script. The first rows show as soon without it.
    set_own_environment("JSC_useDFGJIT", "false");
    // Unlike `gtk_init`, this returns when no display can be opened, so the caller gets an error
    // and the process goes on.
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(AppError::internal("GTK cannot open a display"));
    std::unique_ptr<GtkShell> shell(new GtkShell(pages, std::move(handlers), std::move(options)));
    auto& toolkit = *shell->toolkit_;
    mark_start_step("gtk-ready");
    toolkit.loop = g_main_loop_new(nullptr, FALSE);
    // Without a directory of its own, the context uses WebKit's default storage places.
    if (shell->options_.website_data_directory.empty()) {
        toolkit.context = webkit_web_context_new();
    } else {
        auto const data = (shell->options_.website_data_directory / "data").string();
        auto const cache = (shell->options_.website_data_directory / "cache").string();
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        toolkit.context = webkit_web_context_new_with_website_data_manager(manager);
        // The context keeps its own reference to the manager.
        g_object_unref(manager);
    }
    // WebKit wants this set before the first web process exists, so it cannot move to
    // `create_window`.
    webkit_web_context_set_sandbox_enabled(toolkit.context, shell->options_.web_process_sandbox ? TRUE : FALSE);
    // One page that never navigates: the browser's caches of pages and resources already seen
    // would only hold memory.
    webkit_web_context_set_cache_model(toolkit.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(toolkit.context, pages);
    g_signal_connect(toolkit.context, "download-started", G_CALLBACK(GtkShellSignals::download_started), nullptr);
    toolkit.settings = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(toolkit.settings, FALSE);
    webkit_settings_set_enable_developer_extras(toolkit.settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(toolkit.settings,
                                                                shell->options_.page_console_to_stdout ? TRUE : FALSE);
    // The pages are lists and forms that the processor draws well; with acceleration the web
    // process composites through a GL renderer (in software on a machine without a GPU), which
    // more than doubles its memory.
    webkit_settings_set_hardware_acceleration_policy(toolkit.settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return shell;
}

// Must run on the main loop's thread, as it destroys widgets and as tasks check `alive_` there.
GtkShell::~GtkShell()
{
    // First, so that tasks still queued find the token expired and do not touch a shell that is
    // half torn down.
    alive_.reset();
    release_x11_hot_keys();
    tray_.reset();
    auto windows = std::move(windows_);
    for (auto& [label, window] : windows) {
        // Disconnected before the widgets are destroyed: otherwise the destroy signal would reach
        // `forget_window`, which releases the content manager that is released again below.
        g_signal_handlers_disconnect_by_data(window->toplevel, window.get());
        g_signal_handlers_disconnect_by_data(window->view, window.get());
        g_signal_handlers_disconnect_by_data(window->content, window.get());
        gtk_widget_destroy(window->toplevel);
        g_object_unref(window->content);
    }
}

// Queues `task` for the main loop, from whichever thread calls. Locking the token keeps only the
// token alive, not the shell, so the check holds because the shell is destroyed on the same thread
// that runs the tasks.
void GtkShell::later(std::function<void(GtkShell&)> task)
{
    call_on_main_loop([alive = std::weak_ptr<Alive>(alive_), task = std::move(task)] {
        if (auto shell = alive.lock())
            task(*shell->shell);
    });
}

// Blocks until a queued `quit` ends the loop, then returns the code stored there.
int GtkShell::run()
{
    g_main_loop_run(toolkit_->loop);
    return exit_code_.load();
}

void GtkShell::quit(int exit_code)
{
    // Stored before the loop is told to stop, so that `run` reads this code when it returns.
    exit_code_ = exit_code;
    // Queued, so that a quit before `run` still ends the loop once it starts.
    later([](GtkShell& shell) { g_main_loop_quit(shell.toolkit_->loop); });
}

// The pointer belongs to `windows_` and is good until the window is forgotten. Code that runs
// later keeps the label and looks it up again.
GtkShell::Window* GtkShell::find_window(std::string_view label) const
{
    auto window = windows_.find(label);
    return window == windows_.end() ? nullptr : window->second.get();
}

// Builds the window, its view and its content manager from the settings listed under `label`.
// Asking for a window that exists succeeds and changes nothing, not even its visibility; a label
// without settings is an error.
Status GtkShell::create_window(std::string_view label)
{
    if (find_window(label) != nullptr)
        return {};
    auto entry = find_window_settings(label);
    if (!entry)
        return std::unexpected(AppError::internal(fmt::format("no window is called `{}`", label)));
    // On the heap, so that the address given to the signal handlers stays the same when ownership
    // moves into `windows_`.
    auto owned = std::make_unique<Window>();
    Window& window = *owned;
    window.shell = this;
    window.label = std::string(label);

    // This reference stays the shell's own beside the view's; `forget_window` or the destructor
    // releases it.
    window.content = webkit_user_content_manager_new();
    std::string const handler(bridge_message_handler);
    std::string const world(bridge_script_world);
    // Connected before the handler is registered, so that no message can arrive without a
    // receiver.
    g_signal_connect(window.content, fmt::format("script-message-received::{}", handler).c_str(),
                     G_CALLBACK(GtkShellSignals::script_message), &window);
    // Page scripts and subframes never see the handler: it lives in the bridge's own world.
    webkit_user_content_manager_register_script_message_handler_in_world(window.content, handler.c_str(),
                                                                         world.c_str());
    // Both scripts are in place before the first load, because they run only in documents that
    // start after they are added.
    add_top_frame_script(window.content, bridge_page_script(), nullptr);
    add_top_frame_script(window.content, bridge_world_script(), world.c_str());

    // Context, content manager and settings are passed at construction, since the first two cannot
    // be changed on an existing view.
    window.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", toolkit_->context,
                                               "user-content-manager", window.content, "settings",
                                               toolkit_->settings, nullptr));
    g_signal_connect(window.view, "decide-policy", G_CALLBACK(GtkShellSignals::decide_policy), &window);
    g_signal_connect(window.view, "create", G_CALLBACK(GtkShellSignals::create_view), &window);
    g_signal_connect(window.view, "context-menu", G_CALLBACK(GtkShellSignals::context_menu), &window);
    g_signal_connect(window.view, "load-changed", G_CALLBACK(GtkShellSignals::load_changed), &window);
    g_signal_connect(window.view, "web-process-terminated", G_CALLBACK(GtkShellSignals::web_process_terminated),
                     &window);

    window.toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* toplevel = GTK_WINDOW(window.toplevel);
    std::string const title(entry->title);
    gtk_window_set_title(toplevel, title.c_str());
    gtk_window_set_default_size(toplevel, entry->width, entry->height);
    // One positive value is enough to set the hint; with both at zero the window gets no minimum
    // from here.
    if (entry->min_width > 0 || entry->min_height > 0) {
        GdkGeometry geometry{};
        geometry.min_width = entry->min_width;
        geometry.min_height = entry->min_height;
        gtk_window_set_geometry_hints(toplevel, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(toplevel, entry->resizable ? TRUE : FALSE);
    gtk_window_set_decorated(toplevel, entry->decorated ? TRUE : FALSE);
    gtk_window_set_keep_above(toplevel, entry->always_on_top ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(toplevel, entry->skip_taskbar ? TRUE : FALSE);
    gtk_window_set_skip_pager_hint(toplevel, entry->skip_taskbar ? TRUE : FALSE);
    gtk_container_add(GTK_CONTAINER(window.toplevel), GTK_WIDGET(window.view));
    g_signal_connect(window.toplevel, "delete-event", G_CALLBACK(GtkShellSignals::delete_event), &window);
    g_signal_connect(window.toplevel, "focus-in-event", G_CALLBACK(GtkShellSignals::focus_in), &window);
    g_signal_connect(window.toplevel, "focus-out-event", G_CALLBACK(GtkShellSignals::focus_out), &window);
    g_signal_connect(window.toplevel, "destroy", G_CALLBACK(GtkShellSignals::destroyed), &window);
    // Shows the view inside its window, which itself stays hidden until it is presented or shown.
    gtk_widget_show(GTK_WIDGET(window.view));

    // Only the owning pointer moves, so `window` remains valid below. The entry has to exist
    // before the page makes calls, as their answers find the window by label.
    windows_.emplace(window.label, std::move(owned));
    std::string const address = fmt::format("{}/{}", gtk_page_origin_text, entry->url);
    webkit_web_view_load_uri(window.view, address.c_str());
    // Once the first page is asked for, so that its web process starts while the logo decodes,
    // and before any window is shown, so that each one has it.
    if (!window_icons_set_) {
        set_default_window_icons(pages_);
        window_icons_set_ = true;
    }
    // A window that starts hidden has still begun loading its page, so it can be shown later
    // without a new load.
    if (entry->visible_when_created)
        gtk_window_present(toplevel);
    mark_start_step("window");
    return {};
}

void GtkShell::forget_window(Window& window)
{
    // The toolkit has destroyed the widgets; only the content manager is still ours.
    g_signal_handlers_disconnect_by_data(window.content, &window);
    // Gives up the reference taken in `create_window`.
    g_object_unref(window.content);
    // Frees the `Window`, so this comes last and the caller's reference is dead afterwards.
    windows_.erase(window.label);
}

Status GtkShell::show_window(std::string_view label)
{
    Window* window = find_window(label);
    if (window == nullptr)
        return std::unexpected(missing_window(label));
    // Showing alone would leave a minimised window minimised.
    gtk_window_deiconify(GTK_WINDOW(window->toplevel));
    gtk_widget_show(window->toplevel);
    return {};
}

Status GtkShell::hide_window(std::string_view label)
{
    Window* window = find_window(label);
    if (window == nullptr)
        return std::unexpected(missing_window(label));
    gtk_widget_hide(window->toplevel);
    return {};
}

Status GtkShell::focus_window(std::string_view label)
{
    Window* window = find_window(label);
    if (window == nullptr)
        return std::unexpected(missing_window(label));
    // Shows the window if it is hidden, raises it and asks for the keyboard focus, which
    // `show_window` does not ask for.
    gtk_window_present(GTK_WINDOW(window->toplevel));
    return {};
}

bool GtkShell::window_exists(std::string_view label) const { return find_window(label) != nullptr; }

// False for an unknown label. A minimised window still counts as visible, since this reads the
// widget's own flag and not what is on the screen.
bool GtkShell::window_visible(std::string_view label) const
{
    Window* window = find_window(label);
    return window != nullptr && gtk_widget_get_visible(window->toplevel);
}

// Turns a posted body into a routed call. The responder copies the label, generation and id rather
// than pointing at `window`, which may be gone when a slow command answers.
void GtkShell::take_page_message(Window& window, std::uint64_t id, std::string_view body)
{
    auto responder = [alive = std::weak_ptr<Alive>(alive_), label = window.label, generation = window.generation,
                      id](IpcReply reply) {
        // Commands answer from worker threads; the page is only touched from the loop.
        call_on_main_loop([alive, label, generation, id, reply = std::move(reply)] {
            // Checked on the loop, right before use: the shell may have closed while the command
            // ran.
            if (auto shell = alive.lock())
                shell->shell->deliver_answer(label, generation, id, reply);
        });
    };
    auto message = read_ipc_message(body);
#ifdef BRINKEL_TEST_HOOKS
    if (message)
        mark_start_step(fmt::format("ipc> {} {}", id, message->command));
#endif
    // An unreadable message is still answered, so the page's call fails instead of staying open
    // for ever.
    if (!message)
        return responder(rejection(message.error().text()));
    // The window is the web view the message came from, whatever the page wrote.
    IpcCall call{std::move(message->command), std::move(message->arguments), window.label, std::move(responder)};
    route_ipc_call(std::move(call), handlers_, *this);
}

// If a call was made in generation 1 and the page reloaded before the answer came, the window is
// at 2 and the reply is dropped. The same happens when no window has the label any more.
void GtkShell::deliver_answer(std::string_view label, std::uint64_t generation, std::uint64_t id, IpcReply const& reply)
{
    Window* window = find_window(label);
    if (window == nullptr || window->generation != generation)
        return;
#ifdef BRINKEL_TEST_HOOKS
    mark_start_step(fmt::format("ipc< {}", id));
#endif
    evaluate(*window, answer_script(id, reply));
}

// Runs `script` in the bridge's world, where the page's own scripts cannot see it. No callback is
// given, so neither a result nor a script error comes back.
void GtkShell::evaluate(Window& window, std::string const& script)
{
    std::string const world(bridge_script_world);
    webkit_web_view_evaluate_javascript(window.view, script.data(), static_cast<gssize>(script.size()), world.c_str(),
                                        nullptr, nullptr, nullptr, nullptr);
}

// Only a close request uses the returned action; the focus and blur callers ignore it.
CloseAction GtkShell::deliver_window_event(Window& window, WindowEventKind kind)
{
    // A copy: the handler may close windows, this one included.
    WindowEvent const event{window.label, kind};
    // With no handler set, a close request closes the window.
    return handlers_.window_event ? handlers_.window_event(event) : CloseAction::close;
}

// May be called from any thread. The script is built once, before queuing, so the task does not
// depend on the caller's `event_name`, and is then evaluated in every window that exists when the
// task runs, hidden ones included.
void GtkShell::emit(std::string_view event_name, std::string json_text)
{
    later([script = event_script(event_name, json_text)](GtkShell& shell) {
        for (auto& [label, window] : shell.windows_)
            shell.evaluate(*window, script);
    });
}

// Blocks the calling thread for up to two seconds while the loop does the work, so the loop has to
// be free to run the task meanwhile.
Status GtkShell::write_clipboard_text(std::string_view text)
{
    // Shared because the task must be copyable and a promise is not, and because the task may run
    // after this function has stopped waiting.
    auto written = std::make_shared<std::promise<bool>>();
    auto result = written->get_future();
    // The text is copied for the same reason: the caller's view may have ended by then. After a
    // timeout the task can still run and set the clipboard, so an error means unconfirmed rather
    // than untouched.
    later([written, copy = std::string(text)](GtkShell&) {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        if (clipboard != nullptr)
            gtk_clipboard_set_text(clipboard, copy.data(), static_cast<gint>(copy.size()));
        written->set_value(clipboard != nullptr);
    });
    // A shell that is closing runs no more tasks; the copy then fails instead of waiting.
    bool taken = false;
    if (result.wait_for(std::chrono::seconds(2)) == std::future_status::ready) {
        try {
            taken = result.get();
        } catch (std::future_error const&) {
            taken = false; // the task was dropped with the shell
        }
    }
    if (!taken)
        return std::unexpected(AppError::internal("the desktop clipboard did not take the text"));
    return {};
}

// Choosing light or dark overrides the preference for the whole process; following the system
// removes that override, so the desktop's own value applies again.
void GtkShell::set_theme(ShellTheme theme)
{
    later([theme](GtkShell&) {
        // There are no default settings when GTK has no default screen; the theme then stays as it
        // is.
        GtkSettings* settings = gtk_settings_get_default();
        if (settings == nullptr)
            return;
        // The web views follow the toolkit's preference for their prefers-color-scheme.
        if (theme == ShellTheme::follow_system)
            gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
        else
            g_object_set(settings, "gtk-application-prefer-dark-theme", theme == ShellTheme::dark ? TRUE : FALSE,
                         nullptr);
    });
}

// A task still queued when the shell is destroyed is dropped without notice, so callers must not
// wait on it without a limit.
void GtkShell::post(std::function<void()> task)
{
    later([task = std::move(task)](GtkShell&) { task(); });
}

void GtkShell::deliver_second_launch(SecondLaunch launch)
{
    // The launch moves into the task, and the handler is looked up and called on the loop, not on
    // the thread that reported the launch.
    later([launch = std::move(launch)](GtkShell& shell) {
        if (shell.handlers_.second_launch)
            shell.handlers_.second_launch(launch);
    });
}

// Hands the new shell out as its `Shell` interface, so callers need not know the GTK type.
Result<std::unique_ptr<Shell>> make_gtk_shell(PageSource const& pages, ShellHandlers handlers, GtkShellOptions options)
{
    auto shell = TRY(GtkShell::create(pages, std::move(handlers), std::move(options)));
    return std::unique_ptr<Shell>(std::move(shell));
}

} // namespace brinkel::platform
