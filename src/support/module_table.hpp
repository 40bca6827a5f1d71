#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "support/diagnostics.hpp"
#include "support/result.hpp"

// A module of the program (a shared object loaded on first use) exports one symbol, its
// factory table: a struct of function pointers that starts with `ModuleTableHeader`. The
// module keeps its own copies of the static libraries it uses; what crosses over is plain
// C++ built by the same compiler from the same headers.
namespace brinkel {

inline constexpr std::string_view module_table_symbol = "brinkel_module_table";

// What the program knows of a module before loading it; each table type holds its own.
struct ModuleIdentity {
    std::string_view file_name; // beside the program's executable
    std::string_view name;      // as failure texts call it
    std::uint32_t version;      // raised whenever a factory's signature changes
};

struct ModuleTableHeader {
    // The loader refuses a table of another size or version: a module from another build.
    std::uint32_t size = 0;
    std::uint32_t version = 0;
    // Where the module's diagnostics go: its own sink slot is not the program's.
    void (*install_diagnostics)(std::function<void(DiagEvent const&)> forward) = nullptr;
};

// What a module's table points `install_diagnostics` at.
inline void install_forwarded_diagnostics(std::function<void(DiagEvent const&)> forward)
{
    install_diag_sink(std::make_shared<ForwardingDiagSink>(std::move(forward)));
}

// The header a module's table of type `Table` starts with.
template <class Table>
constexpr ModuleTableHeader module_table_header()
{
    return {sizeof(Table), Table::identity.version, &install_forwarded_diagnostics};
}

// Runs a factory's body inside the module: nothing may unwind into the program, and the
// program reads every failure as an internal error of its own.
template <class Make>
auto run_module_factory(std::string_view module_name, Make&& make) noexcept -> decltype(make())
{
    try {
        auto made = make();
        if (!made && made.error().kind() != AppErrorKind::internal)
            return std::unexpected(AppError::internal(app_error_message(made.error())));
        return made;
    } catch (std::exception const& failure) {
        return std::unexpected(AppError::internal(failure.what()));
    } catch (...) {
        return std::unexpected(AppError::internal("the " + std::string(module_name) + " module failed"));
    }
}

} // namespace brinkel
