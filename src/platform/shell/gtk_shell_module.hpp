#pragma once

#include <filesystem>
#include <memory>

#include "platform/shell/page_source.hpp"
#include "platform/shell/shell.hpp"
#include "support/module_table.hpp"

// The GTK shell lives in a module that the program loads only when it shows windows, so that
// the loopback shell starts without GTK and WebKit.
namespace brinkel::platform {

struct GtkShellOptions {
    // Where the web views keep storage and caches; WebKit's per-program default when empty.
    std::filesystem::path website_data_directory;
    // Confines the web processes with bubblewrap. Only tests in containers that cannot run it
    // turn this off.
    bool web_process_sandbox = true;
    // Copies the pages' console messages to standard output, for test logs.
    bool page_console_to_stdout = false;
};

struct GtkShellModuleTable {
    static constexpr ModuleIdentity identity{"brinkel_gtk_shell.so", "GTK shell", 4};

    ModuleTableHeader header;
    // The page source must outlive the shell.
    Result<std::unique_ptr<Shell>> (*make_shell)(PageSource const& pages, ShellHandlers handlers,
                                                 GtkShellOptions options);
};

} // namespace brinkel::platform
