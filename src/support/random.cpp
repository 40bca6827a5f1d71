#include "support/random.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/random.h>

#include "support/hex.hpp"

namespace brinkel {

void fill_random_bytes(std::span<std::uint8_t> out)
{
    // The kernel's generator, straight: OpenSSL's would first build its own, which costs the
    // start-up nearly a millisecond for the loopback token alone.
    std::size_t filled = 0;
    while (filled < out.size()) {
        auto const got = ::getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Fails only when the system's entropy source is unusable; carrying on with
        // guessable keys and identifiers would be worse than stopping.
        if (got <= 0) {
            std::fputs("brinkel: the secure random generator failed\n", stderr);
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::vector<std::uint8_t> random_bytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    fill_random_bytes(bytes);
    return bytes;
}

std::string generate_random_id()
{
    std::array<std::uint8_t, 16> bits{};
    fill_random_bytes(bits);
    return lower_hex(bits);
}

} // namespace brinkel
