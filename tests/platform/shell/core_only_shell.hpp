#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/shell.hpp"

namespace brinkel::platform {

// A shell with the core and no capability at all; posted tasks run at once.
class CoreOnlyShell final : public Shell {
public:
    int run() override { return 0; }
    void quit(int) override { }
    void emit(std::string_view event_name, std::string) override { emitted.emplace_back(event_name); }
    void post(std::function<void()> task) override
    {
        ++posted;
        task();
    }
    void deliver_second_launch(SecondLaunch) override { }

    std::vector<std::string> emitted;
    int posted = 0;
};

} // namespace brinkel::platform
