#pragma once

// The domain pull request read and written in the cache row's own form, so a stored list
// decodes straight into the records the services use, without a row copy in between.

#include <cstdint>

#include "domain/pull_request.hpp"
#include "infrastructure/cache/pull_request_rows.hpp"
#include "support/json/record.hpp"
#include "support/json/writer.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

// The row keeps the creation time as epoch milliseconds.
struct EpochMillisField {
    template <class Source>
    static bool read(Source& source, UtcInstant& out)
    {
        std::int64_t millis = 0;
        if (!json::ValueReader<std::int64_t>::read(source, millis))
            return false;
        out = utc_instant_from_epoch_millis(millis);
        return true;
    }

    static void write(json::Writer& out, UtcInstant value)
    {
        json::ValueWriter<std::int64_t>::write(out, epoch_millis_from_utc_instant(value));
    }
};

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<PrReviewer> {
    static constexpr std::string_view name = "ReviewerRec";
    static constexpr auto fields = cache::reviewer_row_fields<PrReviewer>();
};

template <>
struct RecordTraits<PullRequest> {
    static constexpr std::string_view name = "PullRequestRec";
    static constexpr auto fields =
        cache::pull_request_row_fields<PullRequest, &PullRequest::created_at, cache::EpochMillisField>();
};

} // namespace brinkel::json
