/*
 * Describes the answers of the work item commands and how they map to JSON. A domain object goes
 * through one of the conversion functions declared here, becomes a plain record, and the
 * RecordTraits table for that record supplies the key and presence of its members. The detail
 * record inherits from the summary record and its table extends the summary's table, so the two
 * stay in step. Identities, state options and relations are small records nested in the larger
 * ones.
 */
#pragma once

// Answers of the work item commands. Times are RFC 3339 texts; HTML is already cleaned.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "domain/work_item.hpp"
#include "domain/work_item_activity.hpp"
#include "domain/work_item_detail.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

// Shared by assignees, creators, comment authors and revisers, and by the link preview summary, so
// a change here alters all of those answers.
struct IdentityDto {
    std::string display_name;
    std::optional<std::string> unique_name;

    bool operator==(IdentityDto const&) const = default;
};

// Names its work item type in each option, so that the states of several types can stand in one
// flat vector and still be told apart.
struct WorkItemStateOptionDto {
    std::string work_item_type;
    // Goes with work_item_type, while color below goes with the state called name.
    std::string type_color;
    std::string name;
    std::string color;
    std::string category;

    bool operator==(WorkItemStateOptionDto const&) const = default;
};

// Serves both as a list entry and as the base of WorkItemDetailDto: a member added here also
// becomes part of the detail record.
struct WorkItemSummaryDto {
    std::uint32_t id = 0;
    std::uint32_t rev = 0;
    std::string title;
    std::string work_item_type;
    std::string type_color;
    std::string state;
    std::string state_color;
    std::string state_category;
    std::optional<IdentityDto> assigned_to;
    std::optional<std::int32_t> priority;
    std::optional<std::string> severity;
    std::optional<double> effort; // a value that is not finite is written as null
    // Empty when the domain summary has no due date, unlike changed_at, which the converter fills
    // for each item.
    std::optional<std::string> due_date;
    std::optional<std::string> iteration_path;
    std::string changed_at;
    std::string web_url;

    // Compares member by member. Because effort is a double, a record holding NaN is not equal
    // even to its own copy.
    bool operator==(WorkItemSummaryDto const&) const = default;
};

struct WorkItemListDto {
    std::vector<WorkItemSummaryDto> items;
    // Kept once beside the items rather than inside them; the work_item_type of an option links it
    // to the items of that type.
    std::vector<WorkItemStateOptionDto> state_options;
    // Copied from the domain list and independent of stale: a list can be cut short, stored, both
    // or neither.
    bool truncated = false;
    std::string fetched_at;
    bool stale = false; // a stored copy answered while the service was unreachable

    bool operator==(WorkItemListDto const&) const = default;
};

// A relation without its address: the front end names it by its index.
struct WorkItemRelationDto {
    // A position, not a lasting identifier: if the relation at 1 goes away, the one that was at 2
    // is numbered 1 in the next answer.
    std::uint64_t index = 0;
    std::string relation_type;
    std::string label;
    // Stays empty when the domain relation has no target id; 0 is not used to mark that case.
    std::optional<std::uint32_t> target_id;

    bool operator==(WorkItemRelationDto const&) const = default;
};

// The summary's keys first, with the same values.
struct WorkItemDetailDto : WorkItemSummaryDto {
    std::string description_html;
    std::string acceptance_criteria_html;
    // Concerns this item's content and is separate from truncated in WorkItemListDto, which
    // concerns the list.
    bool content_truncated = false;
    std::optional<std::string> reason;
    std::optional<std::string> area_path;
    std::optional<IdentityDto> created_by;
    std::string created_at;
    std::vector<std::string> tags;
    // Independent of the inherited effort: the two are copied from separate domain members, and
    // either may be empty.
    std::optional<double> story_points;
    std::vector<WorkItemStateOptionDto> available_states;
    std::vector<WorkItemRelationDto> relations;

    // The defaulted comparison covers the WorkItemSummaryDto base first and then the members
    // above, so a difference in an inherited member also makes two details unequal.
    bool operator==(WorkItemDetailDto const&) const = default;
};

struct WorkItemCommentDto {
    std::uint32_t id = 0;
    std::string text_html;
    // Not optional: a comment record holds an author in any case, though that author's unique_name
    // may be empty.
    IdentityDto author;
    std::string created_at;

    bool operator==(WorkItemCommentDto const&) const = default;
};

