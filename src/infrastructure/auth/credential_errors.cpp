/*
 * Builds the keyring errors as internal AppErrors: two with fixed Korean messages, and one that
 * puts a shared prefix before the caller's description.
 */
#include "infrastructure/auth/credential_errors.hpp"

#include <string>

#include "domain/secret_store.hpp"

namespace brinkel::auth {

AppError keyring_failure(std::string_view description)
{
    return AppError::internal(std::string(keyring_failure_prefix) + std::string(description));
}

AppError keyring_data_corrupted()
{
    return AppError::internal("보안 저장소 데이터가 손상되었습니다");
}

AppError keyring_value_too_large()
{
    return AppError::internal("보안 저장소에 기록할 데이터가 너무 큽니다");
}

} // namespace brinkel::auth
