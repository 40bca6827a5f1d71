/*
 * Lets one process claim a directory through a file lock and a Unix socket, and lets later
 * launches pass their working directory and arguments to it. The lock is taken before the socket
 * path is replaced and given up after the path is removed, so the path belongs to whoever holds
 * the lock. A launch travels as NUL-terminated fields, ended by the sender's half-close. The
 * listener thread decodes it, runs the callback and answers with one byte; without that byte the
 * sender reports an error.
 */
#include "platform/shell/single_instance.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>

#include "support/file_descriptor.hpp"

namespace brinkel::platform {

namespace {

constexpr std::string_view lock_name = "com.talmerc.brinkel-sim.lock";
constexpr std::string_view socket_name = "com.talmerc.brinkel-sic.sock";
// Limit for one encoded launch, 262144 bytes; the listener drops a longer one unanswered.
constexpr std::size_t max_hand_over_bytes = 256 * 1024;
constexpr char delivered = '1';

// Takes its text from errno as it stands at the call, so it has to run before another system call
// changes it.
AppError system_error(std::string_view what)
{
    return AppError::internal(fmt::format("{}: {}", what, std::strerror(errno)));
}

Result<sockaddr_un> socket_address(std::filesystem::path const& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    auto const& text = path.native();
    // `sun_path` is a fixed array that must also hold the terminating NUL. With Linux's 108 bytes,
    // a path of 107 bytes is the longest accepted.
    if (text.size() >= sizeof(address.sun_path))
        return std::unexpected(AppError::internal(fmt::format("socket path `{}` is too long", text)));
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// The kernel supplies the peer's uid, so nothing the peer sends can influence it. A failed query
// counts as another user.
bool peer_is_this_user(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}

// The working directory, then each argument, each followed by a NUL byte: no text of theirs
// can hold one, so any argument survives the trip.
std::string encode_launch(SecondLaunch const& launch)
{
    std::string message = launch.working_directory;
    message += '\0';
    for (auto const& argument : launch.arguments) {
        message += argument;
        message += '\0';
    }
    return message;
}

std::optional<SecondLaunch> decode_launch(std::string_view message)
{
    // A missing final NUL means the message was cut short. The check also guarantees that each
    // `find` below succeeds. For example, "/home\0a\0\0" gives the directory "/home" and the
    // arguments "a" and "".
    if (message.empty() || message.back() != '\0')
        return std::nullopt;
    SecondLaunch launch;
    bool first = true;
    while (!message.empty()) {
        auto end = message.find('\0');
        std::string field(message.substr(0, end));
        if (first)
            launch.working_directory = std::move(field);
        else
            launch.arguments.push_back(std::move(field));
        first = false;
        message.remove_prefix(end + 1);
    }
    return launch;
}

// A socket write that a vanished peer answers with an error rather than SIGPIPE.
bool send_all(int fd, std::string_view bytes)
{
    return write_all_with(bytes, [fd](char const* data, std::size_t size) { return ::send(fd, data, size, MSG_NOSIGNAL); });
}

// Succeeds only when the peer ends its sending side. An error, a timeout or more than `limit`
// bytes gives no value, and what was read so far is discarded.
std::optional<std::string> read_to_end(int fd, std::size_t limit)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        auto count = ::recv(fd, buffer, sizeof(buffer), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
        if (bytes.size() > limit)
            return std::nullopt;
    }
}

// Bounds each single `recv`, not the whole exchange. On expiry `recv` fails with EAGAIN, which
// `read_to_end` turns into no value.
void set_receive_timeout(int fd, int seconds)
{
    timeval timeout{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
}

} // namespace

std::optional<std::filesystem::path> single_instance_directory()
{
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value would resolve against each launch's own working directory, so two launches
    // could miss each other's lock.
    if (runtime == nullptr || *runtime != '/')
        return std::nullopt;
    return std::filesystem::path(runtime) / "com.talmerc.brinkel";
}

Status ensure_private_directory(std::filesystem::path const& directory)
{
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(system_error(fmt::format("cannot create `{}`", directory.native())));
    // EEXIST was let through above, so whatever already has the name is judged here. `lstat` does
    // not follow a symbolic link, so a link to a directory is refused too.
    struct stat status{};
    if (::lstat(directory.c_str(), &status) != 0)
        return std::unexpected(system_error(fmt::format("cannot inspect `{}`", directory.native())));
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() || (status.st_mode & 077) != 0)
        return std::unexpected(AppError::internal(
            fmt::format("`{}` is not a private directory of this user", directory.native())));
    return {};
}

Result<SingleInstance> acquire_single_instance(std::filesystem::path const& directory)
{
    TRY(ensure_private_directory(directory));
    auto lock_path = directory / lock_name;
    FileDescriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0)
        return std::unexpected(system_error("cannot open the instance lock"));
    // The kernel drops this lock when its holder dies, so a lock file left on disk does not block
    // the next start. LOCK_NB makes a held lock answer at once instead of waiting.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return SingleInstance{AlreadyRunning{}};
        return std::unexpected(system_error("cannot take the instance lock"));
    }
    // Holding the lock, any socket left behind is a crashed instance's.
    auto socket_path = directory / socket_name;
    ::unlink(socket_path.c_str());
    auto address = TRY(socket_address(socket_path));
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.get() < 0)
        return std::unexpected(system_error("cannot create the instance socket"));
    // The mode is narrowed before `listen`, since no peer can connect until the socket is
    // listening.
    if (::bind(listener.get(), reinterpret_cast<sockaddr const*>(&address), sizeof(address)) != 0
        || ::chmod(socket_path.c_str(), 0600) != 0 || ::listen(listener.get(), 8) != 0)
        return std::unexpected(system_error("cannot listen on the instance socket"));
    return SingleInstance{std::unique_ptr<FirstInstance>(
        new FirstInstance(lock.release(), listener.release(), std::move(socket_path)))};
}

