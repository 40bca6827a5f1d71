// The work item part of the fake: types and states, WIQL, batch reads, one item, its
// updates and comments, new comments and the state change with its revision test.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "support/rfc3339.hpp"
#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/fake_ado/fake_lookup.hpp"

namespace brinkel::fake_ado {
namespace {

// The organisation, then the project.
constexpr char const* wit_route = R"(/([^/_][^/]*)/([^/]+)/_apis/wit)";

std::string now_text()
{
    return format_rfc3339_utc(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

nlohmann::json* find_item(nlohmann::json& items, std::uint64_t id)
{
    for (auto& item : items)
        if (item.value("id", std::uint64_t{0}) == id)
            return &item;
    return nullptr;
}

// The item as the service answers it: no test-only keys, relations only when asked.
nlohmann::json served_item(nlohmann::json item, bool with_relations)
{
    item.erase("comments");
    item.erase("updates");
    if (!with_relations)
        item.erase("relations");
    return item;
}

std::uint64_t number_at(httplib::Request const& request, std::size_t index)
{
    return std::stoull(std::string(request.matches[index]));
}

} // namespace

nlohmann::json& FakeAdoServer::work_items_locked()
{
    if (!work_items_) {
        auto const configured = fixture_.extra.value("workItems", nlohmann::json::object());
        work_items_ = nlohmann::json{{"types", configured.value("types", nlohmann::json::array())},
                                     {"items", configured.value("items", nlohmann::json::array())}};
    }
    return *work_items_;
}

void FakeAdoServer::add_work_item_routes()
{
    std::string const wit = wit_route;
    // Checks the version and the organisation's authorisation, then answers under the lock.
    auto const serve = [this](httplib::Request const& request, httplib::Response& response, bool preview,
                              auto&& answer) {
        std::string const version = request.get_param_value("api-version");
        if (version != (preview ? "7.1-preview.4" : "7.1") || !authorized(request, std::string(request.matches[1])))
            return refuse(response);
        std::lock_guard lock(mutex_);
        if (!find_project(fixture_, std::string(request.matches[1]), std::string(request.matches[2])))
            return answer_not_found(response, "project");
        answer(work_items_locked());
    };

    server_.Get(wit + "/workitemtypes", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            nlohmann::json value = nlohmann::json::array();
            for (auto const& type : data["types"])
                value.push_back({{"name", type["name"]}, {"color", type.value("color", "")}});
            answer_json(response, {{"count", value.size()}, {"value", value}});
        });
    });
    server_.Get(wit + "/workitemtypes/([^/]+)/states", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            for (auto const& type : data["types"])
                if (type["name"] == std::string(request.matches[3]))
                    return answer_json(response, {{"value", type.value("states", nlohmann::json::array())}});
            answer_not_found(response, "work item type");
        });
    });
    server_.Post(wit + "/wiql", [this, serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            auto const body = nlohmann::json::parse(request.body, nullptr, false);
            std::string const query = body.is_object() ? body.value("query", "") : "";
            std::vector<nlohmann::json const*> found;
            for (auto const& item : data["items"]) {
                auto const& fields = item["fields"];
                std::string const state = fields.value("System.State", "");
                if (query.find("'" + state + "'") == std::string::npos)
                    continue;
                auto const assignee = fields.value("System.AssignedTo", nlohmann::json());
                if (query.find("= @Me") != std::string::npos &&
                    (!assignee.is_object() || assignee.value("id", "") != fixture_.profile.id))
                    continue;
                if (query.find("[System.AssignedTo] = ''") != std::string::npos && assignee.is_object())
                    continue;
                found.push_back(&item);
            }
            std::ranges::stable_sort(found, [](auto const* a, auto const* b) {
                return (*a)["fields"].value("System.ChangedDate", "") > (*b)["fields"].value("System.ChangedDate", "");
            });
            nlohmann::json ids = nlohmann::json::array();
            for (auto const* item : found)
                ids.push_back({{"id", (*item)["id"]}});
            answer_json(response, {{"workItems", ids}});
        });
    });
    server_.Post(wit + "/workitemsbatch", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            auto const body = nlohmann::json::parse(request.body, nullptr, false);
            nlohmann::json value = nlohmann::json::array();
            for (auto const& id : body.value("ids", nlohmann::json::array()))
                if (auto* item = find_item(data["items"], id.get<std::uint64_t>()))
                    value.push_back(served_item(*item, false));
            answer_json(response, {{"count", value.size()}, {"value", value}});
        });
    });
    server_.Get(wit + R"(/workitems/(\d+))", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            auto* item = find_item(data["items"], number_at(request, 3));
            if (!item)
                return answer_not_found(response, "work item");
            answer_json(response, served_item(*item, request.get_param_value("$expand") == "Relations"));
        });
    });
    server_.Patch(wit + R"(/workitems/(\d+))", [this, serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            auto* item = find_item(data["items"], number_at(request, 3));
            if (!item)
                return answer_not_found(response, "work item");
            auto const patch = nlohmann::json::parse(request.body, nullptr, false);
            if (request.get_header_value("Content-Type") != "application/json-patch+json" || !patch.is_array() ||
                patch.size() != 2 || patch[0].value("op", "") != "test" || patch[1].value("path", "") != "/fields/System.State")
                return answer_json(response, {{"message", "expected a revision test and a state"}}, 400);
            bool const conflict = work_item_conflicts_.erase((*item)["id"].get<std::uint64_t>()) > 0;
            if (conflict || patch[0]["value"] != (*item)["rev"])
                return answer_json(response, {{"message", "the work item has changed"}}, 409);
            std::string const old_state = (*item)["fields"].value("System.State", "");
            (*item)["rev"] = (*item)["rev"].get<std::uint64_t>() + 1;
            (*item)["fields"]["System.State"] = patch[1]["value"];
            (*item)["fields"]["System.ChangedDate"] = now_text();
            auto& updates = (*item)["updates"];
            if (!updates.is_array())
                updates = nlohmann::json::array();
            updates.push_back({{"id", updates.size() + 1},
                               {"revisedBy", {{"displayName", fixture_.profile.display_name}}},
                               {"revisedDate", now_text()},
                               {"fields", {{"System.State", {{"oldValue", old_state}, {"newValue", patch[1]["value"]}}}}}});
            answer_json(response, served_item(*item, false));
        });
    });
    server_.Get(wit + R"(/workItems/(\d+)/updates)", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            auto* item = find_item(data["items"], number_at(request, 3));
            if (!item)
                return answer_not_found(response, "work item");
            auto const updates = item->value("updates", nlohmann::json::array());
            std::size_t const skip = std::stoul(request.get_param_value("$skip").empty() ? "0" : request.get_param_value("$skip"));
            std::size_t const top = std::stoul(request.get_param_value("$top").empty() ? "200" : request.get_param_value("$top"));
            nlohmann::json value = nlohmann::json::array();
            for (std::size_t i = skip; i < updates.size() && value.size() < top; ++i)
                value.push_back(updates[i]);
            answer_json(response, {{"count", value.size()}, {"value", value}});
        });
    });
    server_.Get(wit + R"(/workItems/(\d+)/comments)", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, true, [&](nlohmann::json& data) {
            auto* item = find_item(data["items"], number_at(request, 3));
            if (!item)
                return answer_not_found(response, "work item");
            auto comments = item->value("comments", nlohmann::json::array());
            std::ranges::reverse(comments); // newest first
            std::string const token = request.get_param_value("continuationToken");
            std::size_t const start = token.empty() ? 0 : std::stoul(token);
            std::size_t const top = std::stoul(request.get_param_value("$top"));
            nlohmann::json page = nlohmann::json::array();
            for (std::size_t i = start; i < comments.size() && page.size() < top; ++i)
                page.push_back(comments[i]);
            nlohmann::json body{{"count", page.size()}, {"comments", page}};
            if (start + top < comments.size())
                body["continuationToken"] = std::to_string(start + top);
            answer_json(response, body);
        });
    });
    server_.Post(wit + R"(/workItems/(\d+)/comments)", [this, serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, true, [&](nlohmann::json& data) {
            auto* item = find_item(data["items"], number_at(request, 3));
            if (!item)
                return answer_not_found(response, "work item");
            auto const body = nlohmann::json::parse(request.body, nullptr, false);
            if (!body.is_object() || body.size() != 1 || !body.value("text", nlohmann::json()).is_string())
                return answer_json(response, {{"message", "expected only a text"}}, 400);
            auto& comments = (*item)["comments"];
            if (!comments.is_array())
                comments = nlohmann::json::array();
            nlohmann::json comment{{"id", 1000 + comments.size()},
                                   {"text", body["text"]},
                                   {"createdBy", {{"displayName", fixture_.profile.display_name}}},
                                   {"createdDate", now_text()}};
            comments.push_back(comment);
            answer_json(response, comment);
        });
    });
    server_.Post("/_fake/work-item-conflicts", [this](httplib::Request const& request, httplib::Response& response) {
        if (request.remote_addr != "127.0.0.1") {
            response.status = 403;
            return;
        }
        auto const body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.value("id", nlohmann::json()).is_number_unsigned())
            return answer_json(response, {{"message", "name the id"}}, 400);
        std::lock_guard lock(mutex_);
        if (body.value("conflict", true))
            work_item_conflicts_.insert(body["id"].get<std::uint64_t>());
        else
            work_item_conflicts_.erase(body["id"].get<std::uint64_t>());
        response.status = 204;
    });
}

} // namespace brinkel::fake_ado
