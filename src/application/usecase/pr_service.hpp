#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/current_account_reader.hpp"
#include "domain/pr_list_reader.hpp"
#include "support/result.hpp"
#include "support/utc_instant.hpp"
#include "support/wall_clock.hpp"

namespace brinkel {

// A list together with the signed-in user's id, which decides what awaits their vote.
struct SignedInPullRequests {
    std::unique_ptr<PullRequestListing const> pull_requests;
    std::string user_id;
};

struct PrSidebarCounts {
    std::uint32_t total_active = 0;
    std::uint32_t awaiting_my_vote = 0;
    UtcInstant counted_at{};
};

// The pull request list use cases over the cache-backed repository. Arguments are checked in
// a fixed order and, once they pass, handed on exactly as received.
class PrService {
public:
    PrService(std::shared_ptr<PrListReader> repository, std::shared_ptr<CurrentAccountReader> accounts,
              std::shared_ptr<WallClock const> clock);

    PrListReader& repository() const { return *repository_; }
    CurrentAccountReader& accounts() const { return *accounts_; }

    // The list is read before the account, so a cached list still answers ADO_UNAUTHORIZED
    // once nobody is signed in.
    Result<SignedInPullRequests> list_pull_requests(std::string_view org, std::string_view project, PrListFilter filter);
    // Drops the stored list of that filter and lists anew.
    Result<SignedInPullRequests> refresh_pull_requests(std::string_view org, std::string_view project,
                                                       PrListFilter filter);
    // Over the same stored list as "all active": the account is asked first.
    Result<PrSidebarCounts> sidebar_summary(std::string_view org, std::string_view project);

private:
    Result<std::string> signed_in_user_id();
    // Checks the scope, fetches, then learns who is signed in, for the list and its refresh.
    Result<SignedInPullRequests> fetch_for_user(
        std::string_view org, std::string_view project,
        std::function<Result<std::unique_ptr<PullRequestListing const>>()> const& fetch);

    std::shared_ptr<PrListReader> repository_;
    std::shared_ptr<CurrentAccountReader> accounts_;
    std::shared_ptr<WallClock const> clock_;
};

// Without a clock the system's is used.
std::shared_ptr<PrService> new_pr_service(std::shared_ptr<PrListReader> repository,
                                          std::shared_ptr<CurrentAccountReader> accounts,
                                          std::shared_ptr<WallClock const> clock = nullptr);

// A returning user's first screen shows the saved project's three lists, each asked as soon as
// the page runs: reads them before that, each through `run` (side by side), so that the page's
// reads find them stored, or wait for the one already out instead of asking again.
void read_lists_ahead(std::shared_ptr<PrService> const& service, std::string const& org, std::string const& project,
                      std::function<void(std::function<void()>)> const& run);

} // namespace brinkel
