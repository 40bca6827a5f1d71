#pragma once

// The organisation and project last chosen by each signed-in account, at most 16 of them.
// An account appears only as a digest of its id.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel {

struct WorkspaceSelection {
    std::string organization_id;
    std::string project_id;

    bool operator==(WorkspaceSelection const&) const = default;
};

// The texts as received; the store trims and checks them.
struct UncheckedWorkspaceSelection {
    std::string organization_id;
    std::string project_id;
};

inline constexpr std::size_t max_workspace_selections = 16;

class WorkspaceSelectionStore {
public:
    virtual ~WorkspaceSelectionStore() = default;
    virtual Result<std::optional<WorkspaceSelection>> get_workspace_selection(std::string_view account_id) const = 0;
    virtual Status set_workspace_selection(std::string_view account_id, UncheckedWorkspaceSelection const& input) = 0;
    virtual Status clear_workspace_selection(std::string_view account_id) = 0;
    virtual Status clear_all_workspace_selections() = 0;
};

} // namespace brinkel
