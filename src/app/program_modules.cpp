#include "app/program_modules.hpp"

#include <dlfcn.h>

#include <string>
#include <system_error>

namespace brinkel {

namespace {

AppError load_failure(std::string_view what, std::string_view reason)
{
    return AppError::internal("the " + std::string(what) + " module could not be loaded: " + std::string(reason));
}

std::string last_dl_error()
{
    char const* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

} // namespace

Result<std::filesystem::path> program_module_path(std::string_view file_name)
{
    std::error_code error;
    auto const executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::unexpected(AppError::internal("cannot find the program's own path: " + error.message()));
    return executable.parent_path() / file_name;
}

Result<void*> load_program_module_entry(std::string_view file_name, std::string_view entry_name, std::string_view what)
{
    auto const path = program_module_path(file_name);
    if (!path)
        return std::unexpected(load_failure(what, path.error().text()));
    // Never closed: what it made lives until the process ends.
    void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return std::unexpected(load_failure(what, last_dl_error()));
    void* entry = dlsym(module, std::string(entry_name).c_str());
    if (entry == nullptr)
        return std::unexpected(load_failure(what, last_dl_error()));
    return entry;
}

void forward_module_diagnostic(DiagEvent const& event)
{
    if (auto sink = current_diag_sink())
        sink->record(event);
}

} // namespace brinkel
