/*
 * Checks that SignedOutWorkItemRepository answers each listed operation with an ado_unauthorized
 * error instead of data. The operations can return different result types, so refusal_of reduces
 * each result to its error kind, and a table of named lambdas lets one loop call them all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/work_item_repository.hpp"

namespace brinkel {
namespace {

// None for an answer: the placeholder must never give one.
template <class T>
std::optional<AppErrorKind> refusal_of(Result<T> const& result)
{
    // An answer becomes an empty optional, which never equals an error kind, so the test reports a
    // mismatch instead of reading an error that is not there.
    if (result)
        return std::nullopt;
    return result.error().kind();
}

TEST(SignedOutWorkItemRepository, EveryOperationRefusesAsUnauthorized)
{
    SignedOutWorkItemRepository repository;
    RepositoryScopeDto const scope{"me", "org-1", "MyOrg", "Web"};
    ScopeProject const project{"p-1", "Web"};
    WorkItemRelationRef const relation{0, 5, 3};
    struct Operation {
        std::string name;
        std::function<std::optional<AppErrorKind>()> call;
    };
    // The lambdas capture the locals above by reference, which holds because they run only in the
    // loop below, while those locals are alive. The list is written by hand: a new operation on
    // the repository is covered only once a row for it is added here.
    std::vector<Operation> const operations{
        {"session_epoch", [&] { return refusal_of(repository.session_epoch("MyOrg")); }},
        {"check_session_epoch", [&] { return refusal_of(repository.check_session_epoch(0)); }},
        {"list_work_items", [&] { return refusal_of(repository.list_work_items(scope, WorkItemAssignmentScope::all)); }},
        {"refresh_work_items",
         [&] { return refusal_of(repository.refresh_work_items(scope, WorkItemAssignmentScope::assigned_to_me)); }},
        {"get_work_item", [&] { return refusal_of(repository.get_work_item(scope, 5)); }},
        {"list_work_item_comments", [&] { return refusal_of(repository.list_work_item_comments(scope, 5, "t")); }},
        {"list_work_item_updates", [&] { return refusal_of(repository.list_work_item_updates(scope, 5, 0)); }},
        {"update_work_item_state", [&] { return refusal_of(repository.update_work_item_state(scope, 5, 3, "Closed")); }},
        {"add_work_item_comment", [&] { return refusal_of(repository.add_work_item_comment(scope, 5, "x")); }},
        {"list_work_item_links", [&] { return refusal_of(repository.list_work_item_links(scope, project, 5, 3, 0)); }},
        {"preview_work_item_relation",
         [&] { return refusal_of(repository.preview_work_item_relation(scope, project, relation)); }},
        {"resolve_work_item_relation",
         [&] { return refusal_of(repository.resolve_work_item_relation(scope, project, relation)); }},
        {"get_work_item_relation_url",
         [&] { return refusal_of(repository.get_work_item_relation_url(scope, project, relation)); }},
    };
    for (auto const& operation : operations) {
        SCOPED_TRACE(operation.name);
        EXPECT_EQ(operation.call(), AppErrorKind::ado_unauthorized);
    }
}

} // namespace
} // namespace brinkel
