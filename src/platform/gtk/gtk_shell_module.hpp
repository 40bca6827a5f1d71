#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/shell/page_source.hpp"
#include "platform/shell/shell.hpp"
#include "support/diagnostics.hpp"

// The GTK shell lives in a module that the program loads only when it shows windows, so that
// the loopback shell starts without GTK and WebKit. The module keeps its own copies of the
// static libraries it uses; what crosses over is plain interfaces built by the same compiler.
namespace brinkel::platform {

// Beside the program's executable.
inline constexpr std::string_view gtk_shell_module_file = "brinkel_gtk_shell.so";
// Raise both together whenever the request or the answer changes shape.
inline constexpr std::string_view gtk_shell_entry_name = "brinkel_gtk_shell_v1";
inline constexpr int gtk_shell_interface_version = 1;

struct GtkShellRequest {
    int interface_version = gtk_shell_interface_version;
    PageSource const* pages = nullptr; // must outlive the shell
    ShellHandlers handlers;
    GtkShellOptions options;
    // Where the module's diagnostics go: its own sink slot is not the program's.
    std::function<void(DiagEvent const&)> diagnostics;
};

struct GtkShellAnswer {
    std::unique_ptr<Shell> shell;
    std::string error; // why there is no shell
};

extern "C" {
using GtkShellEntry = void (*)(GtkShellRequest* request, GtkShellAnswer* answer);
}

} // namespace brinkel::platform
