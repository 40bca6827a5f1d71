#pragma once

#include <nlohmann/json.hpp>

namespace brinkel::fake_ado {

// A review as a pull request of a web shop would have it: two iterations; files in
// folders, two edited (lines added and deleted), one added and one deleted; an active
// thread with a reply and a resolved one; two required policies that passed.
nlohmann::json default_review(nlohmann::json const& pull_request);

} // namespace brinkel::fake_ado
