/*
 * Decides which relations of a work item are kept and which of them point to a work item of the
 * same organisation. collect_work_item_relations passes each raw relation to
 * work_item_relation_from_raw, which first checks the address's host and then tries to read a
 * target id from its path. Both steps go through parse_ado_link_url, so they share one set of
 * rules for an acceptable address. A relation with an accepted host but no readable target is
 * still kept, without an id. There is no shared state, and the order of calls does not matter.
 */
#include "infrastructure/ado/work_item_repo/work_item_links.hpp"

#include <array>
#include <charconv>

#include "domain/white_space.hpp"
#include "support/ascii_case.hpp"

namespace brinkel::ado {

std::string_view ado_service_host() { return "dev.azure.com"; }
std::string_view ado_artifact_host() { return "vssps.dev.azure.com"; }

std::optional<ParsedLinkUrl> parse_ado_link_url(std::string_view text)
{
    // Measured before trimming and parsing, so the limit holds for the parser's work too; white
    // space around the address counts towards it.
    if (text.size() > longest_checked_url)
        return std::nullopt;
    auto parsed = parse_url(trim_white_space(text));
    if (!parsed)
        return std::nullopt;
    Url& url = *parsed;
    if (url.scheme != "https" || !url.username.empty() || !url.password.empty() || url.port || !url.host ||
        url.host->empty() || url.has_opaque_path)
        return std::nullopt;
    // Callers compare segments as written, so a percent escape could spell a name in a form they
    // would not recognise. A trailing slash leaves an empty last segment and is refused as well.
    for (auto const& segment : url.path) {
        if (segment.empty() || segment.find('%') != std::string::npos)
            return std::nullopt;
    }
    ParsedLinkUrl out;
    // Lower case here lets callers compare hosts with plain equality. Host and segments are copied
    // before url is moved from below.
    out.host = ascii_lower(*url.host);
    out.segments = url.path;
    out.has_query = url.query.has_value();
    out.has_fragment = url.fragment.has_value();
    out.url = std::move(url);
    return out;
}

// The whole host must be equal, so a longer name that merely begins or ends with one of the two
// hosts is refused.
bool is_trusted_ado_link(std::string_view text)
{
    auto const parsed = parse_ado_link_url(text);
    return parsed && (parsed->host == ado_service_host() || parsed->host == ado_artifact_host());
}

// Returns the spelling from the table, not the caller's. The view points to static text and stays
// valid after the input is gone.
std::optional<std::string_view> canonical_work_item_link_type(std::string_view text)
{
    static constexpr std::array<std::string_view, 5> names{
        "System.LinkTypes.Hierarchy-Forward", "System.LinkTypes.Hierarchy-Reverse", "System.LinkTypes.Related",
        "System.LinkTypes.Dependency-Forward", "System.LinkTypes.Dependency-Reverse"};
    std::string_view const trimmed = trim_white_space(text);
    for (std::string_view const name : names) {
        if (equals_ignoring_ascii_case(trimmed, name))
            return name;
    }
    return std::nullopt;
}

// Accepts the path organisation, optional project, _apis, wit, workitems, id. The project segment
// is not compared, so a link may lead to another project of the same organisation.
std::optional<std::uint32_t> parse_work_item_relation_target(
    std::string_view relation_type, std::string_view url, std::string_view org_name)
{
    if (!canonical_work_item_link_type(relation_type))
        return std::nullopt;
    auto const parsed = parse_ado_link_url(url);
    if (!parsed || parsed->host != ado_service_host() || parsed->has_query || parsed->has_fragment)
        return std::nullopt;
    auto const& segments = parsed->segments;
    if (segments.size() != 5 && segments.size() != 6)
        return std::nullopt;
    if (!equals_ignoring_ascii_case(segments.front(), trim_white_space(org_name)))
        return std::nullopt;
    // The last four segments are fixed, so they start at index 1 when there are five segments and
    // at index 2 when a project makes it six.
    std::size_t const tail = segments.size() - 4;
    if (!equals_ignoring_ascii_case(segments[tail], "_apis") || !equals_ignoring_ascii_case(segments[tail + 1], "wit") ||
        !equals_ignoring_ascii_case(segments[tail + 2], "workitems"))
        return std::nullopt;
    std::string_view const id_text = segments[tail + 3];
    for (char const c : id_text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    std::uint32_t id = 0;
    auto const [end, error] = std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
    // 4294967296 does not fit 32 bits and is refused through error; zero is refused as an id,
    // while leading zeros pass, so "007" gives 7.
    if (error != std::errc() || end != id_text.data() + id_text.size() || id == 0)
        return std::nullopt;
    return id;
}

std::optional<WorkItemRelation> work_item_relation_from_raw(RawRelation const& raw, RepositoryScopeDto const& scope)
{
    if (!is_trusted_ado_link(raw.url) || !raw.rel || raw.rel->empty())
        return std::nullopt;
    std::string const& relation_type = *raw.rel;
    std::string label = relation_type;
    // The label is the name attribute if it is a string, otherwise the relation type. The comment
    // attribute is read just when there is no name at all: a name that is not a string does not
    // fall through to it.
    if (auto const name = raw.attributes.find("name"); name != raw.attributes.end()) {
        if (name->second.is_string())
            label = name->second.get<std::string>();
    } else if (auto const comment = raw.attributes.find("comment");
               comment != raw.attributes.end() && comment->second.is_string()) {
        label = comment->second.get<std::string>();
    }
    return WorkItemRelation{relation_type, std::move(label), raw.url,
                            parse_work_item_relation_target(relation_type, raw.url, scope.org_name)};
}

// Keeps the input's order and its duplicates; a refused relation is left out without an error.
std::vector<WorkItemRelation> collect_work_item_relations(std::span<RawRelation const> raw, RepositoryScopeDto const& scope)
{
    std::vector<WorkItemRelation> out;
    for (auto const& relation : raw) {
        if (auto accepted = work_item_relation_from_raw(relation, scope))
            out.push_back(std::move(*accepted));
    }
    return out;
}

} // namespace brinkel::ado
