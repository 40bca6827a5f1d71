#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brinkel {

// The tags of a work item's System.Tags text: split at ";", trimmed of white space,
// blank ones dropped, in their order.
std::vector<std::string> split_work_item_tags(std::string_view tags);

} // namespace brinkel
