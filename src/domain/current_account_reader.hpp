#pragma once

#include <optional>

#include "domain/account.hpp"
#include "support/result.hpp"

namespace brinkel {

// Who is signed in: all that most use cases need of the accounts, to learn the user's id.
class CurrentAccountReader {
public:
    virtual ~CurrentAccountReader() = default;

    // Absent when nobody is signed in. Restores the stored sign-ins first, once per process.
    virtual Result<std::optional<Account>> get_account() = 0;
};

} // namespace brinkel
