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

// The WIQL route sorts System.ChangedDate as text. That gives the order in time as long as the
// fixture's dates and the ones made here share one UTC layout.
std::string now_text()
{
    return format_rfc3339_utc(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

// Returns a pointer into the stored array, so a route that writes through it changes the server's
// data. Use it only while the lock is held and the array is not resized. The first match wins, and
// an item without an id counts as id 0. An unknown id gives nullptr, which the routes answer with
// not found or, in the batch, with null or nothing.
nlohmann::json* find_item(nlohmann::json& items, std::uint64_t id)
{
    for (auto& item : items)
        if (item.value("id", std::uint64_t{0}) == id)
            return &item;
    return nullptr;
}

// Shapes of the service's answers, as its published examples show them: links beside the
// data, the current revision's end dated 9999-01-01, comments named by commentId with a
// version, and an item the batch cannot return answered as null.
constexpr char const* open_end = "9999-01-01T00:00:00Z";

// The address is plain data in the answers and does not point at the fake, so a test client should
// build its requests from its own endpoint.
std::string item_url(std::uint64_t id) { return "https://dev.azure.com/fabrikam/_apis/wit/workItems/" + std::to_string(id); }

// An update's revisedDate is when its revision ended: the next update's date, and for the
// last one no end yet. The stored updates carry the time each change was made.
nlohmann::json served_updates(nlohmann::json const& stored, std::uint64_t item_id)
{
    nlohmann::json served = nlohmann::json::array();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        nlohmann::json update = stored[i];
        std::string const made = update.value("revisedDate", "");
        // Two updates made at 10:00 and 11:00 are served with the ends 11:00 and open_end. The
        // next date is read from the stored list, which still has the times of the changes; the
        // copy in hand is the one that gets overwritten.
        std::string const ended = i + 1 < stored.size() ? stored[i + 1].value("revisedDate", "") : open_end;
        update["revisedDate"] = ended;
        update["workItemId"] = item_id;
        // Updates that lack a rev or an id are numbered by position, from 1. Those added by the
        // state change route have no rev and rely on this.
        update["rev"] = update.value("rev", i + 1);
        update["url"] = item_url(item_id) + "/updates/" + std::to_string(update.value("id", i + 1));
        // The reference points into update, so the fields must be finished before update is moved
        // into the result. A missing key is created as null here and then turned into an object.
        auto& fields = update["fields"];
        if (!fields.is_object())
            fields = nlohmann::json::object();
        // The time of the change becomes the old value of the revision's end. An update stored
        // without a date gets no oldValue at all, not an empty one.
        nlohmann::json revised{{"newValue", ended}};
        if (!made.empty())
            revised["oldValue"] = made;
        fields["System.RevisedDate"] = revised;
        fields["System.Rev"] = {{"newValue", update["rev"]}};
        served.push_back(std::move(update));
    }
    return served;
}

// Works on a copy: the stored comment keeps its id key and can be served again. A comment that
// already has a commentId passes through with it, and one without a version gets 1. The modified
// fields repeat the creation, since no route here edits a comment.
nlohmann::json served_comment(nlohmann::json comment, std::uint64_t item_id)
{
    if (comment.contains("id")) {
        comment["commentId"] = comment["id"];
        comment.erase("id");
    }
    comment["workItemId"] = item_id;
    comment["version"] = comment.value("version", 1);
    comment["isDeleted"] = false;
    comment["modifiedBy"] = comment.value("createdBy", nlohmann::json::object());
    comment["modifiedDate"] = comment.value("createdDate", "");
    comment["url"] = item_url(item_id) + "/comments/" + std::to_string(comment.value("commentId", 0));
    return comment;
}

// The item as the service answers it: no test-only keys, relations only when asked.
nlohmann::json served_item(nlohmann::json item, bool with_relations)
{
    // The item was passed by value, so these keys vanish from the answer while the stored item
    // keeps its comments and updates for their own routes.
    item.erase("comments");
    item.erase("updates");
    if (!with_relations)
        item.erase("relations");
    auto& fields = item["fields"];
    // Both fields are filled from the top level of the item. The state change raises only the
    // top-level rev, and copying it here keeps the two equal in the answers.
    fields["System.Id"] = item["id"];
    fields["System.Rev"] = item["rev"];
    fields["System.RevisedDate"] = open_end;
    // The service sends an item's empty fields as null or leaves them out.
    if (!fields.contains("System.AssignedTo"))
        fields["System.AssignedTo"] = nullptr;
    item["url"] = item_url(item["id"].get<std::uint64_t>());
    return item;
}

// Groups 1 and 2 are the organisation and the project from wit_route, so a route's own first group
// has index 3. The callers' patterns admit digits only; a number too large for 64 bits makes
// stoull throw.
std::uint64_t number_at(httplib::Request const& request, std::size_t index)
{
    return std::stoull(std::string(request.matches[index]));
}

} // namespace

