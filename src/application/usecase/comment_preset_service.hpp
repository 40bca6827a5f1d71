#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "application/usecase/comment_preset_cache.hpp"
#include "application/usecase/comment_preset_memory.hpp"
#include "domain/comment_preset.hpp"
#include "domain/current_account_reader.hpp"
#include "domain/comment_preset_rules.hpp"
#include "domain/comment_preset_store.hpp"
#include "support/result.hpp"

namespace brinkel {

// The signed-in account's custom comment presets. They belong to the account, not to an
// organisation, and a copy in memory answers while the cache database cannot.
class CommentPresetService final : public CommentPresetMemory {
public:
    CommentPresetService(std::shared_ptr<CurrentAccountReader> accounts, std::shared_ptr<CommentPresetStore> store);

    // Nobody signed in: the built-ins only. A list read from the database replaces the
    // memory's copy; one that is not (cache off or degraded) gives way to the memory's.
    Result<CommentPresetList> fetch_comment_presets() override;
    void clear_comment_preset_cache(std::optional<std::string_view> account_id) override;
    // Replaces the account's list: in memory first, so that it stays usable when the
    // database refuses it.
    Result<CommentPresetList> set_comment_presets(std::span<CommentPresetInput const> presets);

    CurrentAccountReader& accounts() const { return *accounts_; }
    CommentPresetStore& store() const { return *store_; }
    CommentPresetCache& memory() { return memory_; }

private:
    std::shared_ptr<CurrentAccountReader> accounts_;
    std::shared_ptr<CommentPresetStore> store_;
    CommentPresetCache memory_;
};

// The custom presets in their order, then the four built-ins in table order.
std::vector<CommentPresetEntry> merge_default_presets(std::vector<CommentPreset> custom);

CommentPresetList comment_preset_listing(std::vector<CommentPreset> custom, bool persisted, bool can_customize);

} // namespace brinkel
