#include "infrastructure/cache/prefs_file.hpp"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>

#include <fcntl.h>
#include <unistd.h>

#include "infrastructure/cache/private_files.hpp"
#include "support/random.hpp"
#include "support/utf8.hpp"

namespace brinkel::cache {

namespace {

AppError save_failed(int error_number) { return AppError::internal("설정 저장 실패: " + system_error_text(error_number)); }

std::string temporary_name()
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint8_t bytes[6];
    fill_random_bytes(bytes);
    std::string name = ".tmp";
    for (auto const byte : bytes)
        name.push_back(alphabet[byte % alphabet.size()]);
    return name;
}

bool write_all(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        auto const written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::optional<Prefs> read_prefs_file(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad() || !is_valid_utf8(text))
        return std::nullopt;
    auto prefs = read_prefs(text);
    if (!prefs)
        return std::nullopt;
    return std::move(*prefs);
}

Status save_prefs_file(std::filesystem::path const& path, Prefs const& prefs)
{
    auto const directory = path.parent_path();
    if (auto created = create_private_directories(directory); !created)
        return std::unexpected(AppError::internal("설정 디렉터리 생성 실패: " + std::string(created.error().text())));
    // A file that does not read is the user's to recover, not ours to overwrite.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored) && !read_prefs_file(path)) {
        auto aside = path;
        aside += unreadable_prefs_suffix;
        if (::rename(path.c_str(), aside.c_str()) != 0)
            return std::unexpected(save_failed(errno));
    }
    std::string const text = serialize_prefs(prefs);

    std::filesystem::path temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = directory / temporary_name();
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno != EEXIST)
            return std::unexpected(save_failed(errno));
    }
    if (descriptor < 0)
        return std::unexpected(save_failed(EEXIST));

    int failure = 0;
    if (!write_all(descriptor, text) || ::fsync(descriptor) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    ::close(descriptor);
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return std::unexpected(save_failed(failure));
    }
    return {};
}

} // namespace brinkel::cache
