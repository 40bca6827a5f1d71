#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "domain/account_enums.hpp"
#include "support/result.hpp"

namespace brinkel::auth {

// One stored sign-in, kept in the SecretStore as JSON tagged by "kind": a personal access
// token under its organisation's name, or the Entra session under "@entra".
struct StoredCredential {
    struct Pat {
        std::string pat; // as the user entered it, trimmed

        bool operator==(Pat const&) const = default;
    };

    struct Entra {
        std::string access_token;
        std::uint64_t expires_at_epoch = 0; // whole seconds since the Unix epoch; 0 for anything before it
        std::optional<std::string> refresh_token;
        std::string tenant;
        std::string method; // an AuthMethod word, kept as free text; the session manager judges it

        bool operator==(Entra const&) const = default;
    };

    std::variant<Pat, Entra> value;

    CredentialKind kind() const { return value.index() == 0 ? CredentialKind::pat : CredentialKind::entra; }

    bool operator==(StoredCredential const&) const = default;
};

// Compact JSON: "kind" first, then the variant's members in declared order, an absent
// refresh token as null. Fails (INTERNAL) only for text that is not valid UTF-8, which would
// otherwise be stored altered; the failure never quotes the record.
Result<std::string> write_stored_credential(StoredCredential const& credential);

// The record, or none for anything else. The reason for a rejection is dropped on purpose:
// no one is shown it, and a reader's failure text could quote a token.
std::optional<StoredCredential> read_stored_credential(std::string_view text);

} // namespace brinkel::auth
