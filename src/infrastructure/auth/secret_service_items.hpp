#pragma once

#include "infrastructure/auth/secret_item_store.hpp"

namespace brinkel::auth {

// Items of the Secret Service (GNOME Keyring, KWallet and others) over D-Bus, through
// libsecret: one item in the default collection per target name, found by its "target"
// attribute under the schema "com.brinkel.Credential". Values are stored as UTF-8 text.
class SecretServiceItems final : public SecretItemStore {
public:
    Result<std::optional<std::string>> get_item(std::string_view target_name) override;
    Status set_item(std::string_view target_name, std::string_view value) override;
    Status delete_item(std::string_view target_name) override;
};

} // namespace brinkel::auth
