// The work item commands over the whole back-end road: the cache-backed and Azure DevOps
// repositories over a scripted transport, an encrypted cache, a scripted account and a
// recording browser opener.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/usecase/app_state.hpp"
#include "application/usecase/work_item_service.hpp"
#include "infrastructure/ado/work_item_repo/ado_work_item_repository.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/cached_work_item_repo.hpp"
#include "lib/command_catalog.hpp"
#include "tests/application/commands/session_commands_support.hpp"
#include "tests/infrastructure/ado_work_items/work_item_rig.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::testing {
namespace {

using ado::testing::project_api;
using ado::testing::work_item_json;

// Wires a command to its service, then the cached repository, the Azure DevOps repository and a
// transport that replays queued answers. Answers must be queued in the order the requests will be
// sent. Cached data lives as long as the rig, so cases that must not affect each other build their
// own.
struct WorkItemCommandRig {
    WorkItemCommandRig()
    {
        accounts->account = std::optional<Account>(dana("me"));
        // The second project is in the same organization, which lets a test use an item whose
        // project the account has but the scope does not name.
        accounts->projects = std::vector<OrganizationProject>{{"p-1", "Web", "MyOrg"}, {"p-2", "Other", "MyOrg"}};
        state.account = accounts;
        state.work_item = std::make_shared<WorkItemService>(accounts, repository, cache.manager,
                                                            [this](std::string_view url) -> Status {
                                                                // Recorded before the failure is returned, so a
                                                                // failed attempt to open still counts in opened.
                                                                opened.emplace_back(url);
                                                                if (opener_failure)
                                                                    return std::unexpected(*opener_failure);
                                                                return {};
                                                            });
    }

    // Runs the catalogue's own entry for the name, which must exist because the row is used
    // without a null check. The window matters: commands that open a browser refuse windows such
    // as "tray".
    CommandOutcome run(std::string_view name, nlohmann::json args, std::string window = "main")
    {
        CommandContext const context{.app_state = &state, .polling_state = nullptr, .app = nullptr};
        CommandCall const call{CommandArgs(std::string(name), std::move(args)), std::move(window), context};
        return find_command_row(name)->body(call);
    }

    // Queues one answer for a later request; nothing is sent here.
    void answer(nlohmann::json const& body, std::uint16_t status = 200) { scripted->push_response(status, body.dump()); }
    void answer_status(std::uint16_t status) { scripted->push_response(status, "{}"); }
    // Covers two requests, as the count of six in StateChangeConflictAndSuccess shows. It is
    // needed only once per rig, since the metadata is cached afterwards.
    void answer_metadata() { ado::testing::answer_task_metadata(*scripted); }
    // Zero proves that a command was refused before any network traffic.
    std::size_t sent() const { return scripted->requests().size(); }

