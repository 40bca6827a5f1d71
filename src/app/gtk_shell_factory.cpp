#include "app/gtk_shell_factory.hpp"

#include <dlfcn.h>

#include <string>
#include <system_error>
#include <utility>

#include "platform/gtk/gtk_shell_module.hpp"
#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

constexpr std::string_view load_failure_prefix = "the GTK shell module could not be loaded: ";

AppError load_failure(std::string_view reason)
{
    return AppError::internal(std::string(load_failure_prefix) + std::string(reason));
}

std::string last_dl_error()
{
    char const* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

Result<platform::GtkShellEntry> load_entry()
{
    auto const path = TRY(gtk_shell_module_path());
    // Never closed: GTK and WebKit cannot be unloaded once started.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return std::unexpected(load_failure(last_dl_error()));
    void* entry = dlsym(module, std::string(platform::gtk_shell_entry_name).c_str());
    if (entry == nullptr)
        return std::unexpected(load_failure(last_dl_error()));
    return reinterpret_cast<platform::GtkShellEntry>(entry);
}

// The module's events go to whatever sink the program has at the time.
void forward_diagnostic(DiagEvent const& event)
{
    if (auto sink = current_diag_sink())
        sink->record(event);
}

} // namespace

Result<std::filesystem::path> gtk_shell_module_path()
{
    std::error_code error;
    auto const executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::unexpected(load_failure("cannot find the program's own path: " + error.message()));
    return executable.parent_path() / platform::gtk_shell_module_file;
}

Result<std::unique_ptr<platform::Shell>> create_gtk_shell(platform::ShellHandlers handlers,
                                                          platform::PageSource const& pages)
{
    static Result<platform::GtkShellEntry> const entry = load_entry();
    if (!entry)
        return std::unexpected(entry.error());

    platform::GtkShellRequest request;
    request.pages = &pages;
    request.handlers = std::move(handlers);
    request.diagnostics = forward_diagnostic;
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
