/*
 * Maps the service's comment threads to domain threads, within fixed limits. For each thread the
 * comments are capped, filtered, converted and sorted by id; the finished threads are then sorted
 * by latest comment, which needs their comments in place. Values that cannot be read become
 * unknown or absent instead of failing the list.
 */
#include "infrastructure/ado/pull_requests/pr_thread_mapping.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "domain/pr_thread_order.hpp"
#include "domain/white_space.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::ado {
namespace {

constexpr std::string_view unknown_author = "알 수 없는 사용자";

// The service may send a name or a number. Numbers 1 to 6 become the enumerators with values 0 to
// 5, so the order of the enum is part of this mapping. Zero, negative numbers and other JSON types
// end as unknown.
PrThreadStatus thread_status_from(nlohmann::json const& status)
{
    if (status.is_string())
        return pr_thread_status_from_service(status.get_ref<std::string const&>());
    if (status.is_number_unsigned()) {
        auto const number = status.get<std::uint64_t>();
        if (number >= 1 && number <= 6)
            return static_cast<PrThreadStatus>(number - 1);
    }
    return PrThreadStatus::unknown;
}

// Works like thread_status_from, with 1 to 3 becoming the enumerators with values 0 to 2.
PrCommentKind comment_kind_from(nlohmann::json const& kind)
{
    if (kind.is_string())
        return pr_comment_kind_from_service(kind.get_ref<std::string const&>());
    if (kind.is_number_unsigned()) {
        auto const number = kind.get<std::uint64_t>();
        if (number >= 1 && number <= 3)
            return static_cast<PrCommentKind>(number - 1);
    }
    return PrCommentKind::unknown;
}

std::optional<UtcInstant> instant_from(std::optional<std::string> const& text)
{
    if (!text)
        return std::nullopt;
    auto parsed = parse_rfc3339(*text);
    if (!parsed)
        return std::nullopt;
    return *parsed;
}

// The byte length of the first `limit` characters, or none when the text is not longer.
std::optional<std::size_t> cut_after_characters(std::string_view text, std::size_t limit)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes are skipped, so only the first byte of a character counts and a
        // cut never splits one. With three characters of three bytes each and a limit of 2, the
        // third starts at byte 6 and 6 is returned.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters == limit)
            return i;
        ++characters;
    }
    return std::nullopt;
}

PrThreadComment comment_from_entry(CommentEntry const& entry)
{
    PrThreadComment comment;
    comment.id = entry.id;
    comment.parent_comment_id = entry.parent_comment_id;
    comment.deleted = entry.is_deleted;
    // A deleted comment stays in the thread with its text left out, so replies can still refer to
    // it by id.
    if (!entry.is_deleted) {
        if (auto const cut = cut_after_characters(entry.content, max_comment_characters)) {
            comment.content = entry.content.substr(0, *cut);
            comment.truncated = true;
        } else {
            comment.content = entry.content;
        }
    }
    if (entry.author) {
        // The placeholder covers an author without a usable name; a comment with no author record
        // gets none.
        std::string name = is_blank(entry.author->display_name) ? std::string(unknown_author) : entry.author->display_name;
        comment.author = PrCommentAuthor{entry.author->id, std::move(name)};
    }
    comment.published_at = instant_from(entry.published_date);
    comment.updated_at = instant_from(entry.last_updated_date);
    comment.kind = comment_kind_from(entry.comment_type);
    return comment;
}

PrThread thread_from_entry(ThreadEntry const& entry)
{
    PrThread thread;
    thread.id = entry.id;
    thread.status = thread_status_from(entry.status);
    // The cap is taken before ids are looked at, so skipped entries are not replaced by later
    // ones.
    std::size_t const taken = std::min(entry.comments.size(), max_comments_per_thread);
    for (std::size_t i = 0; i < taken; ++i)
        if (entry.comments[i].id != 0)
            thread.comments.push_back(comment_from_entry(entry.comments[i]));
    std::stable_sort(thread.comments.begin(), thread.comments.end(),
                     [](PrThreadComment const& a, PrThreadComment const& b) { return a.id < b.id; });
    return thread;
}

} // namespace

std::vector<PrThread> pr_threads_from_entries(std::span<ThreadEntry const> entries)
{
    std::vector<PrThread> threads;
    for (auto const& entry : entries.first(std::min(entries.size(), max_threads)))
        if (entry.id != 0)
            threads.push_back(thread_from_entry(entry));
    std::stable_sort(threads.begin(), threads.end(), compare_pr_threads_by_latest_comment);
    return threads;
}

} // namespace brinkel::ado
