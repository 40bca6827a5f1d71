/*
 * Fixes the bytes in which pull requests are cached and checks that a payload reads back the same
 * or not at all. A list is encoded in a compact binary layout with one shared table of texts, and
 * compressed when large; a single pull request is encoded as a JSON row, and lists of such rows
 * still decode. Payloads are read by two roads, decoded into records or opened in place as a
 * listing, and both must agree. The sample exists as a record, as JSON text and as compact bytes,
 * so a change to one needs the same change in the others.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infrastructure/cache/compact_payload.hpp"
#include "infrastructure/cache/payload_compression.hpp"
#include "infrastructure/cache/pull_request_codecs.hpp"
#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Leaves status, the draft flag and the merge commit at their defaults, which the stored forms
// below expect as active, false and null. The 123 milliseconds in the creation time would expose a
// codec that keeps whole seconds only.
PullRequest sample_pull_request()
{
    PullRequest pr;
    pr.id = 42;
    pr.title = "Fix the build";
    pr.description = "Longer text";
    pr.author = "Ada";
    pr.source_branch = "feature/x";
    pr.target_branch = "main";
    pr.reviewers = {{"r1", "Bo", ReviewerVote::approved, true}, {"r2", "Cy", ReviewerVote::no_vote, false}};
    pr.build_status = PrBuildStatus::succeeded;
    pr.created_at = utc_instant_from_epoch_millis(1'700'000'000'123);
    pr.repo_id = "repo-1";
    pr.repository_name = "web";
    pr.project = "Proj";
    pr.web_url = "https://example.invalid/pr/42";
    pr.source_commit_id = "abc";
    pr.merge_status = PrMergeStatus::succeeded;
    return pr;
}

TEST(PullRequestCodecs, AListReadsBackUnchangedToTheMillisecond)
{
    std::vector<PullRequest> const list{sample_pull_request(), sample_pull_request()};
    auto payload = encode_pull_request_list(list);
    ASSERT_TRUE(payload.has_value());
    auto decoded = decode_pull_request_list(*payload);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, list);

    // Turns the sample's choices around: a title that is present but empty beside a description
    // that is absent, a merge commit without a source commit, no reviewers, a draft, and a time
    // one millisecond before the epoch, which needs a signed value.
    PullRequest sparse = sample_pull_request();
    sparse.title.clear();
    sparse.description.reset();
    sparse.source_commit_id.reset();
    sparse.merge_commit_id = "def";
    sparse.reviewers.clear();
    sparse.is_draft = true;
    sparse.created_at = utc_instant_from_epoch_millis(-1);
    // The empty list must come back as an empty list, not as a missing entry.
    for (std::vector<PullRequest> const& other : {std::vector<PullRequest>{}, std::vector<PullRequest>{sparse, list[0]}}) {
        auto const again = encode_pull_request_list(other);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(decode_pull_request_list(*again), other);
    }
}

// Texts met once, again in the next record, again records later, or in another field; a
// present empty text beside an absent one; hundreds of distinct texts looked up.
std::string tagged(char const* kind, std::uint32_t n) { return "<" + std::string(kind) + "-" + std::to_string(n) + ">"; }

// Uses different moduli so that repeats fall at different distances. For i = 7, the title is
// <title-3>, the description repeats it, the target branch repeats <author-7>, and the source and
// merge commits are both <commit-3>. Record 6 has that title and source commit too. The second
// reviewer of each record has the id of the first reviewer in the next one.
std::vector<PullRequest> varied_list(std::uint32_t count)
{
    std::vector<PullRequest> list;
    for (std::uint32_t i = 0; i < count; ++i) {
        PullRequest pr = sample_pull_request();
        pr.id = i;
        pr.title = i % 3 == 2 ? "Fix the build" : tagged("title", i / 2 % 7);
        // In turn absent, empty, a fixed text and the record's own title, so it must be built
        // after the title is set.
        std::optional<std::string> const descriptions[] = {std::nullopt, "", "Longer text", pr.title};
        pr.description = descriptions[i % 4];
        pr.author = tagged("author", i % 40);
        pr.source_branch = tagged("branch", i);
        pr.target_branch = i % 2 == 0 ? "main" : pr.author;
        pr.repo_id = tagged("repo", i % 5);
        pr.repository_name = i % 2 == 0 ? pr.repo_id : "web";
        pr.web_url = "https://example.invalid/pr/" + std::to_string(i / 3);
        pr.source_commit_id = i % 5 == 0 ? std::nullopt : std::optional<std::string>(tagged("commit", i / 2));
        // Every seventh record copies its source commit, which is itself absent when i is also a
        // multiple of 5, as at 0 and 35.
        pr.merge_commit_id = i % 7 == 0 ? pr.source_commit_id : std::nullopt;
        pr.reviewers = {{tagged("reviewer", i), tagged("name", i % 9), ReviewerVote::rejected, false},
                        {tagged("reviewer", i + 1), pr.author, ReviewerVote::approved, true}};
        list.push_back(std::move(pr));
    }
    return list;
}

TEST(PullRequestCodecs, EveryTextReadsBackHoweverItRepeats)
{
    auto const list = varied_list(250);
    auto const payload = encode_pull_request_list(list);
    ASSERT_TRUE(payload.has_value());
    // Stored as it is, so that its texts can be counted.
    ASSERT_LT(payload->size(), compressed_payload_threshold);
    EXPECT_EQ(decode_pull_request_list(*payload), list);

    // A name, a branch or an id that recurs across records is stored once.
    auto occurrences = [&](std::string_view text) {
        std::size_t count = 0;
        // Moves on by one byte after each hit, so no later occurrence is skipped.
        for (std::size_t at = payload->find(text); at != std::string::npos; at = payload->find(text, at + 1))
            ++count;
        return count;
    };
    // <author-7> is used by records 7, 47, 87 and so on, as author, as target branch and as a
    // reviewer's name, yet may be stored once only. The closing bracket matters for the count:
    // without it, a search for reviewer 20 would also hit reviewer 200.
    for (auto const& text : {tagged("author", 7), tagged("repo", 3), tagged("name", 4), tagged("reviewer", 20)}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(occurrences(text), 1U);
    }
}

// The sample as the row the cache stores.
constexpr std::string_view sample_row_text =
    R"({"id":42,"title":"Fix the build","description":"Longer text","author":"Ada","source_branch":"feature/x",)"
    R"("target_branch":"main","status":"active","reviewers":[{"id":"r1","display_name":"Bo","vote":"approved",)"
    R"("is_required":true},{"id":"r2","display_name":"Cy","vote":"no_vote","is_required":false}],)"
    R"("build_status":"succeeded","created_at_ms":1700000000123,"repo_id":"repo-1","repository_name":"web",)"
    R"("project":"Proj","web_url":"https://example.invalid/pr/42","is_draft":false,"source_commit_id":"abc",)"
    R"("merge_status":"succeeded","merge_commit_id":null})";

// What a listing shows of each pull request, owned, so that two listings can be compared.
struct Shown {
    // Description, draft flag, commits, merge status, and the reviewers' names and required flags
    // are not compared here; the tests that decode whole records cover them.
    std::uint32_t id;
    std::string title, author, source_branch, target_branch;
    PrStatus status;
    PrBuildStatus build_status;
    UtcInstant created_at;
    std::string repo_id, repository_name, project, web_url;
    std::vector<std::pair<std::string, ReviewerVote>> reviewers;
    bool operator==(Shown const&) const = default;
};

// Copies every text into a string of its own while the callback runs, so the result does not
// depend on the listing's storage. It also checks that the listing's stated size equals the number
// of records it really visits.
std::vector<Shown> shown_by(PullRequestListing const& listing)
{
    std::vector<Shown> shown;
    listing.for_each([&](PullRequestSummary const& pr) {
        Shown one{pr.id, std::string(pr.title), std::string(pr.author), std::string(pr.source_branch),
                  std::string(pr.target_branch), pr.status, pr.build_status, pr.created_at, std::string(pr.repo_id),
                  std::string(pr.repository_name), std::string(pr.project), std::string(pr.web_url), {}};
        for (auto const& reviewer : pr.reviewers)
            one.reviewers.emplace_back(std::string(reviewer.id), reviewer.vote);
        shown.push_back(std::move(one));
    });
    EXPECT_EQ(shown.size(), listing.size());
    return shown;
}

// Read in place, a stored list shows what its records show: stored as it is and compressed,
// with repeated, empty, absent and blank texts.
TEST(PullRequestCodecs, AStoredListReadInPlaceShowsWhatItsRecordsShow)
{
    // 250 records stay below the compression threshold and 3000 go above it, so the same
    // comparison covers both stored forms; 0 and 1 are the smallest lists.
    for (std::uint32_t const count : {0U, 1U, 250U, 3000U}) {
        SCOPED_TRACE(count);
        auto list = varied_list(count);
        // An empty list has no front() to change. The blank name brings in the rule by which a
        // name may give way to the repository id, and both roads must treat it alike.
        if (count > 0)
            list.front().repository_name = " ";
        auto const payload = encode_pull_request_list(list);
        ASSERT_TRUE(payload.has_value());
        auto const stored = open_pull_request_listing(*payload);
        ASSERT_NE(stored, nullptr);
        auto const decoded = decode_pull_request_list(*payload);
        ASSERT_TRUE(decoded.has_value());
        std::vector<Shown> const from_records = shown_by(PullRequestRecords(*decoded));
        ASSERT_EQ(from_records.size(), count);
        EXPECT_EQ(shown_by(*stored), from_records);
        // Twice: reading it does not use it up.
        EXPECT_EQ(shown_by(*stored), from_records);
    }
    // The rows of older builds only decode: a listing of them takes the records' road.
    std::string const row(sample_row_text);
    EXPECT_EQ(open_pull_request_listing("[" + row + "]"), nullptr);
}

// Least significant byte first, whatever the machine's own order: 14 becomes 0e 00 00 00.
std::string le32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xffU);
    return bytes;
}

// The low half goes first, which keeps all eight bytes in the same order as le32.
std::string le64(std::uint64_t value) { return le32(static_cast<std::uint32_t>(value)) + le32(static_cast<std::uint32_t>(value >> 32)); }

// Where the parts of the sample list below begin.
constexpr std::size_t sample_lengths_at = 17;
// 17 bytes of header and counts, 14 lengths of four bytes and 93 bytes of text put the first
// record at 166. The 93 is counted by hand, so editing a sample text means updating it.
constexpr std::size_t sample_records_at = sample_lengths_at + 14 * 4 + 93;
// Four bytes of id, eight of time, 44 for eleven references, four for the codes and flag, and four
// for the reviewer count. Within a record the references therefore start at 12, the codes at 56
// and the reviewer count at 60.
constexpr std::size_t sample_record_size = 64;
// Two records after 166 give 294.
constexpr std::size_t sample_reviewers_at = sample_records_at + 2 * sample_record_size;

// The sample list in the compact layout: header; counts of texts, records and reviewers; the
// distinct texts' lengths, then their bytes; each record (id, creation time, eleven text
// references, three codes and the draft flag, reviewer count); then the reviewers.
std::string compact_sample_list()
{
    // Listed in the order in which the encoder first meets them, since the result is compared byte
    // for byte. A reference is the position counted from one, so "Ada" is 3, and 0 is left to mean
    // an absent text.
    std::string_view const texts[] = {"Fix the build", "Longer text", "Ada", "feature/x", "main", "repo-1", "web",
                                      "Proj", "https://example.invalid/pr/42", "abc", "r1", "Bo", "r2", "Cy"};
    std::string out = "\xffprl\x01"s + le32(14) + le32(2) + le32(4);
    for (auto const text : texts)
        out += le32(static_cast<std::uint32_t>(text.size()));
    for (auto const text : texts)
        out += text;
    std::string record = le32(42) + le64(1'700'000'000'123);
    for (std::uint32_t reference = 1; reference <= 10; ++reference)
        record += le32(reference);
    record += le32(0);                              // no merge commit
    // The s suffix is needed: the literal begins with a zero byte, and as a plain C string it
    // would end there and add nothing.
    record += "\x00\x02\x03\x00"s + le32(2);          // active, succeeded, succeeded, not a draft
    std::string const reviewers = le32(11) + le32(12) + "\x00\x01"s // approved, required
                                  + le32(13) + le32(14) + "\x02\x00"s; // no vote
    // The reviewers of all records stand together at the end, so a record finds its own only by
    // the counts of the records before it. Both records point at the same texts, which are stored
    // once.
    return out + record + record + reviewers + reviewers;
}

// Round trips alone would still pass if writer and reader changed together; comparing with
// handmade bytes catches a change that would make rows already stored unreadable.
TEST(PullRequestCodecs, PayloadsAreTheStoredRowsByteForByte)
{
    std::vector<PullRequest> const list{sample_pull_request(), sample_pull_request()};
    std::string const row(sample_row_text);
    EXPECT_EQ(encode_pull_request_list(list), compact_sample_list());
    EXPECT_EQ(encode_pull_request_detail(sample_pull_request()), row);
    auto const stored = read_pull_request_rec(row);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(serialize_pull_request_rec(*stored), row);
}

TEST(PullRequestCodecs, RowRulesOnTheWayBack)
{
    struct Case {
        char const* name;
        std::string repository_name;
        std::int64_t created_at_ms;
        std::string expected_name;
        std::string expected_created_at;
    };
    // Only an empty or blank name gives way to the id; " web " keeps its spaces. The time -1 must
    // count back into the previous second, giving 23:59:59.999, and a time of whole seconds prints
    // no fraction.
    Case const cases[] = {
        {"blank name takes the id", "   ", 0, "repo-1", "1970-01-01T00:00:00+00:00"},
        {"empty name takes the id", "", -1, "repo-1", "1969-12-31T23:59:59.999+00:00"},
        {"a name is kept as stored", " web ", 1'700'000'000'123, " web ", "2023-11-14T22:13:20.123+00:00"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, so that no change carries over from the one before.
        auto stored = read_pull_request_rec(sample_row_text);
        ASSERT_TRUE(stored.has_value());
        PullRequestRec row = std::move(*stored);
        row.repository_name = c.repository_name;
        row.created_at_ms = c.created_at_ms;
        auto const list = decode_pull_request_list(serialize_pull_request_rec_list({row}));
        auto const detail = decode_pull_request_detail(serialize_pull_request_rec(row));
        ASSERT_TRUE(list.has_value());
        ASSERT_EQ(list->size(), 1U);
        ASSERT_TRUE(detail.has_value());
        // A list and a single row must apply the same rules, so checking the detail below covers
        // both.
        EXPECT_EQ(list->front(), *detail);
        EXPECT_EQ(detail->repository_name, c.expected_name);
        EXPECT_EQ(detail->repo_id, "repo-1");
        EXPECT_EQ(format_rfc3339_utc(detail->created_at), c.expected_created_at);
    }
}

TEST(PullRequestCodecs, RowsWrittenBeforeTheLaterKeysStillRead)
{
    // Without the five later keys, as an older build wrote it.
    std::string const old_row =
        R"([{"id":7,"title":"T","description":null,"author":"Ann","source_branch":"f","target_branch":"main",)"
        R"("status":"active","reviewers":[["r","R","approved",false]],"build_status":"none","created_at_ms":1000,)"
        R"("repo_id":"repo-9","project":"P","web_url":"u"}])";
    // The missing keys are repository_name, is_draft, source_commit_id, merge_status and
    // merge_commit_id. The name falls back to the repository id, and the others to their defaults.
    // The reviewer also has an older shape, an array of id, name, vote and required flag in place
    // of an object.
    auto const list = decode_pull_request_list(old_row);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 1U);
    PullRequest const& pr = list->front();
    EXPECT_EQ(pr.id, 7U);
    EXPECT_FALSE(pr.description.has_value());
    ASSERT_EQ(pr.reviewers.size(), 1U);
    EXPECT_EQ(pr.reviewers[0].vote, ReviewerVote::approved);
    EXPECT_EQ(pr.repository_name, "repo-9");
    EXPECT_FALSE(pr.is_draft);
    EXPECT_EQ(pr.merge_status, PrMergeStatus::not_set);
    EXPECT_EQ(format_rfc3339_utc(pr.created_at), "1970-01-01T00:00:01+00:00");
}

TEST(PullRequestCodecs, APayloadThatDoesNotReadIsNoEntry)
{
    // No bytes, an object where a list belongs, a row without its required keys, a list cut short,
    // and a null. None of these may pass for an empty list.
    for (char const* payload : {"", "{}", "[{\"id\":1}]", "[1,2", "null"}) {
        SCOPED_TRACE(payload);
        EXPECT_FALSE(decode_pull_request_list(payload).has_value());
    }
}

TEST(PullRequestCodecs, AListInTheOlderJsonFormStillReads)
{
    std::string const row(sample_row_text);
    auto const list = decode_pull_request_list("[" + row + "," + row + "]");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (std::vector<PullRequest>{sample_pull_request(), sample_pull_request()}));
}

// Damaged or foreign compact bytes never make a record: every cut, and each kind of bad field.
TEST(PullRequestCodecs, ACompactListThatDoesNotReadIsNoEntry)
{
    std::string const whole = compact_sample_list();
    // Guards the offsets used below: 294 plus four reviewers of ten bytes is 334. If the sample
    // and the constants drift apart, the test stops here instead of patching the wrong fields.
    ASSERT_EQ(whole.size(), sample_reviewers_at + 4 * 10);
    ASSERT_TRUE(decode_pull_request_list(whole).has_value());
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(decode_pull_request_list(std::string_view(whole).substr(0, size)).has_value());
        EXPECT_EQ(open_pull_request_listing(whole.substr(0, size)), nullptr);
    }

    // Overwrites in place and keeps the length, so each case fails for its changed value and not
    // for a shifted layout.
    auto changed = [&](std::size_t at, std::string_view bytes) {
        std::string payload = whole;
        payload.replace(at, bytes.size(), bytes);
        return payload;
    };
    // The second record starts at 230. Damage there comes after a good first record, and the whole
    // list must still be refused, not cut to its readable part.
    std::size_t const second = sample_records_at + sample_record_size;
    struct Case {
        char const* name;
        std::string payload;
    };
    // Each number sits just past what is valid: reference 15 with 14 texts, or a first length of
    // 14 where the text has 13 bytes, which makes the lengths add up to 94 instead of 93. The
    // reviewer counts are checked as a sum: 2 + 3 asks for five of the four stored, and 2 + 1
    // leaves one over.
    Case const cases[] = {
        {"a later version", changed(4, "\x02"sv)},
        {"another layout", changed(1, "q"sv)},
        {"a byte left over", whole + '\0'},
        {"more texts than there are", changed(5, le32(15))},
        {"more records than there are", changed(9, le32(3))},
        {"a count beyond any memory", changed(9, le32(0xffffffff))},
        {"a length that does not add up", changed(sample_lengths_at, le32(14))},
        {"a reference past the table", changed(sample_records_at + 12, le32(15))},
        {"a required text absent", changed(second + 12, le32(0))},
        {"an unknown status", changed(second + 56, "\x03"sv)},
        {"an unknown merge status", changed(second + 58, "\x06"sv)},
        {"a flag that is neither", changed(second + 59, "\x02"sv)},
        {"more reviewers than stored", changed(second + 60, le32(3))},
        {"reviewers left over", changed(second + 60, le32(1))},
        {"an unknown vote", changed(sample_reviewers_at + 8, "\x05"sv)},
        {"a reviewer without a name", changed(sample_reviewers_at + 4, le32(0))},
        {"a required flag that is neither", changed(sample_reviewers_at + 9, "\x02"sv)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_pull_request_list(c.payload).has_value());
        EXPECT_EQ(open_pull_request_listing(c.payload), nullptr);
    }

    // The texts that may be absent read as absent.
    auto const without_description = decode_pull_request_list(changed(second + 16, le32(0)));
    // Offset 16 holds the second reference, the description. The same zero at offset 12, the
    // title, is refused above.
    ASSERT_TRUE(without_description.has_value());
    EXPECT_FALSE(without_description->at(1).description.has_value());
    EXPECT_EQ(without_description->at(0), sample_pull_request());
}

// A list of many pages is stored compressed; its bytes damaged in any way read as nothing.
TEST(PullRequestCodecs, ALargeListIsStoredCompressedAndReadsBackWholeOrNotAtAll)
{
    auto const list = varied_list(3000);
    auto const payload = encode_pull_request_list(list);
    ASSERT_TRUE(payload.has_value());
    ASSERT_TRUE(payload->starts_with("\xffprz\x01"sv));
    EXPECT_EQ(decode_pull_request_list(*payload), list);

    std::string const whole = *payload;
    // Reads the stated size, lowest byte first. The mask is needed because char may be signed: a
    // byte of 0x80 or more would widen to a negative number and set all the higher bits of the
    // result.
    auto const stated = static_cast<std::uint32_t>(whole[5] & 0xff) | static_cast<std::uint32_t>(whole[6] & 0xff) << 8
                        | static_cast<std::uint32_t>(whole[7] & 0xff) << 16 | static_cast<std::uint32_t>(whole[8] & 0xff) << 24;
    // The unpacked size must exceed the stored one, or compressing gained nothing.
    ASSERT_GT(stated, whole.size());
    auto changed = [&](std::size_t at, std::string_view bytes) {
        std::string damaged = whole;
        damaged.replace(at, bytes.size(), bytes);
        return damaged;
    };
    // XOR with a nonzero value always changes the byte, whatever it held, which overwriting with a
    // fixed value could not promise.
    auto flipped = [&](std::size_t at) {
        std::string damaged = whole;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        return damaged;
    };
    struct Case {
        char const* name;
        std::string payload;
    };
    // The sizes one off show that the stated size must match the unpacked data exactly, not merely
    // be large enough. The size of 2^40 is written as eight bytes, of which the first four are
    // zero, so a reader that looked at those alone would see 0.
    Case const cases[] = {
        {"a later version", changed(4, "\x02"sv)},
        {"no stated size", whole.substr(0, 9)},
        {"a size one short", changed(5, le32(stated - 1))},
        {"a size one over", changed(5, le32(stated + 1))},
        {"a size beyond any row", changed(5, le64(std::uint64_t{1} << 40))},
        {"a frame cut short", whole.substr(0, whole.size() - 1)},
        {"a frame cut in half", whole.substr(0, whole.size() / 2)},
        {"a byte after the frame", whole + '\0'},
        {"a changed byte in the middle", flipped(whole.size() / 2)},
        {"a changed checksum", flipped(whole.size() - 1)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_pull_request_list(c.payload).has_value());
        EXPECT_EQ(open_pull_request_listing(c.payload), nullptr);
    }
}

// More texts looked up than the table was made for: each still gets a reference that reads
// back as itself, and one met before keeps its first.
TEST(PullRequestCodecs, ATextTablePastItsPlannedSizeStillRefersToEveryText)
{
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < 100; ++i)
        texts.push_back(tagged("text", i));
    // The 1 stands against 100 distinct texts, which is what drives the table past its plan; a
    // value near 100 would leave that growth untested.
    compact::TextTable table(2 * texts.size(), 1);
    std::vector<std::uint32_t> references;
    for (auto const& text : texts)
        references.push_back(table.shared(text));
    EXPECT_EQ(table.shared(texts[0]), references[0]);
    ASSERT_TRUE(table.fits());
    std::string bytes(table.layout_size(), '\0');
    // The write must end exactly at the end of a buffer of layout_size() bytes; stopping short or
    // running over would mean that size and layout disagree.
    ASSERT_EQ(table.write(bytes.data()), bytes.data() + bytes.size());
    std::string_view rest = bytes;
    // Each text takes four bytes for its length, so what remains of the layout is the text itself:
    // ten texts of 8 characters and ninety of 9 make 890 bytes beside 400 of lengths. Reading
    // moves rest forward, and it must end up empty.
    auto const read = compact::Texts::read(rest, static_cast<std::uint32_t>(table.size()), table.layout_size() - 4 * table.size());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(rest.empty());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Asks holds() first, because view() is meant for references the table has.
        ASSERT_TRUE(read->holds(references[i]));
        EXPECT_EQ(read->view(references[i]), texts[i]);
    }
}

} // namespace
} // namespace brinkel::cache
