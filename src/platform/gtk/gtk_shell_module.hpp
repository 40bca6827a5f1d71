#pragma once

#include <memory>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/shell/page_source.hpp"
#include "platform/shell/shell.hpp"
#include "support/module_table.hpp"

// The GTK shell lives in a module that the program loads only when it shows windows, so that
// the loopback shell starts without GTK and WebKit.
namespace brinkel::platform {

struct GtkShellModuleTable {
    static constexpr ModuleIdentity identity{"brinkel_gtk_shell.so", "GTK shell", 2};

    ModuleTableHeader header;
    // The page source must outlive the shell.
    Result<std::unique_ptr<Shell>> (*make_shell)(PageSource const& pages, ShellHandlers handlers,
                                                 GtkShellOptions options);
};

} // namespace brinkel::platform
