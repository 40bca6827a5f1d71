#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/secret_store.hpp"

namespace brinkel::auth {

// The entry that lists the keys of the stored sign-ins: a compact JSON array of strings in
// ascending byte order. An empty list is never stored; the entry is deleted instead.
inline constexpr std::string_view secret_index_key = "@index";

// The listed keys in stored order; nothing stored, or a value that is not a JSON array of
// strings, reads as an empty list, so the next change rewrites the index from scratch.
Result<std::vector<std::string>> read_secret_index(SecretStore& store);

Status add_to_secret_index(SecretStore& store, std::string_view key);
// Removing a key that is not listed is fine.
Status remove_from_secret_index(SecretStore& store, std::string_view key);
Status write_secret_index(SecretStore& store, std::set<std::string> const& keys);

} // namespace brinkel::auth
