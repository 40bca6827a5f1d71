#include "infrastructure/cache/pull_request_codecs.hpp"

#include <utility>

#include "domain/white_space.hpp"
#include "infrastructure/cache/cached_record_codecs.hpp"
#include "infrastructure/cache/pull_request_domain_rows.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

namespace {

// A row written before the name was known reads back under the repository's id.
void finish_pull_request(PullRequest& pr)
{
    if (trim_white_space(pr.repository_name).empty())
        pr.repository_name = pr.repo_id;
}

} // namespace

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
    return encode_row_list<PullRequest>(std::span<PullRequest const>(pull_requests),
                                        [](PullRequest const& pr) -> PullRequest const& { return pr; });
}

std::optional<std::vector<PullRequest>> decode_pull_request_list(std::string_view payload)
{
    return decode_record_list<PullRequest>(payload, finish_pull_request);
}

std::optional<std::string> encode_pull_request_detail(PullRequest const& pull_request)
{
    return json::write_json(pull_request);
}

std::optional<PullRequest> decode_pull_request_detail(std::string_view payload)
{
    auto pr = json::read_json<PullRequest>(payload);
    if (!pr)
        return std::nullopt;
    finish_pull_request(*pr);
    return std::move(*pr);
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
