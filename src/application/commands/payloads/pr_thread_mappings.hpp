#pragma once

#include "application/commands/payloads/pr_thread_payloads.hpp"
#include "domain/pr_thread.hpp"

namespace brinkel::commands {

PrThreadCommentDto pr_thread_comment_dto_from_comment(PrThreadComment const& comment);

// Every comment is listed, deleted ones too. The root, which a reply attaches to, is the
// first top-level text comment that is not deleted; only an active thread with a root
// takes replies.
PrThreadDto pr_thread_dto_from_thread(PrThread const& thread);

} // namespace brinkel::commands
