/*
 * Drives the dispatcher with small command bodies that stand in for the real ones. A call carries
 * a command name, arguments, a window label and a responder; the dispatcher finds the binding,
 * runs the body and passes the result to the responder as an IpcReply. Since the answer may come
 * from another thread, most tests wait for it on a future with a time limit. The tests cover the
 * wording of refusals and errors, which calls are left untaken, where bodies run, and the frame
 * put around a reply.
 */
#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lib/dispatcher.hpp"
#include "support/growing_pool.hpp"

namespace brinkel {
namespace {

using namespace std::chrono_literals;

// Test bodies never look inside the states; they only need them to be present.
struct FakeStates {
    // Only the address counts: the context needs pointers that are not null, and no body reads
    // through them.
    alignas(std::max_align_t) std::byte app_state[16]{};
    alignas(std::max_align_t) std::byte polling_state[16]{};
    alignas(std::max_align_t) std::byte app[16]{};

    // The pointers lead into this object, so it has to stay in place for as long as the context is
    // used.
    CommandContext context()
    {
        return CommandContext{reinterpret_cast<AppState*>(app_state), reinterpret_cast<PollingState*>(polling_state),
                              reinterpret_cast<AppHandle*>(app)};
    }
};

// A failed read leaves the body through TRY with the refusal as its outcome, so the payload is
// built only from a valid org.
CommandOutcome list_projects_body(CommandCall const& call)
{
    auto org = TRY(call.args.required<std::string>("org"));
    return nlohmann::json::array({org + "/alpha"}).dump();
}

// The order of the reads decides which bad argument is reported, since the first failing read ends
// the body. parentCommentId is optional and shows up as 0 in the payload when it is absent.
CommandOutcome reply_pr_thread_body(CommandCall const& call)
{
    auto org = TRY(call.args.required<std::string>("org"));
    auto repo_id = TRY(call.args.required<std::string>("repoId"));
    auto pr_id = TRY(call.args.required<std::uint32_t>("prId"));
    auto thread_id = TRY(call.args.required<std::uint32_t>("threadId"));
    auto parent = TRY(call.args.optional<std::uint32_t>("parentCommentId"));
    auto content = TRY(call.args.required<std::string>("content"));
    return nlohmann::json{{"org", org}, {"pr", pr_id}, {"thread", thread_id}, {"parent", parent.value_or(0)},
                          {"repo", repo_id}, {"content", content}}
        .dump();
}

// "<all>" makes an absent org visible in the reply.
CommandOutcome clear_cache_body(CommandCall const& call)
{
    auto org = TRY(call.args.optional<std::string>("org"));
    return nlohmann::json(org.value_or("<all>")).dump();
}

// Fails by returning an error, while logout_body below fails by throwing; both have to reach the
// caller as a command error.
CommandOutcome get_account_body(CommandCall const&) { return std::unexpected(AppError::ado_not_found("Repository")); }

CommandOutcome logout_body(CommandCall const&) { throw std::runtime_error("disk on fire"); }

// Echoes the label of the calling window, so the test can see that it came through the dispatcher.
CommandOutcome open_confirmed_link_body(CommandCall const& call)
{
    return nlohmann::json(call.window_label).dump();
}

// A gate the slow command waits on, opened by the test.
std::shared_future<void> slow_gate;

// slow_gate has to hold a real future before this runs, because waiting on an empty shared_future
// is undefined. The test that calls it sets the gate first.
CommandOutcome get_cache_status_body(CommandCall const&)
{
    slow_gate.wait();
    return std::string(R"({"slow":true})");
}

CommandOutcome app_info_body(CommandCall const&) { return std::string(R"({"name":"Brinkel"})"); }

// Every name here must also be in the catalogue and appear once, or building the Dispatcher
// throws.
constexpr CommandBinding bindings[] = {
    {"list_projects", &list_projects_body},
    {"reply_pr_thread", &reply_pr_thread_body},
    {"clear_cache", &clear_cache_body},
    {"get_account", &get_account_body},
    {"logout", &logout_body},
    {"open_confirmed_work_item_link", &open_confirmed_link_body},
    {"get_cache_status", &get_cache_status_body},
    {"app_info", &app_info_body},
};

class DispatcherTest : public ::testing::Test {
protected:
    // Sends one call and waits for its reply. The promise is shared with the responder, so an
    // answer that comes after the time limit still finds a promise to fill.
    IpcReply call(std::string command, nlohmann::json arguments, std::string window = "main")
    {
        auto reply = std::make_shared<std::promise<IpcReply>>();
        std::future<IpcReply> answered = reply->get_future();
        bool taken = dispatcher.invoke_handler(IpcCall{std::move(command), std::move(arguments), std::move(window),
                                                       [reply](IpcReply r) { reply->set_value(std::move(r)); }});
        EXPECT_TRUE(taken);
        // A call that was not taken will never be answered, so this returns a marker text instead
        // of blocking in get().
        if (!taken || answered.wait_for(20s) != std::future_status::ready)
            return IpcReply{false, "<no answer>"};
        return answered.get();
    }

