#pragma once

// The files ticked off as viewed in one pull request iteration.

#include <span>
#include <string>
#include <vector>

#include "domain/review_progress_rules.hpp"
#include "support/result.hpp"

namespace brinkel {

struct ViewedPaths {
    std::vector<std::string> paths;
    bool persisted = false; // whether the list is really stored

    bool operator==(ViewedPaths const&) const = default;
};

class ReviewProgressStore {
public:
    virtual ~ReviewProgressStore() = default;
    virtual Result<ViewedPaths> load_review_progress(ReviewProgressKey const& key) = 0;
    // The list replaces the iteration's earlier list entirely.
    virtual Result<ViewedPaths> save_review_progress(ReviewProgressKey const& key, std::span<std::string const> paths) = 0;
};

} // namespace brinkel
