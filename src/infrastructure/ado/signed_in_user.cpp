/*
 * Holds one user id with the session generation it was read under, behind a lock that lets lookups
 * run side by side, and picks that id from a profile.
 */
#include "infrastructure/ado/signed_in_user.hpp"

#include <mutex>
#include <utility>

namespace brinkel::ado {

std::optional<std::string> SignedInUserId::find(std::uint64_t generation) const
{
    std::shared_lock lock(mutex_);
    if (id_ && generation_ == generation)
        return id_;
    return std::nullopt;
}

void SignedInUserId::remember(std::uint64_t generation, std::string id)
{
    std::unique_lock lock(mutex_);
    // An equal generation overwrites the held id.
    if (id_ && generation < generation_)
        return;
    generation_ = generation;
    id_ = std::move(id);
}

std::optional<std::string> user_id_of_profile(ProfileResponse const& profile)
{
    std::string const& id = profile.public_alias ? *profile.public_alias : profile.id;
    if (id.empty())
        return std::nullopt;
    return id;
}

} // namespace brinkel::ado
