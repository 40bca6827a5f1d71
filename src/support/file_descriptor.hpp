#pragma once

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <string_view>
#include <utility>

namespace brinkel {

// Owns one open file descriptor and closes it when it goes, unless released first.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) { }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Writes every byte through `write_some` (which answers as ::write does), resuming after
// interrupted or short writes; false on any failure.
template <class WriteSome>
bool write_all_with(std::string_view bytes, WriteSome write_some)
{
    while (!bytes.empty()) {
        ssize_t const written = write_some(bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

inline bool write_all(int fd, std::string_view bytes)
{
    return write_all_with(bytes, [fd](char const* data, std::size_t size) { return ::write(fd, data, size); });
}

// A file renamed into `directory` lasts a power cut only once the directory is on the disk
// too. False when it cannot be opened or flushed.
inline bool sync_directory(char const* directory)
{
    FileDescriptor opened(::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return opened.get() >= 0 && ::fsync(opened.get()) == 0;
}

} // namespace brinkel
