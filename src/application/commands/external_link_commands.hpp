#pragma once

#include <string_view>

#include "application/commands/command_call.hpp"

namespace brinkel {

// https on port 443 to one of the Azure DevOps and Microsoft hosts, compared whole after
// WHATWG parsing; nothing else is opened.
bool is_allowed_external_url(std::string_view text);

// Opens the parsed and re-serialised address, never the raw text, so that the browser
// reads exactly what was checked. Its row is in lib/command_catalog.cpp.
CommandOutcome open_external_command(CommandCall const& call);

} // namespace brinkel
