#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel::auth {

// The keyring as the credential store sees it: one text item per target name, nothing
// more. Chunking, manifests and naming live above it, so every platform's adapter stays
// a thin translation of these three calls. Failures are already mapped to AppError
// (keyring_failure with the platform's description).
class SecretItemStore {
public:
    virtual ~SecretItemStore() = default;

    // None when no item has the target name.
    virtual Result<std::optional<std::string>> get_item(std::string_view target_name) = 0;
    // Creates the item or replaces its value.
    virtual Status set_item(std::string_view target_name, std::string_view value) = 0;
    // Removing an item that does not exist succeeds.
    virtual Status delete_item(std::string_view target_name) = 0;
};

} // namespace brinkel::auth
