#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/json/record.hpp"

namespace brinkel::ado {

// The project of a repository in the repository list.
struct Project {
    std::string id;
    std::string name;
};

// One repository of a project.
struct Entry {
    std::string id;
    std::string name;
    Project project;
    std::optional<std::string> default_branch; // the full ref name as sent
    std::optional<std::string> web_url;
    std::optional<std::string> remote_url;
    bool is_disabled = false;
    bool is_in_maintenance = false;
};

// The repository list of a project.
struct List {
    std::vector<Entry> value;
};

// One branch ref; ref name and commit id are kept as sent.
struct BranchEntry {
    std::string name;
    std::string object_id;
    bool is_locked = false;
};

// One page of a repository's branch refs.
struct BranchList {
    std::vector<BranchEntry> value;
};

// The project named inside a pull request's repository.
struct ProjectRef {
    std::string id;
    std::string name;
};

// The repository of a pull request.
struct RepositoryRef {
    std::string id;
    std::string name;
    std::optional<ProjectRef> project;
};

// The changed item of one iteration change.
struct ChangeItem {
    std::string path;
    bool is_folder = false;
    std::string git_object_type; // the object type word as sent
};

// The content of one file at one commit; no content and an empty text stay distinct.
struct ItemContentResponse {
    std::optional<std::string> content;
};

} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::Project> {
    static constexpr std::string_view name = "Project";
    static constexpr auto fields = std::tuple{
        field<&ado::Project::id>("id", Presence::required),
        field<&ado::Project::name>("name", Presence::required),
    };
};

template <>
struct RecordTraits<ado::Entry> {
    static constexpr std::string_view name = "Entry";
    static constexpr auto fields = std::tuple{
        field<&ado::Entry::id>("id", Presence::required),
        field<&ado::Entry::name>("name", Presence::required),
        field<&ado::Entry::project>("project", Presence::required),
        field<&ado::Entry::default_branch>("defaultBranch", Presence::optional),
        field<&ado::Entry::web_url>("webUrl", Presence::optional),
        field<&ado::Entry::remote_url>("remoteUrl", Presence::optional),
        field<&ado::Entry::is_disabled>("isDisabled", Presence::defaulted),
        field<&ado::Entry::is_in_maintenance>("isInMaintenance", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::List> {
    static constexpr std::string_view name = "List";
    static constexpr auto fields = std::tuple{
        field<&ado::List::value>("value", Presence::required),
    };
};

template <>
struct RecordTraits<ado::BranchEntry> {
    static constexpr std::string_view name = "BranchEntry";
    static constexpr auto fields = std::tuple{
        field<&ado::BranchEntry::name>("name", Presence::required),
        field<&ado::BranchEntry::object_id>("objectId", Presence::required),
        field<&ado::BranchEntry::is_locked>("isLocked", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::BranchList> {
    static constexpr std::string_view name = "BranchList";
    static constexpr auto fields = std::tuple{
        field<&ado::BranchList::value>("value", Presence::required),
    };
};

template <>
struct RecordTraits<ado::ProjectRef> {
    static constexpr std::string_view name = "ProjectRef";
    static constexpr auto fields = std::tuple{
        field<&ado::ProjectRef::id>("id", Presence::defaulted),
        field<&ado::ProjectRef::name>("name", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::RepositoryRef> {
    static constexpr std::string_view name = "RepositoryRef";
    static constexpr auto fields = std::tuple{
        field<&ado::RepositoryRef::id>("id", Presence::defaulted),
        field<&ado::RepositoryRef::name>("name", Presence::defaulted),
        field<&ado::RepositoryRef::project>("project", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::ChangeItem> {
    static constexpr std::string_view name = "ChangeItem";
    static constexpr auto fields = std::tuple{
        field<&ado::ChangeItem::path>("path", Presence::defaulted),
        field<&ado::ChangeItem::is_folder>("isFolder", Presence::defaulted),
        field<&ado::ChangeItem::git_object_type>("gitObjectType", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::ItemContentResponse> {
    static constexpr std::string_view name = "ItemContentResponse";
    static constexpr auto fields = std::tuple{
        field<&ado::ItemContentResponse::content>("content", Presence::defaulted),
    };
};

} // namespace brinkel::json
