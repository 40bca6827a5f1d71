#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brinkel::auth::entra_detail {

// Why `address` is not an absolute http or https URL with a usable host and port, or none
// when it is one. Only what would stop a URL parser is checked: the rest of the address is
// built from validated parts.
std::optional<std::string> web_address_defect(std::string_view address);

} // namespace brinkel::auth::entra_detail
