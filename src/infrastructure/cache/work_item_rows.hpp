/*
 * Defines the plain structs that are stored as JSON and, further down, the RecordTraits that give
 * the JSON layer each member's stored name and whether it is required. The quoted names are part
 * of the stored format: renaming a C++ member is harmless as long as its quoted name stays, while
 * changing a quoted name changes what is written and looked for. A new member needs an entry in
 * the traits as well as in the struct.
 */
#pragma once

// Cache rows of work items: `work-item:list:v1:` holds one WorkItemListRec,
// `work-item:meta:v1:` an array of MetadataRecord.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct IdentitySummaryRec {
    std::string display_name;
    // Absent and empty are different values here, and comparison tells them apart.
    std::optional<std::string> unique_name;
    bool operator==(IdentitySummaryRec const&) const = default;
};

struct WorkItemSummaryRec {
    std::uint32_t id = 0;
    std::string title;
    std::string work_item_type;
    std::string type_color;
    std::string state;
    std::string state_color;
    std::string state_category;
    std::optional<IdentitySummaryRec> assigned_to;
    std::optional<std::int32_t> priority;
    std::optional<std::string> severity;
    std::optional<double> effort; // a non-finite effort is written as null
    // Milliseconds since 1970, signed, so an earlier date is a negative number.
    std::optional<std::int64_t> due_date_ms;
    std::optional<std::string> iteration_path;
    std::int64_t changed_at_ms = 0;
    std::string web_url;
    // Compares member by member. A NaN effort makes a row unequal even to its own copy.
    bool operator==(WorkItemSummaryRec const&) const = default;
};

struct WorkItemListRec {
    std::vector<WorkItemSummaryRec> items;
    bool truncated = false; // the service found more than the list holds
    std::int64_t fetched_at_ms = 0;
    // The order of the items and the fetch time count too: the same items fetched a millisecond
    // later make an unequal list.
    bool operator==(WorkItemListRec const&) const = default;
};

// One state of one work item type.
struct MetadataRecord {
    // The type's name and colour are repeated in the record of each of its states, so a type with
    // three states takes three records.
    std::string work_item_type;
    std::string type_color;
    std::string name;
    // The state's own colour, apart from type_color above.
    std::string color;
    std::string category;
    bool operator==(MetadataRecord const&) const = default;
};

std::string serialize_work_item_list_rec(WorkItemListRec const& row);
std::string serialize_metadata_record_list(std::vector<MetadataRecord> const& rows);

// Either the whole row or the error; a caller has to test the result before using it.
std::expected<WorkItemListRec, json::ReadError> read_work_item_list_rec(std::string_view text);
std::expected<std::vector<MetadataRecord>, json::ReadError> read_metadata_record_list(std::string_view text);

} // namespace brinkel::cache

namespace brinkel::json {

// The specialisations stand in the same header as the structs, so code that can name a row type
// also sees its traits before the JSON templates are instantiated for it.
template <>
struct RecordTraits<cache::IdentitySummaryRec> {
    static constexpr std::string_view name = "IdentitySummaryRec";
    static constexpr auto fields = std::tuple{
        field<&cache::IdentitySummaryRec::display_name>("display_name", Presence::required),
        field<&cache::IdentitySummaryRec::unique_name>("unique_name", Presence::optional),
    };
};

// Nothing is defaulted: the array form carries all fifteen, nulls included.
template <>
struct RecordTraits<cache::WorkItemSummaryRec> {
    using R = cache::WorkItemSummaryRec;
    static constexpr std::string_view name = "WorkItemSummaryRec";
    // Optional entries are exactly the six std::optional members. The other nine are required, id
    // and changed_at_ms among them, although the struct starts those two at 0.
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::title>("title", Presence::required),
        field<&R::work_item_type>("work_item_type", Presence::required),
        field<&R::type_color>("type_color", Presence::required),
        field<&R::state>("state", Presence::required),
        field<&R::state_color>("state_color", Presence::required),
        field<&R::state_category>("state_category", Presence::required),
        field<&R::assigned_to>("assigned_to", Presence::optional),
        field<&R::priority>("priority", Presence::optional),
        field<&R::severity>("severity", Presence::optional),
        field<&R::effort>("effort", Presence::optional),
        field<&R::due_date_ms>("due_date_ms", Presence::optional),
        field<&R::iteration_path>("iteration_path", Presence::optional),
        field<&R::changed_at_ms>("changed_at_ms", Presence::required),
        field<&R::web_url>("web_url", Presence::required),
    };
};

template <>
struct RecordTraits<cache::WorkItemListRec> {
    static constexpr std::string_view name = "WorkItemListRec";
    // The flag is required as well: its initial false serves rows built in code and does not make
    // the entry optional.
    static constexpr auto fields = std::tuple{
        field<&cache::WorkItemListRec::items>("items", Presence::required),
        field<&cache::WorkItemListRec::truncated>("truncated", Presence::required),
        field<&cache::WorkItemListRec::fetched_at_ms>("fetched_at_ms", Presence::required),
    };
};

template <>
struct RecordTraits<cache::MetadataRecord> {
    static constexpr std::string_view name = "MetadataRecord";
    // All five are plain strings and required, so a state without a colour or category has to
    // carry an empty string.
    static constexpr auto fields = std::tuple{
        field<&cache::MetadataRecord::work_item_type>("work_item_type", Presence::required),
        field<&cache::MetadataRecord::type_color>("type_color", Presence::required),
        field<&cache::MetadataRecord::name>("name", Presence::required),
        field<&cache::MetadataRecord::color>("color", Presence::required),
        field<&cache::MetadataRecord::category>("category", Presence::required),
    };
};

} // namespace brinkel::json
