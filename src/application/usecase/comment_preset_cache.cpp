/*
 * Keeps comment presets in a map guarded by a shared mutex: lookups share the lock, changes take
 * it alone. Callers build the key with preset_store_key first, since the map does no hashing of
 * ids itself.
 */
#include "application/usecase/comment_preset_cache.hpp"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include "support/sha256.hpp"

namespace brinkel {

std::string preset_store_key(std::string_view account_id)
{
    std::string framed(8, '\0');
    std::uint64_t length = account_id.size();
    // Writes the lowest byte last: a length of 300 puts 0x2c at index 7 and 0x01 at index 6,
    // leaving the rest zero.
    for (int index = 7; index >= 0; --index, length >>= 8)
        framed[static_cast<std::size_t>(index)] = static_cast<char>(length & 0xff);
    framed.append(account_id);
    return sha256_hex(framed);
}

std::optional<std::vector<CommentPreset>> CommentPresetCache::find(std::string_view key) const
{
    std::shared_lock lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    // A copy made under the lock, so later changes to the map cannot reach it.
    return found->second;
}

void CommentPresetCache::set(std::string key, std::vector<CommentPreset> presets)
{
    std::unique_lock lock(mutex_);
    entries_.insert_or_assign(std::move(key), std::move(presets));
}

void CommentPresetCache::remove(std::string_view key)
{
    std::unique_lock lock(mutex_);
    if (auto found = entries_.find(key); found != entries_.end())
        entries_.erase(found);
}

void CommentPresetCache::clear()
{
    std::unique_lock lock(mutex_);
    entries_.clear();
}

} // namespace brinkel