// Takes ownership of both descriptors, which `release` closes.
FirstInstance::FirstInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path))
{
}

FirstInstance::~FirstInstance() { release(); }

void FirstInstance::release()
{
    // Held through the join and the closing, so a concurrent second caller returns only once the
    // claim is really gone, and `listen` cannot start a thread halfway through.
    std::lock_guard lock(release_mutex_);
    if (released_)
        return;
    released_ = true;
    stopping_ = true;
    // Wakes a blocked accept on Linux.
    ::shutdown(listen_fd_, SHUT_RDWR);
    // The descriptor is closed only after the join; otherwise its number could be reused while the
    // thread still accepts on it.
    if (listener_.joinable())
        listener_.join();
    ::close(listen_fd_);
    // The socket goes before the lock: a successor holding the lock has made its own socket.
    ::unlink(socket_path_.c_str());
    ::close(lock_fd_);
}

// A repeated call keeps the first callback, and a call after `release` does nothing. Until the
// first call, connecting launches wait in the socket's backlog.
void FirstInstance::listen(std::function<void(SecondLaunch)> on_second_launch)
{
    std::lock_guard lock(release_mutex_);
    if (listener_.joinable() || released_)
        return;
    on_second_launch_ = std::move(on_second_launch);
    listener_ = std::thread([this] { accept_loop(); });
}

void FirstInstance::accept_loop()
{
    while (!stopping_) {
        int accepted = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // The shutdown in `release` ends the loop here, as `accept4` then fails with EINVAL.
            return;
        }
        FileDescriptor connection(accepted);
        if (!peer_is_this_user(connection.get()))
            continue;
        // A sender that stalls must not hold up the launches behind it.
        set_receive_timeout(connection.get(), 2);
        auto message = read_to_end(connection.get(), max_hand_over_bytes);
        if (!message)
            continue;
        auto launch = decode_launch(*message);
        // Quitting: left unanswered, the launch takes the claim once it is free.
        if (!launch || stopping_)
            continue;
        // The callback returns before the byte is sent, so the answer means the launch was
        // handled, not merely received. The sender waits ten seconds for it, so the callback
        // should be quick.
        on_second_launch_(std::move(*launch));
        send_all(connection.get(), std::string_view(&delivered, 1));
    }
}

Status hand_over_launch(std::filesystem::path const& directory, SecondLaunch const& launch)
{
    auto address = TRY(socket_address(directory / socket_name));
    FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connection.get() < 0)
        return std::unexpected(system_error("cannot create a socket"));
    // This can succeed while the connection is still queued, before the listener has accepted it;
    // only the answer byte proves delivery.
    if (::connect(connection.get(), reinterpret_cast<sockaddr const*>(&address), sizeof(address)) != 0)
        return std::unexpected(system_error("the running instance does not answer"));
    if (!peer_is_this_user(connection.get()))
        return std::unexpected(AppError::internal("the instance socket belongs to another user"));
    // The half-close marks the end of the message for the listener's `read_to_end`. Without it the
    // listener would time out and drop the launch, while the receiving side stays open here for
    // the answer.
    if (!send_all(connection.get(), encode_launch(launch)) || ::shutdown(connection.get(), SHUT_WR) != 0)
        return std::unexpected(system_error("cannot send the launch"));
    set_receive_timeout(connection.get(), 10);
    auto answer = read_to_end(connection.get(), 1);
    if (!answer || *answer != std::string_view(&delivered, 1))
        return std::unexpected(AppError::internal("the running instance did not take the launch"));
    return {};
}

} // namespace brinkel::platform
