/*
 * Holds the thread list's answer as nested records: the list with its fetch time, the threads,
 * their comments and each comment's optional author. The RecordTraits specializations below give
 * every one of these records its JSON keys, so a change to a nested record's keys shows in the
 * whole answer. Threads and comments refer to one another by number, not by pointer.
 */
#pragma once

// The answer of the thread list: the pull request's discussion.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "domain/pull_request_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

struct CommentAuthorDto {
    std::string id;
    std::string display_name;

    bool operator==(CommentAuthorDto const&) const = default;
};

struct PrThreadCommentDto {
    std::uint32_t id = 0;
    // 0 marks a top-level comment, the only sort that can become the thread's root.
    std::uint32_t parent_comment_id = 0;
    std::optional<CommentAuthorDto> author;
    std::string content;
    // Stays none when the source comment has no such time, as does updated_at; neither falls back
    // to the other.
    std::optional<std::string> published_at;
    std::optional<std::string> updated_at;
    PrCommentKind kind = PrCommentKind::unknown;
    // A deleted comment is still listed, with this flag set, but is passed over in the choice of
    // the root.
    bool deleted = false;
    bool truncated = false;

    bool operator==(PrThreadCommentDto const&) const = default;
};

struct PrThreadDto {
    std::uint32_t id = 0;
    PrThreadStatus status = PrThreadStatus::unknown;
    std::vector<PrThreadCommentDto> comments;
    // True only when root_comment_id is set and the status is active. A root alone is not enough:
    // a thread that is no longer active can have one and still refuse replies.
    bool reply_allowed = false;
    std::optional<std::uint32_t> root_comment_id; // the comment a reply attaches to

    bool operator==(PrThreadDto const&) const = default;
};

struct PrThreadListDto {
    std::vector<PrThreadDto> threads;
    std::string fetched_at;

    // The fetch time takes part, so the same threads fetched at two different times compare
    // unequal.
    bool operator==(PrThreadListDto const&) const = default;
};

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct RecordTraits<commands::CommentAuthorDto> {
    using R = commands::CommentAuthorDto;
    static constexpr std::string_view name = "CommentAuthorDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::display_name>("displayName", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrThreadCommentDto> {
    using R = commands::PrThreadCommentDto;
    static constexpr std::string_view name = "PrThreadCommentDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::parent_comment_id>("parentCommentId", Presence::required),
        field<&R::author>("author", Presence::optional),
        field<&R::content>("content", Presence::required),
        field<&R::published_at>("publishedAt", Presence::optional),
        field<&R::updated_at>("updatedAt", Presence::optional),
        field<&R::kind>("kind", Presence::required),
        field<&R::deleted>("deleted", Presence::required),
        field<&R::truncated>("truncated", Presence::required),
    };
};

// replyAllowed is required while rootCommentId is optional, so a reader should decide by the flag
// and use the id only when it is set.
template <>
struct RecordTraits<commands::PrThreadDto> {
    using R = commands::PrThreadDto;
    static constexpr std::string_view name = "PrThreadDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::status>("status", Presence::required),
        field<&R::comments>("comments", Presence::required),
        field<&R::reply_allowed>("replyAllowed", Presence::required),
        field<&R::root_comment_id>("rootCommentId", Presence::optional),
    };
};

template <>
struct RecordTraits<commands::PrThreadListDto> {
    using R = commands::PrThreadListDto;
    static constexpr std::string_view name = "PrThreadListDto";
    static constexpr auto fields = std::tuple{
        field<&R::threads>("threads", Presence::required),
        field<&R::fetched_at>("fetchedAt", Presence::required),
    };
};

} // namespace brinkel::json
