#include "app/app_data_dir.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "infrastructure/cache/private_files.hpp"

namespace brinkel {

namespace {

std::string_view variable(cache::EnvironmentReader const& environment, char const* name)
{
    char const* value = environment(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// HOME, else the account database's entry, for a process started without an environment.
std::filesystem::path home_directory(cache::EnvironmentReader const& environment)
{
    if (auto home = variable(environment, "HOME"); !home.empty())
        return std::filesystem::path(home);
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && *found->pw_dir != '\0')
        return std::filesystem::path(found->pw_dir);
    // No home at all: the working directory, which at least is not shared by design.
    return std::filesystem::path();
}

} // namespace

std::filesystem::path resolve_app_data_dir(std::string_view identifier, cache::EnvironmentReader const& environment)
{
    std::filesystem::path base;
    // An empty APPDATA would put the data in whatever the working directory is.
    if (auto app_data = variable(environment, "APPDATA"); !app_data.empty()) {
        base = std::filesystem::path(app_data);
    } else if (auto data_home = variable(environment, "XDG_DATA_HOME");
               !data_home.empty() && std::filesystem::path(data_home).is_absolute()) {
        base = std::filesystem::path(data_home);
    } else {
        base = home_directory(environment) / ".local" / "share";
    }
    return base / std::filesystem::path(identifier);
}

Status ensure_app_data_dir(std::filesystem::path const& directory)
{
    TRY(cache::create_private_directories(directory));
    // One left open by an older run or by hand: the directory is ours alone (the identifier
    // component), so narrowing it takes nothing from anyone.
    struct stat status {};
    if (::lstat(directory.c_str(), &status) != 0)
        return std::unexpected(AppError::cache_unavailable(cache::system_error_text(errno)));
    if (!S_ISDIR(status.st_mode))
        return std::unexpected(AppError::cache_unavailable(cache::system_error_text(ENOTDIR)));
    if (status.st_uid == ::getuid() && (status.st_mode & 077) != 0 && ::chmod(directory.c_str(), 0700) != 0)
        return std::unexpected(AppError::cache_unavailable(cache::system_error_text(errno)));
    return {};
}

} // namespace brinkel
