/*
 * Checks how work items become payloads: list summaries, full details, comment and update pages,
 * linked items and previews. Helpers build one sparse work item, one state and one linked task,
 * each paired with its expected JSON, and the tests assemble larger expected texts from those
 * pieces. The mapping results are mostly compared as whole text, which fixes the key order as well
 * as the values and the use of null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "application/commands/payloads/work_item_link_payloads.hpp"
#include "application/commands/payloads/work_item_payloads.hpp"
#include "support/json/writer.hpp"
#include "tests/application/commands/payload_test_support.hpp"

namespace brinkel::commands {
namespace {

using brinkel::testing::instant;

// Assignee, priority, severity, effort, due date and iteration path stay unset, so this one
// summary covers the null form of all six. Tests that need values add them to a copy.
WorkItemSummary bare_summary()
{
    WorkItemSummary summary;
    summary.id = 42;
    summary.rev = 7;
    summary.title = "Crash on \"save\"";
    summary.work_item_type = "Bug";
    summary.type_color = "#cc293d";
    summary.state = "Active";
    summary.state_color = "#007acc";
    summary.state_category = "InProgress";
    summary.changed_at = instant("2025-03-01T09:05:07.120Z");
    summary.web_url = "https://dev.azure.com/o/p%20x/_workitems/edit/42";
    return summary;
}

// Left without braces on purpose of reuse: the list test wraps it as an object, and the detail
// test continues it with further keys. It must be changed together with the values in
// bare_summary.
constexpr std::string_view bare_summary_keys =
    R"("id":42,"rev":7,"title":"Crash on \"save\"","workItemType":"Bug","typeColor":"#cc293d","state":"Active",)"
    R"("stateColor":"#007acc","stateCategory":"InProgress","assignedTo":null,"priority":null,"severity":null,)"
    R"("effort":null,"dueDate":null,"iterationPath":null,"changedAt":"2025-03-01T09:05:07.120+00:00",)"
    R"("webUrl":"https://dev.azure.com/o/p%20x/_workitems/edit/42")";

WorkItemTypeState active_bug()
{
    return {.work_item_type = "Bug", .type_color = "#cc293d", .name = "Active", .color = "#007acc", .category = "InProgress"};
}

// A complete object, braces included, so it can stand as an array element in both the list's
// stateOptions and the detail's availableStates.
constexpr std::string_view active_bug_json =
    R"({"workItemType":"Bug","typeColor":"#cc293d","name":"Active","color":"#007acc","category":"InProgress"})";

// The sparse item and the filled one stand side by side, so each optional key is seen as null and
// with a value. The priority of -1 shows that the number is signed, and an identity without a
// unique name keeps that key as null.
TEST(WorkItemPayloads, ListWritesEveryKeyAndTheAbsentOnesAsNull)
{
    WorkItemSummary full = bare_summary();
    full.id = 43;
    full.assigned_to = IdentitySummary{"Kim", std::nullopt};
    full.priority = -1;
    full.severity = "2 - High";
    full.effort = 3.0;
    full.due_date = instant("2025-04-01T00:00:00Z");
    // The ordinary literal holds one backslash; the expected raw literal shows two, because JSON
    // escapes it.
    full.iteration_path = "p\\Sprint 1";

    WorkItemList const list{
        .items = {bare_summary(), full},
        .state_options = {active_bug()},
        .truncated = true,
        .fetched_at = instant("2025-03-02T10:00:00Z"),
    };
    // The string_view constants are turned into std::string first, since operator+ does not join a
    // plain literal with a string_view.
    std::string const expected = "{\"items\":[{" + std::string(bare_summary_keys) + "},"
        + R"({"id":43,"rev":7,"title":"Crash on \"save\"","workItemType":"Bug","typeColor":"#cc293d",)"
        + R"("state":"Active","stateColor":"#007acc","stateCategory":"InProgress",)"
        + R"("assignedTo":{"displayName":"Kim","uniqueName":null},"priority":-1,"severity":"2 - High","effort":3.0,)"
        + R"("dueDate":"2025-04-01T00:00:00+00:00","iterationPath":"p\\Sprint 1",)"
        + R"("changedAt":"2025-03-01T09:05:07.120+00:00","webUrl":"https://dev.azure.com/o/p%20x/_workitems/edit/42"}],)"
        + "\"stateOptions\":[" + std::string(active_bug_json) + "],"
        + R"("truncated":true,"fetchedAt":"2025-03-02T10:00:00+00:00","stale":true})";
    // Staleness is not stored in the list; it comes from the second argument, here true.
    EXPECT_EQ(json::write_json(work_item_list_to_dto(list, true)), expected);
}

// Whole numbers keep their ".0", so 3.0 is written as 3.0 and not as 3. JSON has no form for
// infinity or NaN, so both become null and read the same as an absent effort.
TEST(WorkItemPayloads, EffortIsAFloatAndNullWhenNotFinite)
{
    struct Case {
        std::string name;
        std::optional<double> effort;
        std::string written;
    };
    Case const cases[] = {
        {"whole", 3.0, "3.0"},
        {"half", 0.5, "0.5"},
        {"absent", std::nullopt, "null"},
        {"infinite", std::numeric_limits<double>::infinity(), "null"},
        {"not a number", std::nan(""), "null"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        WorkItemSummary summary = bare_summary();
        summary.effort = row.effort;
        auto const text = json::write_json(work_item_summary_dto_from_summary(summary));
        // The neighbouring keys are part of the search, so the whole value has to match: 3.0 would
        // not be found inside 3.05.
        EXPECT_NE(text.find("\"effort\":" + row.written + ",\"dueDate\""), std::string::npos) << text;
    }
}

// The detail writes the summary's keys in the same object rather than nesting them. Texts differ
// in how they show absence: the unset acceptance criteria become an empty string, while the unset
// area path becomes null.
TEST(WorkItemPayloads, DetailRepeatsTheSummaryThenAddsItsOwnKeys)
{
    WorkItemDetail detail;
    detail.summary = bare_summary();
    detail.description_html = "<p>Steps</p>";
    detail.content_truncated = true;
    detail.reason = "New defect";
    detail.created_by = IdentitySummary{"Lee", "lee@example.com"};
    detail.created_at = instant("2025-02-01T08:00:00.000001Z");
    detail.tags = {"ui", "crash"};
    detail.story_points = 5.0;
    // In the payload a relation is known by its position, 0 and 1 here, and its address is left
    // out. The first has a target work item, the second points to a build and so has a null
    // targetId.
    detail.relations = {
        {.relation_type = "System.LinkTypes.Hierarchy-Reverse", .label = "Parent",
         .url = "https://dev.azure.com/o/_apis/wit/workItems/7", .target_id = 7},
        {.relation_type = "ArtifactLink", .label = "Build", .url = "vstfs:///Build/Build/1", .target_id = std::nullopt},
    };
    detail.available_states = {active_bug()};
    // A distinctive value that occurs nowhere else in the data, so the search below can prove that
    // the team project is not written.
    detail.team_project = "secret-project";

    std::string const expected = "{" + std::string(bare_summary_keys)
        + R"(,"descriptionHtml":"<p>Steps</p>","acceptanceCriteriaHtml":"","contentTruncated":true,)"
        + R"("reason":"New defect","areaPath":null,"createdBy":{"displayName":"Lee","uniqueName":"lee@example.com"},)"
        + R"("createdAt":"2025-02-01T08:00:00.000001+00:00","tags":["ui","crash"],"storyPoints":5.0,)"
        + "\"availableStates\":[" + std::string(active_bug_json) + "],"
        + R"("relations":[{"index":0,"relationType":"System.LinkTypes.Hierarchy-Reverse","label":"Parent","targetId":7},)"
        + R"({"index":1,"relationType":"ArtifactLink","label":"Build","targetId":null}]})";
    auto const text = json::write_json(work_item_detail_to_dto(detail));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find("secret-project"), std::string::npos);
    EXPECT_EQ(text.find("vstfs"), std::string::npos) << "relation addresses stay in the back end";
}

// Missing lists are written as empty arrays, while a missing creator and missing story points are
// null.
TEST(WorkItemPayloads, DetailWithoutTagsOrRelationsWritesEmptyArrays)
{
    WorkItemDetail detail;
    detail.summary = bare_summary();
    detail.created_at = instant("2025-02-01T08:00:00Z");
    auto const text = json::write_json(work_item_detail_to_dto(detail));
    EXPECT_NE(text.find(R"("createdBy":null,"createdAt":"2025-02-01T08:00:00+00:00","tags":[],"storyPoints":null,)"
                        R"("availableStates":[],"relations":[]})"),
        std::string::npos)
        << text;
}

// Comments are paged by a text token and updates by a numeric offset. Each is written as null once
// unset, so the key remains on a last page. The half second .5 is padded to .500.
TEST(WorkItemPayloads, CommentAndUpdatePagesCarryTheirPagingValue)
{
    WorkItemCommentPage comments{
        .comments = {{.id = 5, .text_html = "<p>hi</p>", .author = {"Kim", std::nullopt},
                      .created_at = instant("2025-03-01T09:00:00.5Z")}},
        .continuation_token = std::nullopt,
    };
    EXPECT_EQ(json::write_json(work_item_comment_page_dto_from_page(comments)),
        R"({"comments":[{"id":5,"textHtml":"<p>hi</p>","author":{"displayName":"Kim","uniqueName":null},)"
        R"("createdAt":"2025-03-01T09:00:00.500+00:00"}],"continuationToken":null})");
    comments.continuation_token = "next=1";
    // The token has to come back unchanged, including its equals sign.
    EXPECT_EQ(work_item_comment_page_dto_from_page(comments).continuation_token, "next=1");

    WorkItemUpdatePage updates{
        .updates = {{.id = 3, .revised_by = {"Lee", "lee@example.com"}, .revised_at = instant("2025-03-01T09:00:00Z"),
                     .message = "State: New → Active"}},
        .next_offset = 25,
    };
    EXPECT_EQ(json::write_json(work_item_update_page_dto_from_page(updates)),
        R"({"updates":[{"id":3,"revisedBy":{"displayName":"Lee","uniqueName":"lee@example.com"},)"
        R"("revisedAt":"2025-03-01T09:00:00+00:00","message":"State: New → Active"}],"nextOffset":25})");
    updates.next_offset.reset();
    EXPECT_TRUE(json::write_json(work_item_update_page_dto_from_page(updates)).ends_with(R"(,"nextOffset":null})"));
}

// The shorter summary used for linked items and previews. It has an assignee, so the preview test
// can clear that field to reach the null case.
WorkItemPreviewSummary linked_task()
{
    return {
        .id = 7,
        .title = "Parent",
        .work_item_type = "Feature",
        .type_color = "#773b93",
        .state = "New",
        .state_color = "#64748b",
        .assigned_to = IdentitySummary{"Kim", "kim@example.com"},
        .changed_at = instant("2025-03-01T09:05:07Z"),
    };
}

// Unlike bare_summary_keys this includes its braces, because it is placed as the value of a
// "summary" key.
constexpr std::string_view linked_task_json =
    R"({"id":7,"title":"Parent","workItemType":"Feature","typeColor":"#773b93","state":"New","stateColor":"#64748b",)"
    R"("assignedTo":{"displayName":"Kim","uniqueName":"kim@example.com"},"changedAt":"2025-03-01T09:05:07+00:00"})";

// relationIndex is taken from the row and not counted from its place on the page: the second row
// keeps 3. A target in a different project has no summary, written as null, yet it can still be
// opened externally.
TEST(WorkItemPayloads, LinkRowsKeepTheirKindAndStatusWithOrWithoutSummary)
{
    WorkItemLinkPage const page{
        .source_revision = 9,
        .rows = {
            {.relation_index = 0, .relation_type = "System.LinkTypes.Hierarchy-Reverse", .label = "Parent",
             .target_id = 7, .kind = WorkItemLinkKind::work_item, .status = WorkItemLinkStatus::ready,
             .summary = linked_task(), .can_open_external = true},
            {.relation_index = 3, .relation_type = "System.LinkTypes.Related", .label = "Related", .target_id = 8,
             .kind = WorkItemLinkKind::work_item, .status = WorkItemLinkStatus::different_project,
             .summary = std::nullopt, .can_open_external = true},
        },
        .next_offset = 20,
    };
    std::string const expected = std::string(R"({"sourceRevision":9,"rows":[)")
        + R"({"relationIndex":0,"relationType":"System.LinkTypes.Hierarchy-Reverse","label":"Parent","targetId":7,)"
        + R"("kind":"work_item","status":"ready","summary":)" + std::string(linked_task_json)
        + R"(,"canOpenExternal":true},)"
        + R"({"relationIndex":3,"relationType":"System.LinkTypes.Related","label":"Related","targetId":8,)"
        + R"("kind":"work_item","status":"different_project","summary":null,"canOpenExternal":true}],"nextOffset":20})";
    EXPECT_EQ(json::write_json(work_item_relations_page_to_dto(page)), expected);
}

// Fixes the words written for the kinds and statuses, which readers of the JSON depend on. Kind
// and status are searched as one piece, so each row checks the pair and their order.
TEST(WorkItemPayloads, LinkRowWordsFollowTheirMembers)
{
    struct Case {
        WorkItemLinkKind kind;
        WorkItemLinkStatus status;
        // A view is enough here because the literals it points to live as long as the program.
        std::string_view words;
    };
    Case const cases[] = {
        {WorkItemLinkKind::work_item, WorkItemLinkStatus::ready, R"("kind":"work_item","status":"ready")"},
        {WorkItemLinkKind::work_item, WorkItemLinkStatus::unavailable, R"("kind":"work_item","status":"unavailable")"},
        {WorkItemLinkKind::work_item, WorkItemLinkStatus::different_project,
         R"("kind":"work_item","status":"different_project")"},
        {WorkItemLinkKind::external, WorkItemLinkStatus::unsupported, R"("kind":"external","status":"unsupported")"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.words);
        // The remaining fields are fillers, and the summary is absent in every row, even the ready
        // one: the words must follow the two enum values and not the presence of a summary.
        WorkItemLinkRow link{.relation_index = 1, .relation_type = "r", .label = "l", .target_id = std::nullopt,
            .kind = row.kind, .status = row.status, .summary = std::nullopt, .can_open_external = false};
        auto const text = json::write_json(work_item_relation_row_to_dto(link));
        EXPECT_NE(text.find(row.words), std::string::npos) << text;
    }
}

// A preview holds its summary directly, where a link row may lack one, so an object is written
// even when the rest is empty. The cleared assignee becomes null inside it, while an empty
// description stays an empty string.
TEST(WorkItemPayloads, PreviewAlwaysCarriesItsSummary)
{
    WorkItemRelationPreview preview{.summary = linked_task(), .description_text = "", .truncated = false};
    preview.summary.assigned_to.reset();
    EXPECT_EQ(json::write_json(work_item_relation_preview_to_dto(preview)),
        R"({"summary":{"id":7,"title":"Parent","workItemType":"Feature","typeColor":"#773b93","state":"New",)"
        R"("stateColor":"#64748b","assignedTo":null,"changedAt":"2025-03-01T09:05:07+00:00"},)"
        R"("descriptionText":"","truncated":false})");
}

} // namespace
} // namespace brinkel::commands
