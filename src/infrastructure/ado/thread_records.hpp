#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "infrastructure/ado/identity_records.hpp"
#include "support/json/record.hpp"

namespace brinkel::ado {

// One comment of a thread. Its type comes as a word or a number, so it is kept raw.
struct CommentEntry {
    std::uint32_t id = 0;
    std::uint32_t parent_comment_id = 0;
    std::optional<CommentAuthorEntry> author;
    std::string content;
    std::optional<std::string> published_date;    // as sent
    std::optional<std::string> last_updated_date; // as sent
    nlohmann::json comment_type;                  // null when absent
    bool is_deleted = false;
};

// One comment thread. Its status comes as a word or a number, so it is kept raw.
struct ThreadEntry {
    std::uint32_t id = 0;
    nlohmann::json status; // null when absent
    std::vector<CommentEntry> comments;
};

struct ThreadListResponse {
    std::vector<ThreadEntry> value;
};

} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::CommentEntry> {
    using R = ado::CommentEntry;
    static constexpr std::string_view name = "CommentEntry";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::defaulted),
        field<&R::parent_comment_id>("parentCommentId", Presence::defaulted),
        field<&R::author>("author", Presence::defaulted),
        field<&R::content>("content", Presence::defaulted),
        field<&R::published_date>("publishedDate", Presence::defaulted),
        field<&R::last_updated_date>("lastUpdatedDate", Presence::defaulted),
        field<&R::comment_type>("commentType", Presence::defaulted),
        field<&R::is_deleted>("isDeleted", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::ThreadEntry> {
    static constexpr std::string_view name = "ThreadEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::ThreadEntry::id>("id", Presence::defaulted),
        field<&ado::ThreadEntry::status>("status", Presence::defaulted),
        field<&ado::ThreadEntry::comments>("comments", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::ThreadListResponse> {
    static constexpr std::string_view name = "ThreadListResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::ThreadListResponse::value>("value", Presence::defaulted),
    };
};

} // namespace brinkel::json
