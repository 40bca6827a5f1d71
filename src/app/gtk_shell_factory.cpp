#include "app/gtk_shell_factory.hpp"

#include <string>
#include <system_error>
#include <utility>

#include "app/program_modules.hpp"
#include "platform/gtk/gtk_shell_module.hpp"
#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

Result<platform::GtkShellEntry> load_entry()
{
    auto entry = TRY(load_program_module_entry(platform::gtk_shell_module_file, platform::gtk_shell_entry_name, "GTK shell"));
    return reinterpret_cast<platform::GtkShellEntry>(entry);
}


} // namespace

Result<std::filesystem::path> gtk_shell_module_path() { return program_module_path(platform::gtk_shell_module_file); }

Result<std::unique_ptr<platform::Shell>> create_gtk_shell(platform::ShellHandlers handlers,
                                                          platform::PageSource const& pages)
{
    static Result<platform::GtkShellEntry> const entry = load_entry();
    if (!entry)
        return std::unexpected(entry.error());

    platform::GtkShellRequest request;
    request.pages = &pages;
    request.handlers = std::move(handlers);
    request.diagnostics = forward_module_diagnostic;
    platform::GtkShellAnswer answer;
    (*entry)(&request, &answer);
    if (!answer.shell)
        return std::unexpected(AppError::internal(std::move(answer.error)));
    return std::move(answer.shell);
}

} // namespace brinkel

#if defined(__SANITIZE_ADDRESS__)
// g++ 12's leak checker misreads the thread-local blocks of libraries loaded with dlopen, such as
// WebKit's, and crashes at exit. The heap scan still reaches those blocks through the threads'
// own tables, so not tracking them loses no roots. ASAN_OPTIONS still overrides this.
extern "C" [[gnu::visibility("default"), gnu::used]] char const* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
