#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "infrastructure/ado/identity_records.hpp"
#include "support/json/instant_reader.hpp"
#include "support/json/record.hpp"
#include "support/json/text_source.hpp"
#include "support/calendar_instant.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::ado {

// One row of a WIQL result; only the id is taken.
struct IdEntry {
    std::uint32_t id = 0;
};

struct WiqlResult {
    std::vector<IdEntry> work_items;
};

// One link of a work item to another work item or artifact.
struct RawRelation {
    // The link type's reference name as sent. The service may leave it out; such a
    // relation is dropped, not the whole item.
    std::optional<std::string> rel;
    std::string url;
    json::ValueMap attributes;
};

struct RawWorkItem {
    std::uint32_t id = 0;
    std::uint32_t rev = 0;
    json::ValueMap fields; // keyed by field reference name, values as sent
    std::vector<RawRelation> relations;
};

// One field's values before and after one update.
struct RawFieldChange {
    std::optional<nlohmann::json> old_value;
    std::optional<nlohmann::json> new_value;
};

// Field reference name to its change; ordered by name bytes, a later duplicate wins.
using ChangeMap = std::map<std::string, RawFieldChange>;

struct RawUpdate {
    std::uint32_t id = 0;
    RawIdentity revised_by;
    CalendarInstant revised_date; // 9999-01-01 on the current revision
    ChangeMap fields;
};

struct RawComment {
    // The service's own examples name the id commentId; either is taken.
    std::optional<std::uint32_t> id;
    std::optional<std::string> text; // HTML as sent; the service may leave it out or send null
    RawIdentity created_by;
    UtcInstant created_date;
    std::optional<std::uint32_t> comment_id;
};

// One page of a work item's comments.
struct RawComments {
    std::vector<RawComment> comments;
    std::optional<std::string> continuation_token; // none on the last page
};

// One work item type of a project.
struct TypeEntry {
    std::string name;
    std::optional<std::string> color;
};

// One state of a work item type; the category is interpreted by the work item repository.
struct StateEntry {
    std::string name;
    std::string color;
    std::string category;
};

// The service's list envelope; its texts name it ValueList whatever it holds.
template <class T>
struct ValueList {
    std::vector<T> value;
};


} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::IdEntry> {
    static constexpr std::string_view name = "IdEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::IdEntry::id>("id", Presence::required),
    };
};

template <>
struct RecordTraits<ado::WiqlResult> {
    static constexpr std::string_view name = "WiqlResult";
    static constexpr auto fields = std::tuple{
        field<&ado::WiqlResult::work_items>("workItems", Presence::required),
    };
};

template <>
struct RecordTraits<ado::RawRelation> {
    static constexpr std::string_view name = "RawRelation";
    static constexpr auto fields = std::tuple{
        field<&ado::RawRelation::rel>("rel", Presence::defaulted),
        field<&ado::RawRelation::url>("url", Presence::required),
        field<&ado::RawRelation::attributes>("attributes", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::RawWorkItem> {
    static constexpr std::string_view name = "RawWorkItem";
    static constexpr auto fields = std::tuple{
        field<&ado::RawWorkItem::id>("id", Presence::required),
        field<&ado::RawWorkItem::rev>("rev", Presence::required),
        field<&ado::RawWorkItem::fields>("fields", Presence::required),
        field<&ado::RawWorkItem::relations>("relations", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::RawFieldChange> {
    static constexpr std::string_view name = "RawFieldChange";
    static constexpr auto fields = std::tuple{
        // Optional in an object, yet an array form must give both.
        field<&ado::RawFieldChange::old_value>("oldValue", Presence::optional),
        field<&ado::RawFieldChange::new_value>("newValue", Presence::optional),
    };
};

template <>
struct RecordTraits<ado::RawUpdate> {
    static constexpr std::string_view name = "RawUpdate";
    static constexpr auto fields = std::tuple{
        field<&ado::RawUpdate::id>("id", Presence::required),
        field<&ado::RawUpdate::revised_by>("revisedBy", Presence::required),
        field<&ado::RawUpdate::revised_date>("revisedDate", Presence::required),
        field<&ado::RawUpdate::fields>("fields", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::RawComment> {
    static constexpr std::string_view name = "RawComment";
    static constexpr auto fields = std::tuple{
        field<&ado::RawComment::id>("id", Presence::defaulted),
        field<&ado::RawComment::text>("text", Presence::defaulted),
        field<&ado::RawComment::created_by>("createdBy", Presence::required),
        field<&ado::RawComment::created_date>("createdDate", Presence::required),
        field<&ado::RawComment::comment_id>("commentId", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::RawComments> {
    static constexpr std::string_view name = "RawComments";
    static constexpr auto fields = std::tuple{
        field<&ado::RawComments::comments>("comments", Presence::required),
        // No default: an array form must give the token, if only as null.
        field<&ado::RawComments::continuation_token>("continuationToken", Presence::optional),
    };
};

template <>
struct RecordTraits<ado::TypeEntry> {
    static constexpr std::string_view name = "TypeEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::TypeEntry::name>("name", Presence::required),
        field<&ado::TypeEntry::color>("color", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::StateEntry> {
    static constexpr std::string_view name = "StateEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::StateEntry::name>("name", Presence::required),
        field<&ado::StateEntry::color>("color", Presence::required),
        field<&ado::StateEntry::category>("category", Presence::required),
    };
};

template <class T>
struct RecordTraits<ado::ValueList<T>> {
    static constexpr std::string_view name = "ValueList";
    static constexpr auto fields = std::tuple{
        field<&ado::ValueList<T>::value>("value", Presence::required),
    };
};

} // namespace brinkel::json
