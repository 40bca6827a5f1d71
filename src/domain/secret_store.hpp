#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel {

// Every failure of the keyring itself begins with this text (no session bus, no service on
// it, a write it refused), unlike a fault in what it holds, which has texts of its own.
inline constexpr std::string_view keyring_failure_prefix = "보안 저장소 오류: ";

// Whether a store's failure means it cannot keep anything now; the caller may then hold the
// value in memory for this run only, where a damaged entry must still be reported.
bool is_keyring_unavailable(AppError const& error);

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
