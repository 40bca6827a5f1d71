#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application/usecase/app_state.hpp"
#include "application/usecase/pipeline_service.hpp"
#include "lib/command_catalog.hpp"
#include "polling/polling_state.hpp"
#include "tests/infrastructure/ado_build/ado_build_test_support.hpp"

namespace brinkel {
namespace {

using nlohmann::json;
using ado::testing::build_entry;

// The commands over the real Azure DevOps build repository and a scripted transport, so
// each test sees exactly which requests were sent.
class PipelineCommandsTest : public ::testing::Test {
protected:
    PipelineCommandsTest() { fresh_service(); }

    // A new transport and repository, for the next row of a table.
    void fresh_service()
    {
        transport = std::make_shared<http::ScriptedTransport>();
        state.pipeline = std::make_shared<PipelineService>(std::make_shared<ado::AdoBuildRepository>(
            ado::AdoClientConfig{transport, std::make_shared<RecordingSleeper>(), 3},
            std::make_shared<ado::testing::StaticAuthorizer>()));
    }

    CommandOutcome run(std::string_view name, json args)
    {
        CommandRow const* row = find_command_row(name);
        if (row == nullptr || row->body == nullptr) {
            ADD_FAILURE() << "no built command " << name;
            return std::unexpected(CommandFailure::refusal("missing"));
        }
        CommandCall const call{CommandArgs(std::string(name), std::move(args)), "main", context};
        return row->body(call);
    }

    static std::string code_of(CommandOutcome const& outcome)
    {
        if (outcome)
            return "(answered)";
        if (outcome.error().is_refusal())
            return "(refused)";
        return outcome.error().error()->code;
    }
    static std::string message_of(CommandOutcome const& outcome)
    {
        return outcome || outcome.error().error() == nullptr ? "" : outcome.error().error()->message;
    }
    void answer(json const& body, std::uint16_t status = 200) { transport->push_response(status, body.dump()); }
    std::size_t sent() const { return transport->requests().size(); }
    std::string url(std::size_t index) const { return transport->requests().at(index).url; }

    std::shared_ptr<http::ScriptedTransport> transport;
    AppState state;
    PollingState polling{std::make_shared<WatchRegistry>(), new_poll_scheduler(std::nullopt)};
    CommandContext context{&state, &polling, nullptr};
};

TEST_F(PipelineCommandsTest, BlankWorkspacesAreRefusedBeforeAnyRequest)
{
    struct Case {
        std::string_view command;
        json args;
        std::string code;
        std::string_view text; // in the message
    };
    std::string const ideographic = "\u3000\u3000";
    std::vector<Case> const cases{
        {"list_pipelines", {{"org", "   "}, {"project", "p"}}, "ADO_NOT_FOUND", "Organization/Project"},
        {"list_pipelines", {{"org", ideographic}, {"project", "p"}}, "ADO_NOT_FOUND", "Organization/Project"},
        {"list_pipeline_runs", {{"org", "o"}, {"project", " "}, {"pipelineId", 0}}, "ADO_NOT_FOUND", "Organization/Project"},
        {"list_pipeline_runs", {{"org", "o"}, {"project", "p"}, {"pipelineId", 0}}, "ADO_NOT_FOUND", "Pipeline"},
        {"get_build_timeline", {{"org", "o"}, {"project", " "}, {"buildId", 0}}, "ADO_NOT_FOUND", "Organization/Project"},
        {"get_build_timeline", {{"org", "o"}, {"project", "p"}, {"buildId", 0}}, "ADO_NOT_FOUND", "Build"},
        {"get_failure_log_preview", {{"org", "o"}, {"project", "p"}, {"buildId", 0}, {"recordId", "r"}},
         "BUILD_LOG_NOT_AVAILABLE", ""},
        {"get_failure_log_preview", {{"org", "o"}, {"project", "p"}, {"buildId", 4}, {"recordId", std::string(129, 'r')}},
         "BUILD_LOG_NOT_AVAILABLE", ""},
        // 43 syllables of three bytes each: 129 bytes.
        {"get_failure_log_preview", {{"org", "o"}, {"project", "p"}, {"buildId", 4}, {"recordId", [] {
             std::string id;
             for (int i = 0; i < 43; ++i)
                 id += "가";
             return id;
         }()}}, "BUILD_LOG_NOT_AVAILABLE", ""},
        {"requeue_build", {{"org", "o"}, {"project", "p"}, {"buildId", 0}}, "PIPELINE_REQUEUE_REJECTED", ""},
        {"requeue_build", {{"org", " "}, {"project", "p"}, {"buildId", 0}}, "ADO_NOT_FOUND", "Organization/Project"},
        {"delete_build", {{"org", "o"}, {"project", "p"}, {"buildId", 0}}, "PIPELINE_DELETE_NOT_FOUND", ""},
        {"list_pipeline_runs", {{"org", "o"}, {"project", "p"}, {"pipelineId", -1}}, "(refused)", ""},
        {"list_pipeline_runs", {{"org", "o"}, {"project", "p"}, {"pipelineId", 1.5}}, "(refused)", ""},
        {"list_pipeline_runs", {{"org", "o"}, {"project", "p"}, {"pipelineId", 4294967296}}, "(refused)", ""},
    };
    for (auto const& row : cases) {
        auto const outcome = run(row.command, row.args);
        EXPECT_EQ(code_of(outcome), row.code) << row.command << " " << row.args.dump();
        EXPECT_NE(message_of(outcome).find(row.text), std::string::npos) << message_of(outcome);
    }
    EXPECT_EQ(sent(), 0u);
}

TEST_F(PipelineCommandsTest, TextsReachTheServiceAsReceived)
{
    answer({{"value", json::array()}});
    answer({{"value", json::array()}});
    auto const listed = run("list_pipelines", {{"org", " acme "}, {"project", "Web"}});
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, "[]");
    EXPECT_TRUE(url(0).find("/%20acme%20/Web/_apis/build/definitions") != std::string::npos) << url(0);

