#include <cstdint>

#include <gtest/gtest.h>

#include "support/enum_count.hpp"

namespace brinkel {
namespace {

enum class One : std::uint8_t { only };
enum class Three : std::uint8_t { first, second, delete_ };
enum class Wide : std::int32_t { a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z };
enum Unscoped { north, east, south, west };

namespace nested {
enum class Inner { left, right };
} // namespace nested

// Counted from 0 up to the first code without a member.
enum class Gap : std::uint8_t { zero, one, five = 5 };

static_assert(enumerator_count<One> == 1);
static_assert(enumerator_count<Three> == 3);
static_assert(enumerator_count<Wide> == 26);
static_assert(enumerator_count<Unscoped> == 4);
static_assert(enumerator_count<nested::Inner> == 2);
static_assert(enumerator_count<Gap> == 2);

TEST(EnumCount, CountsTheMembersTheCompilerSees)
{
    // The checks are compile-time; this keeps the table above in the test binary's report.
    EXPECT_EQ(enumerator_count<Three>, 3u);
}

} // namespace
} // namespace brinkel
