/*
 * Feeds Accept-Encoding values to accepts_brotli, which needs no server, and checks whether each
 * lets a reply go out as Brotli.
 */
#include <gtest/gtest.h>

#include "platform/shell/accept_encoding.hpp"

namespace brinkel::platform {
namespace {

TEST(AcceptEncoding, TakesBrotliWhenNamedOrCoveredWithAWeightAboveZero)
{
    struct Row {
        char const* header;
        bool takes;
    };
    // An entry that names br outranks the wildcard in either order: "br;q=0, *" refuses and
    // "*;q=0, br" takes. A weight left empty counts as a refusal.
    Row const rows[] = {
        {"", false},
        {"gzip, deflate", false},
        {"gzip, deflate, br, zstd", true},
        {"BR", true},
        {" br ;q=0.5", true},
        {"br;q=0", false},
        {"br; Q = 0.000, gzip", false},
        {"br;q=0.001", true},
        {"br;q=", false},
        {"*", true},
        {"*;q=0", false},
        {"br;q=0, *", false},
        {"*;q=0, br", true},
        {"brotli, xbr, br-x", false},
        {"identity;q=1, gzip;q=0", false},
    };
    for (auto const& row : rows)
        EXPECT_EQ(accepts_brotli(row.header), row.takes) << '"' << row.header << '"';
}

} // namespace
} // namespace brinkel::platform
