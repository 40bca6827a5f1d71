#include <exception>
#include <memory>
#include <utility>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/gtk_shell_module.hpp"
#include "support/app_error.hpp"
#include "support/diagnostics.hpp"

using namespace brinkel;

extern "C" [[gnu::visibility("default")]] void brinkel_gtk_shell_v1(platform::GtkShellRequest* request,
                                                                  platform::GtkShellAnswer* answer)
{
    // Nothing may unwind into the loader.
    try {
        if (request->interface_version != platform::gtk_shell_interface_version || request->pages == nullptr) {
            answer->error = "the GTK shell module does not match the program";
            return;
        }
        if (request->diagnostics)
            install_diag_sink(std::make_shared<ForwardingDiagSink>(std::move(request->diagnostics)));
        auto shell = platform::make_gtk_shell(*request->pages, std::move(request->handlers), std::move(request->options));
        if (shell)
            answer->shell = std::move(*shell);
        else if (shell.error().kind() == AppErrorKind::internal)
            answer->error = shell.error().text(); // the program wraps it as its own internal error
        else
            answer->error = app_error_message(shell.error());
    } catch (std::exception const& failure) {
        answer->error = failure.what();
    } catch (...) {
        answer->error = "the GTK shell module failed";
    }
}
