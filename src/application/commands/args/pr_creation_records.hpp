#pragma once

// Argument records of the pull request creation commands. The readiness and attempt
// identifiers were made by earlier creation commands and come back unchanged.

#include <string>

#include "domain/repository_scope_dto.hpp"
#include "support/json/record.hpp"

namespace brinkel {

struct PrCreationTargetDto {
    RepositoryScopeDto scope;
    std::string repo_id;
    std::string source_ref; // ref names as the branch search gave them
    std::string target_ref;

    bool operator==(PrCreationTargetDto const&) const = default;
};

struct CreatePrInputDto {
    std::string readiness_id;
    std::string title;
    std::string description; // required, even when empty

    bool operator==(CreatePrInputDto const&) const = default;
};

} // namespace brinkel

namespace brinkel::json {

template <>
struct RecordTraits<PrCreationTargetDto> {
    using R = PrCreationTargetDto;
    static constexpr std::string_view name = "PrCreationTargetDto";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::scope>("scope", Presence::required),
        field<&R::repo_id>("repoId", Presence::required),
        field<&R::source_ref>("sourceRef", Presence::required),
        field<&R::target_ref>("targetRef", Presence::required),
    };
};

template <>
struct RecordTraits<CreatePrInputDto> {
    using R = CreatePrInputDto;
    static constexpr std::string_view name = "CreatePrInputDto";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::readiness_id>("readinessId", Presence::required),
        field<&R::title>("title", Presence::required),
        field<&R::description>("description", Presence::required),
    };
};

} // namespace brinkel::json
