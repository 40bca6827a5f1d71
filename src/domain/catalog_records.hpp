#pragma once

// The repositories of a project and the branches of a repository, as the catalogue
// checked them.

#include <optional>
#include <string>
#include <vector>

namespace brinkel {

struct CatalogRepository {
    std::string id; // lower case
    std::string name;
    std::string project_id;
    std::string project_name;
    std::optional<std::string> default_branch; // a full ref name, as sent
    // Both rebuilt into one canonical form, so they are equal whenever both are present.
    std::optional<std::string> web_url;
    std::optional<std::string> clone_url;
    bool is_disabled = false;
    bool is_in_maintenance = false;

    bool operator==(CatalogRepository const&) const = default;
};

struct CatalogBranch {
    std::string name;      // without "refs/heads/"
    std::string object_id; // 40 hex digits, lower case
    bool is_default = false;
    bool is_locked = false;

    bool operator==(CatalogBranch const&) const = default;
};

struct CatalogBranchList {
    std::vector<CatalogBranch> branches; // default first, at most 5,000
    bool truncated = false;              // cut at the page limit or at 5,000 branches

    bool operator==(CatalogBranchList const&) const = default;
};

} // namespace brinkel
