/*
 * Plays several launches of the program inside one process, all meeting in one directory under a
 * temporary root. acquire_single_instance gives the first caller a FirstInstance, which keeps its
 * claim while it lives, and tells a later caller AlreadyRunning. That caller passes its working
 * directory and arguments through hand_over_launch, and they arrive at the callback given to
 * listen(), which therefore has to be set first. The remaining tests cover directories that must
 * be refused and how the directory is derived from the environment.
 */
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <variant>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/shell/single_instance.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel::platform {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the path is set here. The directory does not exist yet, so acquiring has to create
        // it, with the mode the first test checks.
        directory = root / "run";
    }

    TempDir temp;
    // Initialised from temp, so it must stay declared after it.
    std::filesystem::path const root = temp.path();
    std::filesystem::path directory;
};

// Moves the claim out to the caller. Null stands for both an error and an instance that is already
// running.
std::unique_ptr<FirstInstance> take_first(std::filesystem::path const& directory)
{
    auto acquired = acquire_single_instance(directory);
    if (!acquired || !std::holds_alternative<std::unique_ptr<FirstInstance>>(*acquired))
        return nullptr;
    return std::move(std::get<std::unique_ptr<FirstInstance>>(*acquired));
}

TEST_F(SingleInstanceTest, SecondLaunchHandsOverToTheFirst)
{
    auto first = take_first(directory);
    ASSERT_NE(first, nullptr);
    struct stat status{};
    ASSERT_EQ(::stat(directory.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // get() on the future blocks until the callback has delivered. A promise takes one value, so
    // each one serves a single hand-over.
    std::promise<SecondLaunch> received;
    first->listen([&](SecondLaunch launch) { received.set_value(std::move(launch)); });

    auto second = acquire_single_instance(directory);
    ASSERT_TRUE(second.has_value()) << second.error().text();
    ASSERT_TRUE(std::holds_alternative<AlreadyRunning>(*second));

    // Separators of other formats and empty arguments must survive.
    SecondLaunch launch{"/home/ann/work|tree", {"/usr/bin/brinkel", "--open", "a|b", "", "ünïcode"}};
    auto handed = hand_over_launch(directory, launch);
    ASSERT_TRUE(handed.has_value()) << handed.error().text();
    auto taken = received.get_future().get();
    EXPECT_EQ(taken.working_directory, launch.working_directory);
    EXPECT_EQ(taken.arguments, launch.arguments);
}

TEST_F(SingleInstanceTest, TheLockPassesOnWhenTheFirstEnds)
{
    auto first = take_first(directory);
    ASSERT_NE(first, nullptr);
    // Destroying the instance gives up the claim and ends its listening.
    first.reset();
    // No listener any more: the caller goes on as an ordinary instance.
    EXPECT_FALSE(hand_over_launch(directory, SecondLaunch{"/", {"brinkel"}}).has_value());
    auto next = take_first(directory);
    ASSERT_NE(next, nullptr);
    std::promise<SecondLaunch> received;
    next->listen([&](SecondLaunch launch) { received.set_value(std::move(launch)); });
    ASSERT_TRUE(hand_over_launch(directory, SecondLaunch{"/", {"brinkel"}}).has_value());
    EXPECT_EQ(received.get_future().get().arguments, std::vector<std::string>{"brinkel"});
}

TEST_F(SingleInstanceTest, RefusesADirectoryOthersCanReach)
{
    std::filesystem::create_directory(directory);
    // Set explicitly because the mode from create_directory depends on the umask.
    ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
    EXPECT_FALSE(acquire_single_instance(directory).has_value());

    // The name has to be free before a symbolic link can take it. The link leads to an existing
    // directory and is still refused.
    std::filesystem::remove(directory);
    std::filesystem::create_directory_symlink(root, directory);
    EXPECT_FALSE(acquire_single_instance(directory).has_value());
}

TEST(SingleInstanceDirectory, LivesUnderTheRuntimeDirectoryOnly)
{
    char const* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied before the first setenv, which may invalidate the pointer from getenv. Afterwards
    // that pointer is only tested for null.
    std::string kept = saved != nullptr ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(single_instance_directory(), std::filesystem::path("/run/user/1000/com.talmerc.brinkel"));
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(single_instance_directory(), std::nullopt);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(single_instance_directory(), std::nullopt);
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (saved != nullptr)
        ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
}

} // namespace
} // namespace brinkel::platform
