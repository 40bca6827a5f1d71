/*
 * Builds the addresses for pull requests, file contents, the profile and policy evaluations. Some
 * go through pr_api_url, which leaves the rest to ado_api_url; others are formatted whole, with
 * their own api-version. Each text must be encoded exactly once, either by percent_encode_segment
 * or by form_urlencode.
 */
#include "infrastructure/ado/pull_requests/pr_urls.hpp"

#include <fmt/format.h>

#include "infrastructure/ado/client.hpp"
#include "infrastructure/http/form_encoding.hpp"
#include "infrastructure/http/service_endpoints.hpp"

namespace brinkel::ado {
namespace {

// Encodes piece by piece between slashes: "a b/c" becomes "a%20b/c". Without a further slash,
// substr up to npos takes the whole rest, which ends the loop after the last piece.
std::string encode_path_keeping_slashes(std::string_view path)
{
    std::string out;
    for (;;) {
        auto const slash = path.find('/');
        out += percent_encode_segment(path.substr(0, slash));
        if (slash == std::string_view::npos)
            return out;
        out += '/';
        path.remove_prefix(slash + 1);
    }
}

} // namespace

std::string pr_path(std::string_view repo_id, std::uint32_t pr_id)
{
    return fmt::format("_apis/git/repositories/{}/pullRequests/{}", percent_encode_segment(repo_id), pr_id);
}

std::string pr_api_url(std::string_view org, std::string_view encoded_path)
{
    // Only the organisation is encoded here. Encoding the path again would turn each "%" in it
    // into "%25".
    return ado_api_url(percent_encode_segment(org), encoded_path);
}

std::string pr_reviewer_url(std::string_view org, std::string_view repo_id, std::uint32_t pr_id,
                            std::string_view reviewer_id)
{
    return pr_api_url(org, fmt::format("{}/reviewers/{}", pr_path(repo_id, pr_id), percent_encode_segment(reviewer_id)));
}

std::string pr_project_list_url(std::string_view org, std::string_view project, PrListFilter filter,
                                std::string_view user_id)
{
    std::string criterion;
    // Only `all` names a status; the other two filter by user alone and need a user id that is not
    // empty.
    switch (filter) {
    case PrListFilter::assigned: criterion = fmt::format("searchCriteria.reviewerId={}", percent_encode_segment(user_id)); break;
    case PrListFilter::created: criterion = fmt::format("searchCriteria.creatorId={}", percent_encode_segment(user_id)); break;
    case PrListFilter::all: criterion = "searchCriteria.status=active"; break;
    }
    return pr_api_url(org, fmt::format("{}/_apis/git/pullrequests?{}", percent_encode_segment(project), criterion));
}

std::string pr_repository_page_url(std::string_view org, std::string_view project, std::string_view repo_id,
                                   PrListFilter filter, std::string_view user_id, std::uint64_t skip)
{
    // Values go in raw because form_urlencode encodes them below; encoding the user id here, as
    // the project list does, would encode it twice.
    http::TextPairs query{
        {"api-version", std::string(api_version)},
        {"searchCriteria.status", "active"},
        {"$top", "100"},
        {"$skip", std::to_string(skip)},
    };
    if (filter == PrListFilter::assigned)
        query.emplace_back("searchCriteria.reviewerId", std::string(user_id));
    else if (filter == PrListFilter::created)
        query.emplace_back("searchCriteria.creatorId", std::string(user_id));
    // The organisation follows the base directly, so organization_base has to end in "/".
    return fmt::format("{}{}/{}/_apis/git/repositories/{}/pullrequests?{}", http::service_endpoints().organization_base,
                       percent_encode_segment(org), percent_encode_segment(project), percent_encode_segment(repo_id),
                       http::form_urlencode(query));
}

std::string file_content_url(std::string_view org, std::string_view repo_id, std::string_view path,
                             std::string_view commit_id)
{
    // The format below writes the one leading slash itself, so "/src/a" and "src/a" give the same
    // address.
    while (path.starts_with('/'))
        path.remove_prefix(1);
    return fmt::format("{}{}/_apis/git/repositories/{}/items?path=/{}&versionDescriptor.version={}"
                       "&versionDescriptor.versionType=commit&includeContent=true&$format=json&api-version={}",
                       http::service_endpoints().organization_base, percent_encode_segment(org),
                       percent_encode_segment(repo_id), encode_path_keeping_slashes(path),
                       percent_encode_segment(commit_id), api_version);
}

std::string profile_url()
{
    // Unlike organization_base, profile_base gets its slash from the format, so it must not end in
    // one.
    return fmt::format("{}/_apis/profile/profiles/me?api-version={}", http::service_endpoints().profile_base, api_version);
}

std::string policy_evaluations_url(std::string_view org, std::string_view project, std::string_view project_id,
                                   std::uint32_t pr_id)
{
    // The artifact is named by the project's id, while the address takes the project as given. For
    // id P and pull request 42 it ends in "/P/42", and its slashes and colons are then encoded as
    // part of the value.
    http::TextPairs const query{
        {"artifactId", fmt::format("vstfs:///CodeReview/CodeReviewId/{}/{}", project_id, pr_id)},
        {"$top", "200"},
        {"api-version", "7.1-preview.1"},
    };
    return fmt::format("{}{}/{}/_apis/policy/evaluations?{}", http::service_endpoints().organization_base,
                       percent_encode_segment(org), percent_encode_segment(project), http::form_urlencode(query));
}

} // namespace brinkel::ado
