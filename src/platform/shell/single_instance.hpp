#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "platform/shell/shell.hpp"
#include "support/result.hpp"

namespace brinkel::platform {

// $XDG_RUNTIME_DIR/com.talmerc.brinkel; none without XDG_RUNTIME_DIR, since the lock and the
// socket must never sit in a directory other users can reach.
std::optional<std::filesystem::path> single_instance_directory();

// Creates the directory with mode 0700 when it is missing, and refuses one that is not a
// real directory owned by this user with no access for group or others.
Status ensure_private_directory(std::filesystem::path const& directory);

// Another instance of this user holds the lock.
struct AlreadyRunning { };

class FirstInstance;
using SingleInstance = std::variant<std::unique_ptr<FirstInstance>, AlreadyRunning>;

Result<SingleInstance> acquire_single_instance(std::filesystem::path const& directory);

// The running instance: holds the lock for its lifetime and takes the hand-overs of later
// launches on its socket, from processes of the same user only.
class FirstInstance {
public:
    ~FirstInstance();
    FirstInstance(FirstInstance const&) = delete;
    FirstInstance& operator=(FirstInstance const&) = delete;

    // Starts taking hand-overs; the callback runs on the listener's own thread.
    void listen(std::function<void(SecondLaunch)> on_second_launch);

    // Stops taking hand-overs and gives the claim up, so that a launch from now on runs as
    // the new instance. Safe from any thread, more than once; the destructor does it too.
    void release();

private:
    friend Result<SingleInstance> acquire_single_instance(std::filesystem::path const& directory);
    FirstInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path);

    void accept_loop();

    int lock_fd_;
    int listen_fd_;
    std::filesystem::path socket_path_;
    std::function<void(SecondLaunch)> on_second_launch_;
    std::atomic<bool> stopping_{false};
    std::mutex release_mutex_;
    bool released_ = false;
    std::thread listener_;
};

// Sends the launch to the running instance and waits until it has taken it. A failure (no
// listener, another user's socket) means the caller should go on as an ordinary instance.
Status hand_over_launch(std::filesystem::path const& directory, SecondLaunch const& launch);

} // namespace brinkel::platform
