#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel {

// Named secrets kept outside the program's files: the stored sign-ins and the cache's
// payload key. Values are opaque text. Shared by every user; implementations are safe to
// call from several threads.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // None when nothing is stored under the key.
    virtual Result<std::optional<std::string>> get_secret(std::string_view key) = 0;
    // Creates or replaces the value.
    virtual Status set_secret(std::string_view key, std::string_view value) = 0;
    // Deleting a key that holds nothing succeeds.
    virtual Status delete_secret(std::string_view key) = 0;
};

} // namespace brinkel