    // The order of these members matters: the context points into the states, and the dispatcher
    // uses both context and pool. Being declared last, the dispatcher is also destroyed first.
    FakeStates states;
    CommandContext context = states.context();
    GrowingPool pool{32};
    Dispatcher dispatcher{bindings, context, pool};
};

TEST_F(DispatcherTest, AnswersWithTheBodysPayload)
{
    IpcReply reply = call("list_projects", {{"org", "contoso"}});
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, R"(["contoso/alpha"])");
}

// Argument refusals are a bare JSON string, quotes included, unlike the error objects that failing
// bodies produce.
TEST_F(DispatcherTest, RefusesArgumentsThatDoNotReadWithAPlainString)
{
    struct Case {
        char const* command;
        nlohmann::json arguments;
        char const* expected;
    };
    Case const cases[] = {
        {"list_projects", nlohmann::json::object(),
         R"("invalid args `org` for command `list_projects`: command list_projects missing required key org")"},
        {"list_projects", {{"org", 5}},
         R"("invalid args `org` for command `list_projects`: invalid type: integer `5`, expected a string")"},
        // Keys are read in the table's order: the bad prId is reported, not the missing content.
        {"reply_pr_thread", {{"org", "o"}, {"repoId", "r"}, {"prId", "seven"}, {"threadId", 1}},
         R"("invalid args `prId` for command `reply_pr_thread`: invalid type: string \"seven\", expected u32")"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.arguments.dump());
        IpcReply reply = call(row.command, row.arguments);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, row.expected);
    }
}

