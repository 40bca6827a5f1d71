#pragma once

// What the pull request creation flow reads from and sends to Azure DevOps.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "domain/repository_scope_dto.hpp"
#include "domain/catalog_records.hpp"
#include "support/app_error.hpp"

namespace brinkel {

// The repository as read under one sign-in; handed back to every later step. It holds no
// authorisation: each request takes a fresh one.
struct PrCreationContext {
    RepositoryScopeDto scope;
    // Its id normalised, its project id the scope's; no web or clone address.
    CatalogRepository repository;
    std::uint64_t session_generation = 0;

    bool operator==(PrCreationContext const&) const = default;
};

struct PrCreationBranch {
    std::string ref_name;  // "refs/heads/" and at least one byte
    std::string commit_id; // in the letter case the server sent
    bool is_default = false;
    bool is_locked = false;

    bool operator==(PrCreationBranch const&) const = default;
};

// One page of a branch search.
struct PrCreationBranchPage {
    std::vector<PrCreationBranch> branches;
    std::optional<std::string> continuation_token; // none on the last page

    bool operator==(PrCreationBranchPage const&) const = default;
};

// A pull request found or created.
struct PrCreationPrRef {
    std::string repo_id; // the context's, normalised
    std::string repo_name;
    std::string project_id; // the scope's
    std::string project_name;
    std::uint32_t pr_id = 0; // never 0

    bool operator==(PrCreationPrRef const&) const = default;
};

struct PrCreationRequest {
    std::string source_ref_name;
    std::string target_ref_name;
    std::string title;       // already checked by the caller
    std::string description; // may be empty

    bool operator==(PrCreationRequest const&) const = default;
};

// Nothing was sent: building or authorising the request failed.
struct PrCreationNotSent {
    AppError error;
    bool operator==(PrCreationNotSent const&) const = default;
};
// The server refused.
struct PrCreationRejected {
    AppError error;
    bool operator==(PrCreationRejected const&) const = default;
};
// Sent, but the answer does not tell whether the pull request exists.
struct PrCreationUnknown {
    bool operator==(PrCreationUnknown const&) const = default;
};
struct PrCreationCreated {
    PrCreationPrRef pr;
    bool operator==(PrCreationCreated const&) const = default;
};

using PrCreationOutcome = std::variant<PrCreationNotSent, PrCreationRejected, PrCreationUnknown, PrCreationCreated>;

} // namespace brinkel
