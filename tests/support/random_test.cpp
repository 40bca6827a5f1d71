#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/random.hpp"

namespace brinkel {
namespace {

TEST(RandomId, ThirtyTwoLowerHexDigitsAndNoRepeats)
{
    constexpr int draws = 2000;
    std::set<std::string> seen;
    std::set<char> digits_used;
    for (int draw = 0; draw < draws; ++draw) {
        auto const id = generate_random_id();
        SCOPED_TRACE(id);
        ASSERT_EQ(id.size(), 32u);
        for (char const digit : id) {
            ASSERT_TRUE((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'));
            digits_used.insert(digit);
        }
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(draws));
    // 64,000 digits that missed one of the sixteen would mean the bits are not uniform.
    EXPECT_EQ(digits_used.size(), 16u);
}

TEST(RandomBytes, FillsTheWholeRequest)
{
    EXPECT_TRUE(random_bytes(0).empty());
    auto const first = random_bytes(64);
    auto const second = random_bytes(64);
    ASSERT_EQ(first.size(), 64u);
    EXPECT_NE(first, second);
    // A last byte left at zero in every one of many draws would show a short fill.
    bool last_byte_ever_set = false;
    for (int draw = 0; draw < 32 && !last_byte_ever_set; ++draw)
        last_byte_ever_set = random_bytes(33).back() != 0;
    EXPECT_TRUE(last_byte_ever_set);
}

} // namespace
} // namespace brinkel
