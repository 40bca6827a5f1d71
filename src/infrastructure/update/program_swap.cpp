/*
 * Finds the running executable and replaces a program file with new bytes. The bytes go to a
 * temporary file that is flushed, given its permissions and closed before the rename, since from
 * the rename on a new start of the program gets that content.
 */
#include "infrastructure/update/program_swap.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/file_descriptor.hpp"

namespace brinkel::update {

namespace {

std::unexpected<UpdaterFailure> file_failure(std::string_view what, int error_number)
{
    return std::unexpected(UpdaterFailure{UpdaterFailureKind::other,
                                          std::string(what) + ": " + std::strerror(error_number)});
}

// Until released, removes the temporary file it names.
struct TemporaryFile {
    std::string path;
    bool kept = false;
    ~TemporaryFile()
    {
        if (!kept && !path.empty())
            ::unlink(path.c_str());
    }
};

} // namespace

UpdaterResult<std::filesystem::path> running_program_path()
{
    std::error_code error;
    // Linux appends " (deleted)" to this link's text once the file has been replaced, so read the
    // path before a swap.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::unexpected(UpdaterFailure{UpdaterFailureKind::other, "program path: " + error.message()});
    return path;
}

UpdaterResult<void> replace_program_file(std::filesystem::path const& program, std::string_view package)
{
    struct stat program_status{};
    if (::stat(program.c_str(), &program_status) != 0)
        return file_failure("program file", errno);

    // The same directory means the same file system, which rename needs.
    auto const directory = program.parent_path();
    TemporaryFile temporary{(directory / ".brinkel-update-XXXXXX").string()};
    // mkostemp creates the file 0600: nobody can run or replace it while it is written.
    FileDescriptor file(::mkostemp(temporary.path.data(), O_CLOEXEC));
    if (file.get() < 0) {
        int const error_number = errno;
        // No file was created, so the destructor must not unlink the bare template name.
        temporary.path.clear();
        return file_failure("temporary file", error_number);
    }
    if (!write_all(file.get(), package))
        return file_failure("writing the package", errno);
    // Without this flush a crash after the rename could leave the program's name on a file whose
    // data never reached the disk.
    if (::fsync(file.get()) != 0)
        return file_failure("flushing the package", errno);
    // The mask keeps only the permission bits: 04755 becomes 0755.
    if (::fchmod(file.get(), program_status.st_mode & 0777) != 0)
        return file_failure("package permissions", errno);
    if (::close(file.release()) != 0)
        return file_failure("closing the package", errno);
    if (::rename(temporary.path.c_str(), program.c_str()) != 0)
        return file_failure("renaming the package", errno);
    // The temporary name is gone after the rename, so there is nothing left to remove.
    temporary.kept = true;

    (void)sync_directory(directory.c_str());
    return {};
}

} // namespace brinkel::update
