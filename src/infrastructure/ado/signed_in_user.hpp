#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>

#include "infrastructure/ado/profile_records.hpp"

namespace brinkel::ado {

// The signed-in user's id as the pull request lists ask by it, read from the profile once per
// sign-in and shared by the repositories that read the profile. It belongs to the session
// generation it was read under: a sign-in or a sign-out raises the generation, so the id of an
// earlier sign-in is never handed out, while a token refresh (the same sign-in) keeps it.
class SignedInUserId {
public:
    std::optional<std::string> find(std::uint64_t generation) const;
    // A later generation's id replaces an earlier one's; an earlier one never replaces a later.
    void remember(std::uint64_t generation, std::string id);

private:
    mutable std::shared_mutex mutex_;
    std::uint64_t generation_ = 0;
    std::optional<std::string> id_;
};

// The profile's public alias when it has one, else its id; none when that is empty.
std::optional<std::string> user_id_of_profile(ProfileResponse const& profile);

} // namespace brinkel::ado
