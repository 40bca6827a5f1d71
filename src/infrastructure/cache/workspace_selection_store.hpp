#pragma once

// The organisation and project last chosen by each signed-in account, at most 16 of them.
// An account appears only as a digest of its id.

#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel::cache {

struct WorkspaceSelection {
    std::string organization_id;
    std::string project_id;

    bool operator==(WorkspaceSelection const&) const = default;
};

// The texts as received; the store trims and checks them.
struct WorkspaceSelectionInput {
    std::string organization_id;
    std::string project_id;
};

inline constexpr std::size_t max_workspace_selections = 16;

class WorkspaceSelectionStore {
public:
    virtual ~WorkspaceSelectionStore() = default;
    virtual Result<std::optional<WorkspaceSelection>> get_workspace_selection(std::string_view account_id) const = 0;
    virtual Status set_workspace_selection(std::string_view account_id, WorkspaceSelectionInput const& input) = 0;
    virtual Status clear_workspace_selection(std::string_view account_id) = 0;
    virtual Status clear_all_workspace_selections() = 0;
};

// Trimmed of Unicode White_Space, 1 to 256 bytes, no C0 or C1 control character; else
// ADO_BAD_REQUEST carrying "workspace " and the field's name.
Result<std::string> validate_workspace_field(std::string_view text, std::string_view field_name);

// 64 hex digits of SHA-256 over the length-prefixed "workspace-selection:v1" and the
// trimmed account id.
std::string workspace_selection_digest(std::string_view trimmed_account_id);

} // namespace brinkel::cache
