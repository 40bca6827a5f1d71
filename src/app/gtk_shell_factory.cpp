#include "app/gtk_shell_factory.hpp"

#include <utility>

#include "app/program_modules.hpp"
#include "platform/shell/gtk_shell_module.hpp"

namespace brinkel {

Result<std::unique_ptr<platform::Shell>> create_gtk_shell(platform::ShellHandlers handlers,
                                                          platform::PageSource const& pages)
{
    auto const* table = TRY(program_module_table<platform::GtkShellModuleTable>());
    return table->make_shell(pages, std::move(handlers), platform::GtkShellOptions{});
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
