#pragma once

#include "domain/pr_batch_approver.hpp"
#include "domain/pr_cache_invalidator.hpp"
#include "domain/pr_completer.hpp"
#include "domain/pr_detail_reader.hpp"
#include "domain/pr_list_reader.hpp"
#include "domain/pr_review_writer.hpp"

namespace brinkel {

// The one way to pull request data: every role together, for the implementations and
// whoever wires them. A use case takes only the role it needs. One object serves every
// command task at once, so implementations are safe to call from several threads, each
// operation concurrently with any other. Texts are borrowed for the call.
class PrRepository : public PrListReader,
                     public PrDetailReader,
                     public PrReviewWriter,
                     public PrCompleter,
                     public PrBatchApprover,
                     public PrCacheInvalidator {
public:
    ~PrRepository() override = default;
};

} // namespace brinkel
