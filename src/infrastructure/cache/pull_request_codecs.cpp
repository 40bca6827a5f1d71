#include "infrastructure/cache/pull_request_codecs.hpp"

#include <utility>

#include "domain/white_space.hpp"
#include "infrastructure/cache/cached_record_codecs.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

PullRequestRec pull_request_rec_from(PullRequest const& pr)
{
    PullRequestRec row;
    row.id = pr.id;
    row.title = pr.title;
    row.description = pr.description;
    row.author = pr.author;
    row.source_branch = pr.source_branch;
    row.target_branch = pr.target_branch;
    row.status = pr.status;
    for (auto const& reviewer : pr.reviewers)
        row.reviewers.push_back({reviewer.id, reviewer.display_name, reviewer.vote, reviewer.is_required});
    row.build_status = pr.build_status;
    row.created_at_ms = epoch_millis_from_utc_instant(pr.created_at);
    row.repo_id = pr.repo_id;
    row.repository_name = pr.repository_name;
    row.project = pr.project;
    row.web_url = pr.web_url;
    row.is_draft = pr.is_draft;
    row.source_commit_id = pr.source_commit_id;
    row.merge_status = pr.merge_status;
    row.merge_commit_id = pr.merge_commit_id;
    return row;
}

PullRequest pull_request_from_rec(PullRequestRec&& row)
{
    PullRequest pr;
    pr.id = row.id;
    pr.title = std::move(row.title);
    pr.description = std::move(row.description);
    pr.author = std::move(row.author);
    pr.source_branch = std::move(row.source_branch);
    pr.target_branch = std::move(row.target_branch);
    pr.status = row.status;
    pr.reviewers.reserve(row.reviewers.size());
    for (auto& reviewer : row.reviewers)
        pr.reviewers.push_back(
            {std::move(reviewer.id), std::move(reviewer.display_name), reviewer.vote, reviewer.is_required});
    pr.build_status = row.build_status;
    pr.created_at = utc_instant_from_epoch_millis(row.created_at_ms);
    // A row written before the name was known reads back under the repository's id.
    pr.repository_name = trim_white_space(row.repository_name).empty() ? row.repo_id : std::move(row.repository_name);
    pr.repo_id = std::move(row.repo_id);
    pr.project = std::move(row.project);
    pr.web_url = std::move(row.web_url);
    pr.is_draft = row.is_draft;
    pr.source_commit_id = std::move(row.source_commit_id);
    pr.merge_status = row.merge_status;
    pr.merge_commit_id = std::move(row.merge_commit_id);
    return pr;
}

ChangedFileSetRec changed_file_set_rec_from(ChangedFileSet const& files)
{
    ChangedFileSetRec row{files.iteration_id, {}};
    for (auto const& file : files.files)
        row.files.push_back({file.path, file.change_type, file.added_lines, file.deleted_lines});
    return row;
}

ChangedFileSet changed_file_set_from_rec(ChangedFileSetRec row)
{
    ChangedFileSet files{row.iteration_id, {}};
    for (auto& file : row.files)
        files.files.push_back({std::move(file.path), file.change_type, file.added_lines, file.deleted_lines});
    return files;
}

std::optional<std::string> encode_pull_request_list(std::vector<PullRequest> const& pull_requests)
{
    return encode_row_list<PullRequestRec>(std::span<PullRequest const>(pull_requests), pull_request_rec_from);
}

std::optional<std::vector<PullRequest>> decode_pull_request_list(std::string_view payload)
{
    return decode_row_list<PullRequestRec>(payload, pull_request_from_rec);
}

std::optional<std::string> encode_pull_request_detail(PullRequest const& pull_request)
{
    return encode_row<PullRequestRec>(pull_request, pull_request_rec_from);
}

std::optional<PullRequest> decode_pull_request_detail(std::string_view payload)
{
    return decode_row<PullRequestRec>(payload, pull_request_from_rec);
}

std::optional<std::string> encode_changed_file_set(ChangedFileSet const& files)
{
    return encode_row<ChangedFileSetRec>(files, changed_file_set_rec_from);
}

std::optional<ChangedFileSet> decode_changed_file_set(std::string_view payload)
{
    return decode_row<ChangedFileSetRec>(payload, changed_file_set_from_rec);
}

} // namespace brinkel::cache
