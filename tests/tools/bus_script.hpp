#pragma once

#include <csignal>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brinkel::testing {

// A small Python service on this process's session bus, started by the test, ready once it
// printed "ready", ended with the test. `options` follow the record's path on its command line.
class BusScript {
public:
    BusScript(std::string const& script, std::string const& record_path, std::vector<std::string> options = {})
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        // Debian's interpreter, which has the GObject and D-Bus bindings.
        std::string python = "/usr/bin/python3";
        std::vector<char*> argv{python.data(), const_cast<char*>(script.c_str()), const_cast<char*>(record_path.c_str())};
        for (auto& option : options)
            argv.push_back(option.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        char line[16] = {};
        ready_ = pid_ > 0 && read(ready[0], line, 5) == 5 && std::string(line, 5) == "ready";
        close(ready[0]);
    }
    ~BusScript()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    BusScript(BusScript const&) = delete;
    BusScript& operator=(BusScript const&) = delete;

    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

} // namespace brinkel::testing
