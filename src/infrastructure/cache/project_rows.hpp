/*
 * Defines the stored form of a project and tells the JSON layer how to map it. The struct holds
 * the values, the RecordTraits specialisation ties its members to their keys, and the functions
 * declared between them read and write one row or a list.
 */
#pragma once

// Cache rows of projects: the payload under `org:projects:` is an array of ProjectRec.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "support/json/read_error.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct ProjectRec {
    std::string id;
    std::string name;
    std::string org_name;
    bool operator==(ProjectRec const&) const = default;
};

std::string serialize_project_rec(ProjectRec const& row);
std::string serialize_project_rec_list(std::vector<ProjectRec> const& rows);

std::expected<ProjectRec, json::ReadError> read_project_rec(std::string_view text);
std::expected<std::vector<ProjectRec>, json::ReadError> read_project_rec_list(std::string_view text);

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<cache::ProjectRec> {
    static constexpr std::string_view name = "ProjectRec";
    // These keys are the stored format: renaming one leaves rows already in the cache without a
    // required field.
    static constexpr auto fields = std::tuple{
        field<&cache::ProjectRec::id>("id", Presence::required),
        field<&cache::ProjectRec::name>("name", Presence::required),
        field<&cache::ProjectRec::org_name>("org_name", Presence::required),
    };
};

} // namespace brinkel::json
