/*
 * Finds a module beside the running executable, opens it with the dynamic loader and compares its
 * table header with what this build expects. `program_module_table` sets the order: open, check,
 * then hand the module `forward_module_diagnostic`. Loading failures come back as internal errors,
 * so the caller decides whether the program goes on.
 */
#include "app/program_modules.hpp"

#include <dlfcn.h>

#include <string>
#include <system_error>

namespace brinkel {

namespace {

AppError load_failure(std::string_view module_name, std::string_view reason)
{
    return AppError::internal("the " + std::string(module_name) + " module could not be loaded: " + std::string(reason));
}

std::string last_dl_error()
{
    // dlerror clears its message as it returns it, so this is called once, right after the call
    // that failed.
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

std::optional<std::string> program_module_missing(ModuleIdentity const& module)
{
    auto const path = program_module_path(module.file_name);
    if (!path)
        return app_error_message(path.error());
    std::error_code error;
    // An error while looking also gives false, so a directory that cannot be searched is reported
    // as missing too.
    if (!std::filesystem::exists(*path, error))
        return std::string(load_failure(module.name, path->string() + " is missing").text());
    return std::nullopt;
}

Result<ModuleTableHeader const*> open_program_module(ModuleIdentity const& module)
{
    auto const path = program_module_path(module.file_name);
    if (!path)
        return std::unexpected(load_failure(module.name, path.error().text()));
    // Never closed: what it made lives until the process ends.
    void* opened = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr)
        return std::unexpected(load_failure(module.name, last_dl_error()));
    // dlsym needs a null-terminated name, which a string_view does not promise; the temporary
    // string lives until the call returns.
    void* table = dlsym(opened, std::string(module_table_symbol).c_str());
    if (table == nullptr)
        return std::unexpected(load_failure(module.name, last_dl_error()));
    return static_cast<ModuleTableHeader const*>(table);
}

Status check_module_table(ModuleTableHeader const& header, std::uint32_t size, ModuleIdentity const& module)
{
    // Must pass before a factory pointer is read: a table one pointer longer is refused by its
    // size even when the version was not raised.
    if (header.size != size || header.version != module.version || header.install_diagnostics == nullptr)
        return std::unexpected(AppError::internal("the " + std::string(module.name) + " module does not match the program"));
    return {};
}

void forward_module_diagnostic(DiagEvent const& event)
{
    // Looked up for each event, so a sink installed later gets the events that follow; with none,
    // the event is dropped.
    if (auto sink = current_diag_sink())
        sink->record(event);
}

} // namespace brinkel
