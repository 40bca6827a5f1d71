#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace brinkel::auth::testing {

// Sets or clears an environment variable for one scope and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(char const* name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(ScopedEnvironment const&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Secrets (codes, verifiers, tokens) are compared without printing them.
inline void expect_same_secret(std::string_view actual, std::string_view expected, std::string_view what)
{
    EXPECT_TRUE(actual == expected) << what << " differs (lengths " << actual.size() << " and " << expected.size()
                                    << ")";
}

// A plain TCP client on 127.0.0.1, standing in for a browser.
class LoopbackClient {
public:
    // Connects at once; a failed connect fails the test.
    explicit LoopbackClient(std::uint16_t port);
    ~LoopbackClient();
    LoopbackClient(LoopbackClient const&) = delete;
    LoopbackClient& operator=(LoopbackClient const&) = delete;

    void send(std::string_view bytes);
    void finish_sending();
    // Whether the server has written something or closed, within `wait` of real time.
    bool readable_within(std::chrono::milliseconds wait);
    // Everything the server writes until it closes; a generous real-time guard keeps a
    // broken server from hanging the test.
    std::string read_to_end();

private:
    int descriptor_ = -1;
};

// A GET as a browser sends it to the redirect listener.
std::string browser_request(std::string_view target, std::string_view host);

// The status line's code of an answer, or 0.
int answer_status(std::string_view answer);
// The bytes after the answer's blank line.
std::string_view answer_body(std::string_view answer);

} // namespace brinkel::auth::testing
