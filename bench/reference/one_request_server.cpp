// The start-up benchmark's reference: a bare cpp-httplib server that announces its port,
// answers one request and exits.
#include <cstdio>

#include <httplib.h>

int main()
{
    httplib::Server server;
    server.Post("/ipc", [&](httplib::Request const&, httplib::Response& response) {
        response.set_content(R"({"ok":{}})", "application/json");
        server.stop();
    });
    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    std::printf("REFERENCE_URL=http://127.0.0.1:%d/\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}
