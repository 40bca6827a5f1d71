#pragma once

// The web and clone links of a repository, accepted only on the Azure DevOps hosts and only
// when their path names the scope's organisation, the entry's project and the entry itself,
// then rebuilt from those trusted values. Pure functions.

#include <optional>
#include <string>
#include <string_view>

#include "domain/repository_scope_dto.hpp"
#include "infrastructure/ado/repository_records.hpp"

namespace brinkel::ado {

// Links are checked against and rebuilt on the public service's base, also when a test build
// sends its requests elsewhere, so that no link the user opens points at a test address.
// The older per-organisation host is the organisation's name followed by this.
inline constexpr std::string_view older_service_domain = ".visualstudio.com";

std::optional<std::string> normalize_repository_url(std::optional<std::string> const& link,
                                                    RepositoryScopeDto const& scope, Entry const& entry);

// Strict percent-decoding into UTF-8 text without control characters, "/" or "\".
std::optional<std::string> decode_repository_path_segment(std::string_view segment);

// The entry's name byte for byte, or its id ignoring ASCII case.
bool match_repository_segment(Entry const& entry, std::string_view segment);

} // namespace brinkel::ado
