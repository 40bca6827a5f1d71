// The creation request of the Azure DevOps creation repository: sent once whatever the
// answer, and its answer sorted into the outcome the attempt records.

#include <gtest/gtest.h>

#include "infrastructure/ado/repositories/ado_pr_creation_repository.hpp"
#include "tests/application/commands/pr_creation_rig.hpp"

namespace brinkel::testing {
namespace {

// Generation 1 stands for the session the context was loaded in. It has to agree with a fresh
// FakeAuthorizer, or the repository refuses to send, as the sign-out test shows.
PrCreationContext creation_context()
{
    PrCreationContext context;
    context.scope = creation_scope();
    context.repository.id = creation_repo_id();
    context.repository.name = "web";
    context.repository.project_id = creation_scope().project_id;
    context.repository.project_name = "Web";
    context.session_generation = 1;
    return context;
}

// The service's answer for pull request 42 from feature to main. The two parameters let a row
// return a pull request that differs from the one asked for, as a draft or from another source
// branch.
std::string pr_json(bool draft, std::string source = "refs/heads/feature")
{
    return nlohmann::json{{"pullRequestId", 42},
                          {"isDraft", draft},
                          {"sourceRefName", source},
                          {"targetRefName", "refs/heads/main"},
                          {"repository",
                           {{"id", creation_repo_id()}, {"name", "web"},
                            {"project", {{"id", creation_scope().project_id}, {"name", "Web"}}}}}}
        .dump();
}

TEST(AdoPrCreationRepository, TheCreationIsSentOnceAndItsAnswerSorted)
{
    enum class Kind { created, rejected, unknown };
    struct Row {
        char const* name;
        Result<http::HttpResponse> answer;
        Kind kind;
        // Set for rejected rows only. The rejected case dereferences it unchecked, so a new row of
        // that kind must name its error.
        std::optional<AppErrorKind> error = std::nullopt;
    };
    // The default body is an empty JSON object, so rows that give only a status are sorted without
    // any details from the service.
    auto response = [](std::uint16_t status, std::string body = "{}") {
        http::HttpResponse answer;
        answer.status = status;
        answer.body = std::move(body);
        return Result<http::HttpResponse>(std::move(answer));
    };
    // A 201 counts as created only when its whole body parses and describes the requested pull
    // request. Otherwise something may exist on the server, so the outcome is unknown rather than
    // rejected. Among the error statuses, 400, 403, 409 and 429 are taken as a firm refusal, while
    // 422 and the 5xx rows leave the result open.
    std::vector<Row> const rows = {
        {"201 with the pull request", response(201, pr_json(false)), Kind::created},
        {"201 as a draft", response(201, pr_json(true)), Kind::unknown},
        {"201 for other branches", response(201, pr_json(false, "refs/heads/other")), Kind::unknown},
        {"201 not JSON", response(201, "<html>"), Kind::unknown},
        {"201 with more after a NUL", response(201, pr_json(false) + '\0' + pr_json(false)), Kind::unknown},
        {"200", response(200, pr_json(false)), Kind::unknown},
        {"409", response(409), Kind::rejected, AppErrorKind::vote_conflict},
        {"429", response(429), Kind::rejected, AppErrorKind::ado_rate_limited},
        {"400", response(400), Kind::rejected, AppErrorKind::ado_bad_request},
        {"403", response(403), Kind::rejected, AppErrorKind::ado_forbidden},
        {"422", response(422), Kind::unknown},
        {"500", response(500), Kind::unknown},
        {"503", response(503), Kind::unknown},
        {"time-out", Result<http::HttpResponse>(std::unexpected(AppError(AppErrorKind::network_offline))), Kind::unknown},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A new transport for each row, so the request count below belongs to this row alone.
        auto transport = std::make_shared<http::ScriptedTransport>();
        transport->push(row.answer);
        // Retries allowed: a retrying send would show as a second request.
        ado::AdoPrCreationRepository repository({transport, std::make_shared<RecordingSleeper>(), 3},
                                                std::make_shared<FakeAuthorizer>());
        auto const outcome
            = repository.create_pull_request(creation_context(), {"refs/heads/feature", "refs/heads/main", "Title", ""});
        // This matters most for 429, 503 and the time-out, the kinds of answer a general retry
        // policy would send again. A repeated creation could open a second pull request.
        ASSERT_EQ(transport->requests().size(), 1U);
        switch (row.kind) {
        case Kind::created:
            // Fatal, because std::get on the next line would throw if the outcome held another
            // alternative.
            ASSERT_TRUE(std::holds_alternative<PrCreationCreated>(outcome));
            EXPECT_EQ(std::get<PrCreationCreated>(outcome).pr.pr_id, 42U);
            break;
        case Kind::rejected:
            ASSERT_TRUE(std::holds_alternative<PrCreationRejected>(outcome));
            EXPECT_EQ(std::get<PrCreationRejected>(outcome).error.kind(), *row.error);
            break;
        case Kind::unknown:
            EXPECT_TRUE(std::holds_alternative<PrCreationUnknown>(outcome));
            break;
        }
    }
}

TEST(AdoPrCreationRepository, TheBodyLeavesAnEmptyDescriptionOut)
{
    for (std::string const description : {"", "Why"}) {
        auto transport = std::make_shared<http::ScriptedTransport>();
        // Any answer would do, since the request is recorded before it is sorted. The outcome is
        // therefore discarded and only the request is examined.
        transport->push_response(500);
        ado::AdoPrCreationRepository repository({transport, std::make_shared<RecordingSleeper>(), 3},
                                                std::make_shared<FakeAuthorizer>());
        (void)repository.create_pull_request(creation_context(), {"refs/heads/feature", "refs/heads/main", "T", description});
        auto const request = transport->requests().at(0);
        EXPECT_EQ(request.method, http::HttpMethod::post);
        // Compares the end of the URL, which leaves the host open but fixes the organisation name,
        // the project id rather than its name, the repository id and the API version.
        EXPECT_TRUE(request.url.ends_with("/contoso/" + creation_scope().project_id + "/_apis/git/repositories/"
                                          + creation_repo_id() + "/pullrequests?api-version=7.1"))
            << request.url;
        auto const body = std::get<http::JsonBody>(request.body).value;
        // With no description the key itself must be absent, not present with an empty value.
        EXPECT_EQ(body.contains("description"), !description.empty());
        EXPECT_EQ(body.at("isDraft"), false);
    }
}

TEST(AdoPrCreationRepository, ASignOutBeforeSendingSendsNothing)
{
    auto transport = std::make_shared<http::ScriptedTransport>();
    auto session = std::make_shared<FakeAuthorizer>();
    // Moves the session on to a later generation, as a sign-out would, while the context below
    // still carries generation 1.
    ++session->generation;
    ado::AdoPrCreationRepository repository({transport, std::make_shared<RecordingSleeper>(), 3}, session);
    auto const outcome = repository.create_pull_request(creation_context(), {"refs/heads/feature", "refs/heads/main", "T", ""});
    ASSERT_TRUE(std::holds_alternative<PrCreationNotSent>(outcome));
    EXPECT_EQ(std::get<PrCreationNotSent>(outcome).error.kind(), AppErrorKind::ado_unauthorized);
    // Not sent is a stronger result than unknown: with no request made, no pull request can exist,
    // so the attempt needs no inspection.
    EXPECT_TRUE(transport->requests().empty());
}

TEST(AdoPrCreationRepository, DotSegmentsOfTheScopeAreRefusedUnsent)
{
    // URL parsers resolve "." and ".." as path segments, and treat %2e in either letter case the
    // same way. Left in the path, such a name would drop or remove a segment and point the request
    // at a different resource. Each spelling is tried as organisation and as project, eight cases
    // in all.
    for (std::string const dots : {".", "..", "%2e", "%2E%2e"}) {
        for (bool const in_org : {true, false}) {
            SCOPED_TRACE(dots + (in_org ? " as organisation" : " as project"));
            auto transport = std::make_shared<http::ScriptedTransport>();
            ado::AdoPrCreationRepository repository({transport, std::make_shared<RecordingSleeper>(), 3},
                                                    std::make_shared<FakeAuthorizer>());
            RepositoryScopeDto scope = creation_scope();
            (in_org ? scope.org_name : scope.project_id) = dots;
            // The read path must refuse as well, because loading the repository comes before a
            // creation and builds its URL from the same scope.
            EXPECT_FALSE(repository.load_repository(scope, creation_repo_id()));
            // Only the scope is replaced. The repository part keeps its valid project id, so the
            // refusal has to come from checking the scope itself.
            PrCreationContext context = creation_context();
            context.scope = scope;
            auto const outcome = repository.create_pull_request(context, {"refs/heads/feature", "refs/heads/main", "T", ""});
            EXPECT_TRUE(std::holds_alternative<PrCreationNotSent>(outcome));
            // Checked after both calls, so it covers the load as well as the creation.
            EXPECT_TRUE(transport->requests().empty());
        }
    }
}

} // namespace
} // namespace brinkel::testing