struct WorkItemCommentListDto {
    std::vector<WorkItemCommentDto> comments;
    // An opaque text for getting on to further comments; updates page by a number instead, so the
    // two lists cannot share paging code as they stand.
    std::optional<std::string> continuation_token;

    bool operator==(WorkItemCommentListDto const&) const = default;
};

struct WorkItemUpdateDto {
    std::uint32_t id = 0;
    // Plain like a comment's author, so an update cannot express a missing reviser.
    IdentityDto revised_by;
    std::string revised_at;
    std::string message;

    bool operator==(WorkItemUpdateDto const&) const = default;
};

struct WorkItemUpdateListDto {
    std::vector<WorkItemUpdateDto> updates;
    // Optional so that 0 stays an ordinary offset and does not have to mean that none is given.
    std::optional<std::uint32_t> next_offset;

    bool operator==(WorkItemUpdateListDto const&) const = default;
};

// Takes an identity that is present; callers with an optional one must check it first, as the
// converters for assignees and creators do.
IdentityDto identity_dto_from_summary(IdentitySummary const& identity);
WorkItemStateOptionDto work_item_state_option_dto_from_state(WorkItemTypeState const& state);
WorkItemSummaryDto work_item_summary_dto_from_summary(WorkItemSummary const& summary);
// The span borrows the summaries for the length of the call, and the returned vector owns its
// copies.
std::vector<WorkItemSummaryDto> collect_work_item_summary_dtos(std::span<WorkItemSummary const> summaries);
WorkItemListDto work_item_list_to_dto(WorkItemList const& list, bool stale);
// Each relation with its position in the list, counted from `start`.
std::vector<WorkItemRelationDto> clone_work_item_text_pairs(std::span<WorkItemRelation const> relations, std::uint64_t start);
// Relations are numbered by their position, from 0; their addresses and the team project
// stay behind.
WorkItemDetailDto work_item_detail_to_dto(WorkItemDetail const& detail);

WorkItemCommentDto work_item_comment_dto_from_comment(WorkItemComment const& comment);
std::vector<WorkItemCommentDto> collect_work_item_comment_dtos(std::span<WorkItemComment const> comments);
// Takes the page by value: pass it with std::move when it is no longer needed, otherwise its
// comments are copied along with it.
WorkItemCommentListDto work_item_comment_page_dto_from_page(WorkItemCommentPage page);
WorkItemUpdateDto work_item_update_dto_from_update(WorkItemUpdate const& update);
std::vector<WorkItemUpdateDto> collect_work_item_update_dtos(std::span<WorkItemUpdate const> updates);
WorkItemUpdateListDto work_item_update_page_dto_from_page(WorkItemUpdatePage page);

} // namespace brinkel::commands

