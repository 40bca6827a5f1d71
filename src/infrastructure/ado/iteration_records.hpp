/*
 * Maps the JSON answers that name a pull request's iterations and the files changed in one of
 * them. Each plain struct is paired with a RecordTraits specialization whose tuple ties its
 * members to JSON keys. AdoPrRepository::list_changed_files reads the iteration list first, takes
 * the highest id from it, and then reads the changes of that iteration.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/ado/repository_records.hpp"
#include "support/json/record.hpp"

namespace brinkel::ado {

// One push of new commits to a pull request.
struct IterationEntry {
    // Marked required because list_changed_files puts the highest id into the URL of its second
    // request, where a silent 0 must not end up.
    std::uint32_t id = 0;
};

struct IterationListResponse {
    std::vector<IterationEntry> value;
};

// One changed file of an iteration.
struct ChangeEntry {
    std::string change_type; // the service's change type word or words, as sent
    // May be empty; changed_file_from_entry decides whether such an entry yields a file at all.
    std::optional<ChangeItem> item;
};

struct ChangesResponse {
    std::vector<ChangeEntry> change_entries;
};

} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::IterationEntry> {
    static constexpr std::string_view name = "IterationEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::IterationEntry::id>("id", Presence::required),
    };
};

template <>
struct RecordTraits<ado::IterationListResponse> {
    static constexpr std::string_view name = "IterationListResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::IterationListResponse::value>("value", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::ChangeEntry> {
    static constexpr std::string_view name = "ChangeEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::ChangeEntry::change_type>("changeType", Presence::defaulted),
        field<&ado::ChangeEntry::item>("item", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::ChangesResponse> {
    static constexpr std::string_view name = "ChangesResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::ChangesResponse::change_entries>("changeEntries", Presence::defaulted),
    };
};

} // namespace brinkel::json
