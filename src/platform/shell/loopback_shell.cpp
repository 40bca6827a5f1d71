#include "platform/shell/loopback_shell.hpp"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <utility>

#include <fmt/format.h>
#include <httplib.h>

#include "platform/shell/accept_encoding.hpp"
#include "platform/shell/bounded_json.hpp"
#include "platform/shell/command_permissions.hpp"
#include "platform/shell/gated_server.hpp"
#include "platform/shell/ipc_message.hpp"
#include "platform/shell/ipc_router.hpp"
#include "platform/shell/loopback_guard.hpp"
#include "platform/shell/request_head.hpp"
#include "platform/shell/window_settings.hpp"
#include "support/base64.hpp"
#include "support/growing_pool.hpp"
#include "support/random.hpp"

namespace brinkel::platform {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t token_bytes = 32;
// Each open event stream holds a thread for as long as its page lives, besides the calls.
constexpr std::size_t server_threads = 32;
constexpr auto event_stream_idle = 15s;
// How long the end waits for the answers of calls already taken, quit_app's among them.
constexpr auto answer_drain_limit = std::chrono::milliseconds(1000);

std::optional<WindowEventKind> window_event_kind(std::string_view word)
{
    if (word == "focus")
        return WindowEventKind::focus;
    if (word == "blur")
        return WindowEventKind::blur;
    if (word == "close")
        return WindowEventKind::close_requested;
    return std::nullopt;
}

// The library compresses a body it is given, at Brotli's slowest level, whenever the client
// accepts it; a body handed over with its length goes out as it is. Nothing on the loopback
// gains from compression at request time.
// `until_sent` is kept until the library is done with the body: written whole, or given up.
void send_as_is(httplib::Response& response, std::string body, std::string const& content_type,
                std::shared_ptr<void> until_sent = nullptr)
{
    if (body.empty())
        return response.set_content(std::string(), content_type);
    // Taken over rather than copied: a list answer runs to megabytes.
    auto const shared = std::make_shared<std::string const>(std::move(body));
    response.set_content_provider(
        shared->size(), content_type,
        [shared, until_sent = std::move(until_sent)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(shared->data() + offset, length);
        });
}

// An IPC reply goes out as its frame's pieces, the payload's text as it is.
void send_ipc_reply(httplib::Response& response, IpcReply reply, std::shared_ptr<void> until_sent)
{
    auto const shared = std::make_shared<IpcReply const>(std::move(reply));
    auto const pieces = ipc_reply_frame_pieces(*shared);
    response.set_content_provider(
        pieces[0].size() + pieces[1].size() + pieces[2].size(), "application/json",
        [shared, pieces, until_sent = std::move(until_sent)](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            for (auto const piece : pieces) {
                if (offset >= piece.size()) {
                    offset -= piece.size();
                    continue;
                }
                if (!sink.write(piece.data() + offset, piece.size() - offset))
                    return false;
                offset = 0;
            }
            return true;
        });
}

void answer_bad_request(httplib::Response& response, std::string_view why)
{
    response.status = 400;
    send_as_is(response, std::string(why), "text/plain; charset=utf-8");
}

bool is_api_path(std::string_view path) { return path == "/ipc" || path == "/events" || path == "/window-event"; }

AppError missing_window(std::string_view label) { return AppError::internal(fmt::format("window `{}` does not exist", label)); }

} // namespace

LoopbackShell::LoopbackShell(LoopbackOptions options, ShellHandlers handlers, PageSource const& pages)
    : options_(std::move(options)), handlers_(std::move(handlers)), pages_(pages),
      server_(std::make_unique<GatedServer>(server_threads, max_ipc_body_bytes))
{
}

Result<std::unique_ptr<LoopbackShell>> LoopbackShell::create(LoopbackOptions options, ShellHandlers handlers,
                                                             PageSource const& pages)
{
    std::unique_ptr<LoopbackShell> shell(new LoopbackShell(std::move(options), std::move(handlers), pages));
    shell->token_ = base64_encode(random_bytes(token_bytes), Base64Alphabet::url_safe, Base64Padding::unpadded);
    TRY(shell->bind());
    shell->install_routes();
    shell->server_->serve_on_listener_when(
        [raw = shell.get()](std::string_view request) { return raw->answered_on_arrival(request); });
    return shell;
}

LoopbackShell::~LoopbackShell() { shut_down(); }

Status LoopbackShell::bind()
{
    if (options_.port == 0) {
        int bound = server_->bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            return std::unexpected(AppError::internal("cannot listen on 127.0.0.1"));
        port_ = static_cast<std::uint16_t>(bound);
    } else {
        if (!server_->bind_to_port("127.0.0.1", options_.port))
            return std::unexpected(AppError::internal(fmt::format("cannot listen on 127.0.0.1:{}", options_.port)));
        port_ = options_.port;
    }
    return {};
}

std::string LoopbackShell::url() const { return fmt::format("http://127.0.0.1:{}/#token={}", port_, token_); }

