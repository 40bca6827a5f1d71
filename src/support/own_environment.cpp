/*
 * Sets variables in the process environment and records their names, joined by ':', in one more
 * variable that the readers split again.
 */
#include "support/own_environment.hpp"

#include <cstdlib>

namespace brinkel {

void set_own_environment(std::string const& name, std::string const& value)
{
    // A variable that was there before stays unlisted, and a repeated call for one name adds no
    // duplicate.
    if (std::getenv(name.c_str()) != nullptr)
        return;
    ::setenv(name.c_str(), value.c_str(), 0);
    char const* listed = std::getenv(own_environment_list);
    std::string const list = listed == nullptr || *listed == '\0' ? name : std::string(listed) + ":" + name;
    ::setenv(own_environment_list, list.c_str(), 1);
}

std::vector<std::string> own_environment_names(std::string_view list)
{
    std::vector<std::string> names;
    while (!list.empty()) {
        auto const end = list.find(':');
        // Empty entries are dropped: "A::B" gives A and B.
        if (auto const name = list.substr(0, end); !name.empty())
            names.emplace_back(name);
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    }
    return names;
}

std::vector<std::string> own_environment_names()
{
    char const* listed = std::getenv(own_environment_list);
    if (listed == nullptr)
        return {};
    auto names = own_environment_names(listed);
    // The list variable is never an entry of itself, so it is added here.
    names.emplace_back(own_environment_list);
    return names;
}

} // namespace brinkel
