/*
 * An in-memory keyring that records each get, set and delete and can be told to fail chosen ones.
 * An operation logs itself first, then looks for a planted failure, and only then touches the map,
 * so a failed call shows in the log but changes no entry.
 */
#include "tests/infrastructure/auth/fake_secret_items.hpp"

namespace brinkel::auth::testing {

Result<std::optional<std::string>> FakeSecretItems::get_item(std::string_view target_name)
{
    log.push_back("get " + std::string(target_name));
    if (auto failure = planted_failure(Operation::get, target_name))
        return std::unexpected(*failure);
    auto const found = items.find(target_name);
    if (found == items.end())
        return std::optional<std::string>{};
    return std::optional<std::string>{found->second};
}

Status FakeSecretItems::set_item(std::string_view target_name, std::string_view value)
{
    log.push_back("set " + std::string(target_name));
    if (auto failure = planted_failure(Operation::set, target_name))
        return std::unexpected(*failure);
    items.insert_or_assign(std::string(target_name), std::string(value));
    return {};
}

Status FakeSecretItems::delete_item(std::string_view target_name)
{
    log.push_back("delete " + std::string(target_name));
    if (auto failure = planted_failure(Operation::remove, target_name))
        return std::unexpected(*failure);
    // Removing an absent entry succeeds, which lets callers delete chunks that are already gone.
    if (auto const found = items.find(target_name); found != items.end())
        items.erase(found);
    return {};
}

void FakeSecretItems::fail(Operation operation, std::string target_name, AppError error)
{
    failures_.push_back({operation, std::move(target_name), std::move(error)});
}

std::optional<AppError> FakeSecretItems::planted_failure(Operation operation, std::string_view target_name) const
{
    // The first match wins, and it is not used up: every later call with the same operation and
    // target fails too.
    for (auto const& failure : failures_) {
        if (failure.operation == operation && failure.target_name == target_name)
            return failure.error;
    }
    return std::nullopt;
}

} // namespace brinkel::auth::testing
