#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/secret_store.hpp"
#include "infrastructure/auth/secret_item_store.hpp"

namespace brinkel::auth {

// The SecretStore over a keyring of single items. Key K lives in the item named
// user name + "." + service prefix + ":" + K; a value longer than one item takes is
// spread over chunk items under a manifest that carries the whole value's digest.
// Takes no lock: callers serialise writes of one key (the session manager does).
class CredentialStore : public SecretStore {
public:
    CredentialStore(std::shared_ptr<SecretItemStore> items, std::string user_name, std::string service_prefix);

    Result<std::optional<std::string>> get_secret(std::string_view key) override;
    Status set_secret(std::string_view key, std::string_view value) override;
    Status delete_secret(std::string_view key) override;

    std::string const& user_name() const { return user_name_; }
    std::string const& service_prefix() const { return service_prefix_; }
    std::string target_name(std::string_view key) const;

private:
    Result<std::optional<std::string>> read_entry(std::string_view key);
    Status write_entry(std::string_view key, std::string_view value);
    Status delete_entry(std::string_view key);

    // The chunk count the main entry names now: 0 for a plain value or nothing.
    Result<std::size_t> stored_chunk_count(std::string_view key);
    // Chunks first to last, stopping at the first failure; missing chunks count as deleted.
    Status delete_secret_chunks(std::string_view key, std::size_t first, std::size_t end);
    // Clean-up after a failed write: the write's own error matters, not these.
    void discard_chunks(std::string_view key, std::size_t count);

    std::shared_ptr<SecretItemStore> items_;
    std::string user_name_;
    std::string service_prefix_;
};

} // namespace brinkel::auth
