// Serves the fake Azure DevOps until SIGTERM or SIGINT:
//   fake_ado_server [fixture.json]
// The first line on stdout is "FAKE_ADO_URL=http://127.0.0.1:PORT"; the second,
// "BRINKEL_TEST_ENDPOINTS=…", is the value that points the program at it.

#include <csignal>
#include <cstdio>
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
    server.start();
    std::printf("FAKE_ADO_URL=%s\nBRINKEL_TEST_ENDPOINTS=%s\n", server.base_url().c_str(),
                server.endpoints_json().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stop_signals, &received);
    return 0;
}
