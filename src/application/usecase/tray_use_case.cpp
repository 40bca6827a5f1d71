/*
 * Supplies the tray's badge and popover with the pull requests that await the signed-in user's
 * vote in the stored workspace. Refreshing the badge and loading a snapshot both copy the
 * workspace, list the assigned pull requests, count them and pass the number to
 * update_badge_count, the one place that calls the indicator. Workspace and indicator have a lock
 * each and are copied out under it, so neither lock is held while a list is fetched or a badge is
 * drawn.
 */
#include "application/usecase/tray_use_case.hpp"

#include <algorithm>
#include <utility>

#include "application/usecase/auth_use_cases.hpp"
#include "domain/awaiting_vote.hpp"
#include "domain/white_space.hpp"
#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

constexpr std::string_view tray_target = "brinkel_lib::application::usecase::tray";
// Applies to each list on its own: up to five pull requests and up to five failed builds.
constexpr std::size_t snapshot_list_limit = 5;

} // namespace

// Starts with a silent indicator, so update_badge_count has something to call before
// set_badge_indicator has run.
TrayUseCase::TrayUseCase(std::shared_ptr<PrListReader> pull_requests, std::shared_ptr<BuildRepository> builds,
                         std::shared_ptr<CurrentAccountReader> accounts)
    : pull_requests_(std::move(pull_requests)), builds_(std::move(builds)), accounts_(std::move(accounts)),
      indicator_(std::make_shared<SilentBadgeIndicator>())
{
}

std::shared_ptr<TrayUseCase> new_tray_use_case(std::shared_ptr<PrListReader> pull_requests,
                                               std::shared_ptr<BuildRepository> builds,
                                               std::shared_ptr<CurrentAccountReader> accounts)
{
    return std::make_shared<TrayUseCase>(std::move(pull_requests), std::move(builds), std::move(accounts));
}

// The indicator must not be null, because update_badge_count calls it unchecked. It is not told
// the current count; it hears the next one that differs.
void TrayUseCase::set_badge_indicator(std::shared_ptr<BadgeIndicator> indicator)
{
    std::scoped_lock lock(indicator_lock_);
    indicator_ = std::move(indicator);
}

// The exchange stores and compares in one atomic step: after 3, another 3 stops here and a 4 goes
// on. The initial nothing_shown differs from 0, so a first count of 0 is still shown.
void TrayUseCase::update_badge_count(std::uint32_t count)
{
    // Of two equal counts racing here only one reaches the indicator.
    if (last_badge_count_.exchange(count) == count)
        return;
    // The copied pointer keeps the indicator alive during show_count, even if another thread
    // replaces it meanwhile.
    std::shared_ptr<BadgeIndicator> indicator;
    {
        std::scoped_lock lock(indicator_lock_);
        indicator = indicator_;
    }
    if (auto shown = indicator->show_count(count); !shown)
        diag_debug(tray_target, "트레이 뱃지 갱신 실패", {{"error", app_error_message(shown.error())}});
}

std::optional<TrayWorkspace> TrayUseCase::read_tray_workspace() const
{
    std::shared_lock lock(workspace_lock_);
    return workspace_;
}

void TrayUseCase::store_tray_workspace(std::optional<std::string> org, std::optional<std::string> project)
{
    // Prepared before the lock is taken, which leaves just a move under it. A missing or blank
    // text leaves this empty, and storing it then clears the former workspace.
    std::optional<TrayWorkspace> chosen;
    if (org && project && !is_blank(*org) && !is_blank(*project))
        chosen = TrayWorkspace{std::move(*org), std::move(*project)};
    std::unique_lock lock(workspace_lock_);
    workspace_ = std::move(chosen);
}

Result<std::optional<std::string>> TrayUseCase::current_account_id()
{
    auto account = TRY(current_account(*accounts_));
    // Nobody signed in is a success holding none, which callers can tell apart from a failed
    // account read.
    if (!account)
        return std::optional<std::string>{};
    return std::optional<std::string>(std::move(account->id));
}

std::uint32_t TrayUseCase::refresh_badge_count()
{
    auto const workspace = read_tray_workspace();
    if (!workspace) {
        update_badge_count(0);
        return 0;
    }
    // The lambda gives TRY a Result to return into, so failures end up in `counted` instead of
    // leaving this method, which returns a plain number.
    auto counted = [&]() -> Result<std::uint32_t> {
        auto const user_id = TRY(current_account_id());
        if (!user_id)
            return 0u;
        auto const pull_requests = TRY(pull_requests_->list_pull_requests(workspace->org, workspace->project,
                                                                          PrListFilter::assigned));
        return count_prs_awaiting_review(pull_requests, *user_id);
    }();
    if (!counted) {
        diag_debug(tray_target, "뱃지 카운트 갱신 실패 — 마지막 값 유지",
                   {{"error", app_error_message(counted.error())}});
        auto const last = last_badge_count();
        // nothing_shown is a marker, not a count, so a caller gets 0 when no count has been
        // recorded yet.
        return last == nothing_shown ? 0 : last;
    }
    update_badge_count(*counted);
    return *counted;
}

Result<SignedInTraySnapshot> TrayUseCase::load_tray_snapshot()
{
    auto const workspace = read_tray_workspace();
    if (!workspace) {
        update_badge_count(0);
        return SignedInTraySnapshot{};
    }
    // A failure here goes back to the caller and leaves the badge untouched.
    auto pull_requests = TRY(
        pull_requests_->list_pull_requests(workspace->org, workspace->project, PrListFilter::assigned));
    auto const user_id = TRY(current_account_id());
    // Counted before the list is cut: with 12 assigned and 8 awaiting a vote, the badge says 8
    // although five are listed.
    std::uint32_t const count = user_id ? count_prs_awaiting_review(pull_requests, *user_id) : 0;
    update_badge_count(count);

    // Sorting must come before the cut, so that the latest five remain. Equal creation times keep
    // the order of the listing.
    std::ranges::stable_sort(pull_requests, [](PullRequest const& left, PullRequest const& right) {
        return left.created_at > right.created_at;
    });
    if (pull_requests.size() > snapshot_list_limit)
        pull_requests.resize(snapshot_list_limit);

    // Builds are optional in the snapshot: if they cannot be listed, this stays empty and the pull
    // requests are still returned.
    std::vector<Build> failed;
    if (auto builds = builds_->list_builds(workspace->org, workspace->project, std::nullopt); !builds) {
        diag_debug(tray_target, "트레이 스냅샷: 빌드 조회 실패 — PR 섹션만 표시한다",
                   {{"error", app_error_message(builds.error())}});
    } else {
        for (auto& build : *builds) {
            // Takes the first five failures in the order the repository gave them; no sorting
            // happens here.
            if (failed.size() == snapshot_list_limit)
                break;
            if (build.result == BuildResult::failed)
                failed.push_back(std::move(build));
        }
    }
    SignedInTraySnapshot loaded;
    loaded.snapshot = TraySnapshot{workspace->org, workspace->project, count, std::move(pull_requests), std::move(failed)};
    loaded.user_id = user_id.value_or("");
    return loaded;
}

} // namespace brinkel
