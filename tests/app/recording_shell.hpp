/*
 * Turns window operations and emitted events into lines of text in calls, such as "hide main", in
 * the order they arrive, so that tests can compare them. Themes go to a list of their own, so
 * their order relative to calls is not kept. Posted work has finished before post returns, so both
 * lists can be checked straight after the call under test.
 */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/shell.hpp"
#include "platform/shell/window_host.hpp"
#include "platform/shell/window_theme.hpp"

namespace brinkel {

// A shell that only writes down what it was asked; posted tasks run at once.
class RecordingShell final : public platform::Shell, public platform::WindowHost, public platform::WindowTheme {
public:
    int run() override { return 0; }
    void quit(int) override { }
    void emit(std::string_view event_name, std::string json_text) override
    {
        calls.push_back("emit " + std::string(event_name) + " " + json_text);
    }
    void post(std::function<void()> task) override { task(); }
    void deliver_second_launch(platform::SecondLaunch) override { }

    Status create_window(std::string_view label) override { return record("create", label); }
    Status show_window(std::string_view label) override { return record("show", label); }
    Status hide_window(std::string_view label) override { return record("hide", label); }
    Status focus_window(std::string_view label) override { return record("focus", label); }

    void set_theme(platform::ShellTheme theme) override { themes.push_back(theme); }

    std::vector<std::string> calls;
    std::vector<platform::ShellTheme> themes;
    bool refuse_window_operations = false;

private:
    Status record(std::string_view what, std::string_view label)
    {
        // Noted before the refusal is decided, so a refused operation still appears in calls.
        calls.push_back(std::string(what) + " " + std::string(label));
        if (refuse_window_operations)
            return std::unexpected(AppError::internal("refused"));
        return {};
    }
};

} // namespace brinkel
