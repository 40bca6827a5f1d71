/*
 * Checks how the data directory is chosen and how it is created. The first two tests pass a lookup
 * function in place of the real environment, so the variables set on the machine do not pick the
 * path. The last one works on the real file system below a temporary directory and reads the
 * resulting mode back.
 */
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/app_data_dir.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel {
namespace {

TEST(AppDataDir, FollowsAppDataThenTheXdgDataHome)
{
    struct Row {
        char const* name;
        std::map<std::string, std::string> environment;
        std::filesystem::path expected;
    };
    Row const rows[] = {
        {"APPDATA wins", {{"APPDATA", "/srv/roaming"}, {"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/ann"}},
         "/srv/roaming/com.talmerc.brinkel"},
        {"XDG_DATA_HOME", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/ann"}}, "/x/data/com.talmerc.brinkel"},
        {"empty APPDATA counts as unset", {{"APPDATA", ""}, {"XDG_DATA_HOME", "/x/data"}}, "/x/data/com.talmerc.brinkel"},
        {"only HOME", {{"HOME", "/home/ann"}}, "/home/ann/.local/share/com.talmerc.brinkel"},
        {"empty XDG_DATA_HOME", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}},
         "/home/ann/.local/share/com.talmerc.brinkel"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"relative XDG_DATA_HOME", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ann"}},
         "/home/ann/.local/share/com.talmerc.brinkel"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A name the row leaves out reads as null, as with getenv, while an empty value is passed
        // on as an empty string, so the rows can tell unset from empty.
        auto environment = [&](char const* name) -> char const* {
            auto found = row.environment.find(name);
            // The pointer leads into the row's own map, so it stays valid after the lambda
            // returns.
            return found != row.environment.end() ? found->second.c_str() : nullptr;
        };
        auto resolved = resolve_app_data_dir("com.talmerc.brinkel", environment);
        EXPECT_EQ(resolved, row.expected);
        // Never the shared temporary directory, whatever is missing.
        EXPECT_FALSE(resolved.string().starts_with(std::filesystem::temp_directory_path().string()));
    }
}

TEST(AppDataDir, WithoutHomeTheAccountsHomeIsUsed)
{
    // Even HOME is missing here, so the start of the path depends on the account running the test;
    // only the last two components are compared.
    auto resolved = resolve_app_data_dir("com.talmerc.brinkel", [](char const*) -> char const* { return nullptr; });
    EXPECT_EQ(resolved.filename(), "com.talmerc.brinkel");
    EXPECT_EQ(resolved.parent_path().filename(), "share");
    EXPECT_FALSE(resolved.string().starts_with(std::filesystem::temp_directory_path().string()));
}

TEST(AppDataDir, IsCreatedForTheUserOnly)
{
    TempDir temp;
    std::filesystem::path const& root = temp.path();
    // "share" is not made beforehand, so the call has to create the missing parent too.
    auto const directory = root / "share" / "com.talmerc.brinkel";
    ASSERT_TRUE(ensure_app_data_dir(directory).has_value());
    struct stat status {};
    ASSERT_EQ(::stat(directory.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask drops the file type and keeps the permission bits; 0700 leaves nothing for group
    // and others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // A second start finds it in place.
    EXPECT_TRUE(ensure_app_data_dir(directory).has_value());
}

} // namespace
} // namespace brinkel
