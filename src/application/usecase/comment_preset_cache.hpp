#pragma once

#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "domain/comment_preset.hpp"

namespace brinkel {

// The key of an account's presets in memory: SHA-256 over the id's byte length (8 bytes,
// big-endian) and its bytes, as 64 lower-case hexadecimal digits. The id is taken as is.
std::string preset_store_key(std::string_view account_id);

// Each account's custom presets in memory, so they stay usable while the cache database
// is switched off or unusable. Unbounded; the lock is held for one map operation only.
class CommentPresetCache {
public:
    std::optional<std::vector<CommentPreset>> find(std::string_view key) const;
    void set(std::string key, std::vector<CommentPreset> presets);
    void remove(std::string_view key);
    void clear();

private:
    mutable std::shared_mutex mutex_;
    std::map<std::string, std::vector<CommentPreset>, std::less<>> entries_;
};

} // namespace brinkel
