/*
 * Joins the credential store base class to a newly made Secret Service item store and passes the
 * user name and prefix through; the class adds no behaviour of its own, and the factory returns it
 * with shared ownership.
 */
#include "infrastructure/auth/secret_service_store.hpp"

#include <utility>

#include "infrastructure/auth/secret_service_items.hpp"

namespace brinkel::auth {

SecretServiceCredentialStore::SecretServiceCredentialStore(std::string user_name, std::string service_prefix)
    : CredentialStore(std::make_shared<SecretServiceItems>(), std::move(user_name), std::move(service_prefix))
{
}

std::shared_ptr<SecretServiceCredentialStore> new_secret_service_credential_store(std::string user_name,
                                                                                  std::string service_prefix)
{
    return std::make_shared<SecretServiceCredentialStore>(std::move(user_name), std::move(service_prefix));
}

} // namespace brinkel::auth
