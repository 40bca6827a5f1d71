#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "domain/secret_store.hpp"

namespace brinkel {

// A SecretStore held in a map, so that no test touches the user's keyring.
// Thread-safe. A failure can be set to stand in for a store that refuses.
class InMemorySecretStore final : public SecretStore {
public:
    Result<std::optional<std::string>> get_secret(std::string_view key) override;
    Status set_secret(std::string_view key, std::string_view value) override;
    Status delete_secret(std::string_view key) override;

    // While set, every operation fails with this error and changes nothing.
    void set_failure(std::optional<AppError> failure);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
    std::optional<AppError> failure_;
};

} // namespace brinkel
