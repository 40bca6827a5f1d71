/*
 * Converts the signed-in account to its cache row and back, so the stored shape stays separate
 * from the domain type. Encoding copies, as the account stays with the caller; decoding moves the
 * strings out of the freshly read row. The offline flag is not part of the row.
 */
#include "infrastructure/cache/account_codecs.hpp"

#include <utility>

#include "infrastructure/cache/cached_record_codecs.hpp"

namespace brinkel::cache {

std::optional<std::string> encode_signed_in_account(Account const& account)
{
    AccountRec row{
        .id = account.id, .display_name = account.display_name, .auth_method = account.auth_method, .organizations = {}};
    row.organizations.reserve(account.organizations.size());
    for (auto const& organization : account.organizations)
        row.organizations.push_back({.name = organization.name, .id = organization.id, .url = organization.url});
    // This path always yields text, despite the optional return type.
    return json::write_json(row);
}

std::optional<Account> decode_signed_in_account(std::string_view payload)
{
    return decode_row<AccountRec>(payload, [](AccountRec&& row) {
        // `offline` is set here because the payload has no such field; a caller that works without
        // network must mark the account itself.
        Account account{.id = std::move(row.id),
                        .display_name = std::move(row.display_name),
                        .auth_method = row.auth_method,
                        .organizations = {},
                        .offline = false};
        account.organizations.reserve(row.organizations.size());
        for (auto& organization : row.organizations)
            account.organizations.push_back(
                {.name = std::move(organization.name), .id = std::move(organization.id), .url = std::move(organization.url)});
        return account;
    });
}

} // namespace brinkel::cache
