/*
 * Checks how a colon-separated list of names is split, and that setting a variable leaves an
 * existing one alone and records only the names really set. The second test works on the real
 * process environment, so it clears its names first and removes them last.
 */
#include "support/own_environment.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

namespace brinkel {
namespace {

using Names = std::vector<std::string>;

TEST(OwnEnvironment, ReadsTheListedNames)
{
    EXPECT_EQ(own_environment_names(""), Names{});
    EXPECT_EQ(own_environment_names("GDK_GL"), Names{"GDK_GL"});
    EXPECT_EQ(own_environment_names("A:B_C::D:"), (Names{"A", "B_C", "D"}));
}

// The process's own environment: the one test here that changes it.
TEST(OwnEnvironment, SetsOnlyWhatIsMissingAndListsWhatItSet)
{
    ::unsetenv(own_environment_list);
    ::unsetenv("BRINKEL_TEST_OWN_A");
    ::unsetenv("BRINKEL_TEST_OWN_C");
    ::setenv("BRINKEL_TEST_OWN_B", "the user's", 1);
    EXPECT_EQ(own_environment_names(), Names{});

    set_own_environment("BRINKEL_TEST_OWN_A", "1");
    set_own_environment("BRINKEL_TEST_OWN_B", "ours");
    set_own_environment("BRINKEL_TEST_OWN_C", "2");

    EXPECT_STREQ(std::getenv("BRINKEL_TEST_OWN_A"), "1");
    EXPECT_STREQ(std::getenv("BRINKEL_TEST_OWN_B"), "the user's");
    EXPECT_STREQ(std::getenv("BRINKEL_TEST_OWN_C"), "2");
    // The list variable names itself last, so the cleanup loop below, which goes by these names,
    // removes the list too.
    EXPECT_EQ(own_environment_names(), (Names{"BRINKEL_TEST_OWN_A", "BRINKEL_TEST_OWN_C", own_environment_list}));

    for (auto const& name : own_environment_names())
        ::unsetenv(name.c_str());
    ::unsetenv("BRINKEL_TEST_OWN_B");
}

} // namespace
} // namespace brinkel
