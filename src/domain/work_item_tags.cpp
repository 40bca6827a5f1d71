/*
 * Cuts a tag text at each semicolon by shrinking a view from the front, so only the kept tags are
 * copied.
 */
#include "domain/work_item_tags.hpp"

#include "domain/white_space.hpp"

namespace brinkel {

std::vector<std::string> split_work_item_tags(std::string_view tags)
{
    std::vector<std::string> split;
    while (true) {
        auto const separator = tags.find(';');
        auto const tag = trim_white_space(tags.substr(0, separator));
        // For "a; ;b" the middle piece trims to nothing and the result is "a", "b".
        if (!tag.empty())
            split.emplace_back(tag);
        if (separator == std::string_view::npos)
            return split;
        tags.remove_prefix(separator + 1);
    }
}

} // namespace brinkel
