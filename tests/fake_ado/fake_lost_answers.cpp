// Answers that never arrive: a write is carried out and then its connection is closed before
// a byte of the answer leaves, as a proxy, a load balancer or a dropped link does.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <regex>

#include <nlohmann/json.hpp>

#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/fake_ado/fake_lookup.hpp"

namespace brinkel::fake_ado {
namespace {

std::uint16_t port_of(sockaddr_storage const& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in const&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 const&>(address).sin6_port);
    return 0;
}

// cpp-httplib does not hand its socket to a handler; the request's two ports name it among the
// process's descriptors.
int socket_of(httplib::Request const& request)
{
    DIR* const fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return -1;
    int found = -1;
    while (dirent const* entry = ::readdir(fds)) {
        int const fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == ::dirfd(fds))
            continue;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t local_size = sizeof local;
        socklen_t peer_size = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0
            || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0)
            continue;
        if (port_of(local) == request.local_port && port_of(peer) == request.remote_port) {
            found = fd;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

bool is_write(std::string const& method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

} // namespace

void FakeAdoServer::set_lost_answer(std::string path_pattern, LostAnswerConnection connection)
{
    std::lock_guard lock(mutex_);
    lost_answer_ = LostAnswer{std::move(path_pattern), connection};
}

void FakeAdoServer::clear_lost_answer()
{
    std::lock_guard lock(mutex_);
    lost_answer_.reset();
}

std::size_t FakeAdoServer::connections() const
{
    std::lock_guard lock(mutex_);
    return connections_.size();
}

void FakeAdoServer::after_routing(httplib::Request const& request, httplib::Response& response)
{
    if (request.path.starts_with("/_fake/"))
        return;
    std::optional<LostAnswer> lost;
    {
        std::lock_guard lock(mutex_);
        connections_.insert(request.remote_port);
        lost = lost_answer_;
    }
    if (!lost)
        return;
    if (lost->connection == LostAnswerConnection::fresh)
        response.set_header("Connection", "close");
    if (!is_write(request.method)
        || !std::regex_search(request.path, std::regex(lost->path_pattern, std::regex::icase)))
        return;
    // Both directions: the client reads an end of stream where the answer should be, and the
    // server's own write of the answer fails.
    if (int const fd = socket_of(request); fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void FakeAdoServer::add_lost_answer_routes()
{
    // The server's write into the shut socket must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    server_.Post("/_fake/lost-answers", [this](httplib::Request const& request, httplib::Response& response) {
        if (request.remote_addr != "127.0.0.1") {
            response.status = 403;
            return;
        }
        auto const body = nlohmann::json::parse(request.body, nullptr, false);
        auto const path = body.is_object() ? body.value("path", nlohmann::json()) : nlohmann::json();
        if (body.is_object() && path.is_null()) {
            clear_lost_answer();
            response.status = 204;
            return;
        }
        auto const connection = body.is_object() ? body.value("connection", std::string()) : std::string();
        if (!path.is_string() || (connection != "kept-alive" && connection != "fresh"))
            return answer_json(
                response,
                nlohmann::json{{"message", R"(name the "path" pattern (or null) and "connection": "kept-alive" or "fresh")"}},
                400);
        try {
            std::regex const check(path.get<std::string>(), std::regex::icase);
        } catch (std::regex_error const&) {
            return answer_json(response, nlohmann::json{{"message", "the path pattern does not read"}}, 400);
        }
        set_lost_answer(path.get<std::string>(),
                        connection == "fresh" ? LostAnswerConnection::fresh : LostAnswerConnection::kept_alive);
        response.status = 204;
    });
}

} // namespace brinkel::fake_ado
