/*
 * Builds a work item repository whose HTTP traffic goes through a scripted transport, along with
 * the JSON bodies and URLs its tests compare against. A test queues its answers first, calls the
 * repository, and then reads the recorded requests back by index. All answers go to the one
 * transport, so they must be queued in the order in which the repository will ask for them.
 */
#pragma once

// The Azure DevOps work item repository over a scripted transport, without a metadata
// cache, so every operation that needs the type states asks for them.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "infrastructure/ado/work_item_repo/ado_work_item_repository.hpp"
#include "tests/infrastructure/ado_pr/ado_pr_test_support.hpp"

namespace brinkel::ado::testing {

inline RepositoryScopeDto work_item_scope() { return {"me", "org-1", "MyOrg", "Web"}; }

// The id also sets the title, so id 7 gives "Item 7".
inline nlohmann::json work_item_json(std::uint32_t id, std::uint32_t rev, std::string state = "Active",
                                     std::string changed = "2024-05-01T10:00:00Z")
{
    return {{"id", id},
            {"rev", rev},
            {"fields",
             {{"System.Title", "Item " + std::to_string(id)},
              {"System.WorkItemType", "Task"},
              {"System.State", std::move(state)},
              {"System.ChangedDate", std::move(changed)},
              {"System.CreatedDate", "2024-04-01T09:00:00Z"},
              {"System.TeamProject", "Web"}}}};
}

// One type, Task, with New (Proposed), Active (InProgress) and Closed (Completed).
inline void answer_task_metadata(http::ScriptedTransport& transport)
{
    // Two responses are queued, the type list first and the states second, which covers one round
    // of metadata lookups.
    transport.push_response(200, nlohmann::json{{"value", {{{"name", "Task"}, {"color", "f6c760"}}}}}.dump());
    transport.push_response(200, nlohmann::json{{"value",
                                                 {{{"name", "New"}, {"color", "b2b2b2"}, {"category", "Proposed"}},
                                                  {{"name", "Active"}, {"color", "007acc"}, {"category", "InProgress"}},
                                                  {{"name", "Closed"}, {"color", "339933"}, {"category", "Completed"}}}}}
                                     .dump());
}

// The transport, sleeper and authorizer must stay declared above repo: members are initialised in
// declaration order, and repo's initialiser reads all three.
struct WorkItemRig {
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<FakeAuthorizer> authorizer = std::make_shared<FakeAuthorizer>();
    AdoWorkItemRepository repo{AdoClientConfig{transport, sleeper, 3}, authorizer, nullptr};
    RepositoryScopeDto scope = work_item_scope();

    void answer(nlohmann::json const& body, std::uint16_t status = 200) { transport->push_response(status, body.dump()); }
    void answer_status(std::uint16_t status) { transport->push_response(status, "{}"); }
    void answer_metadata() { answer_task_metadata(*transport); }
    std::vector<http::HttpRequest> requests() const { return transport->requests(); }
    std::string url(std::size_t index) const { return transport->requests().at(index).url; }
    nlohmann::json body(std::size_t index) const
    {
        // Throws std::out_of_range if there were too few requests, and std::bad_variant_access if
        // the request carried no JSON body.
        return std::get<http::JsonBody>(transport->requests().at(index).body).value;
    }
};

// Repeats the "MyOrg" and "Web" of work_item_scope(), so the two must change together.
inline std::string project_api(std::string const& rest) { return org_base() + "MyOrg/Web/_apis/wit/" + rest; }

} // namespace brinkel::ado::testing
