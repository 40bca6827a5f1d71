#pragma once

// Request addresses of the pull request repository. Texts are percent-encoded where
// they are put in; numbers are written in decimal.

#include <cstdint>
#include <string>
#include <string_view>

#include "domain/pr_repository_enums.hpp"

namespace brinkel::ado {

// "_apis/git/repositories/{repo}/pullRequests/{id}", the repository encoded.
std::string pr_path(std::string_view repo_id, std::uint32_t pr_id);

// ado_api_url of the organisation (encoded) and a path whose texts are already encoded.
std::string pr_api_url(std::string_view org, std::string_view encoded_path);

std::string pr_reviewer_url(std::string_view org, std::string_view repo_id, std::uint32_t pr_id,
                            std::string_view reviewer_id);

// The project-wide list with its one criterion; the user id is empty for `all`.
std::string pr_project_list_url(std::string_view org, std::string_view project, PrListFilter filter,
                                std::string_view user_id);

// One page of a repository's active pull requests, 100 at a time from `skip`.
std::string pr_repository_page_url(std::string_view org, std::string_view project, std::string_view repo_id,
                                   PrListFilter filter, std::string_view user_id, std::uint64_t skip);

// The path keeps its "/" separators; every other byte outside the unreserved set is encoded.
std::string file_content_url(std::string_view org, std::string_view repo_id, std::string_view path,
                             std::string_view commit_id);

std::string profile_url();

std::string policy_evaluations_url(std::string_view org, std::string_view project, std::string_view project_id,
                                   std::uint32_t pr_id);

} // namespace brinkel::ado
