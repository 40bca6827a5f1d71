/*
 * Makes directories and files that only the user can open, and words the system's errors for
 * messages. Failures of the system calls come back as a cache-unavailable Status built from errno,
 * which is therefore read before another call can change it.
 */
#include "infrastructure/cache/private_files.hpp"

#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace brinkel::cache {

std::string system_error_text(int error_number)
{
    return fmt::format("{} (os error {})", std::generic_category().message(error_number), error_number);
}

Status create_private_directories(std::filesystem::path const& directory)
{
    if (directory.empty())
        return {};
    // Walk up to the first existing ancestor, then create downwards.
    std::vector<std::filesystem::path> missing;
    // With only /a present, /a/b/c collects /a/b/c and then /a/b; the reversed loop below makes
    // /a/b first. A relative path ends the walk when its parent is empty.
    for (auto current = directory; !current.empty(); current = current.parent_path()) {
        struct stat info{};
        if (::stat(current.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return std::unexpected(AppError::cache_unavailable(system_error_text(ENOTDIR)));
            break;
        }
        if (errno != ENOENT)
            return std::unexpected(AppError::cache_unavailable(system_error_text(errno)));
        missing.push_back(current);
        // The root is its own parent, so without this the walk would not end.
        if (current == current.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted because another process may have made the directory since the walk.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return std::unexpected(AppError::cache_unavailable(system_error_text(errno)));
    }
    return {};
}

Status make_private_file(std::filesystem::path const& file)
{
    int const descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return std::unexpected(AppError::cache_unavailable(system_error_text(errno)));
    // The mode given to open counts only for a new file and is cut by the umask; this sets it in
    // both cases.
    int const changed = ::fchmod(descriptor, 0600);
    int const change_error = errno;
    ::close(descriptor);
    if (changed != 0)
        return std::unexpected(AppError::cache_unavailable(system_error_text(change_error)));
    return {};
}

} // namespace brinkel::cache
