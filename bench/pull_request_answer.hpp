#pragma once

#include <string>

namespace brinkel::bench {

// A generated answer of the pull request list request: `count` pull requests with the
// field sizes a busy project shows (descriptions, three reviewers, links the reader skips).
std::string generate_pull_request_list_answer(int count);

} // namespace brinkel::bench