// The caller must hold mutex_ and keep it for as long as it uses the reference. The first call
// copies types and items out of the fixture; later calls return the same data, so changes made by
// requests last while the fixture stays as it was. Missing keys become empty arrays, which lets
// the routes loop without a check.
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
    // A std::string, so that the route patterns below can be joined to it with a plus sign; two
    // character pointers cannot be added.
    std::string const wit = wit_route;
    // Checks the version and the organisation's authorisation, then answers under the lock.
    auto const serve = [this](httplib::Request const& request, httplib::Response& response, bool preview,
                              auto&& answer) {
        // The comment routes pass preview as true and need 7.1-preview.4, the others 7.1. A
        // request without the parameter yields an empty string and is refused too.
        std::string const version = request.get_param_value("api-version");
        if (version != (preview ? "7.1-preview.4" : "7.1") || !authorized(request, std::string(request.matches[1])))
            return refuse(response);
        // Held until the answer is written. This keeps pointers from find_item valid and makes the
        // revision test and the change that follows it one step for other requests.
        std::lock_guard lock(mutex_);
        if (!find_project(fixture_, std::string(request.matches[1]), std::string(request.matches[2])))
            return answer_not_found(response, "project");
        answer(work_items_locked());
    };

    // The handlers take serve by value, because they run long after this function has returned.
    // The inner lambda may capture by reference, as serve calls it before the handler ends.
    server_.Get(wit + "/workitemtypes", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            nlohmann::json value = nlohmann::json::array();
            for (auto const& type : data["types"]) {
                // Every configured type must have a name, since it is read without a fallback. The
                // reference name is built from it: Bug becomes Microsoft.VSTS.WorkItemTypes.Bug.
                std::string const name = type["name"];
                value.push_back({{"name", name},
                                 {"referenceName", "Microsoft.VSTS.WorkItemTypes." + name},
                                 {"description", nullptr},
                                 {"color", type.value("color", "")},
                                 {"icon", {{"id", "icon_clipboard"}, {"url", "https://dev.azure.com/_apis/wit/workItemIcons/icon_clipboard"}}},
                                 {"isDisabled", false},
                                 {"url", "https://dev.azure.com/fabrikam/_apis/wit/workItemTypes/" + name}});
            }
            answer_json(response, {{"count", value.size()}, {"value", value}});
        });
    });
    server_.Get(wit + "/workitemtypes/([^/]+)/states", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            // The name must match exactly, including case. A known type without states answers
            // with a count of 0; only an unknown type is not found.
            for (auto const& type : data["types"])
                if (type["name"] == std::string(request.matches[3]))
                {
                    auto const states = type.value("states", nlohmann::json::array());
                    return answer_json(response, {{"count", states.size()}, {"value", states}});
                }
            answer_not_found(response, "work item type");
        });
    });
    server_.Post(wit + "/wiql", [this, serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            // With exceptions turned off, bad JSON gives a discarded value that is not an object.
            // The query is then empty, no state is found in it, and the answer is an empty list
            // and not an error.
            auto const body = nlohmann::json::parse(request.body, nullptr, false);
            std::string const query = body.is_object() ? body.value("query", "") : "";
            // Pointers avoid copying whole items and stay valid because nothing changes the array
            // under the lock.
            std::vector<nlohmann::json const*> found;
            for (auto const& item : data["items"]) {
                auto const& fields = item["fields"];
                std::string const state = fields.value("System.State", "");
                // The query is searched as text, not parsed. One that contains 'New' and 'Active'
                // keeps items in these states and drops a Closed one. The quotes belong to the
                // search, so Active is not found inside 'Inactive'.
                if (query.find("'" + state + "'") == std::string::npos)
                    continue;
                auto const assignee = fields.value("System.AssignedTo", nlohmann::json());
                // The macro stands for the fixture's profile, compared by id. An unassigned item
                // has no object here and is dropped as well.
                if (query.find("= @Me") != std::string::npos &&
                    (!assignee.is_object() || assignee.value("id", "") != fixture_.profile.id))
                    continue;
                if (query.find("[System.AssignedTo] = ''") != std::string::npos && assignee.is_object())
                    continue;
                found.push_back(&item);
            }
            // Newest first by comparing the date texts. Items with equal dates keep their stored
            // order, and those without a date come last.
            std::ranges::stable_sort(found, [](auto const* a, auto const* b) {
                return (*a)["fields"].value("System.ChangedDate", "") > (*b)["fields"].value("System.ChangedDate", "");
            });
            // The answer carries ids and addresses without fields; a client reads the fields
            // through the batch or the single item route.
            nlohmann::json ids = nlohmann::json::array();
            for (auto const* item : found)
                ids.push_back({{"id", (*item)["id"]}, {"url", item_url((*item)["id"].get<std::uint64_t>())}});
            answer_json(response, {{"queryType", "flat"},
                                   {"queryResultType", "workItem"},
                                   {"asOf", now_text()},
                                   {"columns", {{{"referenceName", "System.Id"}, {"name", "ID"}}}},
                                   {"sortColumns", {{{"field", {{"referenceName", "System.ChangedDate"}}}, {"descending", true}}}},
                                   {"workItems", ids}});
        });
    });
    server_.Post(wit + "/workitemsbatch", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            auto const body = nlohmann::json::parse(request.body, nullptr, false);
            nlohmann::json value = nlohmann::json::array();
            // Under errorPolicy Omit an item the service cannot return is answered as null.
            for (auto const& id : body.value("ids", nlohmann::json::array())) {
                // Items come back in the order of the ids asked for, and without relations. With 5
                // and 6 stored, the ids 5, 99, 6 give three entries under Omit, the middle one
                // null, and two entries otherwise. The count includes the nulls.
                if (auto* item = find_item(data["items"], id.get<std::uint64_t>()))
                    value.push_back(served_item(*item, false));
                else if (body.value("errorPolicy", "") == "Omit")
                    value.push_back(nullptr);
            }
            answer_json(response, {{"count", value.size()}, {"value", value}});
        });
    });
    server_.Get(wit + R"(/workitems/(\d+))", [serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            auto* item = find_item(data["items"], number_at(request, 3));
            if (!item)
                return answer_not_found(response, "work item");
            // Relations are sent for exactly this value; another one, such as All, leaves them
            // out.
            answer_json(response, served_item(*item, request.get_param_value("$expand") == "Relations"));
        });
    });
    server_.Patch(wit + R"(/workitems/(\d+))", [this, serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, false, [&](nlohmann::json& data) {
            auto* item = find_item(data["items"], number_at(request, 3));
            if (!item)
                return answer_not_found(response, "work item");
            auto const patch = nlohmann::json::parse(request.body, nullptr, false);
            // Expects two operations in this order: a test with the revision in its value, then
            // the new state. The array and its size are checked before the entries are read,
            // because indexing past the end is not allowed.
            if (request.get_header_value("Content-Type") != "application/json-patch+json" || !patch.is_array() ||
                patch.size() != 2 || patch[0].value("op", "") != "test" || patch[1].value("path", "") != "/fields/System.State")
                return answer_json(response, {{"message", "expected a revision test and a state"}}, 400);
            // Erasing consumes a conflict set through the switch route: one request gets 409 and
            // the next is judged by its revision alone. This comes after the format check, so a
            // malformed request does not use the conflict up.
            bool const conflict = work_item_conflicts_.erase((*item)["id"].get<std::uint64_t>()) > 0;
            // With the item at rev 3, a patch testing 3 passes and raises it to 4; a second patch
            // still testing 3 gets 409. Nothing has been changed at this point, so a refused
            // request leaves the item as it was.
            if (conflict || patch[0]["value"] != (*item)["rev"])
                return answer_json(response, {{"message", "the work item has changed"}}, 409);
            // Read before the state is overwritten, because the update added below needs it as
            // oldValue.
            std::string const old_state = (*item)["fields"].value("System.State", "");
            (*item)["rev"] = (*item)["rev"].get<std::uint64_t>() + 1;
            (*item)["fields"]["System.State"] = patch[1]["value"];
            (*item)["fields"]["System.ChangedDate"] = now_text();
            auto& updates = (*item)["updates"];
            if (!updates.is_array())
                updates = nlohmann::json::array();
            // The size is taken before the push, so the first update gets id 1. The date stored is
            // the time of the change; served_updates later turns it into the end of the previous
            // revision.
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
            // The whole list is converted before it is cut into pages. The last update on a page
            // takes its end from the next one, which may be on the following page.
            auto const updates = served_updates(item->value("updates", nlohmann::json::array()), (*item)["id"].get<std::uint64_t>());
            std::size_t const skip = std::stoul(request.get_param_value("$skip").empty() ? "0" : request.get_param_value("$skip"));
            std::size_t const top = std::stoul(request.get_param_value("$top").empty() ? "200" : request.get_param_value("$top"));
            nlohmann::json value = nlohmann::json::array();
            // With 250 updates, a $skip of 200 and no $top, this returns the last 50. A $skip past
            // the end gives an empty page, which tells a client to stop. The count in the answer
            // is that of the page, not of the whole list.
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
            // A copy, so reversing it leaves the stored order alone, where new comments are
            // appended at the end.
            auto comments = item->value("comments", nlohmann::json::array());
            std::ranges::reverse(comments); // newest first
            std::string const token = request.get_param_value("continuationToken");
            std::size_t const start = token.empty() ? 0 : std::stoul(token);
            // The parameter has no default here, unlike in the updates route: without it stoul
            // throws on the empty text.
            std::size_t const top = std::stoul(request.get_param_value("$top"));
            nlohmann::json page = nlohmann::json::array();
            for (std::size_t i = start; i < comments.size() && page.size() < top; ++i)
                page.push_back(served_comment(comments[i], (*item)["id"].get<std::uint64_t>()));
            nlohmann::json body{{"totalCount", comments.size()}, {"count", page.size()}, {"comments", page}};
            // The token is the index of the next comment in the newest-first list. Five comments
            // with a $top of 2 give pages starting at 0, 2 and 4; on the last one 4 + 2 is not
            // below 5, so no token is sent and the client knows it is done.
            if (start + top < comments.size()) {
                body["continuationToken"] = std::to_string(start + top);
                body["nextPage"] = item_url((*item)["id"].get<std::uint64_t>())
                                   + "/comments?continuationToken=" + std::to_string(start + top);
            }
            answer_json(response, body);
        });
    });
    server_.Post(wit + R"(/workItems/(\d+)/comments)", [this, serve](httplib::Request const& request, httplib::Response& response) {
        serve(request, response, true, [&](nlohmann::json& data) {
            auto* item = find_item(data["items"], number_at(request, 3));
            if (!item)
                return answer_not_found(response, "work item");
            auto const body = nlohmann::json::parse(request.body, nullptr, false);
            // The text must be the sole member. A missing one reads as null and fails the string
            // test, while an empty string passes.
            if (!body.is_object() || body.size() != 1 || !body.value("text", nlohmann::json()).is_string())
                return answer_json(response, {{"message", "expected only a text"}}, 400);
            auto& comments = (*item)["comments"];
            if (!comments.is_array())
                comments = nlohmann::json::array();
            // The number comes from the count before the push: an item with two comments gets 1002
            // for the next. No route here removes comments, so the ids made this way do not repeat
            // within an item.
            nlohmann::json comment{{"id", 1000 + comments.size()},
                                   {"text", body["text"]},
                                   {"createdBy", {{"displayName", fixture_.profile.display_name}}},
                                   {"createdDate", now_text()}};
            comments.push_back(comment);
            // The stored comment keeps the fixture's layout with id; the answer is converted and
            // names it commentId, the same as when the list is read later.
            answer_json(response, served_comment(comment, (*item)["id"].get<std::uint64_t>()));
        });
    });
    server_.Post("/_fake/work-item-conflicts", [this](httplib::Request const& request, httplib::Response& response) {
        if (request.remote_addr != "127.0.0.1") {
            response.status = 403;
            return;
        }
        auto const body = nlohmann::json::parse(request.body, nullptr, false);
        // Negative numbers, fractions and ids written as text are refused, as the set holds
        // unsigned ids.
        if (!body.is_object() || !body.value("id", nlohmann::json()).is_number_unsigned())
            return answer_json(response, {{"message", "name the id"}}, 400);
        // The state change route reads and erases from the same set under this mutex.
        std::lock_guard lock(mutex_);
        // Leaving out conflict means true, so a body with just the id sets one, and false takes
        // back one that no request has used yet.
        if (body.value("conflict", true))
            work_item_conflicts_.insert(body["id"].get<std::uint64_t>());
        else
            work_item_conflicts_.erase(body["id"].get<std::uint64_t>());
        response.status = 204;
    });
}

} // namespace brinkel::fake_ado
