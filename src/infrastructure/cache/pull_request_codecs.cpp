#include "infrastructure/cache/pull_request_codecs.hpp"

#include <utility>

#include "domain/white_space.hpp"
#include "infrastructure/cache/cached_record_codecs.hpp"
#include "infrastructure/cache/compact_payload.hpp"
#include "infrastructure/cache/pull_request_domain_rows.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

namespace {

// A row written before the name was known reads back under the repository's id.
void finish_pull_request(PullRequest& pr)
{
    // A name that begins with a visible ASCII character is not blank: most are, and skip the scan.
    auto const first = pr.repository_name.empty() ? '\0' : pr.repository_name.front();
    if (first > ' ' && first < '\x7f')
        return;
    if (trim_white_space(pr.repository_name).empty())
        pr.repository_name = pr.repo_id;
}

// A list is stored in the compact layout; rows written as JSON before it still read.
constexpr compact::Header list_header = compact::header_of('p', 'r', 'l', 1);

constexpr compact::PinnedCodes<PrStatus, 3> status_codes{{"active", "completed", "abandoned"}};
constexpr compact::PinnedCodes<ReviewerVote, 5> vote_codes{
    {"approved", "approved_with_suggestions", "no_vote", "waiting_for_author", "rejected"}};
constexpr compact::PinnedCodes<PrBuildStatus, 4> build_codes{{"none", "in_progress", "succeeded", "failed"}};
constexpr compact::PinnedCodes<PrMergeStatus, 6> merge_codes{
    {"not_set", "queued", "conflicts", "succeeded", "rejected_by_policy", "failure"}};

// The fewest bytes a stored pull request and reviewer take, which bounds what a count may reserve.
constexpr std::size_t smallest_pull_request = 18;
constexpr std::size_t smallest_reviewer = 4;

void write_pull_request(compact::Writer& out, PullRequest const& pr)
{
    out.number(pr.id);
    out.text(pr.title);
    out.optional_text(pr.description);
    out.text(pr.author);
    out.text(pr.source_branch);
    out.text(pr.target_branch);
    out.code<status_codes>(pr.status);
    out.number(pr.reviewers.size());
    for (auto const& reviewer : pr.reviewers) {
        out.text(reviewer.id);
        out.text(reviewer.display_name);
        out.code<vote_codes>(reviewer.vote);
        out.flag(reviewer.is_required);
    }
    out.code<build_codes>(pr.build_status);
    out.signed_number(epoch_millis_from_utc_instant(pr.created_at));
    out.text(pr.repo_id);
    out.text(pr.repository_name);
    out.text(pr.project);
    out.text(pr.web_url);
    out.flag(pr.is_draft);
    out.optional_text(pr.source_commit_id);
    out.code<merge_codes>(pr.merge_status);
    out.optional_text(pr.merge_commit_id);
}

bool read_reviewers(compact::Reader& in, std::vector<PrReviewer>& out)
{
    std::uint64_t count = 0;
    if (!in.number(count) || in.plausible(count, smallest_reviewer) != count)
        return false;
    out.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string_view id;
        std::string_view name;
        ReviewerVote vote{};
        bool required = false;
        if (!in.text(id) || !in.text(name) || !in.code<vote_codes>(vote) || !in.flag(required))
            return false;
        out.emplace_back(compact::TextOf{id}, compact::TextOf{name}, vote, required);
    }
    return true;
}

// Every field is read before the record is made, so that the record is built once, in the
// list's own slot, instead of cleared and then filled.
bool read_pull_request(compact::Reader& in, std::vector<PullRequest>& list)
{
    std::uint64_t id = 0;
    std::string_view title, description, author, source_branch, target_branch;
    PrStatus status{};
    std::vector<PrReviewer> reviewers;
    PrBuildStatus build_status{};
    std::int64_t created_at_ms = 0;
    std::string_view repo_id, repository_name, project, web_url, source_commit_id, merge_commit_id;
    bool is_draft = false;
    PrMergeStatus merge_status{};
    bool const read = in.number(id) && id <= UINT32_MAX && in.text(title) && in.optional_text(description)
                   && in.text(author) && in.text(source_branch) && in.text(target_branch)
                   && in.code<status_codes>(status) && read_reviewers(in, reviewers)
                   && in.code<build_codes>(build_status) && in.signed_number(created_at_ms) && in.text(repo_id)
                   && in.text(repository_name) && in.text(project) && in.text(web_url) && in.flag(is_draft)
                   && in.optional_text(source_commit_id) && in.code<merge_codes>(merge_status)
                   && in.optional_text(merge_commit_id);
    if (!read)
        return false;
    PullRequest& pr = list.emplace_back(compact::Built{[&]() __attribute__((always_inline)) {
        return PullRequest{.id = static_cast<std::uint32_t>(id),
                           .title = compact::TextOf{title},
                           .description = compact::OptionalTextOf{description},
                           .author = compact::TextOf{author},
                           .source_branch = compact::TextOf{source_branch},
                           .target_branch = compact::TextOf{target_branch},
                           .status = status,
                           .reviewers = std::move(reviewers),
                           .build_status = build_status,
                           .created_at = utc_instant_from_epoch_millis(created_at_ms),
                           .repo_id = compact::TextOf{repo_id},
                           .repository_name = compact::TextOf{repository_name},
                           .project = compact::TextOf{project},
                           .web_url = compact::TextOf{web_url},
                           .is_draft = is_draft,
                           .source_commit_id = compact::OptionalTextOf{source_commit_id},
                           .merge_status = merge_status,
                           .merge_commit_id = compact::OptionalTextOf{merge_commit_id}};
    }});
    finish_pull_request(pr);
    return true;
}

std::optional<std::vector<PullRequest>> decode_compact_pull_request_list(std::string_view payload)
{
    auto in = compact::Reader::open(payload, list_header);
    if (!in)
        return std::nullopt;
    std::uint64_t count = 0;
    if (!in->number(count) || in->plausible(count, smallest_pull_request) != count)
        return std::nullopt;
    std::vector<PullRequest> list;
    list.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!read_pull_request(*in, list))
            return std::nullopt;
    }
    if (!in->finished())
        return std::nullopt;
    return list;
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
    compact::Writer out(list_header);
    out.number(pull_requests.size());
    for (auto const& pr : pull_requests)
        write_pull_request(out, pr);
    return out.take();
}

std::optional<std::vector<PullRequest>> decode_pull_request_list(std::string_view payload)
{
    if (compact::begins_compact(payload))
        return decode_compact_pull_request_list(payload);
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
