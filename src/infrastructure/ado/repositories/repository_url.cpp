/*
 * Checks a repository link against the scope and the list entry, then answers with a link built
 * anew. The link is parsed and refused on its scheme, port, password, query or fragment; its path
 * is then decoded piece by piece and compared with the organisation, project and repository names.
 * The host decides whether the organisation stands in the path or in the host name itself. Every
 * failed check ends in an empty result, and none of the link's own text reaches the output, which
 * comes from the scope and the entry alone.
 */
#include "infrastructure/ado/repositories/repository_url.hpp"

#include <vector>

#include "domain/control_characters.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/ascii_case.hpp"
#include "support/url.hpp"
#include "support/utf8.hpp"

namespace brinkel::ado {

namespace {

constexpr std::uint16_t https_port = 443;

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-encoded slashes, backslashes and U+0000 to U+000F could change what the path means
// to whoever reads it next.
bool has_refused_escape(std::string_view path)
{
    // Lower-casing first lets one search find both "%2F" and "%2f".
    std::string const lower = ascii_lower(path);
    return lower.find("%2f") != std::string::npos || lower.find("%5c") != std::string::npos
           || lower.find("%0") != std::string::npos;
}

std::optional<std::string> canonical_url(RepositoryScopeDto const& scope, Entry const& entry)
{
    auto base = parse_url(http::public_service_endpoints().organization_base);
    if (!base)
        return std::nullopt;
    for (std::string_view segment : {std::string_view(scope.org_name), std::string_view(entry.project.name),
                                     std::string_view("_git"), std::string_view(entry.name)}) {
        if (!base->push_path_segment(segment))
            return std::nullopt;
    }
    return base->href();
}

} // namespace

std::optional<std::string> decode_repository_path_segment(std::string_view segment)
{
    std::string decoded;
    decoded.reserve(segment.size());
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            decoded.push_back(segment[i]);
            continue;
        }
        // An escape needs three bytes: in "a%2" the percent sign sits at 1 and only two bytes are
        // left, so the segment is refused.
        if (segment.size() - i < 3)
            return std::nullopt;
        int const high = hex_value(segment[i + 1]);
        int const low = hex_value(segment[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter A.
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked after the loop because one character may come from several escapes: "%C3%A9" is
    // valid UTF-8 only once both bytes are joined.
    if (!is_valid_utf8(decoded) || has_control_character(decoded)
        || decoded.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    return decoded;
}

bool match_repository_segment(Entry const& entry, std::string_view segment)
{
    return segment == entry.name || equals_ignoring_ascii_case(segment, entry.id);
}

std::optional<std::string> normalize_repository_url(std::optional<std::string> const& link,
                                                    RepositoryScopeDto const& scope, Entry const& entry)
{
    if (!link || has_control_character(*link))
        return std::nullopt;
    auto const url = parse_url(*link);
    // A missing port and a written 443 both pass.
    if (!url || url->scheme != "https" || (url->port && *url->port != https_port))
        return std::nullopt;
    // A user name alone is dropped; a password, a query or a fragment, even empty, refuse.
    if (!url->password.empty() || url->query || url->fragment || !url->host || url->has_opaque_path)
        return std::nullopt;
    if (has_refused_escape(url->pathname()))
        return std::nullopt;
    std::vector<std::string> segments;
    segments.reserve(url->path.size());
    for (auto const& piece : url->path) {
        auto decoded = decode_repository_path_segment(piece);
        if (!decoded)
            return std::nullopt;
        segments.push_back(std::move(*decoded));
    }

    auto const service = parse_url(http::public_service_endpoints().organization_base);
    if (!service || !service->host)
        return std::nullopt;
    // Index of the first segment after the organisation part, which depends on the host form.
    std::size_t first = 0;
    if (*url->host == *service->host) {
        if (segments.empty() || !equals_ignoring_ascii_case(segments.front(), scope.org_name))
            return std::nullopt;
        first = 1;
    } else {
        // The organisation is named by the host here.
        if (!equals_ignoring_ascii_case(*url->host, scope.org_name + std::string(older_service_domain)))
            return std::nullopt;
        if (!segments.empty() && segments.front() == "DefaultCollection")
            first = 1;
    }

    // For the path "/org/proj/_git/repo" on the public host, first is 1 and three segments remain.
    // With "/org/_git/repo" two remain, and no project is compared.
    std::vector<std::string> const rest(segments.begin() + static_cast<std::ptrdiff_t>(first), segments.end());
    std::string_view repository_segment;
    if (rest.size() == 2 && rest[0] == "_git") {
        repository_segment = rest[1];
    } else if (rest.size() == 3 && rest[1] == "_git") {
        // The project may be given by exact name or by id in any ASCII case, the same rule the
        // repository segment follows.
        bool const project_named
            = rest[0] == entry.project.name || equals_ignoring_ascii_case(rest[0], entry.project.id);
        if (!project_named)
            return std::nullopt;
        repository_segment = rest[2];
    } else {
        return std::nullopt;
    }
    if (!match_repository_segment(entry, repository_segment))
        return std::nullopt;
    // A link that named the project or repository by id comes out with their names, and the
    // organisation in the scope's spelling.
    return canonical_url(scope, entry);
}

} // namespace brinkel::ado
