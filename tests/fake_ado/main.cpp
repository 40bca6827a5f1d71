// Serves the fake Azure DevOps until SIGTERM or SIGINT:
//   fake_ado_server [fixture.json]
// FAKE_ADO_PORT chooses the port, for a fake that comes back where the program left it.
// The first line on stdout is "FAKE_ADO_URL=http://127.0.0.1:PORT"; the second,
// "BRINKEL_TEST_ENDPOINTS=…", is the value that points the program at it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fake_ado/fake_ado_server.hpp"

int main(int argc, char** argv)
{
    using namespace brinkel::fake_ado;
    FakeAdoFixture fixture;
    if (argc > 1) {
        auto loaded = load_fake_ado_fixture(argv[1]);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", std::string(loaded.error().text()).c_str());
            return 2;
        }
        fixture = std::move(*loaded);
    }

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    // Blocked before the server's threads start, so only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    FakeAdoServer server(std::move(fixture));
    char const* const port = std::getenv("FAKE_ADO_PORT");
    server.start(port != nullptr ? static_cast<std::uint16_t>(std::strtoul(port, nullptr, 10)) : 0);
    if (port != nullptr && server.base_url().ends_with(":0")) {
        std::fprintf(stderr, "cannot listen on port %s\n", port);
        return 2;
    }
    std::printf("FAKE_ADO_URL=%s\nBRINKEL_TEST_ENDPOINTS=%s\n", server.base_url().c_str(),
                server.endpoints_json().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stop_signals, &received);
    return 0;
}
