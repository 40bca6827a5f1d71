/*
 * Builds a large pull request list answer as JSON text, with made-up but realistic field sizes,
 * for benchmarks to serve and read. One random generator with a fixed seed is passed by reference
 * through the helpers for hex strings, GUIDs and people, and each draw moves it on. Adding,
 * removing or reordering a draw therefore changes the values that follow it. The finished tree is
 * held in memory and written out in one go at the end.
 */
#include "pull_request_answer.hpp"

#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace brinkel::bench {

namespace {

// Appends 16 hex digits per draw and cuts the surplus: 40 digits take three draws, 48 characters,
// of which the last 8 are dropped. Zero gives an empty string without a draw; digits must not be
// negative.
std::string hex_id(std::mt19937_64& random, int digits)
{
    std::string out;
    while (static_cast<int>(out.size()) < digits)
        out += fmt::format("{:016x}", random());
    out.resize(static_cast<std::size_t>(digits));
    return out;
}

// Cuts 32 hex digits into groups of 8, 4, 4, 4 and 12. Only the shape is that of a GUID; no
// version or variant bits are set.
std::string guid(std::mt19937_64& random)
{
    std::string h = hex_id(random, 32);
    return fmt::format("{}-{}-{}-{}-{}", h.substr(0, 8), h.substr(8, 4), h.substr(12, 4), h.substr(16, 4), h.substr(20));
}

nlohmann::json identity(std::mt19937_64& random, std::string const& org, int person)
{
    // Drawn into a variable because the id and the image link must carry the same value. The
    // person number fixes only the names, so the same person gets a new id on each call.
    std::string id = guid(random);
    return {
        {"displayName", fmt::format("Developer Number {}", person)},
        {"_links", {{"avatar", {{"href", fmt::format("https://dev.azure.com/{}/_apis/GraphProfile/MemberAvatars/aad.{}", org, hex_id(random, 40))}}}}},
        {"id", id},
        {"uniqueName", fmt::format("developer{}@contoso.example", person)},
        {"imageUrl", fmt::format("https://dev.azure.com/{}/_api/_common/identityImage?id={}", org, id)},
    };
}

} // namespace

std::string generate_pull_request_list_answer(int count)
{
    // The fixed seed makes repeated calls with the same count return the same text, so repeated
    // measurements work on equal input.
    std::mt19937_64 random(42);
    std::string const org = "contoso";
    std::string const project_id = guid(random);
    // An explicit array, so that a count of 0 yields an empty list and not null.
    nlohmann::json value = nlohmann::json::array();
    // The divisors 3 and 4 used further down repeat the lengths of these two arrays and have to
    // change with them, or an index misses entries or runs past the end.
    char const* statuses[] = {"active", "completed", "abandoned"};
    char const* merges[] = {"succeeded", "conflicts", "queued", "notSet"};
    for (int i = 0; i < count; ++i) {
        // New for each pull request, while the names repeat every 37: pull requests 0 and 37 are
        // both in service-0 but carry different repository ids.
        std::string repo_id = guid(random);
        nlohmann::json reviewers = nlohmann::json::array();
        for (int r = 0; r < 2; ++r) {
            nlohmann::json reviewer = identity(random, org, static_cast<int>(random() % 500));
            reviewer["vote"] = std::array{10, 5, 0, -5, -10}[random() % 5];
            reviewer["hasDeclined"] = false;
            reviewer["isFlagged"] = false;
            // The first reviewer is required and the second optional, so both cases occur in each
            // pull request.
            reviewer["isRequired"] = r == 0;
            reviewers.push_back(std::move(reviewer));
        }
        // Each of the three lines holds two quotes and a newline, which JSON has to escape, so a
        // reader must unescape nine characters per description.
        std::string description;
        for (int line = 0; line < 3; ++line)
            description += fmt::format("- Change {} of this pull request touches module {} and its tests; see \"notes\" for details.\n", line, random() % 100);
        // Numbers follow the index: entry 4999 is pull request 14999 with code review 24999. Days
        // stay between 1 and 28, so the date exists in whatever month is drawn.
        value.push_back({
            {"repository", {
                {"id", repo_id},
                {"name", fmt::format("service-{}", i % 37)},
                {"url", fmt::format("https://dev.azure.com/{}/{}/_apis/git/repositories/{}", org, project_id, repo_id)},
                {"project", {{"id", project_id}, {"name", "Contoso Platform"}, {"state", "unchanged"}, {"visibility", "private"}, {"lastUpdateTime", "0001-01-01T00:00:00"}}},
            }},
            {"pullRequestId", 10000 + i},
            {"codeReviewId", 20000 + i},
            {"status", statuses[random() % 3]},
            {"createdBy", identity(random, org, static_cast<int>(random() % 500))},
            {"creationDate", fmt::format("2026-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}Z", 1 + random() % 12, 1 + random() % 28, random() % 24, random() % 60, random() % 60, random() % 10000000)},
            {"title", fmt::format("Fix the retry of request batch {} when the service answers 503 (#{})", random() % 1000, i)},
            {"description", description},
            {"sourceRefName", fmt::format("refs/heads/feature/task-{}-improve-caching", random() % 100000)},
            {"targetRefName", "refs/heads/main"},
            {"mergeStatus", merges[random() % 4]},
            {"isDraft", random() % 5 == 0},
            {"mergeId", guid(random)},
            {"lastMergeSourceCommit", {{"commitId", hex_id(random, 40)}, {"url", fmt::format("https://dev.azure.com/{}/_apis/git/repositories/{}/commits/{}", org, repo_id, hex_id(random, 40))}}},
            {"lastMergeTargetCommit", {{"commitId", hex_id(random, 40)}, {"url", fmt::format("https://dev.azure.com/{}/_apis/git/repositories/{}/commits/{}", org, repo_id, hex_id(random, 40))}}},
            {"reviewers", reviewers},
            {"url", fmt::format("https://dev.azure.com/{}/{}/_apis/git/repositories/{}/pullRequests/{}", org, project_id, repo_id, 10000 + i)},
            {"supportsIterations", true},
        });
    }
    return nlohmann::json{{"value", value}, {"count", count}}.dump();
}

} // namespace brinkel::bench
