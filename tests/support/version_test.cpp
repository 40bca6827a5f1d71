#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/version.hpp"

namespace brinkel {
namespace {

nlohmann::json read_json_file(std::string const& path)
{
    std::ifstream file(path); // the tests run from the source tree
    EXPECT_TRUE(file) << path << " not found";
    return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(file), {}), nullptr, false);
}

// The version is written in project(); the front end's package and its lock file repeat it.
TEST(Version, FrontEndPackageAgreesWithTheProject)
{
    auto const package = read_json_file("web/package.json");
    EXPECT_EQ(package.value("version", ""), project_version);

    auto const lock = read_json_file("web/package-lock.json");
    EXPECT_EQ(lock.value("version", ""), project_version);
    EXPECT_EQ(lock.value("/packages//version"_json_pointer, ""), project_version);
}

} // namespace
} // namespace brinkel