void LoopbackShell::install_routes()
{
    server_->set_pre_routing_handler([this](httplib::Request const& request, httplib::Response& response) {
        std::string const host = request.get_header_value("Host");
        std::string const origin_text = request.get_header_value("Origin");
        std::optional<std::string_view> origin;
        if (request.has_header("Origin"))
            origin = origin_text;
        if (!loopback_host_allowed(host, port_) || !loopback_origin_allowed(origin, host)) {
            response.status = 403;
            send_as_is(response, "forbidden", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Judged on the head alone: a caller without the token never gets its body read.
        if (is_api_path(request.path) && !authorized(request)) {
            response.status = 401;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->Post("/ipc", [this](auto const& request, auto& response) { answer_ipc(request, response); });
    server_->Get("/events", [this](auto const& request, auto& response) { open_event_stream(request, response); });
    server_->Post("/window-event", [this](auto const& request, auto& response) { answer_window_event(request, response); });
    server_->Get(".*", [this](auto const& request, auto& response) { serve_asset_request(request, response); });
}

// A call whose whole body has come with its head and that names a command answered at once:
// the listener answers it rather than wake a worker. Judged again as it is served.
bool LoopbackShell::answered_on_arrival(std::string_view request) const
{
    if (!handlers_.ipc_at_once || !handlers_.answers_at_once || !request.starts_with("POST /ipc HTTP/1.1\r\n"))
        return false;
    auto const body = whole_body(request);
    if (!body)
        return false;
    auto const message = read_ipc_message(*body);
    return message && message->window_label && !is_builtin_command(message->command)
        && handlers_.answers_at_once(message->command);
}

bool LoopbackShell::authorized(httplib::Request const& request) const
{
    return bearer_token_matches(request.get_header_value("Authorization"), token_);
}

void LoopbackShell::serve_asset_request(httplib::Request const& request, httplib::Response& response) const
{
    auto const accepted = accepts_brotli(request.get_header_value("Accept-Encoding")) ? BodyCoding::brotli
                                                                                      : BodyCoding::identity;
    auto served = pages_.serve(request.path, accepted);
    if (!served) {
        response.status = 404;
        return;
    }
    if (served->is_page)
        response.set_header("Content-Security-Policy", pages_.content_security_policy(fmt::format("http://{}", request.get_header_value("Host"))));
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Vary", "Accept-Encoding");
    if (served->coding == BodyCoding::brotli)
        response.set_header("Content-Encoding", "br");
    send_as_is(response, std::move(served->body), served->content_type);
}

void LoopbackShell::answer_ipc(httplib::Request const& request, httplib::Response& response)
{
    auto message = read_ipc_message(request.body);
    if (!message)
        return answer_bad_request(response, message.error().text());
    if (!message->window_label)
        return answer_bad_request(response, "message has no `window`");
    auto slot = replies_->open_slot();
    IpcCall call{std::move(message->command), std::move(message->arguments), std::move(*message->window_label),
                 [replies = replies_, slot](IpcReply reply) { replies->fill(*slot, std::move(reply)); }};
    bool answered_at_once = false;
    if (handlers_.ipc_at_once && !is_builtin_command(call.command)) {
        replies_->take(*slot);
        answered_at_once = handlers_.ipc_at_once(call);
        if (!answered_at_once)
            (void)replies_->release_when_sent(*slot);
    }
    // Counted once the loop takes it: a call the loop never runs, because the program is
    // ending, must not hold the end up.
    if (!answered_at_once)
        loop_.post([this, slot, call = std::move(call)]() mutable {
            replies_->take(*slot);
            route_ipc_call(std::move(call), handlers_, *this);
        });
    auto reply = replies_->wait(*slot);
    auto counted = replies_->release_when_sent(*slot);
    if (!reply) {
        response.status = 503;
        return;
    }
    response.set_header("Cache-Control", "no-store");
    send_ipc_reply(response, std::move(*reply), std::move(counted));
}

void LoopbackShell::open_event_stream(httplib::Request const& request, httplib::Response& response)
{
    if (request.get_param_value("window").empty())
        return answer_bad_request(response, "no `window` parameter");
    auto subscription = events_.subscribe();
    // The first bytes tell the page that the stream is live: no event is lost after them.
    subscription->push(": connected\n\n");
    response.set_header("Cache-Control", "no-store");
    response.set_chunked_content_provider("text/event-stream", [subscription](std::size_t, httplib::DataSink& sink) {
        auto frame = subscription->next(event_stream_idle);
        if (!frame) {
            sink.done();
            return true;
        }
        return sink.write(frame->data(), frame->size());
    });
}

void LoopbackShell::answer_window_event(httplib::Request const& request, httplib::Response& response)
{
    auto body = parse_bounded_json(request.body);
    if (!body)
        return answer_bad_request(response, body.error().text());
    if (!body->is_object() || !body->contains("window") || !(*body)["window"].is_string() || !body->contains("event")
        || !(*body)["event"].is_string())
        return answer_bad_request(response, "expected {\"window\": LABEL, \"event\": WORD}");
    auto kind = window_event_kind((*body)["event"].get<std::string>());
    if (!kind)
        return answer_bad_request(response, "event is not focus, blur or close");
    // Answered once the handler has run, so the page knows the event was taken.
    auto slot = replies_->open_slot();
    loop_.post([this, replies = replies_, slot, event = WindowEvent{(*body)["window"].get<std::string>(), *kind}] {
        deliver_window_event(event);
        replies->fill(*slot, IpcReply{true, "null"});
    });
    if (!replies_->wait(*slot)) {
        response.status = 503;
        return;
    }
    response.status = 204;
}

void LoopbackShell::deliver_window_event(WindowEvent const& event)
{
    auto action = handlers_.window_event ? handlers_.window_event(event) : CloseAction::close;
    if (event.kind == WindowEventKind::close_requested && action == CloseAction::close) {
        std::lock_guard lock(windows_mutex_);
        if (auto window = windows_.find(event.window_label); window != windows_.end())
            windows_.erase(window);
    }
}

void LoopbackShell::start_serving()
{
    if (serving_)
        return;
    serving_ = true;
    // The socket listens since bind(), so a client that connects early waits in its backlog.
    // The listener answers the first call itself: its thread and heap are made while the
    // address goes out, and the worker that later requests find is made here meanwhile.
    server_thread_ = std::thread([this] {
        prepare_worker_thread();
        server_->listen_after_bind();
        listener_done_ = true;
    });
    std::ostream& announce = options_.announce != nullptr ? *options_.announce : std::cout;
    announce << "BRINKEL_LOOPBACK_URL=" << url() << std::endl;
    server_->start_spare_worker();
}

int LoopbackShell::run()
{
    start_serving();
    int exit_code = loop_.run();
    shut_down();
    return exit_code;
}

void LoopbackShell::shut_down()
{
    // A call taken may still be running, as quit_app's is when it ends the loop: its answer
    // goes out whole before the connections close. One that hangs is cut after the limit.
    (void)replies_->wait_until_answered(answer_drain_limit);
    replies_->close();
    events_.close_all();
    loop_.quit(0);
    if (server_thread_.joinable()) {
        // stop() only takes effect on a running server, so it must not race the listener's start.
        while (!server_->is_running() && !listener_done_)
            std::this_thread::yield();
        server_->stop();
        server_thread_.join();
    }
    server_->close_connections();
}

void LoopbackShell::quit(int exit_code) { loop_.quit(exit_code); }

Status LoopbackShell::create_window(std::string_view label)
{
    auto entry = find_window_settings(label);
    if (!entry)
        return std::unexpected(AppError::internal(fmt::format("no window is called `{}`", label)));
    std::lock_guard lock(windows_mutex_);
    if (!windows_.contains(label))
        windows_.emplace(std::string(label), WindowState{entry->visible_when_created});
    return {};
}

Status LoopbackShell::set_visible(std::string_view label, bool visible)
{
    std::lock_guard lock(windows_mutex_);
    auto window = windows_.find(label);
    if (window == windows_.end())
        return std::unexpected(missing_window(label));
    window->second.visible = visible;
    return {};
}

Status LoopbackShell::show_window(std::string_view label) { return set_visible(label, true); }
Status LoopbackShell::hide_window(std::string_view label) { return set_visible(label, false); }

Status LoopbackShell::focus_window(std::string_view label)
{
    if (!window_exists(label))
        return std::unexpected(missing_window(label));
    return {};
}

bool LoopbackShell::window_exists(std::string_view label) const
{
    std::lock_guard lock(windows_mutex_);
    return windows_.contains(label);
}

bool LoopbackShell::window_visible(std::string_view label) const
{
    std::lock_guard lock(windows_mutex_);
    auto window = windows_.find(label);
    return window != windows_.end() && window->second.visible;
}

void LoopbackShell::emit(std::string_view event_name, std::string json_text)
{
    events_.publish(format_server_sent_event(event_name, json_text));
}

void LoopbackShell::post(std::function<void()> task) { loop_.post(std::move(task)); }

void LoopbackShell::deliver_second_launch(SecondLaunch launch)
{
    loop_.post([this, launch = std::move(launch)] {
        if (handlers_.second_launch)
            handlers_.second_launch(launch);
    });
}

Result<std::uint16_t> loopback_port_from_environment()
{
    char const* value = std::getenv("BRINKEL_LOOPBACK_PORT");
    std::string_view text = value != nullptr ? value : "";
    if (text.empty())
        return std::uint16_t{0};
    std::uint16_t port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::unexpected(AppError::internal(fmt::format("BRINKEL_LOOPBACK_PORT `{}` is not a port number", text)));
    return port;
}

} // namespace brinkel::platform
