#pragma once

// From the service's pull request and change records to the domain's. These never fail:
// every missing value has its default.

#include <optional>
#include <string_view>
#include <vector>

#include "domain/pr_changes.hpp"
#include "domain/pull_request.hpp"
#include "infrastructure/ado/iteration_records.hpp"
#include "infrastructure/ado/pull_request_records.hpp"
#include "support/ascii_case.hpp"
#include "support/result.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::ado {

// `now` stands in for a creation date that is missing or does not read.
PullRequest pull_request_from_entry(std::string_view org, PullRequestEntry entry, UtcInstant now);
PullRequest pull_request_from_entry(std::string_view org, PullRequestEntry entry);

// A pull request list answer read and mapped entry by entry, with no list of entries in
// between; it reads, and fails, exactly as reading a PullRequestListResponse does.
Result<std::vector<PullRequest>> read_pull_request_list(std::string_view org, std::string_view body);

// None for folders, trees and entries without a path.
std::optional<ChangedFile> changed_file_from_entry(ChangeEntry const& entry);

// Every leading "refs/heads/" removed; another ref stays whole.
std::string_view branch_name_from_ref(std::string_view ref);

} // namespace brinkel::ado
