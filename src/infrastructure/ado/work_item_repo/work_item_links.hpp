#pragma once

// Which relation addresses are trusted and which of them name a work item of the same
// organisation. Pure rules over the program's one URL parser: none fails, a refused input
// gives none or false.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/repository_scope_dto.hpp"
#include "domain/work_item_relation.hpp"
#include "domain/work_item_rules.hpp"
#include "infrastructure/ado/work_item_records.hpp"
#include "support/url.hpp"

namespace brinkel::ado {

// The longest address the program checks. Checking can cost more than the address's length
// (a host of many non-ASCII labels costs the square of it: 2 s for 1 MiB), and no real link
// is this long.
inline constexpr std::size_t longest_checked_url = 8 * 1024;

struct ParsedLinkUrl {
    Url url;                           // as parsed; href() is the address to open
    std::string host;                  // ASCII lower case
    std::vector<std::string> segments; // as written, not decoded
    bool has_query = false;
    bool has_fragment = false;
};

// https, no user name or password, no port, a host, and a path without empty segments or "%";
// at most `longest_checked_url` bytes.
std::optional<ParsedLinkUrl> parse_ado_link_url(std::string_view text);
// The link's host is the service host or its artifact-link host.
bool is_trusted_ado_link(std::string_view text);
std::optional<std::string_view> canonical_work_item_link_type(std::string_view text);
std::optional<std::uint32_t> parse_work_item_relation_target(
    std::string_view relation_type, std::string_view url, std::string_view org_name);

std::optional<WorkItemRelation> work_item_relation_from_raw(RawRelation const& raw, RepositoryScopeDto const& scope);
std::vector<WorkItemRelation> collect_work_item_relations(std::span<RawRelation const> raw, RepositoryScopeDto const& scope);

// The two hosts relation addresses may use.
std::string_view ado_service_host();
std::string_view ado_artifact_host();

} // namespace brinkel::ado
