/*
 * Exports the table through which the program reaches this module's shell factory, wrapping that
 * factory in run_module_factory under the module's own name.
 */
#include <memory>
#include <utility>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/shell/gtk_shell_module.hpp"
#include "support/module_table.hpp"

using namespace brinkel;
using namespace brinkel::platform;

namespace {

Result<std::unique_ptr<Shell>> make_shell(PageSource const& pages, ShellHandlers handlers, GtkShellOptions options)
{
    return run_module_factory(GtkShellModuleTable::identity.name, [&] {
        return make_gtk_shell(pages, std::move(handlers), std::move(options));
    });
}

} // namespace

// The C linkage gives the constant an unmangled, external name, and default visibility exports it
// even when the build hides symbols.
extern "C" [[gnu::visibility("default")]] GtkShellModuleTable const brinkel_module_table{
    .header = module_table_header<GtkShellModuleTable>(),
    .make_shell = &make_shell,
};
