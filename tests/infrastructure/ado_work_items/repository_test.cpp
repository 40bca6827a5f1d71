/*
 * Drives the work item repository through scripted HTTP answers and checks both what it returns
 * and what it sends. Each test queues answers on a rig in the order in which the repository will
 * ask for them, makes a call, and then looks at the recorded requests by index. The order of the
 * queued answers is therefore part of what is tested: a request added, dropped or moved in the
 * repository shifts the answers and the indexes. The request counts also show that refused calls
 * stop before sending and that writes are not repeated. A few tests call the mapping functions
 * directly, without a rig.
 */
#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "infrastructure/ado/work_item_repo/work_item_mapping.hpp"
#include "support/rfc3339.hpp"
#include "tests/infrastructure/ado_work_items/work_item_rig.hpp"

namespace brinkel::ado::testing {
namespace {

// Reads the error without looking whether there is one, so the result has to be a failed one.
// Where a call might succeed, assert the failure first.
AppErrorKind kind_of(auto const& result) { return result.error().kind(); }

TEST(WorkItemState, RevisionMovedOnIsRefusedBeforeSending)
{
    WorkItemRig rig;
    rig.answer_metadata();
    // The item is already at revision 8 while the caller still holds 7, so the repository can tell
    // the conflict from its own read.
    rig.answer(work_item_json(5, 8));
    auto const changed = rig.repo.update_work_item_state(rig.scope, 5, 7, "Closed");
    ASSERT_FALSE(changed);
    EXPECT_EQ(kind_of(changed), AppErrorKind::work_item_revision_conflict);
    EXPECT_EQ(rig.requests().size(), 3u); // types, states, the item; no PATCH
}

TEST(WorkItemState, ServiceRevisionTestConflictIsTheSameConflict)
{
    // Here the item read still has revision 7, so the PATCH goes out and the service refuses it,
    // as when someone else saves between the read and the write. Callers get the same error kind
    // as for a conflict found before sending.
    for (std::uint16_t const status : {409, 412}) {
        WorkItemRig rig;
        rig.answer_metadata();
        rig.answer(work_item_json(5, 7));
        rig.answer_status(status);
        auto const changed = rig.repo.update_work_item_state(rig.scope, 5, 7, "Closed");
        ASSERT_FALSE(changed);
        EXPECT_EQ(kind_of(changed), AppErrorKind::work_item_revision_conflict) << status;
        ASSERT_EQ(rig.requests().size(), 4u);
        // With four requests made and no answer left over, the refused PATCH was neither repeated
        // nor followed by another read of the item.
        EXPECT_EQ(rig.transport->unanswered(), 0u);
    }
}

TEST(WorkItemState, SendsTheRevisionTestOnceAndAnswersTheFreshDetail)
{
    // The answers serve seven requests: 0 and 1 the metadata, 2 the item for the revision check, 3
    // the PATCH, 4 and 5 the metadata again, and 6 the item with its relations. The returned
    // detail comes from this last read, not from the answer to the PATCH.
    WorkItemRig rig;
    rig.answer_metadata();
    rig.answer(work_item_json(5, 7));
    rig.answer(work_item_json(5, 8, "Closed"));
    rig.answer_metadata();
    rig.answer(work_item_json(5, 8, "Closed"));
    auto const changed = rig.repo.update_work_item_state(rig.scope, 5, 7, "Closed");
    ASSERT_TRUE(changed) << app_error_message(changed.error());
    EXPECT_EQ(changed->summary.state, "Closed");
    EXPECT_EQ(changed->summary.rev, 8u);
    // The category is not part of the state text that was sent; it shows that the new state was
    // looked up in the metadata.
    EXPECT_EQ(changed->summary.state_category, "Completed");

    auto const patch = rig.requests().at(3);
    EXPECT_EQ(patch.method, http::HttpMethod::patch);
    EXPECT_EQ(patch.url, project_api("workitems/5?api-version=7.1"));
    // The order of the operations matters, and comparing JSON arrays checks it. A JSON Patch is
    // applied from first to last and fails as a whole when a test fails, so a stale revision keeps
    // the state from being written.
    EXPECT_EQ(rig.body(3), nlohmann::json::parse(R"([{"op":"test","path":"/rev","value":7},
        {"op":"add","path":"/fields/System.State","value":"Closed"}])"));
    // A JSON Patch body has a media type of its own; plain application/json would not tell the
    // service how to read the array.
    EXPECT_NE(std::ranges::find(patch.headers, std::pair<std::string, std::string>("Content-Type",
                                                                                     "application/json-patch+json")),
              patch.headers.end());
    EXPECT_EQ(rig.url(6), project_api("workitems/5?api-version=7.1&%24expand=Relations"));
}

TEST(WorkItemState, FailuresAfterSendingAreNotRetried)
{
    struct Case {
        std::uint16_t status;
        AppErrorKind kind;
    };
    // Even 503, which is often worth another try for a read, ends the call here, since the change
    // may have been applied before the failure. Each count of four is three reads and a single
    // PATCH.
    for (auto const& c : {Case{503, AppErrorKind::ado_server_error}, Case{400, AppErrorKind::work_item_rule_rejected},
                          Case{403, AppErrorKind::work_item_scope_required}}) {
        WorkItemRig rig;
        rig.answer_metadata();
        rig.answer(work_item_json(5, 7));
        rig.answer_status(c.status);
        auto const changed = rig.repo.update_work_item_state(rig.scope, 5, 7, "Closed");
        ASSERT_FALSE(changed);
        EXPECT_EQ(kind_of(changed), c.kind) << c.status;
        EXPECT_EQ(rig.requests().size(), 4u) << c.status;
    }
}

TEST(WorkItemState, SameOrUnknownStateIsRefusedBeforeSending)
{
    // Both calls use the same rig, so the six requests at the end are three reads for each call
    // and no PATCH. The first call asks for the state the item already has.
    WorkItemRig rig;
    rig.answer_metadata();
    rig.answer(work_item_json(5, 7, "Active"));
    EXPECT_EQ(kind_of(rig.repo.update_work_item_state(rig.scope, 5, 7, "Active")), AppErrorKind::work_item_rule_rejected);
    rig.answer_metadata();
    rig.answer(work_item_json(5, 7, "Active"));
    // State names are compared with their case: "active" is not taken for "Active", so it counts
    // as a state the metadata does not know rather than as the current one.
    EXPECT_EQ(kind_of(rig.repo.update_work_item_state(rig.scope, 5, 7, "active")),
              AppErrorKind::work_item_metadata_unavailable);
    EXPECT_EQ(rig.requests().size(), 6u);
}

// Builds one update as the service answers it. Without the second argument the update has an empty
// set of changed fields.
nlohmann::json update_entry(std::uint32_t id, nlohmann::json fields = nlohmann::json::object())
{
    return {{"id", id},
            {"revisedBy", {{"displayName", "Kim"}, {"uniqueName", "kim@example.com"}}},
            {"revisedDate", "2024-05-01T10:00:00Z"},
            {"fields", std::move(fields)}};
}

TEST(WorkItemUpdates, PagesOfTwentyFiveLearnTheNextFromATwentySixth)
{
    // The repository asks for one entry more than a page shows. With 26 answered it returns 25 and
    // the next offset 0 + 25 = 25; the extra entry is not shown but read again as the first of the
    // next page.
    WorkItemRig rig;
    nlohmann::json full = nlohmann::json::array();
    for (std::uint32_t i = 1; i <= 26; ++i)
        full.push_back(update_entry(i));
    rig.answer({{"value", full}});
    auto const first = rig.repo.list_work_item_updates(rig.scope, 5, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->updates.size(), 25u);
    EXPECT_EQ(first->next_offset, 25u);
    EXPECT_EQ(rig.url(0), project_api("workItems/5/updates?api-version=7.1&%24top=26&%24skip=0"));

    nlohmann::json last = nlohmann::json::array();
    // Entries 26 to 50 fill the second page exactly. Since no 26th entry came with them there is
    // no next offset, although the page is full; going by the page size alone would offer an empty
    // third page.
    for (std::uint32_t i = 26; i <= 50; ++i)
        last.push_back(update_entry(i));
    rig.answer({{"value", last}});
    auto const second = rig.repo.list_work_item_updates(rig.scope, 5, 25);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->updates.size(), 25u);
    EXPECT_EQ(second->next_offset, std::nullopt);
    EXPECT_EQ(rig.url(1), project_api("workItems/5/updates?api-version=7.1&%24top=26&%24skip=25"));
}

TEST(WorkItemUpdates, ThePageWithTheCurrentRevisionReads)
{
    // The service dates the current revision's end 9999-01-01, past the years 1677 to 2262
    // that a nanosecond count holds; the dates of the calendar's ends read as well.
    struct Case {
        char const* revised_date;
        char const* written;
    };
    // Fractions are written in groups of three digits: .21 becomes .210, and the seven digits
    // .9999999 become .999999900. In the last two rows the offset moves the time out of the
    // calendar: 23:59:59 at -01:00 is 00:59:59 UTC in year 10000, and 00:30 at +01:00 is 23:30 UTC
    // on the day before year 1.
    Case const cases[] = {
        {"9999-01-01T00:00:00Z", "9999-01-01T00:00:00+00:00"},
        {"9999-12-31T23:59:59.9999999Z", "9999-12-31T23:59:59.999999900+00:00"},
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00+00:00"},
        {"2017-09-04T02:43:24.21Z", "2017-09-04T02:43:24.210+00:00"},
        // Past the calendar's ends once in UTC: written as the end, which reads back.
        {"9999-12-31T23:59:59-01:00", "9999-12-31T23:59:59.999999999+00:00"},
        {"0001-01-01T00:30:00+01:00", "0001-01-01T00:00:00+00:00"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.revised_date);
        WorkItemRig rig;
        auto current = update_entry(13, {{"System.State", {{"oldValue", "New"}, {"newValue", "Active"}}}});
        current["revisedDate"] = c.revised_date;
        // The update with the tested date stands beside an ordinary one, so a date that could not
        // be read would show as a failure of the whole page.
        rig.answer({{"count", 2}, {"value", {update_entry(12), current}}});
        auto const page = rig.repo.list_work_item_updates(rig.scope, 5, 0);
        ASSERT_TRUE(page) << app_error_message(page.error());
        ASSERT_EQ(page->updates.size(), 2u);
        EXPECT_EQ(page->updates[1].message, "State: New → Active");
        EXPECT_EQ(format_rfc3339_utc(page->updates[1].revised_at), c.written);
    }
}

TEST(WorkItemUpdates, MessageShowsTheFirstShownChange)
{
    // A discarded value stands for a side that is left out of the change. Null cannot serve for
    // that, because a JSON null is itself an input to be tested.
    auto change = [](nlohmann::json old_value, nlohmann::json new_value) {
        RawFieldChange c;
        if (!old_value.is_discarded())
            c.old_value = std::move(old_value);
        if (!new_value.is_discarded())
            c.new_value = std::move(new_value);
        return c;
    };
    auto const none = nlohmann::json(nlohmann::json::value_t::discarded);
    struct Case {
        ChangeMap changes;
        std::string expected;
    };
    // A missing old value leaves its place empty, hence the two blanks before the arrow, whereas a
    // null new value leaves no change to show. Fields such as System.Rev are passed over, and if
    // nothing is left the general text is used. An object is written as its JSON text.
    std::vector<Case> const cases{
        {{{"System.State", change("New", "Active")}}, "State: New → Active"},
        {{{"System.Title", change(none, "New title")}}, "Title:  → New title"},
        {{{"System.State", change("New", "Active")}, {"System.Title", change("a", "b")}}, "State: New → Active"},
        {{{"Microsoft.VSTS.Common.Priority", change(2, 1)}, {"System.State", change("New", "Active")}},
         "Priority: 2 → 1"},
        {{{"System.ChangedDate", change("a", "b")}, {"System.Rev", change(1, 2)}}, "Work item updated"},
        {{{"System.State", change("New", nullptr)}}, "Work item updated"},
        {{{"System.AssignedTo", change(none, nlohmann::json{{"displayName", "Kim"}})}},
         "AssignedTo:  → {\"displayName\":\"Kim\"}"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(work_item_update_message(c.changes), c.expected);
    auto const long_message = work_item_update_message({{"System.Title", change(none, std::string(600, 'x'))}});
    // The limit is 512 characters, not bytes: "Title:  → " has 10 characters (the arrow counts as
    // one), 501 of the 600 letters follow, and the ellipsis is the last.
    EXPECT_EQ(long_message, "Title:  → " + std::string(511 - 10, 'x') + "…");
}

// Builds one comment as the service answers it; tests erase or overwrite single fields of it to
// get the incomplete forms.
nlohmann::json comment_entry(std::uint32_t id, std::string text)
{
    return {{"id", id},
            {"text", std::move(text)},
            {"createdBy", {{"displayName", "Kim"}}},
            {"createdDate", "2024-05-01T10:00:00Z"}};
}

TEST(WorkItemComments, PagesFollowTheContinuationToken)
{
    WorkItemRig rig;
    rig.answer({{"comments", {comment_entry(2, "<p>b<script>x()</script></p>")}}, {"continuationToken", "a+b=c"}});
    auto const first = rig.repo.list_work_item_comments(rig.scope, 5, std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(rig.url(0), project_api("workItems/5/comments?api-version=7.1-preview.4&%24top=25&order=desc"));
    EXPECT_EQ(first->comments.at(0).text_html, "<p>b</p>");
    ASSERT_EQ(first->continuation_token, "a+b=c");

    rig.answer({{"comments", {comment_entry(1, "a")}}});
    auto const second = rig.repo.list_work_item_comments(rig.scope, 5, *first->continuation_token);
    ASSERT_TRUE(second);
    // The token has to be escaped in the query: a bare + may be read as a blank there, and the
    // service would then get another token than the one it gave out. The repository hands it out
    // unescaped and escapes it only when sending.
    EXPECT_EQ(rig.url(1), project_api("workItems/5/comments?api-version=7.1-preview.4&%24top=25&order=desc"
                                      "&continuationToken=a%2Bb%3Dc"));
    // An answer without a token marks the last page.
    EXPECT_EQ(second->continuation_token, std::nullopt);
}

TEST(WorkItemComments, ACommentWithoutTextComesBackEmpty)
{
    WorkItemRig rig;
    // One comment lacks the text field altogether and the next has it as null. Both have to read
    // as empty, for otherwise one such comment would cost the whole page, including the complete
    // one after it.
    auto missing = comment_entry(3, "");
    missing.erase("text");
    auto null_text = comment_entry(2, "");
    null_text["text"] = nullptr;
    rig.answer({{"totalCount", 3}, {"comments", {missing, null_text, comment_entry(1, "<p>a</p>")}}});
    auto const page = rig.repo.list_work_item_comments(rig.scope, 5, std::nullopt);
    ASSERT_TRUE(page) << app_error_message(page.error());
    ASSERT_EQ(page->comments.size(), 3u);
    EXPECT_EQ(page->comments[0].text_html, "");
    EXPECT_EQ(page->comments[1].text_html, "");
    EXPECT_EQ(page->comments[1].author.display_name, "Kim");
    EXPECT_EQ(page->comments[2].text_html, "<p>a</p>");

    // Named as the published answers name it, the id reads too; without any, the page fails.
    auto named = comment_entry(7, "x");
    named.erase("id");
    named["commentId"] = 7;
    rig.answer({{"comments", {named}}});
    auto const renamed = rig.repo.list_work_item_comments(rig.scope, 5, std::nullopt);
    ASSERT_TRUE(renamed) << app_error_message(renamed.error());
    EXPECT_EQ(renamed->comments.at(0).id, 7u);
    named.erase("commentId");
    rig.answer({{"comments", {named}}});
    auto const nameless = rig.repo.list_work_item_comments(rig.scope, 5, std::nullopt);
    ASSERT_FALSE(nameless);
    // The error names "id" even though "commentId" is accepted as well, so callers see one field
    // name whichever form the answer had.
    EXPECT_EQ(nameless.error(), AppError::mapping_failed("id"));
}

TEST(WorkItemComments, BadTokensAreRefusedBeforeSending)
{
    WorkItemRig rig;
    // A token of 4096 bytes is the longest accepted, and 4097 is refused. Control characters are
    // refused too, both the line feed and U+0085, whose two UTF-8 bytes are each above the ASCII
    // range, so that a check of single bytes below 0x20 would miss it.
    std::string const longest(4'096, 't');
    rig.answer({{"comments", nlohmann::json::array()}});
    EXPECT_TRUE(rig.repo.list_work_item_comments(rig.scope, 5, longest));
    for (std::string const& bad : {std::string(4'097, 't'), std::string("a\nb"), std::string("a\xC2\x85")}) {
        auto const page = rig.repo.list_work_item_comments(rig.scope, 5, bad);
        ASSERT_FALSE(page);
        EXPECT_EQ(page.error(), AppError::mapping_failed("continuationToken"));
    }
    // The one request is that of the longest token; none of the refused ones was sent.
    EXPECT_EQ(rig.requests().size(), 1u);
}

TEST(WorkItemComments, AddingIsSentOnceAndAnUncertainOutcomeSaysSo)
{
    struct Case {
        std::uint16_t status;
        AppErrorKind kind;
    };
    // After 503 the comment may or may not have been stored, so the caller is told that the
    // outcome is unknown instead of being led to send it twice. 429 and 403 mean that it was not
    // taken, and they keep their own kinds.
    for (auto const& c : {Case{503, AppErrorKind::work_item_comment_outcome_unknown},
                          Case{429, AppErrorKind::ado_rate_limited}, Case{403, AppErrorKind::work_item_scope_required}}) {
        WorkItemRig rig;
        rig.answer_status(c.status);
        auto const added = rig.repo.add_work_item_comment(rig.scope, 5, "hello");
        ASSERT_FALSE(added);
        EXPECT_EQ(kind_of(added), c.kind) << c.status;
        EXPECT_EQ(rig.requests().size(), 1u);
    }
    WorkItemRig rig;
    // Here the transport itself fails, with no HTTP status at all. That leaves the same doubt,
    // since the request may have arrived before the connection was lost.
    rig.transport->push(std::unexpected(AppError(AppErrorKind::network_offline)));
    EXPECT_EQ(kind_of(rig.repo.add_work_item_comment(rig.scope, 5, "x")), AppErrorKind::work_item_comment_outcome_unknown);

    WorkItemRig ok;
    ok.answer(comment_entry(9, "<p>hello</p>"));
    auto const added = ok.repo.add_work_item_comment(ok.scope, 5, "hello");
    ASSERT_TRUE(added);
    EXPECT_EQ(ok.body(0), nlohmann::json({{"text", "hello"}}));
    EXPECT_EQ(ok.url(0), project_api("workItems/5/comments?api-version=7.1-preview.4"));
}

TEST(WorkItemList, QueriesOpenStatesAndReadsOneBatch)
{
    WorkItemRig rig;
    rig.answer_metadata();
    nlohmann::json ids = nlohmann::json::array();
    // 201 ids are one more than the list takes. The extra one only sets the truncated flag; the
    // batch below asks for the first 200.
    for (std::uint32_t i = 1; i <= 201; ++i)
        ids.push_back({{"id", i}});
    rig.answer({{"workItems", ids}});
    rig.answer({{"value", {work_item_json(1, 1, "Active", "2024-05-01T10:00:00Z"),
                           work_item_json(2, 1, "New", "2024-05-02T10:00:00Z"),
                           work_item_json(3, 1, "New", "2024-05-02T10:00:00Z")}}});
    auto const list = rig.repo.list_work_items(rig.scope, WorkItemAssignmentScope::unassigned);
    ASSERT_TRUE(list) << app_error_message(list.error());
    EXPECT_TRUE(list->truncated);
    EXPECT_EQ(rig.url(2), project_api("wiql?api-version=7.1&%24top=201"));
    // Only the open states are queried, while state_options further down still holds all three
    // states of the metadata. The unassigned scope becomes a comparison with an empty name.
    EXPECT_EQ(rig.body(2)["query"],
              "SELECT [System.Id] FROM WorkItems WHERE [System.TeamProject] = @Project AND [System.AssignedTo] = '' "
              "AND (([System.WorkItemType] = 'Task' AND [System.State] IN ('Active','New'))) ORDER BY "
              "[System.ChangedDate] DESC");
    EXPECT_EQ(rig.body(3)["ids"].size(), 200u);
    EXPECT_EQ(rig.body(3)["fields"].size(), 13u);
    ASSERT_EQ(list->items.size(), 3u);
    // The batch answered in the order 1, 2, 3, so the list was sorted after reading: newest change
    // first, and among equal times the higher id first, which keeps the order stable from one call
    // to the next.
    EXPECT_EQ(list->items[0].id, 3u); // same change time: higher id first
    EXPECT_EQ(list->items[1].id, 2u);
    EXPECT_EQ(list->items[2].id, 1u);
    EXPECT_EQ(list->items[0].type_color, "#f6c760");
    EXPECT_EQ(list->items[0].web_url, org_base() + "MyOrg/Web/_workitems/edit/3");
    EXPECT_EQ(list->state_options.size(), 3u);
}

TEST(WorkItemList, AnItemTheServiceOmitsAsNullIsLeftOut)
{
    WorkItemRig rig;
    rig.answer_metadata();
    rig.answer({{"workItems", {{{"id", 1}}, {{"id", 2}}, {{"id", 3}}}}});
    // The null stands in the place of item 2. It is skipped without an error, and the list is one
    // shorter than the ids asked for.
    rig.answer({{"count", 3}, {"value", {work_item_json(1, 1), nullptr, work_item_json(3, 1)}}});
    auto const list = rig.repo.list_work_items(rig.scope, WorkItemAssignmentScope::all);
    ASSERT_TRUE(list) << app_error_message(list.error());
    EXPECT_EQ(rig.body(3)["errorPolicy"], "Omit");
    ASSERT_EQ(list->items.size(), 2u);
    EXPECT_EQ(list->items[0].id, 3u);
    EXPECT_EQ(list->items[1].id, 1u);
}

TEST(WorkItemList, SignOutAfterTheQueryStopsBeforeTheBatch)
{
    WorkItemRig rig;
    rig.answer_metadata();
    rig.answer({{"workItems", {{{"id", 1}}}}});
    // The wrapper signs out around the third request, which is the query after the two for
    // metadata. The authorizer is the one the repository uses, so the sign-out is seen before the
    // batch is sent.
    auto const transport = std::make_shared<SignOutTransport>(rig.transport, rig.authorizer, 3);
    AdoWorkItemRepository repo{AdoClientConfig{transport, rig.sleeper, 3}, rig.authorizer, nullptr};
    auto const list = repo.list_work_items(rig.scope, WorkItemAssignmentScope::all);
    ASSERT_FALSE(list);
    EXPECT_EQ(kind_of(list), AppErrorKind::ado_unauthorized);
    EXPECT_EQ(rig.requests().size(), 3u);
}

TEST(WorkItemDetail, CleansHtmlAndNumbersTrustedRelations)
{
    WorkItemRig rig;
    rig.answer_metadata();
    auto item = work_item_json(5, 3);
    item["fields"]["System.Description"] = "<p onclick=\"x()\">Hi<img src=x onerror=alert(1)></p>";
    // Tags are split at semicolons and trimmed, and blank ones are dropped. Order, case and
    // repeated tags are kept, so "alpha" is expected twice.
    item["fields"]["System.Tags"] = " alpha; ;Beta; alpha ";
    item["relations"] = {
        {{"rel", "System.LinkTypes.Related"}, {"url", "https://dev.azure.com/MyOrg/_apis/wit/workItems/7"}},
        {{"rel", "System.LinkTypes.Related"}, {"url", "https://evil.example/x"}},
        {{"rel", "ArtifactLink"}, {"url", "https://vssps.dev.azure.com/MyOrg/x"}},
    };
    rig.answer(item);
    auto const detail = rig.repo.get_work_item(rig.scope, 5);
    ASSERT_TRUE(detail) << app_error_message(detail.error());
    EXPECT_EQ(detail->description_html, "<p>Hi</p>");
    EXPECT_EQ(detail->tags, (std::vector<std::string>{"alpha", "Beta", "alpha"}));
    ASSERT_EQ(detail->relations.size(), 2u);
    // The untrusted address is dropped before numbering, so the artifact link, third in the
    // answer, becomes relation 1. It has no target id because it does not lead to a work item.
    EXPECT_EQ(detail->relations[0].target_id, 7u);
    EXPECT_EQ(detail->relations[1].target_id, std::nullopt);
    EXPECT_EQ(detail->available_states.size(), 3u);
    EXPECT_EQ(detail->team_project, "Web");
}

TEST(WorkItemDetail, RelationWithoutTypeIsDroppedAndTheOthersKeepTheirPlaces)
{
    WorkItemRig rig;
    auto item = work_item_json(5, 3);
    item["relations"] = {
        {{"url", "https://dev.azure.com/MyOrg/_apis/wit/workItems/6"}},
        {{"rel", nullptr}, {"url", "https://dev.azure.com/MyOrg/_apis/wit/workItems/8"}},
        {{"rel", "System.LinkTypes.Related"}, {"url", "https://dev.azure.com/MyOrg/_apis/wit/workItems/7"}},
    };
    rig.answer_metadata();
    rig.answer(item);
    auto const detail = rig.repo.get_work_item(rig.scope, 5);
    ASSERT_TRUE(detail) << app_error_message(detail.error());
    ASSERT_EQ(detail->relations.size(), 1u);
    EXPECT_EQ(detail->relations[0].target_id, 7u);

    rig.answer(item);
    // The triple is the relation's number, the item id and the revision. Number 0 has to mean the
    // same relation as in the detail above, although it stands third in the answer: both calls
    // number only what is left after dropping. If they differed, a click would open another link
    // than the one shown.
    auto const target = rig.repo.resolve_work_item_relation(rig.scope, {"p-1", "Web"}, {0, 5, 3});
    ASSERT_TRUE(target) << app_error_message(target.error());
    EXPECT_EQ(*target, 7u);
}

TEST(WorkItemLinks, RelationAddressComesFromTheServiceAndMustBeTrusted)
{
    WorkItemRig rig;
    auto item = work_item_json(5, 3);
    item["relations"] = {{{"rel", "ArtifactLink"}, {"url", "https://VSSPS.dev.azure.com:443/MyOrg/x"}}};
    rig.answer(item);
    auto const url = rig.repo.get_work_item_relation_url(rig.scope, {"p-1", "Web"}, {0, 5, 3});
    ASSERT_TRUE(url);
    // The address comes back in normal form, with the host in lower case and the default port
    // removed, not as the service wrote it.
    EXPECT_EQ(*url, "https://vssps.dev.azure.com/MyOrg/x");

    rig.answer(item);
    // The item has a single relation, so number 1 does not exist. The call after it names revision
    // 2 while the item is at 3. Both mean that the caller's list is out of date, as numbers are
    // valid only for the revision they were read from.
    EXPECT_EQ(kind_of(rig.repo.get_work_item_relation_url(rig.scope, {"p-1", "Web"}, {1, 5, 3})),
              AppErrorKind::work_item_relation_changed);
    rig.answer(item);
    EXPECT_EQ(kind_of(rig.repo.get_work_item_relation_url(rig.scope, {"p-1", "Web"}, {0, 5, 2})),
              AppErrorKind::work_item_relation_changed);
    rig.answer(item);
    // This relation is trusted and its address could be fetched, but it leads to no work item that
    // could be opened in its place.
    EXPECT_EQ(kind_of(rig.repo.resolve_work_item_relation(rig.scope, {"p-1", "Web"}, {0, 5, 3})),
              AppErrorKind::work_item_relation_out_of_scope);
    // Item id 0 is refused as a bad request; no answer is queued for this call.
    EXPECT_EQ(kind_of(rig.repo.list_work_item_links(rig.scope, {"p-1", "Web"}, 0, 3, 0)), AppErrorKind::ado_bad_request);
}

nlohmann::json related_link(std::uint32_t id)
{
    return {{"rel", "System.LinkTypes.Related"},
            {"url", "https://dev.azure.com/MyOrg/_apis/wit/workItems/" + std::to_string(id)}};
}

TEST(WorkItemLinks, PageReadsEachTargetOnce)
{
    WorkItemRig rig;
    auto item = work_item_json(5, 3);
    item["relations"] = {related_link(7), related_link(3), related_link(7), related_link(7), related_link(9)};
    rig.answer(item);
    auto other = work_item_json(9, 1);
    other["fields"]["System.TeamProject"] = "Other";
    rig.answer({{"value", {work_item_json(3, 1), other}}});
    rig.answer_metadata();
    auto const page = rig.repo.list_work_item_links(rig.scope, {"p-1", "Web"}, 5, 3, 0);
    ASSERT_TRUE(page) << app_error_message(page.error());
    // The five relations name three different targets, which are asked for once each and in rising
    // order. The rows keep the order and the repeats of the relations.
    EXPECT_EQ(rig.body(1)["ids"], nlohmann::json({3, 7, 9}));
    ASSERT_EQ(page->rows.size(), 5u);
    // Item 7 is missing from the batch answer, so its rows are unavailable instead of failing the
    // page. Item 3 is ready, and item 9 was read but belongs to another project.
    EXPECT_EQ(page->rows[0].status, WorkItemLinkStatus::unavailable);
    EXPECT_EQ(page->rows[1].status, WorkItemLinkStatus::ready);
    EXPECT_EQ(page->rows[1].summary->type_color, "#f6c760");
    EXPECT_EQ(page->rows[4].status, WorkItemLinkStatus::different_project);
    EXPECT_EQ(page->next_offset, std::nullopt);
}

TEST(WorkItemLinks, ATargetTheServiceOmitsAsNullIsUnavailable)
{
    WorkItemRig rig;
    auto item = work_item_json(5, 3);
    item["relations"] = {related_link(3), related_link(4)};
    rig.answer(item);
    rig.answer({{"count", 2}, {"value", {work_item_json(3, 1), nullptr}}});
    rig.answer_metadata();
    auto const page = rig.repo.list_work_item_links(rig.scope, {"p-1", "Web"}, 5, 3, 0);
    ASSERT_TRUE(page) << app_error_message(page.error());
    ASSERT_EQ(page->rows.size(), 2u);
    EXPECT_EQ(page->rows[0].status, WorkItemLinkStatus::ready);
    EXPECT_EQ(page->rows[1].status, WorkItemLinkStatus::unavailable);
    EXPECT_FALSE(page->rows[1].summary);
}

TEST(WorkItemAddresses, DotSegmentsInTheScopeAreRefusedUnsent)
{
    using Call = std::function<AppErrorKind(AdoWorkItemRepository&, RepositoryScopeDto const&)>;
    // Success is turned into a kind that no operation is expected to give, so a call that wrongly
    // succeeds fails the comparison below without its missing error being read.
    auto failure = [](auto const& result) { return result ? AppErrorKind::internal : result.error().kind(); };
    std::vector<std::pair<char const*, Call>> const operations{
        {"list", [&](auto& repo, auto const& scope) { return failure(repo.list_work_items(scope, WorkItemAssignmentScope::all)); }},
        {"detail", [&](auto& repo, auto const& scope) { return failure(repo.get_raw_work_item(scope, 5, true)); }},
        {"updates", [&](auto& repo, auto const& scope) { return failure(repo.list_work_item_updates(scope, 5, 0)); }},
        {"comments", [&](auto& repo, auto const& scope) { return failure(repo.list_work_item_comments(scope, 5, std::nullopt)); }},
        {"add comment", [&](auto& repo, auto const& scope) { return failure(repo.add_work_item_comment(scope, 5, "hi")); }},
    };
    // URL parsers treat %2e in either case like a dot, so the escaped forms would also remove a
    // path segment and lead the request to another place than the scope names. That is why they
    // are refused like the plain ones.
    for (std::string_view const dots : {".", "..", "%2e", "%2E%2e", ".%2E"}) {
        for (bool const in_org : {true, false}) {
            RepositoryScopeDto scope = work_item_scope();
            (in_org ? scope.org_name : scope.project_id) = std::string(dots);
            for (auto const& [name, call] : operations) {
                SCOPED_TRACE(fmt::format("{} as {} in {}", dots, in_org ? "organisation" : "project", name));
                // Each call gets a fresh rig without answers, so the empty request list speaks for
                // this one operation alone.
                WorkItemRig rig;
                EXPECT_EQ(call(rig.repo, scope), AppErrorKind::mapping_failed);
                EXPECT_TRUE(rig.requests().empty());
            }
            EXPECT_FALSE(work_item_web_url(scope, 5));
        }
    }
    // A dot inside a longer name is an ordinary segment.
    RepositoryScopeDto dotted = work_item_scope();
    dotted.project_id = "a.b";
    EXPECT_EQ(work_item_web_url(dotted, 5), org_base() + "MyOrg/a.b/_workitems/edit/5");
}

} // namespace
} // namespace brinkel::ado::testing
