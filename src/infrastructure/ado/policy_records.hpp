/*
 * Maps the policy service's evaluations of a pull request, from the list down to the policy's
 * type. get_completion_readiness parses the list and hands it to readiness_from_evaluations, so
 * the member defaults here decide how an answer with gaps is judged.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "infrastructure/ado/identity_records.hpp"
#include "support/json/record.hpp"

namespace brinkel::ado {

// The four members read of an evaluated policy's configuration.
struct PolicyConfiguration {
    // With this default, a configuration that does not say it blocks is skipped and cannot hold
    // back completion.
    bool is_blocking = false;
    bool is_enabled = true; // a configuration that does not say is enabled
    bool is_deleted = false;
    // Supplies the blocker's name; without it the blocker is still reported, but unnamed.
    std::optional<PolicyTypeRef> type;
};

// The evaluation of one branch policy for a pull request.
struct PolicyEvaluation {
    std::string status; // as sent
    // Kept optional so that a missing configuration can be told from a non-blocking one: the first
    // counts as an unknown blocker, the second is skipped.
    std::optional<PolicyConfiguration> configuration;
};

struct PolicyEvaluationList {
    std::vector<PolicyEvaluation> value;
};

} // namespace brinkel::ado

namespace brinkel::json {

template <>
struct RecordTraits<ado::PolicyConfiguration> {
    static constexpr std::string_view name = "PolicyConfiguration";
    static constexpr auto fields = std::tuple{
        field<&ado::PolicyConfiguration::is_blocking>("isBlocking", Presence::defaulted),
        field<&ado::PolicyConfiguration::is_enabled>("isEnabled", Presence::defaulted),
        field<&ado::PolicyConfiguration::is_deleted>("isDeleted", Presence::defaulted),
        field<&ado::PolicyConfiguration::type>("type", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::PolicyEvaluation> {
    static constexpr std::string_view name = "PolicyEvaluation";
    static constexpr auto fields = std::tuple{
        field<&ado::PolicyEvaluation::status>("status", Presence::defaulted),
        field<&ado::PolicyEvaluation::configuration>("configuration", Presence::defaulted),
    };
};

template <>
struct RecordTraits<ado::PolicyEvaluationList> {
    static constexpr std::string_view name = "PolicyEvaluationList";
    static constexpr auto fields = std::tuple{
        field<&ado::PolicyEvaluationList::value>("value", Presence::defaulted),
    };
};

} // namespace brinkel::json
