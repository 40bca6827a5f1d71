/*
 * Loads and saves the preferences file. Reading takes the whole file, checks that it is UTF-8 and
 * only then parses it; a failure at any of these steps gives none. Saving first uses that same
 * reading to decide whether the present file may be replaced, then writes under a random temporary
 * name and renames. The sweep recognises leftovers by the shape of that name, so the naming and
 * the matching function share their constants.
 */
#include "infrastructure/cache/prefs_file.hpp"

#include <cerrno>
#include <cstdint>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "infrastructure/cache/private_files.hpp"
#include "support/file_descriptor.hpp"
#include "support/random.hpp"
#include "support/utf8.hpp"

namespace brinkel::cache {

namespace {

AppError save_failed(int error_number) { return AppError::internal("설정 저장 실패: " + system_error_text(error_number)); }

constexpr std::string_view temporary_prefix = ".tmp";
constexpr std::size_t temporary_random_length = 6;
constexpr std::string_view temporary_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Since 256 is 4 * 62 + 8, the first eight letters come up slightly more often. That does no harm,
// because the name needs to be unused, not secret, and O_EXCL settles that.
std::string temporary_name()
{
    std::uint8_t bytes[temporary_random_length];
    fill_random_bytes(bytes);
    std::string name(temporary_prefix);
    for (auto const byte : bytes)
        name.push_back(temporary_alphabet[byte % temporary_alphabet.size()]);
    return name;
}

// Matches exactly what temporary_name makes: ".tmpAb3xY9" does, while ".tmpAb3x" is too short and
// stays on the disk.
bool is_temporary_name(std::string_view name)
{
    return name.size() == temporary_prefix.size() + temporary_random_length && name.starts_with(temporary_prefix) &&
           name.substr(temporary_prefix.size()).find_first_not_of(temporary_alphabet) == std::string_view::npos;
}

// The whole content of a regular file; none for anything else or on a read error (a
// directory in its place must not end the program).
std::optional<std::string> read_regular_file(std::filesystem::path const& path)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so a link
    // reads as none.
    int const descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        // Set before the loop, so that an empty file gives an empty text and not none.
        text.emplace();
        char buffer[16384];
        for (;;) {
            auto const got = ::read(descriptor, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // What was read so far is dropped, so that half a file is not parsed as a whole
                // one.
                text.reset();
                break;
            }
            if (got == 0)
                break;
            text->append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(descriptor);
    return text;
}

} // namespace

std::optional<Prefs> read_prefs_file(std::filesystem::path const& path)
{
    auto const text = read_regular_file(path);
    if (!text || !is_valid_utf8(*text))
        return std::nullopt;
    auto prefs = read_prefs(*text);
    if (!prefs)
        return std::nullopt;
    return std::move(*prefs);
}

Status save_prefs_file(std::filesystem::path const& path, Prefs const& prefs)
{
    auto const directory = path.parent_path();
    if (auto created = create_private_directories(directory); !created)
        return std::unexpected(AppError::internal("설정 디렉터리 생성 실패: " + std::string(created.error().text())));
    // Something that does not read is the user's to recover, not ours to overwrite.
    std::error_code ignored;
    // symlink_status looks at the link itself, so a dangling link counts as present and is moved
    // aside as well.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored)) && !read_prefs_file(path)) {
        auto aside = path;
        aside += unreadable_prefs_suffix;
        if (::rename(path.c_str(), aside.c_str()) != 0)
            return std::unexpected(save_failed(errno));
    }
    std::string const text = serialize_prefs(prefs);

    std::filesystem::path temporary;
    int descriptor = -1;
    // Only a name already taken leads to another try; any other error ends the save at once.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = directory / temporary_name();
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno != EEXIST)
            return std::unexpected(save_failed(errno));
    }
    if (descriptor < 0)
        return std::unexpected(save_failed(EEXIST));

    int failure = 0;
    // The steps stop at the first failure. Flushing comes before the rename, so that the final
    // name is not given to content that may still be missing from the disk. errno is kept here
    // because close and unlink can change it.
    if (!write_all(descriptor, text) || ::fsync(descriptor) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    ::close(descriptor);
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return std::unexpected(save_failed(failure));
    }
    // Else a power cut can bring the old file back. The new one is in place already, so a
    // failure here is not told as a failed save.
    (void)sync_directory(directory.c_str());
    return {};
}

void sweep_temporary_prefs_files(std::filesystem::path const& directory)
{
    std::error_code error;
    // An error from a removal does not end the sweep: increment(error) sets it anew before the
    // condition looks at it.
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        if (is_temporary_name(entry->path().filename().native()) && entry->is_regular_file(error))
            std::filesystem::remove(entry->path(), error);
    }
}

} // namespace brinkel::cache
