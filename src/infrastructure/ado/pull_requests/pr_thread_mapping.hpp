#pragma once

#include <span>
#include <vector>

#include "domain/pr_thread.hpp"
#include "infrastructure/ado/thread_records.hpp"

namespace brinkel::ado {

inline constexpr std::size_t max_threads = 500;
inline constexpr std::size_t max_comments_per_thread = 500;
inline constexpr std::size_t max_comment_characters = 20'000;

// The first 500 entries (those with id 0 count, then go), newest activity first; each
// thread's first 500 comments the same way, ascending by id, texts cut to 20,000 characters.
std::vector<PrThread> pr_threads_from_entries(std::span<ThreadEntry const> entries);

} // namespace brinkel::ado
