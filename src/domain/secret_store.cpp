/*
 * Tells keyring failures from other errors by kind and message prefix together.
 */
#include "domain/secret_store.hpp"

namespace brinkel {

bool is_keyring_unavailable(AppError const& error)
{
    return error.kind() == AppErrorKind::internal && error.text().starts_with(keyring_failure_prefix);
}

} // namespace brinkel
