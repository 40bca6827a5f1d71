/*
 * Turns the service's pull request and change records into domain values. A list body is mapped
 * while it is being parsed: each entry is read into one reused record, converted by
 * pull_request_from_entry and appended, so the entries never exist as a list of their own. The
 * conversion consumes its entry by moving strings out of it, which makes the order of its steps
 * matter.
 */
#include "infrastructure/ado/pull_requests/pr_mapping.hpp"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "domain/white_space.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/json/text_source.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::ado {
namespace {

// Moves the id out, so the commit record must not be read for it afterwards. An empty id counts as
// no commit.
std::optional<std::string> non_empty(std::optional<CommitRef>& commit)
{
    if (!commit || commit->commit_id.empty())
        return std::nullopt;
    return std::move(commit->commit_id);
}

// The part of `text` that `part` views, as a string of its own: the buffer itself is kept
// when the part begins at its start, so that most fields move instead of being copied.
std::string keep_part(std::string& text, std::string_view part)
{
    // `part` must view into `text`, since the offset comes from the two pointers. For
    // "refs/heads/main" and "main" the offset is 11 and the size 4: the text is cut to 15 bytes,
    // then the first 11 are erased.
    std::size_t const offset = static_cast<std::size_t>(part.data() - text.data());
    std::size_t const size = part.size();
    text.resize(offset + size);
    text.erase(0, offset);
    return std::move(text);
}

// The answer's list, mapped as it is read; the organisation goes into every address.
struct MappedPullRequests {
    std::string_view org;
    std::vector<PullRequest> items;
};

struct MappedPullRequestPage {
    MappedPullRequests value;
};

// What reading a std::vector<PullRequestEntry> does, but each entry is read into the one
// record and mapped before the next.
struct ReadMappedPullRequests {
    template <class Source>
    static bool read(Source& source, MappedPullRequests& out)
    {
        PullRequestEntry entry;
        return json::read_sequence_into(source, out.items, [&](Source& from, std::vector<PullRequest>& into) {
            // The last entry was moved from, and a field missing in the next one must not keep an
            // old value, so the record starts afresh each time.
            entry = PullRequestEntry{};
            if (!json::ValueReader<PullRequestEntry>::read(from, entry))
                return false;
            into.push_back(pull_request_from_entry(out.org, std::move(entry)));
            return true;
        });
    }
};

} // namespace
} // namespace brinkel::ado

namespace brinkel::json {

// Key and presence are taken from the first field of PullRequestListResponse instead of being
// repeated, so both readers follow a change made there.
template <>
struct RecordTraits<ado::MappedPullRequestPage> {
    // The answer's own name, which its read errors carry.
    static constexpr std::string_view name = RecordTraits<ado::PullRequestListResponse>::name;
    static constexpr auto fields = std::tuple{
        field<&ado::MappedPullRequestPage::value, ado::ReadMappedPullRequests>(
            std::get<0>(RecordTraits<ado::PullRequestListResponse>::fields).key,
            std::get<0>(RecordTraits<ado::PullRequestListResponse>::fields).presence),
    };
};

} // namespace brinkel::json

namespace brinkel::ado {

Result<std::vector<PullRequest>> read_pull_request_list(std::string_view org, std::string_view body)
{
    MappedPullRequestPage page;
    // Must be set before reading starts, because entries are mapped during the read and each one
    // puts the organisation into its web address.
    page.value.org = org;
    json::TextSource source(body);
    if (!json::ValueReader<MappedPullRequestPage>::read(source, page) || !source.finish())
        return std::unexpected(AppError::mapping_failed(source.take_error().display()));
    return std::move(page.value.items);
}

std::string_view branch_name_from_ref(std::string_view ref)
{
    constexpr std::string_view prefix = "refs/heads/";
    // A loop, not a single test: "refs/heads/refs/heads/main" also gives "main". The result views
    // the caller's text and lives no longer than it.
    while (ref.starts_with(prefix))
        ref.remove_prefix(prefix.size());
    return ref;
}

PullRequest pull_request_from_entry(std::string_view org, PullRequestEntry entry)
{
    // The cast fixes the precision to nanoseconds, as the tick of system_clock differs between
    // platforms. Reading the clock only here lets the other overload give the same result for the
    // same input.
    return pull_request_from_entry(org, std::move(entry), std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

PullRequest pull_request_from_entry(std::string_view org, PullRequestEntry entry, UtcInstant now)
{
    PullRequest pr;
    pr.id = entry.pull_request_id;
    pr.title = std::move(entry.title);
    pr.is_draft = entry.is_draft;
    if (entry.description && !entry.description->empty())
        pr.description = std::move(entry.description);
    pr.author = entry.created_by ? std::move(entry.created_by->display_name) : std::string();
    pr.source_branch = keep_part(entry.source_ref_name, branch_name_from_ref(entry.source_ref_name));
    pr.target_branch = keep_part(entry.target_ref_name, branch_name_from_ref(entry.target_ref_name));
    pr.status = pr_status_from_service(entry.status);
    pr.reviewers.reserve(entry.reviewers.size());
    for (auto& reviewer : entry.reviewers)
        pr.reviewers.push_back({std::move(reviewer.id), std::move(reviewer.display_name),
                                reviewer_vote_from_service(reviewer.vote), reviewer.is_required});
    // Without a status list the build status keeps its default; an empty list is still passed on
    // to be judged.
    if (entry.statuses) {
        std::vector<std::string> states;
        states.reserve(entry.statuses->size());
        for (auto& status : *entry.statuses)
            states.push_back(std::move(status.state));
        pr.build_status = pr_build_status_from_states(std::span<std::string const>(states));
    }
    pr.created_at = now;
    if (entry.creation_date)
        if (auto parsed = parse_rfc3339(*entry.creation_date))
            pr.created_at = *parsed;
    std::string_view project_name;
    std::string_view repository_name;
    if (entry.repository) {
        pr.repo_id = keep_part(entry.repository->id, trim_white_space(entry.repository->id));
        if (entry.repository->project)
            pr.project = std::move(entry.repository->project->name);
        // Both names are views: one into pr.project, the other into the entry. Neither string may
        // be moved or changed until the web address has been formatted.
        project_name = pr.project;
        repository_name = entry.repository->name;
    }
    pr.web_url = fmt::format("{}{}/{}/_git/{}/pullrequest/{}", http::service_endpoints().organization_base, org,
                             project_name, repository_name, pr.id);
    if (entry.repository) {
        // The address above takes the name as sent; the record keeps it trimmed.
        std::string& name = entry.repository->name;
        std::string_view const trimmed_name = trim_white_space(name);
        // A blank name falls back to the repository id, which was set further up.
        pr.repository_name = trimmed_name.empty() ? pr.repo_id : keep_part(name, trimmed_name);
    }
    pr.source_commit_id = non_empty(entry.last_merge_source_commit);
    pr.merge_commit_id = non_empty(entry.last_merge_commit);
    pr.merge_status = pr_merge_status_from_service(entry.merge_status);
    return pr;
}

std::optional<ChangedFile> changed_file_from_entry(ChangeEntry const& entry)
{
    // A folder may be marked by its flag or only by its object type, so both are tested.
    if (!entry.item || entry.item->path.empty() || entry.item->is_folder || entry.item->git_object_type == "tree")
        return std::nullopt;
    std::string_view path = entry.item->path;
    while (path.starts_with('/'))
        path.remove_prefix(1);
    return ChangedFile{std::string(path), file_change_type_from_service(entry.change_type), 0, 0};
}

} // namespace brinkel::ado
