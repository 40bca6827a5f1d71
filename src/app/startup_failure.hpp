#pragma once

#include <string>
#include <string_view>

namespace brinkel {

// A start-up that cannot go on ends the process with this status after one line on the
// standard error stream.
inline constexpr int fatal_exit_status = 101;

inline constexpr std::string_view identifier_mismatch_text = "Release channel and app identifier mismatch";

// True only for exactly "com.talmerc.brinkel": same length, same bytes.
bool app_identifier_matches(std::string_view configured_identifier);

// "Failed to setup app: error encountered during setup hook: " and the reason.
std::string setup_failure_text(std::string_view reason);

// "error while running Brinkel: " and the description.
std::string run_failure_text(std::string_view description);

} // namespace brinkel
