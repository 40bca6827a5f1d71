#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "domain/badge_indicator.hpp"
#include "domain/build_repository.hpp"
#include "domain/current_account_reader.hpp"
#include "domain/pr_list_reader.hpp"
#include "domain/tray_snapshot.hpp"
#include "support/result.hpp"

namespace brinkel {

// A snapshot together with the id that decided what awaits the user's vote (empty when
// nobody is signed in), so that the popover marks the same pull requests as the main window.
struct SignedInTraySnapshot {
    TraySnapshot snapshot;
    std::string user_id;
};

// The tray's part of the application state: the workspace the tray follows, the last count
// shown and the indicator that shows it. Counts are computed on demand, never on a timer.
class TrayUseCase {
public:
    static constexpr std::uint32_t nothing_shown = std::numeric_limits<std::uint32_t>::max();

    TrayUseCase(std::shared_ptr<PrListReader> pull_requests, std::shared_ptr<BuildRepository> builds,
                std::shared_ptr<CurrentAccountReader> accounts);

    void set_badge_indicator(std::shared_ptr<BadgeIndicator> indicator);
    // Shows the count only when it differs from the last one; a failure is dropped.
    void update_badge_count(std::uint32_t count);
    std::uint32_t last_badge_count() const { return last_badge_count_.load(); }

    std::optional<TrayWorkspace> read_tray_workspace() const;
    // None unless both texts are non-blank; the texts are kept untrimmed.
    void store_tray_workspace(std::optional<std::string> org, std::optional<std::string> project);
    Result<std::optional<std::string>> current_account_id();

    // Never fails: on a failure the last count stands.
    std::uint32_t refresh_badge_count();
    Result<SignedInTraySnapshot> load_tray_snapshot();

private:
    std::shared_ptr<PrListReader> pull_requests_;
    std::shared_ptr<BuildRepository> builds_;
    std::shared_ptr<CurrentAccountReader> accounts_;
    mutable std::mutex indicator_lock_;
    std::shared_ptr<BadgeIndicator> indicator_;
    mutable std::shared_mutex workspace_lock_;
    std::optional<TrayWorkspace> workspace_;
    std::atomic<std::uint32_t> last_badge_count_{nothing_shown};
};

std::shared_ptr<TrayUseCase> new_tray_use_case(std::shared_ptr<PrListReader> pull_requests,
                                               std::shared_ptr<BuildRepository> builds,
                                               std::shared_ptr<CurrentAccountReader> accounts);

} // namespace brinkel
