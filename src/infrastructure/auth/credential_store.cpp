/*
 * Stores text secrets in a keyring, as one item when the value fits and as chunk items under a
 * manifest when it does not. The main entry under the key decides which: a read fetches it first
 * and follows the manifest if there is one. Writes and deletes also start from that entry, because
 * it is the record of how many chunks the key has now. Failures of the item store pass up to the
 * caller, except those met while cleaning up after a failed chunked write.
 */
#include "infrastructure/auth/credential_store.hpp"

#include <utility>
#include <vector>

#include "infrastructure/auth/credential_chunks.hpp"
#include "infrastructure/auth/credential_errors.hpp"
#include "support/utf8.hpp"

namespace brinkel::auth {
namespace {

Status require_text_key(std::string_view key)
{
    if (!is_valid_utf8(key))
        return std::unexpected(keyring_failure("the key is not valid UTF-8 text"));
    return {};
}

} // namespace

CredentialStore::CredentialStore(std::shared_ptr<SecretItemStore> items, std::string user_name, std::string service_prefix)
    : items_(std::move(items)), user_name_(std::move(user_name)), service_prefix_(std::move(service_prefix))
{
}

// User "u", prefix "p" and key "k" give "u.p:k"; the 2 in the reserve is for the dot and the
// colon. Items are found by this text, so a change to its form hides secrets already saved.
std::string CredentialStore::target_name(std::string_view key) const
{
    std::string name;
    name.reserve(user_name_.size() + service_prefix_.size() + key.size() + 2);
    name.append(user_name_).append(".").append(service_prefix_).append(":").append(key);
    return name;
}

Result<std::optional<std::string>> CredentialStore::read_entry(std::string_view key)
{
    return items_->get_item(target_name(key));
}

Status CredentialStore::write_entry(std::string_view key, std::string_view value)
{
    return items_->set_item(target_name(key), value);
}

Status CredentialStore::delete_entry(std::string_view key)
{
    return items_->delete_item(target_name(key));
}

Result<std::optional<std::string>> CredentialStore::get_secret(std::string_view key)
{
    TRY(require_text_key(key));
    auto main_entry = TRY(read_entry(key));
    if (!main_entry)
        return std::optional<std::string>{};
    // Three results: a parse error ends the read, no manifest means the entry is the secret
    // itself, and a manifest sends the read on to its chunks.
    auto const manifest = TRY(parse_chunk_manifest(*main_entry));
    if (!manifest)
        return main_entry;

    std::string joined;
    for (std::size_t i = 0; i < manifest->count; ++i) {
        auto const chunk = TRY(read_entry(chunk_key(key, i)));
        if (!chunk)
            return std::unexpected(keyring_data_corrupted());
        joined += *chunk;
    }
    // Catches chunks that are all present but do not belong together, such as some left from
    // another write.
    if (secret_value_digest(joined) != manifest->digest)
        return std::unexpected(keyring_data_corrupted());
    return std::optional<std::string>{std::move(joined)};
}

Result<std::size_t> CredentialStore::stored_chunk_count(std::string_view key)
{
    auto const main_entry = TRY(read_entry(key));
    if (!main_entry)
        return std::size_t{0};
    auto const manifest = TRY(parse_chunk_manifest(*main_entry));
    return manifest ? manifest->count : std::size_t{0};
}

Status CredentialStore::set_secret(std::string_view key, std::string_view value)
{
    TRY(require_text_key(key));
    if (!is_valid_utf8(value))
        return std::unexpected(keyring_failure("the value is not valid UTF-8 text"));
    // Read before any write, since the new main entry replaces the old count.
    std::size_t const old_count = TRY(stored_chunk_count(key));

    std::vector<std::string_view> const pieces = split_secret_value(value);
    if (pieces.size() > max_chunk_count)
        return std::unexpected(keyring_value_too_large());

    // One piece goes into the main entry without a manifest, so no old chunk is reused and the
    // deletion starts at 0.
    if (pieces.size() == 1) {
        TRY(delete_secret_chunks(key, 0, old_count));
        return write_entry(key, value);
    }

    // Chunks before the manifest that names them, stale chunks before the manifest changes,
    // the manifest last: a reader meets a mismatched manifest only after an interrupted write.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (auto written = write_entry(chunk_key(key, i), pieces[i]); !written) {
            discard_chunks(key, i);
            return written;
        }
    }
    // With 5 old chunks and 3 new ones, 0 to 2 were overwritten above and 3 and 4 go here.
    if (old_count > pieces.size())
        TRY(delete_secret_chunks(key, pieces.size(), old_count));
    ChunkManifest const manifest{pieces.size(), secret_value_digest(value)};
    if (auto written = write_entry(key, chunk_manifest_text(manifest)); !written) {
        discard_chunks(key, pieces.size());
        return written;
    }
    return {};
}

Status CredentialStore::delete_secret(std::string_view key)
{
    TRY(require_text_key(key));
    std::size_t const count = TRY(stored_chunk_count(key));
    // The main entry goes last: if a chunk cannot be deleted, the manifest still gives the count
    // and a second call can finish the work.
    TRY(delete_secret_chunks(key, 0, count));
    return delete_entry(key);
}

Status CredentialStore::delete_secret_chunks(std::string_view key, std::size_t first, std::size_t end)
{
    // The end is exclusive, so an empty range succeeds without touching the keyring.
    for (std::size_t i = first; i < end; ++i)
        TRY(delete_entry(chunk_key(key, i)));
    return {};
}

void CredentialStore::discard_chunks(std::string_view key, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        (void)delete_entry(chunk_key(key, i));
}

} // namespace brinkel::auth