    answer({{"value", json::array()}});
    ASSERT_TRUE(run("list_pipeline_runs", {{"org", "o"}, {"project", "p"}, {"pipelineId", 4294967295}}));
    EXPECT_TRUE(url(2).find("definitions=4294967295&") != std::string::npos);
}

TEST_F(PipelineCommandsTest, ListBuildsTellsAMissingBranchFromAnEmptyOne)
{
    for (int i = 0; i < 3; ++i)
        answer({{"value", {build_entry(1, 2), build_entry(3, 2, "inProgress", "")}}});
    auto const none = run("list_builds", {{"org", ""}, {"project", "p"}});
    ASSERT_TRUE(none);
    ASSERT_TRUE(run("list_builds", {{"org", ""}, {"project", "p"}, {"branch", nullptr}}));
    ASSERT_TRUE(run("list_builds", {{"org", ""}, {"project", "p"}, {"branch", "x"}}));
    EXPECT_EQ(url(0), url(1));
    EXPECT_NE(url(0), url(2));
    auto const builds = json::parse(*none);
    ASSERT_EQ(builds.size(), 2u);
    EXPECT_EQ(builds[0]["canRequeue"], true);
    EXPECT_EQ(builds[1]["status"], "in_progress");
    EXPECT_EQ(builds[1]["canRequeue"], false);
}

json failed_build(std::uint32_t id) { return build_entry(id, 2, "completed", "failed"); }

json record(std::string id, std::string type, std::string result, std::optional<std::uint32_t> log)
{
    json entry = {{"id", std::move(id)}, {"type", std::move(type)}, {"name", "step"}, {"state", "completed"},
                  {"result", std::move(result)}};
    if (log)
        entry["log"] = {{"id", *log}};
    return entry;
}

TEST_F(PipelineCommandsTest, TheFailureLogIsReadOnlyForAFailedTaskOfAFailedRun)
{
    struct Case {
        char const* name;
        json build;
        std::optional<json> records;
        std::size_t reads;
    };
    std::vector<Case> const cases{
        {"running_build", build_entry(4, 2, "inProgress", ""), std::nullopt, 1},
        {"succeeded_build", build_entry(4, 2, "completed", "succeeded"), std::nullopt, 1},
        {"partial_build", build_entry(4, 2, "completed", "partiallySucceeded"), std::nullopt, 1},
        {"canceled_build", build_entry(4, 2, "completed", "canceled"), std::nullopt, 1},
        {"failed_job", failed_build(4), json{record("r1", "Job", "failed", 9)}, 2},
        {"task_with_issues", failed_build(4), json{record("r1", "Task", "succeededWithIssues", 9)}, 2},
        {"task_without_log", failed_build(4), json{record("r1", "Task", "failed", std::nullopt)}, 2},
        {"task_with_log_zero", failed_build(4), json{record("r1", "Task", "failed", 0)}, 2},
    };
    for (auto const& row : cases) {
        fresh_service();
        answer(row.build);
        if (row.records)
            answer({{"records", *row.records}});
        auto const outcome = run("get_failure_log_preview", {{"org", "o"}, {"project", "p"}, {"buildId", 4}, {"recordId", "r1"}});
        EXPECT_EQ(code_of(outcome), "BUILD_LOG_NOT_AVAILABLE") << row.name;
        EXPECT_EQ(sent(), row.reads) << row.name;
    }
}

TEST_F(PipelineCommandsTest, ThePreviewOfTheSecondRecordWithTheIdIsMasked)
{
    answer(failed_build(4));
    answer({{"records", {record("r1", "Job", "failed", 8), record("r1", "Task", "failed", 9)}}});
    answer({{"value", {{{"id", 9}, {"lineCount", 2}}}}});
    transport->push_response(200, "deploy password=hunter2\nAuthorization: Bearer eyJhbGciOi.eyJzdWIiOiIx.SflKxwRJSM\n");
    auto const outcome = run("get_failure_log_preview",
                             {{"org", "o"}, {"project", "p"}, {"buildId", 4}, {"recordId", "  r1 "}});
    ASSERT_TRUE(outcome) << message_of(outcome);
    auto const preview = json::parse(*outcome);
    EXPECT_EQ(preview["recordId"], "r1");
    EXPECT_EQ(preview["redacted"], true);
    EXPECT_EQ(preview["lines"], (json{"deploy password=[REDACTED]", "Authorization: Bearer [REDACTED]"}));
    EXPECT_EQ(preview.dump().find("hunter2"), std::string::npos);
    EXPECT_TRUE(url(3).find("/logs/9?startLine=0&endLine=2&") != std::string::npos);
}

TEST_F(PipelineCommandsTest, RequeueSendsOnePostAndAnswersTheNewRun)
{
    answer(build_entry(4, 2));
    answer(build_entry(5, 2, "notStarted", ""));
    auto const outcome = run("requeue_build", {{"org", "o"}, {"project", "p"}, {"buildId", 4}});
    ASSERT_TRUE(outcome) << message_of(outcome);
    EXPECT_EQ(json::parse(*outcome)["id"], 5);
    EXPECT_EQ(transport->requests().at(1).method, http::HttpMethod::post);

    answer(build_entry(4, 2));
    transport->push_response(503, "{}");
    EXPECT_EQ(code_of(run("requeue_build", {{"org", "o"}, {"project", "p"}, {"buildId", 4}})), "ADO_SERVER_ERROR");
    EXPECT_EQ(sent(), 4u);
}

TEST_F(PipelineCommandsTest, DeleteReadsTheRunFirstAndDeletesOnlyAFinishedOne)
{
    struct Case {
        char const* name;
        std::optional<json> run_entry; // none: the read fails with `read_status`
        std::uint16_t read_status;
        std::string code;
        std::size_t sent;
    };
    std::vector<Case> const cases{
        {"running", build_entry(4, 2, "inProgress", ""), 200, "PIPELINE_DELETE_CONFLICT", 1},
        {"queued", build_entry(4, 2, "notStarted", ""), 200, "PIPELINE_DELETE_CONFLICT", 1},
        {"canceling", build_entry(4, 2, "cancelling", ""), 200, "PIPELINE_DELETE_CONFLICT", 1},
        {"failed_run", failed_build(4), 200, "(answered)", 2},
        {"canceled_run", build_entry(4, 2, "completed", "canceled"), 200, "(answered)", 2},
        {"read_not_found", std::nullopt, 404, "PIPELINE_DELETE_NOT_FOUND", 1},
        {"read_forbidden", std::nullopt, 403, "PIPELINE_DELETE_FORBIDDEN", 1},
    };
    for (auto const& row : cases) {
        fresh_service();
        if (row.run_entry)
            answer(*row.run_entry);
        else
            transport->push_response(row.read_status, "{}");
        transport->push_response(204, "");
        auto const outcome = run("delete_build", {{"org", "o"}, {"project", "p"}, {"buildId", 4}});
        EXPECT_EQ(code_of(outcome), row.code) << row.name;
        if (outcome) {
            EXPECT_EQ(*outcome, "null");
        }
        EXPECT_EQ(sent(), row.sent) << row.name;
    }
    // A forbidden read says nothing of the scope the read lacked.
    fresh_service();
    transport->push_response(403, "{}");
    auto const forbidden = run("delete_build", {{"org", "o"}, {"project", "p"}, {"buildId", 4}});
    ASSERT_FALSE(forbidden);
    EXPECT_EQ(*forbidden.error().error(), map_app_error(AppError(AppErrorKind::pipeline_delete_forbidden)));

    fresh_service();
    transport->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    EXPECT_EQ(code_of(run("delete_build", {{"org", "o"}, {"project", "p"}, {"buildId", 4}})), "NETWORK_OFFLINE");
}

TEST_F(PipelineCommandsTest, SetWatchTargetsSteersTheLoopAndWakesIt)
{
    ASSERT_TRUE(run("set_watch_targets", {{"targets", {{{"pipelineId", 3}, {"branchFilter", "main"},
                                                        {"notifyOnSuccess", false}, {"notifyOnFailure", true}}}}}));
    EXPECT_EQ(polling.registry->watch_targets(), (std::vector<WatchTargetPref>{{3, "main", false, true}}));
    EXPECT_FALSE(scheduler_target(*polling.scheduler));
    (void)polling.scheduler->wake.take();

    ASSERT_TRUE(run("set_watch_targets", {{"targets", nullptr}, {"org", "o"}, {"project", "p"}}));
    EXPECT_EQ(polling.registry->watch_targets().size(), 1u);
    EXPECT_EQ(scheduler_target(*polling.scheduler), (SchedulerTarget{"o", "p", std::nullopt}));
    EXPECT_TRUE(has_reason(polling.scheduler->wake.take(), WakeReason::targets));

    ASSERT_TRUE(run("set_watch_targets", {{"org", "o"}, {"project", nullptr}}));
    EXPECT_FALSE(scheduler_target(*polling.scheduler));
    EXPECT_EQ(code_of(run("set_watch_targets", {{"targets", "x"}})), "(refused)");
    EXPECT_EQ(sent(), 0u);
}

} // namespace
} // namespace brinkel
