#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "platform/shell/page_source.hpp"
#include "platform/shell/event_hub.hpp"
#include "platform/shell/reply_board.hpp"
#include "platform/shell/shell.hpp"
#include "platform/shell/task_loop.hpp"
#include "platform/shell/window_host.hpp"

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace brinkel::platform {

class GatedServer;

struct LoopbackOptions {
    std::uint16_t port = 0; // 0: any free port
    std::ostream* announce = nullptr; // where `run` prints the address line; standard output when null
};

// The shell for headless runs and browser tests: the same pages and bridge over HTTP on
// 127.0.0.1, every API request carrying the per-run token, events as server-sent events.
// Its windows are the pages a browser opened: it keeps their state, which the pages' window
// built-ins and close events act on. Their theme is the page's own affair.
class LoopbackShell final : public Shell, public WindowHost {
public:
    static Result<std::unique_ptr<LoopbackShell>> create(LoopbackOptions options, ShellHandlers handlers,
                                                         PageSource const& pages);
    ~LoopbackShell() override;

    std::uint16_t port() const { return port_; }
    std::string const& token() const { return token_; }
    // http://127.0.0.1:PORT/#token=TOKEN
    std::string url() const;

    // Only the state: a browser's page cannot be hidden or focused from here.
    Status create_window(std::string_view label) override;
    Status show_window(std::string_view label) override;
    Status hide_window(std::string_view label) override;
    Status focus_window(std::string_view label) override;
    bool window_exists(std::string_view label) const;
    bool window_visible(std::string_view label) const;

    int run() override;
    // Announces the address and starts the listener.
    void start_serving() override;
    void quit(int exit_code) override;
    void emit(std::string_view event_name, std::string json_text) override;
    void post(std::function<void()> task) override;
    void deliver_second_launch(SecondLaunch launch) override;

private:
    LoopbackShell(LoopbackOptions options, ShellHandlers handlers, PageSource const& pages);

    Status bind();
    void install_routes();
    bool answered_on_arrival(std::string_view request) const;
    bool authorized(httplib::Request const& request) const;
    void serve_asset_request(httplib::Request const& request, httplib::Response& response) const;
    void answer_ipc(httplib::Request const& request, httplib::Response& response);
    void open_event_stream(httplib::Request const& request, httplib::Response& response);
    void answer_window_event(httplib::Request const& request, httplib::Response& response);
    void deliver_window_event(WindowEvent const& event);
    Status set_visible(std::string_view label, bool visible);
    void shut_down();

    LoopbackOptions options_;
    ShellHandlers handlers_;
    PageSource const& pages_;
    std::unique_ptr<GatedServer> server_;
    std::uint16_t port_ = 0;
    std::string token_;
    TaskLoop loop_;
    EventHub events_;
    std::shared_ptr<ReplyBoard> replies_ = std::make_shared<ReplyBoard>();
    std::thread server_thread_;
    bool serving_ = false; // on the thread that runs the shell
    std::atomic<bool> listener_done_{false};

    struct WindowState {
        bool visible = false;
    };
    mutable std::mutex windows_mutex_;
    std::map<std::string, WindowState, std::less<>> windows_;
};

// BRINKEL_LOOPBACK_PORT: absent, empty or 0 for a free port; anything but a port number fails.
Result<std::uint16_t> loopback_port_from_environment();

} // namespace brinkel::platform
