// The build part of the fake: pipelines (definitions) with their latest runs, runs listed by
// definition, branch or status, one run, its timeline, its logs and one log's lines, queueing
// a run again (POST) and deleting one. The data lives in the fixture's
// "extra": {"builds": {"definitions": [{"id", "name", "path", "queueStatus"}],
//                      "runs": [build entries in the service's shape],
//                      "timelines": {"<run id>": [timeline records]},
//                      "logs": {"<run id>": {"<log id>": "text"}}}}.
// A test changes a run while the server runs through POST <base>/_fake/builds (one run in the
// service's shape, added or put in place of the one with its id).

#include <algorithm>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fake_ado/fake_ado_server.hpp"
#include "tests/fake_ado/fake_lookup.hpp"

namespace brinkel::fake_ado {
namespace {

using nlohmann::json;

// The first group is the organization and the second the project, so the patterns built on this
// path find a run id in group 3 and a log id in group 4. The organization may not start with an
// underscore, which keeps the /_fake/ control paths out of these routes.
constexpr char const* project_path = R"(/([^/_][^/]*)/([^/]+)/_apis/build)";

// Serves runs and definitions alike. An entry without an id counts as 0.
std::uint64_t entry_id(json const& entry) { return entry.value("id", std::uint64_t{0}); }

// A run without a "definition" gives 0, as does a definition without an id.
std::uint64_t run_definition(json const& run)
{
    return run.contains("definition") ? run["definition"].value("id", std::uint64_t{0}) : 0;
}

// The newline ends a line and is not part of it: "a\nb" and "a\nb\n" both give two lines, and an
// empty text gives none.
std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Newest first, as the service's queue-time order gives them.
std::vector<json> runs_newest_first(json const& builds)
{
    // The runs are copied, so the sort leaves the fixture's own order alone. Ids stand in for
    // queue times: the highest id is the newest run.
    json const all = builds.value("runs", json::array());
    std::vector<json> runs(all.begin(), all.end());
    std::ranges::sort(runs, [](json const& a, json const& b) { return entry_id(a) > entry_id(b); });
    return runs;
}

// An empty filter lets every run through. Otherwise the filter is a comma-separated list without
// spaces, and a run without a status counts as "notStarted".
bool status_listed(json const& run, std::string const& filter)
{
    if (filter.empty())
        return true;
    std::string status = run.value("status", "notStarted");
    // Only this local copy takes the spelling with two l's, which is the one a filter has to use.
    // The run is still served with the status it was stored with.
    if (status == "canceling")
        status = "cancelling";
    // The commas around both sides make this a comparison of whole entries:
    // "inProgress,notStarted" becomes ",inProgress,notStarted,", which contains ",notStarted," but
    // not ",Started,".
    return ("," + filter + ",").find("," + status + ",") != std::string::npos;
}

// A missing, empty, non-numeric or overlong value gives the fallback instead of an error. Nine
// digits at most keep the number below 1,000,000,000, so the conversion cannot overflow.
std::size_t line_param(httplib::Request const& request, char const* name, std::size_t fallback)
{
    std::string const text = request.get_param_value(name);
    if (text.empty() || text.size() > 9 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::stoull(text);
}

} // namespace

// The caller must hold mutex_ and keep it for as long as it uses the reference, which points into
// the fixture. A missing or wrongly typed "builds" entry is replaced by an empty object, so
// callers can look up keys in it at once.
json& FakeAdoServer::builds_locked()
{
    json& builds = fixture_.extra["builds"];
    if (!builds.is_object())
        builds = json::object();
    return builds;
}

// The project handlers first call build_request_ok, then take mutex_ and hold it until the answer
// is written, since they read the fixture in place. A pattern has to match the whole path, so
// "/builds" does not also catch "/builds/5".
void FakeAdoServer::add_build_routes()
{
    std::string const base = project_path;
    server_.Get(base + "/definitions", [this](httplib::Request const& request, httplib::Response& response) {
        if (!build_request_ok(request, response))
            return;
        std::lock_guard lock(mutex_);
        json& builds = builds_locked();
        auto const runs = runs_newest_first(builds);
        json value = json::array();
        // Each definition is taken by value, so "latestBuild" goes into the answer and not into
        // the fixture.
        for (json definition : builds.value("definitions", json::array())) {
            // The runs are sorted newest first, so the first hit is the latest one: with runs 7, 5
            // and 4 of definitions 1, 2 and 1, definition 1 gets run 7. A definition without runs
            // is listed without the key.
            auto const latest = std::ranges::find_if(runs, [&](json const& run) { return run_definition(run) == entry_id(definition); });
            if (latest != runs.end())
                definition["latestBuild"] = *latest;
            value.push_back(std::move(definition));
        }
        answer_json(response, json{{"count", value.size()}, {"value", value}});
    });
    server_.Get(base + "/builds", [this](httplib::Request const& request, httplib::Response& response) {
        if (!build_request_ok(request, response))
            return;
        std::string const definitions = request.get_param_value("definitions");
        std::string const branch = request.get_param_value("branchName");
        std::string const statuses = request.get_param_value("statusFilter");
        std::lock_guard lock(mutex_);
        // Counted after the request check, so refused requests leave the number alone. A test
        // reads it through /_fake/list-reads/builds.
        ++list_reads_["builds"];
        json value = json::array();
        for (auto const& run : runs_newest_first(builds_locked())) {
            // An absent parameter reads as empty and filters nothing. The id and the branch are
            // compared as whole texts, so the branch must be spelled as the run's "sourceBranch"
            // is.
            if (!definitions.empty() && std::to_string(run_definition(run)) != definitions)
                continue;
            if (!branch.empty() && run.value("sourceBranch", "") != branch)
                continue;
            if (status_listed(run, statuses))
                value.push_back(run);
        }
        answer_json(response, json{{"count", value.size()}, {"value", value}});
    });
    server_.Get(base + R"(/builds/(\d+))", [this](httplib::Request const& request, httplib::Response& response) {
        if (!build_request_ok(request, response))
            return;
        std::lock_guard lock(mutex_);
        // The pointer leads into the fixture, so the answer has to be written before the lock is
        // released.
        if (json const* run = find_run_locked(std::stoull(request.matches[3].str())))
            return answer_json(response, *run);
        answer_not_found(response, "build");
    });
    server_.Get(base + R"(/builds/(\d+)/timeline)", [this](httplib::Request const& request, httplib::Response& response) {
        if (!build_request_ok(request, response))
            return;
        std::lock_guard lock(mutex_);
        // value() returns a copy, and the reference keeps that copy alive while the iterator found
        // below is in use.
        json const& timelines = builds_locked().value("timelines", json::object());
        auto const found = timelines.find(request.matches[3].str());
        // A run without a stored timeline gets an empty record list, not a 404.
        answer_json(response, json{{"records", found == timelines.end() ? json::array() : *found},
                                   {"lastChangedOn", "2024-05-01T10:00:00Z"}});
    });
    server_.Get(base + R"(/builds/(\d+)/logs)", [this](httplib::Request const& request, httplib::Response& response) {
        if (!build_request_ok(request, response))
            return;
        std::lock_guard lock(mutex_);
        // Both steps fall back to an empty object, so a run without logs gets a count of 0.
        json const logs = builds_locked().value("logs", json::object()).value(request.matches[3].str(), json::object());
        json value = json::array();
        // The keys are texts and come in text order, so log "10" is listed before log "2". They
        // must be numeric, as the id is served as a number.
        for (auto const& [id, text] : logs.items())
            value.push_back({{"id", std::stoull(id)}, {"lineCount", lines_of(text.get<std::string>()).size()}});
        answer_json(response, json{{"count", value.size()}, {"value", value}});
    });
    server_.Get(base + R"(/builds/(\d+)/logs/(\d+))", [this](httplib::Request const& request, httplib::Response& response) {
        if (!build_request_ok(request, response))
            return;
        std::lock_guard lock(mutex_);
        json const logs = builds_locked().value("logs", json::object()).value(request.matches[3].str(), json::object());
        auto const found = logs.find(request.matches[4].str());
        if (found == logs.end())
            return answer_not_found(response, "log");
        auto const lines = lines_of(found->get<std::string>());
        // The service's line numbers start at 1 and include both ends.
        std::size_t const start = std::max<std::size_t>(1, line_param(request, "startLine", 1));
        std::size_t const end = std::min(lines.size(), line_param(request, "endLine", lines.size()));
        std::string text;
        for (std::size_t line = start; line <= end; ++line)
            text += lines[line - 1] + "\n";
        response.set_content(text, "text/plain");
    });
    server_.Post(base + "/builds", [this](httplib::Request const& request, httplib::Response& response) {
        if (!build_request_ok(request, response))
            return;
        json const body = json::parse(request.body, nullptr, false);
        std::lock_guard lock(mutex_);
        // The lookup creates a null entry when the fixture has no runs, and the next check turns
        // it into an array.
        json& runs = builds_locked()["runs"];
        if (!runs.is_array())
            runs = json::array();
        // One above the highest id in use, or 1 when there are no runs: ids 3 and 8 give 9. The
        // new run therefore sorts as the newest.
        std::uint64_t next = 1;
        for (auto const& run : runs)
            next = std::max(next, entry_id(run) + 1);
        std::uint64_t const definition_id = body.is_object() ? run_definition(body) : 0;
        json definition{{"id", definition_id}};
        // This second call finds the object already there and replaces nothing, so the reference
        // to the runs stays valid. A definition the fixture does not know is accepted, but gets no
        // name.
        for (auto const& known : builds_locked().value("definitions", json::array()))
            if (entry_id(known) == definition_id)
                definition["name"] = known.value("name", "");
        // Run 9 gets the build number "2024.9". Nothing here moves it on from "notStarted"; a test
        // does that by posting the run to /_fake/builds.
        json run{{"id", next},
                 {"buildNumber", "2024." + std::to_string(next)},
                 {"status", "notStarted"},
                 {"sourceBranch", body.value("sourceBranch", "")},
                 {"sourceVersion", body.value("sourceVersion", "")},
                 {"definition", definition}};
        runs.push_back(run);
        answer_json(response, run);
    });
    server_.Delete(base + R"(/builds/(\d+))", [this](httplib::Request const& request, httplib::Response& response) {
        if (!build_request_ok(request, response))
            return;
        std::lock_guard lock(mutex_);
        json& runs = builds_locked()["runs"];
        auto const id = std::stoull(request.matches[3].str());
        // The size before the removal is what tells a deleted run from an unknown id. The run's
        // timeline and logs stay in the fixture.
        auto const before = runs.size();
        runs.erase(std::remove_if(runs.begin(), runs.end(), [&](json const& run) { return entry_id(run) == id; }), runs.end());
        if (runs.size() == before)
            return answer_not_found(response, "build");
        response.status = 204;
    });
    server_.Get(R"(/_fake/list-reads/([a-z-]+))", [this](httplib::Request const& request, httplib::Response& response) {
        if (request.remote_addr != "127.0.0.1")
            return refuse(response);
        std::lock_guard lock(mutex_);
        auto const count = list_reads_.find(request.matches[1].str());
        // A list that has not been read yet answers 0, not a 404.
        answer_json(response, json{{"count", count == list_reads_.end() ? 0 : count->second}});
    });
    // This control route checks the caller's address in place of the api-version and the
    // authorization.
    server_.Post("/_fake/builds", [this](httplib::Request const& request, httplib::Response& response) {
        if (request.remote_addr != "127.0.0.1")
            return refuse(response);
        // Without exceptions, a malformed body becomes a discarded value, which is no object and
        // so ends in the 400 below.
        json run = json::parse(request.body, nullptr, false);
        if (!run.is_object() || !run.contains("id"))
            return answer_json(response, json{{"message", "a run with an id"}}, 400);
        std::lock_guard lock(mutex_);
        json& runs = builds_locked()["runs"];
        if (!runs.is_array())
            runs = json::array();
        // The run with the same id is replaced as a whole, not merged, so a test has to send every
        // field it wants to keep.
        auto const same = std::ranges::find_if(runs, [&](json const& known) { return entry_id(known) == entry_id(run); });
        if (same != runs.end())
            *same = std::move(run);
        else
            runs.push_back(std::move(run));
        response.status = 204;
    });
}

// On false the answer is already written and the handler must return at once. It reads the
// organization from group 1, so it suits only routes built on project_path.
bool FakeAdoServer::build_request_ok(httplib::Request const& request, httplib::Response& response)
{
    if (request.get_param_value("api-version") != "7.1" || !authorized(request, request.matches[1].str())) {
        refuse(response);
        return false;
    }
    return true;
}

// The caller must hold mutex_. The pointer leads into the fixture's run array and is good only
// until that array changes; an unknown id gives null.
json const* FakeAdoServer::find_run_locked(std::uint64_t id)
{
    json& runs = builds_locked()["runs"];
    if (!runs.is_array())
        return nullptr;
    for (auto const& run : runs)
        if (entry_id(run) == id)
            return &run;
    return nullptr;
}

} // namespace brinkel::fake_ado
