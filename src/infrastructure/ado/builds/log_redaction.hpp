#pragma once

// Makes build log text safe to show: terminal escapes, control characters and
// bidirectional overrides removed, and secrets replaced by "[REDACTED]". The rules are
// deliberately wide (quoted JSON keys, bearer credentials anywhere, storage keys, both
// shapes of personal access token): a secret in a log must never reach the screen.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brinkel::ado {

inline constexpr std::string_view redacted_text = "[REDACTED]";

// CR LF and lone CR become LF; then escape sequences, C0 controls other than tab and LF,
// C1 controls and the bidirectional embedding, override and isolate characters go. The
// input is well-formed UTF-8 (the transport repairs it).
std::string clean_log_text(std::string_view text);

// At LF; a final LF does not start an empty last line.
std::vector<std::string> split_log_lines(std::string_view text);

struct RedactedLine {
    std::string text;
    bool redacted = false;
};

RedactedLine redact_log_line(std::string_view line);
// The same, adding to `bytes_looked_at` every byte its rules read, searched or wrote: what
// a test holds to a bound that grows with the line alone.
RedactedLine redact_log_line(std::string_view line, std::size_t* bytes_looked_at);

} // namespace brinkel::ado
