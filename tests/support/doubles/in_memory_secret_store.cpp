/*
 * Keeps secrets in a map and lets a test make the store refuse. Getting, setting and deleting look
 * at the failure first, under the same lock as the map, so a refused call leaves the map alone;
 * size() ignores the failure and can confirm that.
 */
#include "tests/support/doubles/in_memory_secret_store.hpp"

namespace brinkel {

Result<std::optional<std::string>> InMemorySecretStore::get_secret(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (failure_)
        return std::unexpected(*failure_);
    auto const found = values_.find(key);
    // A missing key is a success with an empty optional, not an error.
    if (found == values_.end())
        return std::optional<std::string>{};
    return std::optional<std::string>{found->second};
}

Status InMemorySecretStore::set_secret(std::string_view key, std::string_view value)
{
    std::lock_guard lock(mutex_);
    if (failure_)
        return std::unexpected(*failure_);
    values_.insert_or_assign(std::string(key), std::string(value));
    return {};
}

Status InMemorySecretStore::delete_secret(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (failure_)
        return std::unexpected(*failure_);
    // Deleting an absent key succeeds as well.
    if (auto const found = values_.find(key); found != values_.end())
        values_.erase(found);
    return {};
}

void InMemorySecretStore::set_failure(std::optional<AppError> failure)
{
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
}

std::size_t InMemorySecretStore::size() const
{
    std::lock_guard lock(mutex_);
    return values_.size();
}

} // namespace brinkel