namespace brinkel::json {

// The tables stand below the structs because a member pointer such as &R::display_name needs the
// complete type.
template <>
struct RecordTraits<commands::IdentityDto> {
    using R = commands::IdentityDto;
    static constexpr std::string_view name = "IdentityDto";
    // Each entry carries its member pointer as a template argument, so the entries differ in type
    // and need a tuple rather than an array.
    static constexpr auto fields = std::tuple{
        field<&R::display_name>("displayName", Presence::required),
        field<&R::unique_name>("uniqueName", Presence::optional),
    };
};

template <>
struct RecordTraits<commands::WorkItemStateOptionDto> {
    using R = commands::WorkItemStateOptionDto;
    static constexpr std::string_view name = "WorkItemStateOptionDto";
    static constexpr auto fields = std::tuple{
        field<&R::work_item_type>("workItemType", Presence::required),
        field<&R::type_color>("typeColor", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::color>("color", Presence::required),
        field<&R::category>("category", Presence::required),
    };
};

template <>
struct RecordTraits<commands::WorkItemSummaryDto> {
    using R = commands::WorkItemSummaryDto;
    static constexpr std::string_view name = "WorkItemSummaryDto";
    // Also forms the first part of the WorkItemDetailDto table, so a renamed key changes both
    // answers. Presence matches the struct: the six std::optional members are optional, the other
    // ten required.
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::rev>("rev", Presence::required),
        field<&R::title>("title", Presence::required),
        field<&R::work_item_type>("workItemType", Presence::required),
        field<&R::type_color>("typeColor", Presence::required),
        field<&R::state>("state", Presence::required),
        field<&R::state_color>("stateColor", Presence::required),
        field<&R::state_category>("stateCategory", Presence::required),
        field<&R::assigned_to>("assignedTo", Presence::optional),
        field<&R::priority>("priority", Presence::optional),
        field<&R::severity>("severity", Presence::optional),
        field<&R::effort>("effort", Presence::optional),
        field<&R::due_date>("dueDate", Presence::optional),
        field<&R::iteration_path>("iterationPath", Presence::optional),
        field<&R::changed_at>("changedAt", Presence::required),
        field<&R::web_url>("webUrl", Presence::required),
    };
};

template <>
struct RecordTraits<commands::WorkItemListDto> {
    using R = commands::WorkItemListDto;
    static constexpr std::string_view name = "WorkItemListDto";
    // The two vectors are required keys: an empty list is still a value, not a missing one.
    static constexpr auto fields = std::tuple{
        field<&R::items>("items", Presence::required),
        field<&R::state_options>("stateOptions", Presence::required),
        field<&R::truncated>("truncated", Presence::required),
        field<&R::fetched_at>("fetchedAt", Presence::required),
        field<&R::stale>("stale", Presence::required),
    };
};

template <>
struct RecordTraits<commands::WorkItemRelationDto> {
    using R = commands::WorkItemRelationDto;
    static constexpr std::string_view name = "WorkItemRelationDto";
    // Only targetId is optional, as only target_id is a std::optional in the struct.
    static constexpr auto fields = std::tuple{
        field<&R::index>("index", Presence::required),
        field<&R::relation_type>("relationType", Presence::required),
        field<&R::label>("label", Presence::required),
        field<&R::target_id>("targetId", Presence::optional),
    };
};

template <>
struct RecordTraits<commands::WorkItemDetailDto> {
    using R = commands::WorkItemDetailDto;
    static constexpr std::string_view name = "WorkItemDetailDto";
    // Joins the 16 summary entries with the 11 below into one table of 27. The summary's table
    // must be defined above this point, since its value is read at compile time. Its entries point
    // to members of the base, which also apply to a derived detail object.
    static constexpr auto fields = std::tuple_cat(RecordTraits<commands::WorkItemSummaryDto>::fields,
        std::tuple{
            field<&R::description_html>("descriptionHtml", Presence::required),
            field<&R::acceptance_criteria_html>("acceptanceCriteriaHtml", Presence::required),
            field<&R::content_truncated>("contentTruncated", Presence::required),
            field<&R::reason>("reason", Presence::optional),
            field<&R::area_path>("areaPath", Presence::optional),
            field<&R::created_by>("createdBy", Presence::optional),
            field<&R::created_at>("createdAt", Presence::required),
            field<&R::tags>("tags", Presence::required),
            field<&R::story_points>("storyPoints", Presence::optional),
            field<&R::available_states>("availableStates", Presence::required),
            field<&R::relations>("relations", Presence::required),
        });
};

template <>
struct RecordTraits<commands::WorkItemCommentDto> {
    using R = commands::WorkItemCommentDto;
    static constexpr std::string_view name = "WorkItemCommentDto";
    // The author is written through the table for IdentityDto, so the keys of a person are defined
    // in one place.
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::text_html>("textHtml", Presence::required),
        field<&R::author>("author", Presence::required),
        field<&R::created_at>("createdAt", Presence::required),
    };
};

template <>
struct RecordTraits<commands::WorkItemCommentListDto> {
    using R = commands::WorkItemCommentListDto;
    static constexpr std::string_view name = "WorkItemCommentListDto";
    // The token may be absent while the comments are required, even when there are none.
    static constexpr auto fields = std::tuple{
        field<&R::comments>("comments", Presence::required),
        field<&R::continuation_token>("continuationToken", Presence::optional),
    };
};

template <>
struct RecordTraits<commands::WorkItemUpdateDto> {
    using R = commands::WorkItemUpdateDto;
    static constexpr std::string_view name = "WorkItemUpdateDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::revised_by>("revisedBy", Presence::required),
        field<&R::revised_at>("revisedAt", Presence::required),
        field<&R::message>("message", Presence::required),
    };
};

template <>
struct RecordTraits<commands::WorkItemUpdateListDto> {
    using R = commands::WorkItemUpdateListDto;
    static constexpr std::string_view name = "WorkItemUpdateListDto";
    // Mirrors the comment list's table, with a numeric nextOffset in place of the text token.
    static constexpr auto fields = std::tuple{
        field<&R::updates>("updates", Presence::required),
        field<&R::next_offset>("nextOffset", Presence::optional),
    };
};

} // namespace brinkel::json
