#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_shell.hpp"

namespace brinkel::platform {

struct GtkShell::Window {
    GtkShell* shell = nullptr;
    std::string label;
    GtkWidget* toplevel = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    // Counts the documents the view has committed, so that an answer for a page that has been
    // replaced (reload) is not mistaken for one of the new page's calls.
    std::uint64_t generation = 0;
    // When losing the focus last hid the window (monotonic microseconds); 0: never.
    std::int64_t hidden_on_blur_at = 0;
};

} // namespace brinkel::platform

namespace brinkel::platform {

// One registered global shortcut; the key filter calls back with its address.
struct GtkShell::HotKey {
    std::string accelerator;
    std::function<void()> pressed;
};

} // namespace brinkel::platform
