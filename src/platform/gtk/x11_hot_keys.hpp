#pragma once

// Global shortcuts as passive key grabs on the X11 root window. Kept apart from the rest of the
// shell: the X11 headers define names (Status, ...) that clash with ours.
namespace brinkel::platform {

enum class HotKeyGrab { grabbed, not_x11, unknown_key, taken };

// `accelerator` in GTK's form ("<Ctrl><Shift>V"); `pressed` runs on the GTK thread at each
// press, with `data`. Matched by key code and the modifiers named, whatever the lock keys.
HotKeyGrab grab_x11_hot_key(char const* accelerator, void (*pressed)(void*), void* data);
void release_x11_hot_keys();

// Whether the X server's keyboard focus is in `window` (a GdkWindow), which holds also where no
// window manager tells GTK that its window is active. False off X11.
bool x11_window_has_input_focus(void* window);

} // namespace brinkel::platform
