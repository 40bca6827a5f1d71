#pragma once

#include <memory>
#include <string>

#include "infrastructure/auth/credential_store.hpp"

namespace brinkel::auth {

// The application's SecretStore on Linux: the credential store's naming and chunking over
// Secret Service items. Never falls back to a file: without a Secret Service every
// operation fails with the keyring's error.
class SecretServiceCredentialStore final : public CredentialStore {
public:
    SecretServiceCredentialStore(std::string user_name, std::string service_prefix);
};

// Setup passes the user name "brinkel" and the service prefix "com.brinkel".
std::shared_ptr<SecretServiceCredentialStore> new_secret_service_credential_store(std::string user_name,
                                                                                  std::string service_prefix);

} // namespace brinkel::auth
