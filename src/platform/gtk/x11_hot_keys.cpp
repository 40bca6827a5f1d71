/*
 * Holds global shortcuts as key grabs on the X11 root window and calls back when one is pressed. A
 * grab that the X server accepts is added to a shared list, and an event filter looks up incoming
 * key presses in that list. The filter is installed with the first entry and removed when the list
 * is cleared, so both exist together. X reports errors late, so grabbing and releasing run inside
 * GDK error traps. The focus query uses none of this state.
 */
#include "platform/gtk/x11_hot_keys.hpp"

#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace brinkel::platform {

namespace {

struct Grab {
    KeyCode keycode;
    unsigned int modifiers;
    void (*pressed)(void*);
    void* data;
};

std::vector<Grab>& grabs()
{
    static std::vector<Grab> all;
    return all;
}

// Caps Lock and Num Lock must not stop the shortcut.
constexpr unsigned int lock_variants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// The modifiers compared on a press. With Caps Lock on, Ctrl+V arrives as ControlMask | LockMask,
// and this mask leaves ControlMask, the value stored in the grab.
constexpr unsigned int counted_modifiers = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

GdkFilterReturn filter_keys(GdkXEvent* native, GdkEvent*, gpointer)
{
    auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress)
        return GDK_FILTER_CONTINUE;
    for (auto const& grab : grabs()) {
        if (event->xkey.keycode == grab.keycode && (event->xkey.state & counted_modifiers) == grab.modifiers) {
            // Returns right after the callback without touching the list again, so the callback
            // may change it. The event is removed and GTK does not handle it as well.
            grab.pressed(grab.data);
            return GDK_FILTER_REMOVE;
        }
    }
    return GDK_FILTER_CONTINUE;
}

unsigned int x11_modifiers(GdkModifierType modifiers)
{
    unsigned int mask = 0;
    if ((modifiers & GDK_CONTROL_MASK) != 0)
        mask |= ControlMask;
    if ((modifiers & GDK_SHIFT_MASK) != 0)
        mask |= ShiftMask;
    if ((modifiers & GDK_MOD1_MASK) != 0)
        mask |= Mod1Mask;
    // Super is taken to be Mod4. Modifiers not tested in this function are dropped.
    if ((modifiers & GDK_SUPER_MASK) != 0)
        mask |= Mod4Mask;
    return mask;
}

} // namespace

HotKeyGrab grab_x11_hot_key(char const* accelerator, void (*pressed)(void*), void* data)
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return HotKeyGrab::not_x11;
    guint keyval = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator, &keyval, &modifiers);
    Display* x_display = GDK_DISPLAY_XDISPLAY(display);
    // The key itself: Shift+V is the V key with Shift held, so the lower-case symbol names it.
    KeyCode const keycode = keyval == 0 ? 0 : XKeysymToKeycode(x_display, gdk_keyval_to_lower(keyval));
    // Zero covers both text that GTK cannot parse and a symbol that no key on the current keyboard
    // produces.
    if (keycode == 0)
        return HotKeyGrab::unknown_key;
    Window const root = GDK_ROOT_WINDOW();
    unsigned int const mask = x11_modifiers(modifiers);
    gdk_x11_display_error_trap_push(display);
    // X matches the modifiers of a grab exactly, so each state of the lock keys needs its own
    // grab.
    for (unsigned int const variant : lock_variants)
        XGrabKey(x_display, keycode, mask | variant, root, False, GrabModeAsync, GrabModeAsync);
    // Popping the trap waits for the server, so a refusal of any variant shows up here. Some
    // variants may have been granted by then; all are released, so a failed shortcut leaves
    // nothing behind.
    if (gdk_x11_display_error_trap_pop(display) != 0) {
        gdk_x11_display_error_trap_push(display);
        for (unsigned int const variant : lock_variants)
            XUngrabKey(x_display, keycode, mask | variant, root);
        gdk_x11_display_error_trap_pop_ignored(display);
        return HotKeyGrab::taken;
    }
    // Tested before the entry is added, as an empty list means that the filter is not installed
    // yet.
    if (grabs().empty())
        gdk_window_add_filter(gdk_get_default_root_window(), &filter_keys, nullptr);
    grabs().push_back({keycode, mask, pressed, data});
    return HotKeyGrab::grabbed;
}

void release_x11_hot_keys()
{
    GdkDisplay* display = gdk_display_get_default();
    if (grabs().empty() || display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return;
    Display* x_display = GDK_DISPLAY_XDISPLAY(display);
    gdk_x11_display_error_trap_push(display);
    for (auto const& grab : grabs())
        for (unsigned int const variant : lock_variants)
            XUngrabKey(x_display, grab.keycode, grab.modifiers | variant, GDK_ROOT_WINDOW());
    gdk_x11_display_error_trap_pop_ignored(display);
    gdk_window_remove_filter(gdk_get_default_root_window(), &filter_keys, nullptr);
    grabs().clear();
}

bool x11_window_has_input_focus(void* window)
{
    auto* surface = static_cast<GdkWindow*>(window);
    GdkDisplay* display = gdk_display_get_default();
    if (surface == nullptr || display == nullptr || !GDK_IS_X11_DISPLAY(display) || !GDK_IS_X11_WINDOW(surface))
        return false;
    Display* x_display = GDK_DISPLAY_XDISPLAY(display);
    Window focused = None;
    int revert = 0;
    XGetInputFocus(x_display, &focused, &revert);
    Window const own = GDK_WINDOW_XID(surface);
    // The focus may sit on a child of the toplevel; walk up to the root.
    for (Window current = focused; current != None && current != PointerRoot;) {
        // Compared before moving up, so the window matches whether the focus is on it or on a
        // descendant.
        if (current == own)
            return true;
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x_display, current, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return false;
        current = parent;
    }
    return false;
}

} // namespace brinkel::platform
