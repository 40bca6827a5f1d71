/*
 * Carries project lists between the domain type and ProjectRec rows, leaving the JSON to the
 * shared row-list helpers. A field added to one side must be added to both lambdas, or it is lost
 * on the way through the cache.
 */
#include "infrastructure/cache/project_codecs.hpp"

#include <utility>

#include "infrastructure/cache/cached_record_codecs.hpp"
#include "infrastructure/cache/project_rows.hpp"

namespace brinkel::cache {

std::optional<std::string> encode_project_list(std::span<OrganizationProject const> projects)
{
    return encode_row_list<ProjectRec>(projects, [](OrganizationProject const& project) {
        return ProjectRec{.id = project.id, .name = project.name, .org_name = project.org_name};
    });
}

std::optional<std::vector<OrganizationProject>> decode_project_list(std::string_view payload)
{
    return decode_row_list<ProjectRec>(payload, [](ProjectRec&& row) {
        return OrganizationProject{.id = std::move(row.id), .name = std::move(row.name), .org_name = std::move(row.org_name)};
    });
}

} // namespace brinkel::cache