TEST_F(DispatcherTest, RefusesABytesPayloadForACommandThatReadsKeys)
{
    // Built by hand because call() accepts only JSON arguments, and this test needs the bytes
    // alternative.
    auto reply = std::make_shared<std::promise<IpcReply>>();
    auto answered = reply->get_future();
    ASSERT_TRUE(dispatcher.invoke_handler(
        IpcCall{"list_projects", BytesPayload{}, "main", [reply](IpcReply r) { reply->set_value(std::move(r)); }}));
    ASSERT_EQ(answered.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(answered.get().json,
              R"("invalid args `org` for command `list_projects`: command list_projects expected a value for key org but the IPC call used a bytes payload")");
}

TEST_F(DispatcherTest, AnAbsentOptionalKeyIsNoFailure)
{
    EXPECT_EQ(call("clear_cache", nlohmann::json::object()).json, R"("<all>")");
}

// Both ways of failing give the same five keys in alphabetical order, with hint written as null
// and not left out.
TEST_F(DispatcherTest, FailuresBecomeCommandErrorsWithSortedKeys)
{
    IpcReply not_found = call("get_account", nlohmann::json::object());
    EXPECT_FALSE(not_found.ok);
    EXPECT_EQ(not_found.json, R"({"code":"ADO_NOT_FOUND","hint":null,"message":"Repository 을(를) 찾을 수 없습니다",)"
                              R"("messageKey":"errors.ADO_NOT_FOUND","retryable":false})");

    // The exception must not escape the dispatcher. Its what() text is put into the message, and
    // the error is marked as retryable.
    IpcReply thrown = call("logout", {{"org", "contoso"}});
    EXPECT_FALSE(thrown.ok);
    EXPECT_EQ(thrown.json, R"({"code":"INTERNAL","hint":null,"message":"내부 오류: disk on fire",)"
                           R"("messageKey":"errors.INTERNAL","retryable":true})");
}

TEST_F(DispatcherTest, PassesTheCallingWindow)
{
    EXPECT_EQ(call("open_confirmed_work_item_link", {{"url", "https://example.invalid"}}, "tray-popover").json,
              R"("tray-popover")");
}

// The names differ in case, lack a letter or do not exist; get_pull_request is in the catalogue
// but has no binding here. All are turned down without using the responder, which leaves the
// answer to the caller.
TEST_F(DispatcherTest, UnknownAndUnbuiltNamesAreNotTaken)
{
    for (char const* name : {"List_projects", "list_project", "no_such_command", "get_pull_request"}) {
        bool answered = false;
        EXPECT_FALSE(dispatcher.invoke_handler(IpcCall{name, nlohmann::json::object(), "main", [&](IpcReply) { answered = true; }}))
            << name;
        EXPECT_FALSE(answered);
    }
    EXPECT_EQ(command_not_found_text("List_projects"), "Command List_projects not found");
}

TEST_F(DispatcherTest, SlowCommandsDelayNeitherTheCallerNorTheNextCommand)
{
    // Should an assertion end the test early, destroying this promise also makes the future ready,
    // so the waiting bodies are released before the fixture's pool goes away.
    std::promise<void> gate;
    slow_gate = gate.get_future().share();
    // More waiting calls than the machine has cores, as a stalled network leaves them.
    constexpr int slow_calls = 12;
    std::vector<std::future<IpcReply>> slow_answers;
    for (int i = 0; i < slow_calls; ++i) {
        auto slow_reply = std::make_shared<std::promise<IpcReply>>();
        slow_answers.push_back(slow_reply->get_future());
        // The slow body blocks on the gate, yet the call returns at once...
        ASSERT_TRUE(dispatcher.invoke_handler(IpcCall{"get_cache_status", nlohmann::json::object(), "main",
                                                      [slow_reply](IpcReply r) { slow_reply->set_value(std::move(r)); }}));
    }
    // ...and a later command is answered while they all still wait.
    EXPECT_EQ(call("app_info", nlohmann::json::object()).json, R"({"name":"Brinkel"})");
    // Waiting for zero seconds only asks for the state: a timeout shows that the gate was still
    // shut when app_info was answered.
    EXPECT_EQ(slow_answers.front().wait_for(0s), std::future_status::timeout);

    // One set_value releases all twelve bodies, since they wait on the same shared future.
    gate.set_value();
    for (auto& answer : slow_answers) {
        ASSERT_EQ(answer.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(answer.get().json, R"({"slow":true})");
    }
}

TEST_F(DispatcherTest, AnswersOnlyAnAtOnceCommandOnTheCallingThread)
{
    // A plain optional is enough here, because the responder has to run on this thread before
    // answer_at_once returns.
    std::optional<IpcReply> reply;
    std::thread::id answered_on;
    IpcCall info{"app_info", nlohmann::json::object(), "main", [&](IpcReply r) {
                     answered_on = std::this_thread::get_id();
                     reply = std::move(r);
                 }};
    ASSERT_TRUE(dispatcher.answer_at_once(info));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok);
    EXPECT_EQ(reply->json, R"({"name":"Brinkel"})");
    EXPECT_EQ(answered_on, std::this_thread::get_id());

    // Two bound commands that are not marked for answering at once, a wrong case and an unknown
    // name. All have to be declined.
    for (char const* name : {"list_projects", "get_cache_status", "App_info", "no_such_command"}) {
        SCOPED_TRACE(name);
        bool answered = false;
        IpcCall call{name, nlohmann::json{{"org", "o"}}, "main", [&](IpcReply) { answered = true; }};
        EXPECT_FALSE(dispatcher.answer_at_once(call));
        EXPECT_FALSE(answered);
        // Untouched, so the loop can still take it whole.
        EXPECT_EQ(call.command, name);
        EXPECT_EQ(std::get<nlohmann::json>(call.arguments), (nlohmann::json{{"org", "o"}}));
        ASSERT_TRUE(call.responder);
    }
    // Neither the answered call nor the declined ones may have reached the pool.
    EXPECT_EQ(pool.started_threads(), 0u);
}

// The default context holds no state pointers. The call is still taken, and its reply carries the
// refusal; the org is valid, so the missing state is the only reason for it.
TEST(Dispatcher, RefusesACallWhoseStateIsNotManagedYet)
{
    CommandContext empty;
    GrowingPool pool{1};
    Dispatcher dispatcher{bindings, empty, pool};
    std::promise<IpcReply> reply;
    auto answered = reply.get_future();
    ASSERT_TRUE(dispatcher.invoke_handler(
        IpcCall{"list_projects", nlohmann::json{{"org", "o"}}, "main", [&](IpcReply r) { reply.set_value(std::move(r)); }}));
    ASSERT_EQ(answered.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(answered.get().json, R"("state `AppState` is not managed yet; command `list_projects` cannot run")");
}

// Mistakes in the table of bindings show up when the dispatcher is built, before any call is made.
TEST(Dispatcher, RegistersOnlyCatalogueCommandsOnce)
{
    CommandContext empty;
    GrowingPool pool{1};
    CommandBinding const unknown[] = {{"no_such_command", &app_info_body}};
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_THROW((Dispatcher{unknown, empty, pool}), std::logic_error);
    CommandBinding const twice[] = {{"app_info", &app_info_body}, {"app_info", &app_info_body}};
    EXPECT_THROW((Dispatcher{twice, empty, pool}), std::logic_error);
}

TEST(Dispatcher, ReplyFramesWrapThePayloadWhateverItsRoom)
{
    // Five characters in a string with room for at least 64, so the wrapping could fit in place.
    // The 100,000-digit payload is the large case; the frame must come out the same way for both.
    std::string roomy = "[1,2]";
    roomy.reserve(64);
    struct Case {
        IpcReply reply;
        std::string frame;
    };
    // The payload is already JSON and goes in unchanged, under "ok" or "err" depending on the
    // flag. It is not quoted a second time.
    Case const cases[] = {
        {{true, roomy}, R"({"ok":[1,2]})"},
        {{true, std::string(100'000, '7')}, R"({"ok":)" + std::string(100'000, '7') + "}"},
        {{false, R"("no such window")"}, R"({"err":"no such window"})"},
        {{false, R"({"kind":"network","message":"offline"})"}, R"({"err":{"kind":"network","message":"offline"}})"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ipc_reply_frame(c.reply), c.frame);
}

} // namespace
} // namespace brinkel
