/*
 * Reads the `id` of a lookup once its tag is known, from the members or elements that
 * `ValueReader<PrCreationLookupDto>` set aside. The runtime kind selects a template instance,
 * whose record is read by the general JSON reader, and failures come back as plain text for the
 * source to report.
 */
#include "application/commands/args/pr_creation_lookup.hpp"

#include <fmt/format.h>

#include "support/json/value_source.hpp"

namespace brinkel {

namespace {

// Both kinds hold the same field; the parameter exists to give each its own name in failures.
template <PrCreationLookupKind Kind>
struct LookupVariant {
    std::string id;
};

} // namespace

} // namespace brinkel

namespace brinkel::json {

// "struct " comes before the name in failures: "struct variant PrCreationLookupDto::Readiness".
template <PrCreationLookupKind Kind>
struct RecordTraits<LookupVariant<Kind>> {
    using R = LookupVariant<Kind>;
    static constexpr std::string_view name = Kind == PrCreationLookupKind::readiness
                                                 ? "variant PrCreationLookupDto::Readiness"
                                                 : "variant PrCreationLookupDto::Attempt";
    // `kind` was already taken out by the caller, so any key here besides `id` is an error.
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
    };
};

} // namespace brinkel::json

namespace brinkel {

namespace {

template <PrCreationLookupKind Kind>
std::expected<std::string, std::string> read_id(nlohmann::json const& fields)
{
    if (!fields.is_array()) {
        auto variant = json::read_json_value<LookupVariant<Kind>>(fields);
        if (!variant)
            return std::unexpected(std::move(variant).error().text);
        return std::move(variant->id);
    }
    // The variant takes one element; extra ones are counted only once it has read.
    nlohmann::json own = nlohmann::json::array();
    // For ["attempt"] nothing follows the tag, so `own` stays empty and the record reader words
    // the failure.
    if (!fields.empty())
        own.push_back(fields.front());
    auto variant = json::read_json_value<LookupVariant<Kind>>(own);
    if (!variant)
        return std::unexpected(std::move(variant).error().text);
    // ["attempt", "a", "b"] leaves two elements and fails with "invalid length 2"; an unreadable
    // first element is reported ahead of the length.
    if (fields.size() > 1)
        return std::unexpected(fmt::format("invalid length {}, expected 1 element in sequence", fields.size()));
    return std::move(variant->id);
}

} // namespace

std::expected<std::string, std::string> read_pr_creation_lookup_id(PrCreationLookupKind kind, nlohmann::json const& fields)
{
    switch (kind) {
    case PrCreationLookupKind::readiness:
        return read_id<PrCreationLookupKind::readiness>(fields);
    case PrCreationLookupKind::attempt:
        break;
    }
    // Standing after the switch, this gives every path a return value.
    return read_id<PrCreationLookupKind::attempt>(fields);
}

} // namespace brinkel
