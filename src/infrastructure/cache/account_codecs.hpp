#pragma once

// The signed-in account as a cache payload: who the stored sign-in belongs to, kept so that
// a start without network can still name the account. It holds no credential.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "domain/account.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

struct OrganizationRec {
    std::string name;
    std::string id;
    std::string url;
    bool operator==(OrganizationRec const&) const = default;
};

struct AccountRec {
    std::string id;
    std::string display_name;
    AuthMethod auth_method = AuthMethod::pat;
    std::vector<OrganizationRec> organizations;
    bool operator==(AccountRec const&) const = default;
};

std::optional<std::string> encode_signed_in_account(Account const& account);
// None when the payload does not read; the account read back is never marked offline.
std::optional<Account> decode_signed_in_account(std::string_view payload);

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<cache::OrganizationRec> {
    using R = cache::OrganizationRec;
    static constexpr std::string_view name = "OrganizationRec";
    static constexpr auto fields = std::tuple{
        field<&R::name>("name", Presence::required),
        field<&R::id>("id", Presence::required),
        field<&R::url>("url", Presence::required),
    };
};

template <>
struct RecordTraits<cache::AccountRec> {
    using R = cache::AccountRec;
    static constexpr std::string_view name = "AccountRec";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::display_name>("display_name", Presence::required),
        field<&R::auth_method>("auth_method", Presence::required),
        field<&R::organizations>("organizations", Presence::required),
    };
};

} // namespace brinkel::json
