#pragma once

// Pull requests and changed files as cache payloads: field for field into their rows,
// created_at as epoch milliseconds. A list is written in a compact binary layout, compressed
// when it is large, and read in either or in the JSON rows older builds wrote. A payload that does not read decodes to none.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/pr_changes.hpp"
#include "domain/pull_request.hpp"
#include "domain/pull_request_listing.hpp"
#include "infrastructure/cache/changed_file_rows.hpp"
#include "infrastructure/cache/pull_request_rows.hpp"

namespace brinkel::cache {

ChangedFileSetRec changed_file_set_rec_from(ChangedFileSet const& files);
ChangedFileSet changed_file_set_from_rec(ChangedFileSetRec row);

std::optional<std::string> encode_pull_request_list(std::vector<PullRequest> const& pull_requests);
std::optional<std::vector<PullRequest>> decode_pull_request_list(std::string_view payload);
// A list payload read in place, without its records; none for one that does not read, or
// for the JSON rows, which only decode.
std::unique_ptr<PullRequestListing const> open_pull_request_listing(std::string payload);
std::optional<std::string> encode_pull_request_detail(PullRequest const& pull_request);
std::optional<PullRequest> decode_pull_request_detail(std::string_view payload);
std::optional<std::string> encode_changed_file_set(ChangedFileSet const& files);
std::optional<ChangedFileSet> decode_changed_file_set(std::string_view payload);

} // namespace brinkel::cache
