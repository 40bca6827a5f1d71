/*
 * Keeps a list of keys as one entry inside the same store that holds the secrets. Adding and
 * removing both read the whole list into a set, change it and write it all back. No lock is held
 * in between, so changes to one store must come one after another.
 */
#include "infrastructure/auth/secret_index.hpp"

#include "support/json/record.hpp"
#include "support/json/writer.hpp"

namespace brinkel::auth {
namespace {

Result<std::set<std::string>> read_index_set(SecretStore& store)
{
    auto const keys = TRY(read_secret_index(store));
    return std::set<std::string>(keys.begin(), keys.end());
}

} // namespace

Result<std::vector<std::string>> read_secret_index(SecretStore& store)
{
    // A store failure is returned, not read as an empty list; otherwise the next add would replace
    // the index with a single key.
    auto const stored = TRY(store.get_secret(secret_index_key));
    if (!stored)
        return std::vector<std::string>{};
    auto keys = json::read_json<std::vector<std::string>>(*stored);
    if (!keys)
        return std::vector<std::string>{};
    return std::move(*keys);
}

Status add_to_secret_index(SecretStore& store, std::string_view key)
{
    // The set makes adding a listed key harmless: it stays in the list once.
    auto keys = TRY(read_index_set(store));
    keys.emplace(key);
    return write_secret_index(store, keys);
}

Status remove_from_secret_index(SecretStore& store, std::string_view key)
{
    auto keys = TRY(read_index_set(store));
    if (auto const found = keys.find(std::string(key)); found != keys.end())
        keys.erase(found);
    return write_secret_index(store, keys);
}

Status write_secret_index(SecretStore& store, std::set<std::string> const& keys)
{
    if (keys.empty())
        return store.delete_secret(secret_index_key);
    // std::string orders by unsigned bytes, which is the index's order.
    std::vector<std::string> const ordered(keys.begin(), keys.end());
    return store.set_secret(secret_index_key, json::write_json(ordered));
}

} // namespace brinkel::auth
