/*
 * Answers from a fixed table whether the page in a given window may run a built-in command; what
 * the table does not list is refused. A key is split into module and command, and then a row has
 * to match the module, the window and the command together. The count of granted commands uses the
 * same window rule. The address check for the opener is separate and looks only at how the address
 * begins.
 */
#include "platform/shell/command_permissions.hpp"

#include <array>
#include <initializer_list>

#include <fmt/format.h>

#include "platform/shell/shell.hpp"

namespace brinkel::platform {

namespace {

enum class Granted { both_windows, main_only };

// One row of the table. A module may have several rows, which add up: "window" has one for both
// windows and one for the main window alone. The list only refers to its elements and does not own
// them, so rows are written out in the table itself.
struct ModuleGrant {
    std::string_view module;
    Granted granted;
    std::initializer_list<std::string_view> commands;
};

// Clipboard and global-shortcut commands are absent on purpose: the back end uses those
// plug-ins itself and no page may. So are the window-creating ones.
std::array<ModuleGrant, 13> const module_grants{{
    {"app", Granted::both_windows,
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows", "version",
      "shell_version"}},
    {"event", Granted::both_windows, {"emit", "emit_to", "listen", "unlisten"}},
    {"image", Granted::both_windows, {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", Granted::both_windows,
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
      "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"path", Granted::both_windows,
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", Granted::both_windows, {"close"}},
    {"tray", Granted::both_windows,
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", Granted::both_windows,
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", Granted::both_windows,
     {"activity_name",  "available_monitors", "current_monitor",  "cursor_position", "get_all_windows",
      "inner_position", "inner_size",         "internal_toggle_maximize", "is_always_on_top", "is_closable",
      "is_decorated",   "is_enabled",         "is_focused",       "is_fullscreen",   "is_maximizable",
      "is_maximized",   "is_minimizable",     "is_minimized",     "is_resizable",    "is_visible",
      "monitor_from_point", "outer_position", "outer_size",       "primary_monitor", "scale_factor",
      "scene_identifier", "theme",            "title"}},
    {"window", Granted::main_only, {"hide", "set_focus", "show"}},
    {"notification", Granted::main_only,
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
      "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
      "register_listener", "remove_active", "request_permission", "show"}},
    {"opener", Granted::main_only, {"open_url", "reveal_item_in_dir"}},
    {"updater", Granted::main_only, {"check", "download", "download_and_install", "install"}},
}};

bool window_holds(Granted granted, std::string_view window_label)
{
    // The main window holds each grant, the tray window only the shared ones, and a window with
    // any other label none.
    if (window_label == main_window_label)
        return true;
    return granted == Granted::both_windows && window_label == tray_window_label;
}

// Splits "plugin:module|command"; false for a key of any other form.
bool split_key(std::string_view key, std::string_view& module, std::string_view& command)
{
    // "plugin:window|show" gives "window" and "show". The split is at the first bar, so a further
    // bar stays in the command and then matches no row. Both results are views into the key, and
    // are left unset when this fails.
    if (!is_builtin_command(key))
        return false;
    key.remove_prefix(builtin_command_prefix.size());
    auto bar = key.find('|');
    if (bar == std::string_view::npos)
        return false;
    module = key.substr(0, bar);
    command = key.substr(bar + 1);
    return true;
}

} // namespace

// Tells only the form of the name, not whether the command exists or is permitted.
bool is_builtin_command(std::string_view command) { return command.starts_with(builtin_command_prefix); }

bool builtin_command_allowed(std::string_view key, std::string_view window_label)
{
    std::string_view module;
    std::string_view command;
    if (!split_key(key, module, command))
        return false;
    for (auto const& grant : module_grants) {
        // Goes on to later rows, since the same module may come again. For "plugin:window|show"
        // the shared row has no "show"; the next "window" row has it, but is skipped for the tray
        // window.
        if (grant.module != module || !window_holds(grant.granted, window_label))
            continue;
        for (auto granted_command : grant.commands) {
            if (granted_command == command)
                return true;
        }
    }
    return false;
}

std::string acl_refusal_text(std::string_view key) { return fmt::format("Command {} not allowed by ACL", key); }

// Adds up whole rows, so a name listed under two modules, such as "show", counts once for each.
std::size_t granted_command_count(std::string_view window_label)
{
    std::size_t count = 0;
    for (auto const& grant : module_grants) {
        if (window_holds(grant.granted, window_label))
            count += grant.commands.size();
    }
    return count;
}

bool opener_url_allowed(std::string_view url)
{
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (url.starts_with(prefix))
            return true;
    }
    return false;
}

} // namespace brinkel::platform
