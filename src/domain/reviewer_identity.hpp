#pragma once

#include <cstdint>
#include <string>

namespace brinkel {

// Who approves in a batch, where, and under which sign-in: every later step checks that
// the session generation is still the current one.
struct ReviewerIdentity {
    std::string account_id;
    std::string org;
    std::string project;
    std::string reviewer_id; // never empty
    std::string display_name;
    std::uint64_t generation = 0;

    bool operator==(ReviewerIdentity const&) const = default;
};

} // namespace brinkel
