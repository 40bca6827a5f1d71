#pragma once

#include <optional>
#include <string_view>

#include "application/usecase/comment_preset_memory.hpp"
#include "application/usecase/repository_use_case.hpp"
#include "application/usecase/workspace_service.hpp"
#include "support/result.hpp"

namespace brinkel {

inline constexpr std::string_view sign_out_target = "brinkel_lib::application::usecase::workspace";

// Ends one organisation's personal-access-token sign-in, or every sign-in (an Entra account
// always ends whole), and forgets what the program remembers of it: the repository listings
// and pins, the workspace selection and the account's presets in memory. Takes the pin gate
// first, then the workspace lock. `presets` may be null.
Status sign_out(std::optional<std::string_view> org, RepositoryUseCase& repositories, WorkspaceService& workspace,
                CommentPresetMemory* presets);

} // namespace brinkel