    cache::testing::ManagerRig cache;
    std::shared_ptr<http::ScriptedTransport> scripted = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<ado::testing::FakeAuthorizer> authorizer = std::make_shared<ado::testing::FakeAuthorizer>();
    // The initializer uses cache, scripted, sleeper and authorizer, so those must stay declared
    // above it. Both repository layers share one cache manager.
    std::shared_ptr<WorkItemRepository> repository = std::make_shared<cache::CachedWorkItemRepository>(
        std::make_shared<ado::AdoWorkItemRepository>(ado::AdoClientConfig{scripted, sleeper, 3}, authorizer,
                                                     cache.manager),
        cache.manager);
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    std::vector<std::string> opened;
    std::optional<AppError> opener_failure; // what the desktop's opener answers, when it fails
    AppState state;
};

// The defaults match the rig's account "me" and its project "Web". Tests pass blanks or another
// spelling to probe the scope checks.
nlohmann::json scope(std::string org = "MyOrg", std::string project = "Web")
{
    return {{"accountId", "me"}, {"orgId", "org-1"}, {"orgName", std::move(org)}, {"projectId", std::move(project)}};
}

// Gives a comparable text for every outcome: the error's message, "success", or "refusal" for a
// failure without an error object. Comparisons and failure messages can therefore use it without
// checking first.
std::string message_of(CommandOutcome const& outcome)
{
    if (auto const* error = outcome ? nullptr : outcome.error().error())
        return error->message;
    return outcome ? "success" : "refusal";
}

// The second call has a blank project and a blank comment text, and the scope's message wins. The
// untouched account counter shows that the scope is checked before the account is read.
TEST(WorkItemCommandOrder, BlankScopeComesBeforeTheAccountAndTheInput)
{
    WorkItemCommandRig rig;
    auto const listed = rig.run("list_work_items", {{"scope", scope("   ")}, {"assignmentScope", "all"}});
    EXPECT_EQ(message_of(listed), "work item scope 요청이 유효하지 않습니다");
    auto const commented =
        rig.run("add_work_item_comment", {{"scope", scope("MyOrg", " ")}, {"id", 5}, {"input", {{"text", "  "}}}});
    EXPECT_EQ(message_of(commented), "work item scope 요청이 유효하지 않습니다");
    EXPECT_EQ(rig.accounts->get_account_calls, 0);
    EXPECT_EQ(rig.sent(), 0u);
}

// Here a blank project is reported as out of scope, not as a malformed scope as in the list
// command. "web" passes the lookup for "Web", so case is ignored and the id 0 is what gets
// refused.
TEST(WorkItemCommandOrder, DetailLooksTheProjectUpFirst)
{
    WorkItemCommandRig rig;
    EXPECT_EQ(outcome_code(rig.run("get_work_item", {{"scope", scope("MyOrg", "  ")}, {"id", 5}})),
              "WORK_ITEM_RELATION_OUT_OF_SCOPE");
    EXPECT_EQ(message_of(rig.run("get_work_item", {{"scope", scope("MyOrg", "web")}, {"id", 0}})),
              "work item id 요청이 유효하지 않습니다");
    EXPECT_EQ(message_of(rig.run("open_work_item_web", {{"scope", scope()}, {"id", 0}})),
              "work item id 요청이 유효하지 않습니다");
    // The project lookup uses the account's own project list, so none of these refusals costs a
    // request.
    EXPECT_EQ(rig.sent(), 0u);

    rig.answer_metadata();
    auto item = work_item_json(5, 3);
    // Only the item read from the server shows that it belongs to another project, so this refusal
    // comes after the requests.
    item["fields"]["System.TeamProject"] = "Other";
    rig.answer(item);
    EXPECT_EQ(outcome_code(rig.run("get_work_item", {{"scope", scope()}, {"id", 5}})), "WORK_ITEM_RELATION_OUT_OF_SCOPE");
}

// Covers the refusals that need no network, then the longest comment that is accepted. Text is
// trimmed first, so a blank state or comment counts as empty.
TEST(WorkItemCommandOrder, StateAndCommentInputsAreCheckedBeforeSending)
{
    WorkItemCommandRig rig;
    // Revision 0, a blank state, a tab inside the name, where trimming does not reach it, and a
    // name of 129 characters.
    for (nlohmann::json const& input : {nlohmann::json{{"expectedRevision", 0}, {"targetState", "Active"}},
                                        nlohmann::json{{"expectedRevision", 3}, {"targetState", "  "}},
                                        nlohmann::json{{"expectedRevision", 3}, {"targetState", "In\tWork"}},
                                        nlohmann::json{{"expectedRevision", 3}, {"targetState", std::string(129, 's')}}}) {
        EXPECT_EQ(message_of(rig.run("update_work_item_state", {{"scope", scope()}, {"id", 5}, {"input", input}})),
                  "work item state 요청이 유효하지 않습니다")
            << input.dump();
    }
    EXPECT_EQ(message_of(rig.run("add_work_item_comment", {{"scope", scope()}, {"id", 5}, {"input", {{"text", " \n "}}}})),
              "work item comment 요청이 유효하지 않습니다");
    // Each round adds one character of three UTF-8 bytes. 10,001 of them are refused while 10,000,
    // which is 30,000 bytes, are accepted below, so the limit counts characters and not bytes.
    std::string too_long;
    for (int i = 0; i < 10'001; ++i)
        too_long += "\xEA\xB0\x80";
    EXPECT_EQ(outcome_code(rig.run("add_work_item_comment", {{"scope", scope()}, {"id", 5}, {"input", {{"text", too_long}}}})),
              "WORK_ITEM_CONTENT_TOO_LARGE");
    EXPECT_EQ(rig.sent(), 0u);

    std::string longest;
    for (int i = 0; i < 10'000; ++i)
        longest += "\xEA\xB0\x80";
    rig.answer({{"id", 1}, {"text", "x"}, {"createdBy", {{"displayName", "Dana"}}}, {"createdDate", "2024-05-01T10:00:00Z"}});
    auto const posted =
        rig.run("add_work_item_comment", {{"scope", scope()}, {"id", 5}, {"input", {{"text", "  " + longest + "\n"}}}});
    // With its two spaces and newline the text has 10,003 characters, so it passes only because
    // trimming comes before the length check.
    ASSERT_TRUE(posted) << message_of(posted);
    EXPECT_EQ(std::get<http::JsonBody>(rig.scripted->requests().at(0).body).value["text"], longest);
}

// The caller's expected revision is compared with the one just read. The first run expects 3 but
// finds 4 and stops before writing; the second expects 4 and goes through.
TEST(WorkItemCommands, StateChangeConflictAndSuccess)
{
    WorkItemCommandRig rig;
    rig.answer_metadata();
    rig.answer(work_item_json(5, 4));
    auto const conflict = rig.run("update_work_item_state",
                                  {{"scope", scope()}, {"id", 5}, {"input", {{"expectedRevision", 3}, {"targetState", " Closed "}}}});
    EXPECT_EQ(outcome_code(conflict), "WORK_ITEM_REVISION_CONFLICT");
    EXPECT_EQ(message_of(conflict), "Work Item이 다른 곳에서 변경되었습니다");

    // The metadata is cached from now on.
    rig.answer(work_item_json(5, 4));
    // Answers the write. The answer before it serves the read that checks the revision, and the
    // one after it serves the request that follows the write.
    rig.answer(work_item_json(5, 5, "Closed"));
    rig.answer(work_item_json(5, 5, "Closed"));
    auto const changed = rig.run("update_work_item_state",
                                 {{"scope", scope()}, {"id", 5}, {"input", {{"expectedRevision", 4}, {"targetState", " Closed "}}}});
    ASSERT_TRUE(changed) << message_of(changed);
    auto const detail = nlohmann::json::parse(*changed);
    EXPECT_EQ(detail["rev"], 5);
    EXPECT_EQ(detail["state"], "Closed");
    // The item's project is used for the scope check but is not part of the answer.
    EXPECT_FALSE(detail.contains("teamProject"));
    auto const requests = rig.scripted->requests();
    ASSERT_EQ(requests.size(), 6u);
    // Requests 0 to 2 are the metadata and the conflicting read, 3 is the second read and 4 the
    // write. " Closed " was sent trimmed.
    EXPECT_EQ(std::get<http::JsonBody>(requests[4].body).value[1]["value"], "Closed");
}

TEST(WorkItemCommands, SignOutDuringTheCallShowsNothing)
{
    WorkItemCommandRig rig;
    // A valid, empty page. The refusal at the end therefore comes from the sign-out and not from
    // the answer.
    rig.answer({{"value", nlohmann::json::array()}, {"count", 0}});
    rig.authorizer->generation = 1;
    auto transport = std::make_shared<ado::testing::SignOutTransport>(rig.scripted, rig.authorizer, 1);
    auto repository = std::make_shared<ado::AdoWorkItemRepository>(ado::AdoClientConfig{transport, rig.sleeper, 3},
                                                                   rig.authorizer, nullptr);
    // Replaces the rig's service with one that has no cache and no opener, so the call goes
    // straight to the repository using the sign-out transport.
    rig.state.work_item = std::make_shared<WorkItemService>(rig.accounts, repository, nullptr, nullptr);
    EXPECT_EQ(outcome_code(rig.run("list_work_item_updates", {{"scope", scope()}, {"id", 5}, {"skip", 0}})),
              "ADO_UNAUTHORIZED");
}

// A stored list stands in when the network is down, but only for list_work_items;
// refresh_work_items reports the failure.
TEST(WorkItemCommands, OfflineListAnswersTheStoredCopyMarkedStale)
{
    WorkItemCommandRig rig;
    rig.answer_metadata();
    // The list takes two steps after the metadata: the matching ids, then the items themselves.
    rig.answer({{"workItems", {{{"id", 5}}}}});
    rig.answer({{"value", {work_item_json(5, 3)}}});
    auto const online = rig.run("list_work_items", {{"scope", scope()}, {"assignmentScope", "assigned_to_me"}});
    ASSERT_TRUE(online) << message_of(online);
    EXPECT_FALSE(nlohmann::json::parse(*online)["stale"]);

    // One failure is enough, because the metadata is cached and the first request this list sends
    // already fails.
    rig.scripted->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    auto const offline = rig.run("list_work_items", {{"scope", scope()}, {"assignmentScope", "assigned_to_me"}});
    ASSERT_TRUE(offline) << message_of(offline);
    auto const stored = nlohmann::json::parse(*offline);
    EXPECT_TRUE(stored["stale"]);
    EXPECT_EQ(stored["items"][0]["id"], 5);
    // The stored copy offers no states to choose from.
    EXPECT_TRUE(stored["stateOptions"].empty());

    rig.scripted->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    EXPECT_EQ(outcome_code(rig.run("refresh_work_items", {{"scope", scope()}, {"assignmentScope", "assigned_to_me"}})),
              "NETWORK_OFFLINE");
    // The same call as the one that answered from the store above now fails: the refresh dropped
    // the stored list even though it could not replace it.
    rig.scripted->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    EXPECT_EQ(outcome_code(rig.run("list_work_items", {{"scope", scope()}, {"assignmentScope", "assigned_to_me"}})),
              "NETWORK_OFFLINE");
}

// Each case stores a list, posts a comment and then lists while offline. A list still in the store
// would be answered as a stale success, so NETWORK_OFFLINE proves it was dropped.
TEST(WorkItemCommands, ACommentThatIsOrMayBePostedDropsTheStoredLists)
{
    struct Case {
        char const* name;
        // Queues what the server does with the post. It runs after the list is stored, so its
        // answer is next in line.
        std::function<void(WorkItemCommandRig&)> answer_post;
        char const* answered;
    };
    std::vector<Case> const cases{
        {"posted",
         [](WorkItemCommandRig& rig) {
             rig.answer({{"id", 1}, {"text", "x"}, {"createdBy", {{"displayName", "Dana"}}}, {"createdDate", "2024-05-01T10:00:00Z"}});
         },
         "success"},
        // Sent and never answered: it may be posted, so the stored lists may be stale.
        {"answer lost",
         [](WorkItemCommandRig& rig) { rig.scripted->push(std::unexpected(AppError(AppErrorKind::write_outcome_unknown))); },
         "WORK_ITEM_COMMENT_OUTCOME_UNKNOWN"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        WorkItemCommandRig rig;
        rig.answer_metadata();
        rig.answer({{"workItems", {{{"id", 5}}}}});
        rig.answer({{"value", {work_item_json(5, 3)}}});
        ASSERT_TRUE(rig.run("list_work_items", {{"scope", scope()}, {"assignmentScope", "all"}}));
        row.answer_post(rig);
        auto const posted = rig.run("add_work_item_comment", {{"scope", scope()}, {"id", 5}, {"input", {{"text", "x"}}}});
        EXPECT_EQ(posted ? std::string("success") : outcome_code(posted), row.answered);
        rig.scripted->push(std::unexpected(AppError(AppErrorKind::network_offline)));
        EXPECT_EQ(outcome_code(rig.run("list_work_items", {{"scope", scope()}, {"assignmentScope", "all"}})), "NETWORK_OFFLINE");
    }
}

// The address opened is the parsed and rewritten one, not the text received: outer whitespace
// goes, scheme and host become lower case, a default port is dropped and a space becomes %20.
// Other ports, user information, other schemes and relative addresses are refused.
TEST(WorkItemCommands, ConfirmedLinksOpenTheCheckedAddressOnly)
{
    struct Case {
        char const* url;
        char const* opened; // nullptr: refused
    };
    Case const cases[] = {
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"HTTPS://Example.COM:443/x", "https://example.com/x"},
        {"  https://example.com/\t", "https://example.com/"},
        {"http://example.com/", "http://example.com/"},
        {"HTTP://Example.com:80/x", "http://example.com/x"},
        {"http://example.com:8080/", nullptr},
        {"ftp://example.com/", nullptr},
        {"https://example.com:8443/", nullptr},
        {"https://me@example.com/", nullptr},
        {"https://me:pw@example.com/", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:a@example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"/relative", nullptr},
        {"", nullptr},
    };
    for (auto const& c : cases) {
        // A rig per address, so opened holds this case's result alone.
        WorkItemCommandRig rig;
        auto const outcome = rig.run("open_confirmed_work_item_link", {{"url", c.url}});
        if (c.opened == nullptr) {
            EXPECT_EQ(message_of(outcome), "허용되지 않은 주소입니다") << c.url;
            EXPECT_TRUE(rig.opened.empty()) << c.url;
        } else {
            ASSERT_TRUE(outcome) << c.url << ": " << message_of(outcome);
            EXPECT_EQ(rig.opened, std::vector<std::string>{c.opened});
        }
    }
    WorkItemCommandRig rig;
    for (char const* command : {"open_confirmed_work_item_link", "open_work_item_web", "open_work_item_relation"}) {
        // One set of arguments with the fields of all three commands, so the wrong window is what
        // gets each of them refused.
        nlohmann::json args = {{"url", "https://example.com/"}, {"scope", scope()}, {"id", 5},
                               {"relation", {{"sourceId", 5}, {"sourceRevision", 3}, {"relationIndex", 0}}}};
        EXPECT_EQ(message_of(rig.run(command, args, "tray")), "허용되지 않은 창입니다") << command;
    }
    EXPECT_TRUE(rig.opened.empty());
    EXPECT_EQ(rig.sent(), 0u);
}

// The source item is read again for every command, and the revision 3 in the reference matches the
// item's. The same link can be opened but not resolved as a work item in scope.
TEST(WorkItemCommands, RelationOpensTheServiceAddressAfterEveryCheck)
{
    WorkItemCommandRig rig;
    auto item = work_item_json(5, 3);
    item["relations"] = {{{"rel", "ArtifactLink"}, {"url", "https://dev.azure.com/MyOrg/Web/_git/repo"}}};
    rig.answer(item);
    auto const opened = rig.run("open_work_item_relation",
                                {{"scope", scope()}, {"relation", {{"sourceId", 5}, {"sourceRevision", 3}, {"relationIndex", 0}}}});
    ASSERT_TRUE(opened) << message_of(opened);
    EXPECT_EQ(rig.opened, std::vector<std::string>{"https://dev.azure.com/MyOrg/Web/_git/repo"});

    // Queued again because the earlier read used up the first answer.
    rig.answer(item);
    EXPECT_EQ(outcome_code(rig.run("resolve_work_item_relation",
                                   {{"scope", scope()},
                                    {"relation", {{"sourceId", 5}, {"sourceRevision", 3}, {"relationIndex", 0}}}})),
              "WORK_ITEM_RELATION_OUT_OF_SCOPE");
}

// The browser's failure reaches the caller as INTERNAL with the reason in the message, and it
// stays retryable.
TEST(WorkItemCommands, AFailingOpenerIsAnInternalErrorNamingItsReason)
{
    auto item = work_item_json(5, 3);
    item["relations"] = {{{"rel", "ArtifactLink"}, {"url", "https://dev.azure.com/MyOrg/Web/_git/repo"}}};
    // What a command must fetch before it opens anything, and so which answers to queue: none, the
    // source item alone, or the metadata and then the item.
    enum class Reads { nothing, the_source, the_detail };
    struct Case {
        char const* command;
        nlohmann::json args;
        Reads reads;
    };
    Case const cases[] = {
        {"open_confirmed_work_item_link", {{"url", "https://example.com/"}}, Reads::nothing},
        {"open_work_item_relation",
         {{"scope", scope()}, {"relation", {{"sourceId", 5}, {"sourceRevision", 3}, {"relationIndex", 0}}}},
         Reads::the_source},
        {"open_work_item_web", {{"scope", scope()}, {"id", 5}}, Reads::the_detail},
    };
    for (auto const& row : cases) {
        WorkItemCommandRig rig;
        rig.opener_failure = AppError(AppErrorKind::auth_browser_open_failed);
        if (row.reads == Reads::the_detail)
            rig.answer_metadata();
        if (row.reads != Reads::nothing)
            rig.answer(item);
        auto const outcome = rig.run(row.command, row.args);
        EXPECT_EQ(outcome_code(outcome), "INTERNAL") << row.command;
        EXPECT_EQ(message_of(outcome), "내부 오류: 기본 브라우저를 열 수 없습니다") << row.command;
        ASSERT_FALSE(outcome);
        // Stops the test before the next line follows a null pointer.
        ASSERT_NE(outcome.error().error(), nullptr);
        EXPECT_TRUE(outcome.error().error()->retryable) << row.command;
        // The opener was reached and called once; a retryable failure is not tried again by the
        // command itself.
        EXPECT_EQ(rig.opened.size(), 1u) << row.command;
    }
}

} // namespace
} // namespace brinkel::testing
