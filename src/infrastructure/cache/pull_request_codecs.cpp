/*
 * Encodes and decodes pull requests and changed file sets for the cache. A pull request list
 * becomes a binary layout in which records refer to a shared text table by number, and a large one
 * is compressed on top; single pull requests and file sets are stored as JSON. Reading picks the
 * format from the first bytes, then checks sizes and each record before its values are used. The
 * same checked walk serves two readers: one builds full PullRequest objects, the other keeps the
 * bytes and hands out summaries that view them.
 */
#include "infrastructure/cache/pull_request_codecs.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "domain/white_space.hpp"
#include "infrastructure/cache/cached_record_codecs.hpp"
#include "infrastructure/cache/compact_payload.hpp"
#include "infrastructure/cache/payload_cipher.hpp"
#include "infrastructure/cache/payload_compression.hpp"
#include "infrastructure/cache/pull_request_domain_rows.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

namespace {

bool is_blank_name(std::string_view name)
{
    // A name that begins with a visible ASCII character is not blank: most are, and skip the scan.
    auto const first = name.empty() ? '\0' : name.front();
    // An empty name, a space, a control character or a byte beyond ASCII goes on to the full scan,
    // whether char is signed or not, because white space outside ASCII can start with such a byte.
    if (first > ' ' && first < '\x7f')
        return false;
    return trim_white_space(name).empty();
}

// A row written before the name was known reads back under the repository's id.
void finish_pull_request(PullRequest& pr)
{
    if (is_blank_name(pr.repository_name))
        pr.repository_name = pr.repo_id;
}

// A list is stored in the compact layout; rows written as JSON before it still read.
// After the header: the counts of texts, records and reviewers (four bytes each), the text
// table, the records, then every record's reviewers in turn.
constexpr compact::Header list_header = compact::header_of('p', 'r', 'l', 1);
// A large list: after the header, the size of the list in the layout above (eight bytes),
// then that list compressed as one frame.
constexpr compact::Header compressed_list_header = compact::header_of('p', 'r', 'z', 1);
constexpr std::size_t compressed_size_at = compressed_list_header.size();
constexpr std::size_t compressed_frame_at = compressed_size_at + 8;

// Codes run from 0 to count - 1 and are part of the stored format, so changing these lists changes
// what rows already in the cache mean. A change that old rows cannot follow needs a new header
// version.
constexpr compact::PinnedCodes<PrStatus, 3> status_codes{{"active", "completed", "abandoned"}};
constexpr compact::PinnedCodes<ReviewerVote, 5> vote_codes{
    {"approved", "approved_with_suggestions", "no_vote", "waiting_for_author", "rejected"}};
constexpr compact::PinnedCodes<PrBuildStatus, 4> build_codes{{"none", "in_progress", "succeeded", "failed"}};
constexpr compact::PinnedCodes<PrMergeStatus, 6> merge_codes{
    {"not_set", "queued", "conflicts", "succeeded", "rejected_by_policy", "failure"}};
static_assert(status_codes.pins_every_member() && vote_codes.pins_every_member() && build_codes.pins_every_member()
              && merge_codes.pins_every_member());
// The first four tables are indexed by the enum's number and give the stored code; the four after
// them go back from code to member. The enums may thus be reordered without touching stored rows.
constexpr auto status_of = status_codes.code_of_member();
constexpr auto vote_of = vote_codes.code_of_member();
constexpr auto build_of = build_codes.code_of_member();
constexpr auto merge_of = merge_codes.code_of_member();
constexpr auto statuses = status_codes.member_of_code();
constexpr auto votes = vote_codes.member_of_code();
constexpr auto builds = build_codes.member_of_code();
constexpr auto merges = merge_codes.member_of_code();

// A record: id, creation time in epoch milliseconds, the text references in this order,
// status, build status, merge status and draft flag as one byte each, how many reviewers.
enum TextField : std::size_t {
    title_text,
    description_text,
    author_text,
    source_branch_text,
    target_branch_text,
    repo_id_text,
    repository_name_text,
    project_text,
    web_url_text,
    source_commit_text,
    merge_commit_text,
    text_fields,
};
// Reference 0 stands for no text, and only these three fields may hold it; read_compact_list
// refuses a record where another field does.
constexpr std::size_t optional_texts[] = {description_text, source_commit_text, merge_commit_text};
// The offsets add up to a fixed record: texts start at 12, the codes at 12 + 4 * 11 = 56, the
// reviewer count at 60, and the record ends at 64. A new text field moves everything after it, so
// it needs a new header version.
constexpr std::size_t texts_at = 4 + 8;
constexpr std::size_t codes_at = texts_at + 4 * text_fields;
constexpr std::size_t reviewer_count_at = codes_at + 4;
constexpr std::size_t record_size = reviewer_count_at + 4;
// A reviewer: id and name references, vote code, required flag.
constexpr std::size_t reviewer_size = 4 + 4 + 1 + 1;
constexpr std::size_t counts_size = 3 * 4;

std::optional<std::string> encode_compact_pull_request_list(std::vector<PullRequest> const& list)
{
    // Counted beforehand, because the reviewers' block starts right after the last record and both
    // share one allocation: two pull requests with three reviewers in all take 2 * 64 + 3 * 10 =
    // 158 bytes.
    std::size_t reviewer_count = 0;
    for (auto const& pr : list)
        reviewer_count += pr.reviewers.size();
    // Both counts are stored in four bytes, so a larger one cannot be written.
    if (list.size() > UINT32_MAX || reviewer_count > UINT32_MAX)
        return std::nullopt;
    // The records and reviewers are made before the texts, which come first, are all known.
    std::size_t const fixed_size = record_size * list.size() + reviewer_size * reviewer_count;
    // The memory starts uninitialised, so the loop below must write every byte of each record and
    // reviewer; otherwise stray memory would end up in the payload.
    auto const fixed = std::make_unique_for_overwrite<char[]>(fixed_size);
    char* record = fixed.get();
    char* reviewer = record + record_size * list.size();
    // The table's size from what can be most: every text distinct.
    constexpr std::size_t shared_fields = 6;
    // A pull request has eleven texts, six of which go through shared(), and a reviewer adds two
    // shared ones. These factors must follow the calls in the loop: a field moved to or from
    // shared() changes shared_fields.
    compact::TextTable table(text_fields * list.size() + 2 * reviewer_count, shared_fields * list.size() + 2 * reviewer_count);
    compact::RunText title;
    compact::RunText description;
    compact::RunText web_url;
    compact::RunText source_commit;
    compact::RunText merge_commit;
    for (auto const& pr : list) {
        compact::store_u32(record, pr.id);
        compact::store_i64(record + 4, epoch_millis_from_utc_instant(pr.created_at));
        // In field order, so that references number the texts as they first appear.
        std::uint32_t const texts[text_fields] = {
            title.text(table, pr.title),
            description.optional_text(table, pr.description),
            table.shared(pr.author),
            table.shared(pr.source_branch),
            table.shared(pr.target_branch),
            table.shared(pr.repo_id),
            table.shared(pr.repository_name),
            table.shared(pr.project),
            web_url.text(table, pr.web_url),
            source_commit.optional_text(table, pr.source_commit_id),
            merge_commit.optional_text(table, pr.merge_commit_id)};
        // The position in texts is the TextField value, so the initialiser above must keep the
        // enum's order. A swapped pair would compile and exchange two fields on reading.
        for (std::size_t i = 0; i < text_fields; ++i)
            compact::store_u32(record + texts_at + 4 * i, texts[i]);
        record[codes_at] = static_cast<char>(status_of[static_cast<std::size_t>(pr.status)]);
        record[codes_at + 1] = static_cast<char>(build_of[static_cast<std::size_t>(pr.build_status)]);
        record[codes_at + 2] = static_cast<char>(merge_of[static_cast<std::size_t>(pr.merge_status)]);
        record[codes_at + 3] = pr.is_draft ? '\1' : '\0';
        compact::store_u32(record + reviewer_count_at, static_cast<std::uint32_t>(pr.reviewers.size()));
        record += record_size;
        // Reviewers are appended to one common block and a record keeps only their number, so a
        // reader finds them by adding up the counts of the records before.
        for (auto const& one : pr.reviewers) {
            compact::store_u32(reviewer, table.shared(one.id));
            compact::store_u32(reviewer + 4, table.shared(one.display_name));
            reviewer[8] = static_cast<char>(vote_of[static_cast<std::size_t>(one.vote)]);
            reviewer[9] = one.is_required ? '\1' : '\0';
            reviewer += reviewer_size;
        }
    }
    // Asked once all texts are in, and before the sizes and the count of texts are worked out from
    // the table.
    if (!table.fits())
        return std::nullopt;
    std::size_t const size = list_header.size() + counts_size + table.layout_size() + fixed_size;
    std::string out;
    // Room for the seal, so that the cache encrypts the payload in this buffer.
    out.reserve(size + cache_sealing_room);
    // resize_and_overwrite spares clearing the buffer first, so the lambda has to fill all `size`
    // bytes itself.
    out.resize_and_overwrite(size, [&](char* at, std::size_t) {
        std::memcpy(at, list_header.data(), list_header.size());
        char* const counts = at + list_header.size();
        compact::store_u32(counts, static_cast<std::uint32_t>(table.size()));
        compact::store_u32(counts + 4, static_cast<std::uint32_t>(list.size()));
        compact::store_u32(counts + 8, static_cast<std::uint32_t>(reviewer_count));
        // The table's write returns the place behind its last byte, which is where the records go.
        char* const records = table.write(counts + counts_size);
        // An empty list has no fixed part, so there is nothing to copy.
        if (fixed_size > 0)
            std::memcpy(records, fixed.get(), fixed_size);
        return size;
    });
    return out;
}

// A compact list's parts, its sizes checked against the payload; the records are not yet.
struct CompactList {
    compact::Texts texts;
    // Both pointers lead into the payload given to open_compact_list, which must outlive this
    // struct and stay at the same address.
    char const* records;
    char const* reviewers;
    std::uint32_t record_count;
    std::uint32_t reviewer_count;
};

std::optional<CompactList> open_compact_list(std::string_view payload)
{
    if (!compact::begins_with(payload, list_header) || payload.size() < list_header.size() + counts_size)
        return std::nullopt;
    char const* const counts = payload.data() + list_header.size();
    std::uint32_t const text_count = compact::load_u32(counts);
    std::uint32_t const record_count = compact::load_u32(counts + 4);
    std::uint32_t const reviewer_count = compact::load_u32(counts + 8);
    std::string_view rest = payload.substr(list_header.size() + counts_size);
    // Everything but the texts' bytes has a size the counts give.
    std::uint64_t const fixed =
        4 * std::uint64_t{text_count} + record_size * std::uint64_t{record_count} + reviewer_size * std::uint64_t{reviewer_count};
    // The sum is made in 64 bits and cannot overflow: it stays below 78 * 2^32. Comparing it first
    // also keeps the subtraction below from wrapping round.
    if (fixed > rest.size())
        return std::nullopt;
    // The bytes left over beside the fixed parts are what the texts may take up. Reading moves
    // `rest` past the table, so its new start is the first record.
    auto texts = compact::Texts::read(rest, text_count, rest.size() - fixed);
    if (!texts)
        return std::nullopt;
    char const* const records = rest.data();
    return CompactList{std::move(*texts), records, records + record_size * std::size_t{record_count}, record_count,
                       reviewer_count};
}

// One record, checked whole: its texts, its codes and its reviewers.
struct CompactRecord {
    char const* at;
    std::uint32_t text[text_fields];
    // Unsigned, so that a damaged byte such as 0xFF compares as 255 and fails the range checks
    // instead of passing as -1.
    std::uint8_t const* codes;
    char const* reviewers;
    std::uint32_t reviewer_count;

    // A reviewer's text references and codes, as stored.
    struct Reviewer {
        std::uint32_t id;
        std::uint32_t name;
        std::uint8_t vote;
        std::uint8_t required;
    };

    std::uint32_t id() const { return compact::load_u32(at); }
    UtcInstant created_at() const { return utc_instant_from_epoch_millis(compact::load_i64(at + 4)); }
    // Does not check `i`, which must be below reviewer_count; the count itself must have been held
    // against the reviewers left.
    Reviewer reviewer(std::uint32_t i) const
    {
        char const* const one = reviewers + i * reviewer_size;
        return {compact::load_u32(one), compact::load_u32(one + 4), static_cast<std::uint8_t>(one[8]),
                static_cast<std::uint8_t>(one[9])};
    }
};

// Calls `visit(record)` for each record in turn, each checked before it is visited; false at
// the first that does not read, when what was visited must be dropped.
template <class Visit>
bool read_compact_list(CompactList const& list, Visit&& visit)
{
    char const* record = list.records;
    char const* reviewer = list.reviewers;
    std::uint32_t reviewers_left = list.reviewer_count;
    for (std::uint32_t r = 0; r < list.record_count; ++r, record += record_size) {
        // The reviewer count is still unchecked here, so nothing may follow the reviewers pointer
        // until the tests below have passed.
        CompactRecord one{record, {}, reinterpret_cast<std::uint8_t const*>(record + codes_at), reviewer,
                          compact::load_u32(record + reviewer_count_at)};
        for (std::size_t i = 0; i < text_fields; ++i)
            one.text[i] = compact::load_u32(record + texts_at + 4 * i);
        auto const* const codes = one.codes;
        // The faults are gathered and tested once. That is possible because these reads stay
        // inside the record, whose room open_compact_list has checked.
        bool bad = codes[0] >= status_codes.count || codes[1] >= build_codes.count || codes[2] >= merge_codes.count
                   || codes[3] > 1 || one.reviewer_count > reviewers_left;
        std::uint32_t present = 0;
        for (std::size_t i = 0; i < text_fields; ++i) {
            bad |= !list.texts.holds(one.text[i]);
            // Bit i is set when text i is there. The optional bits are then set regardless, and
            // all eleven must be on: a record lacking only its description has 2045, becomes 2047
            // and passes, while one lacking its title stays at 2046 and is refused.
            present |= std::uint32_t{one.text[i] != 0} << i;
        }
        for (auto const i : optional_texts)
            present |= 1U << i;
        bad |= present != (1U << text_fields) - 1;
        if (bad)
            return false;
        for (std::uint32_t i = 0; i < one.reviewer_count; ++i) {
            auto const [id, name, vote, required] = one.reviewer(i);
            // Both texts of a reviewer are required, so reference 0 is refused here too.
            if (id == 0 || !list.texts.holds(id) || name == 0 || !list.texts.holds(name) || vote >= vote_codes.count
                || required > 1)
                return false;
        }
        reviewer += one.reviewer_count * reviewer_size;
        reviewers_left -= one.reviewer_count;
        visit(one);
    }
    // Reviewers that belong to no record mean that the counts contradict each other, so the list
    // is refused although each record was sound.
    return reviewers_left == 0;
}

std::optional<std::vector<PullRequest>> decode_compact_pull_request_list(std::string_view payload)
{
    auto const opened = open_compact_list(payload);
    if (!opened)
        return std::nullopt;
    compact::Texts const& texts = opened->texts;
    std::vector<PullRequest> list;
    // The count can be relied on for this: open_compact_list has made sure that the payload holds
    // 64 bytes for each record.
    list.reserve(opened->record_count);
    bool const read = read_compact_list(*opened, [&](CompactRecord const& record) {
        std::vector<PrReviewer> reviewers;
        reviewers.reserve(record.reviewer_count);
        for (std::uint32_t i = 0; i < record.reviewer_count; ++i) {
            auto const [id, name, vote, required] = record.reviewer(i);
            // The vote code and both references were checked before the visit, so they are used as
            // indexes without another test.
            reviewers.emplace_back(compact::TextOf{texts.view(id)}, compact::TextOf{texts.view(name)}, votes[vote],
                                   required == 1);
        }
        auto view = [&](TextField field) { return texts.view(record.text[field]); };
        auto const* const codes = record.codes;
        PullRequest& pr = list.emplace_back(compact::Built{[&]() __attribute__((always_inline)) {
            return PullRequest{.id = record.id(),
                               .title = compact::TextOf{view(title_text)},
                               .description = compact::OptionalTextOf{view(description_text)},
                               .author = compact::TextOf{view(author_text)},
                               .source_branch = compact::TextOf{view(source_branch_text)},
                               .target_branch = compact::TextOf{view(target_branch_text)},
                               .status = statuses[codes[0]],
                               .reviewers = std::move(reviewers),
                               .build_status = builds[codes[1]],
                               .created_at = record.created_at(),
                               .repo_id = compact::TextOf{view(repo_id_text)},
                               .repository_name = compact::TextOf{view(repository_name_text)},
                               .project = compact::TextOf{view(project_text)},
                               .web_url = compact::TextOf{view(web_url_text)},
                               .is_draft = codes[3] == 1,
                               .source_commit_id = compact::OptionalTextOf{view(source_commit_text)},
                               .merge_status = merges[codes[2]],
                               .merge_commit_id = compact::OptionalTextOf{view(merge_commit_text)}};
        }});
        finish_pull_request(pr);
    });
    // The list may already hold the records before the bad one; it is dropped whole.
    if (!read)
        return std::nullopt;
    return list;
}

// A compressed list's plain layout; none when its frame does not read.
std::optional<std::string> decompressed_list(std::string_view payload)
{
    if (payload.size() < compressed_frame_at)
        return std::nullopt;
    // The size of the plain layout, as encode_pull_request_list stored it ahead of the frame.
    auto const size = static_cast<std::uint64_t>(compact::load_i64(payload.data() + compressed_size_at));
    return decompress_payload(payload.substr(compressed_frame_at), size);
}

// A stored list read in place: the plain layout is kept, each summary viewing its texts.
class StoredPullRequests final : public PullRequestListing {
public:
    static std::unique_ptr<PullRequestListing const> open(std::string plain)
    {
        // The text is moved into the object before the list is opened, because the list keeps
        // pointers into it. A short string keeps its characters inside itself, so moving it
        // afterwards would leave them dangling.
        std::unique_ptr<StoredPullRequests> stored(new StoredPullRequests(std::move(plain)));
        auto opened = open_compact_list(stored->plain_);
        // Checked whole now, so that a list that does not read is found before anything is written from it.
        if (!opened || !read_compact_list(*opened, [](CompactRecord const&) { }))
            return nullptr;
        stored->list_.emplace(std::move(*opened));
        return stored;
    }

    // list_ is filled by the time open returns an object, and the constructor is private, so it
    // can be read without a test.
    std::size_t size() const override { return list_->record_count; }

    // The result of read_compact_list is not looked at, since open has already run the same checks
    // over the same bytes. The texts in a summary view plain_ and so end with this listing.
    void for_each(std::function<void(PullRequestSummary const&)> const& visit) const override
    {
        compact::Texts const& texts = list_->texts;
        std::vector<PrReviewerMark> marks;
        read_compact_list(*list_, [&](CompactRecord const& record) {
            // One vector serves all records, which saves an allocation for each.
            marks.clear();
            for (std::uint32_t i = 0; i < record.reviewer_count; ++i) {
                auto const reviewer = record.reviewer(i);
                marks.push_back({texts.view(reviewer.id), votes[reviewer.vote]});
            }
            auto view = [&](TextField field) { return texts.view(record.text[field]); };
            // A blank repository name gives way to the repository id, as finish_pull_request does
            // for decoded lists; the two must stay alike, or a listing and a full decode would
            // show different names.
            visit(PullRequestSummary{.id = record.id(),
                                     .title = view(title_text),
                                     .author = view(author_text),
                                     .source_branch = view(source_branch_text),
                                     .target_branch = view(target_branch_text),
                                     .status = statuses[record.codes[0]],
                                     .build_status = builds[record.codes[1]],
                                     .created_at = record.created_at(),
                                     .repo_id = view(repo_id_text),
                                     .repository_name = is_blank_name(view(repository_name_text))
                                                            ? view(repo_id_text)
                                                            : view(repository_name_text),
                                     .project = view(project_text),
                                     .web_url = view(web_url_text),
                                     .reviewers = marks});
        });
    }

private:
    explicit StoredPullRequests(std::string plain) : plain_(std::move(plain)) { }

    // Must not be changed once list_ is set, as list_ points into it.
    std::string plain_;
    std::optional<CompactList> list_;
};

} // namespace

ChangedFileSetRec changed_file_set_rec_from(ChangedFileSet const& files)
{
    ChangedFileSetRec row{files.iteration_id, {}};
    for (auto const& file : files.files)
        row.files.push_back({file.path, file.change_type, file.added_lines, file.deleted_lines});
    return row;
}

// Takes the row by value, so that the paths can be moved out instead of copied.
ChangedFileSet changed_file_set_from_rec(ChangedFileSetRec row)
{
    ChangedFileSet files{row.iteration_id, {}};
    for (auto& file : row.files)
        files.files.push_back({std::move(file.path), file.change_type, file.added_lines, file.deleted_lines});
    return files;
}

std::optional<std::string> encode_pull_request_list(std::vector<PullRequest> const& pull_requests)
{
    auto plain = encode_compact_pull_request_list(pull_requests);
    // Returns none when the list could not be laid out, and the plain layout when it is below the
    // threshold.
    if (!plain || plain->size() < compressed_payload_threshold)
        return plain;
    // Goes ahead of the compressed frame: the header, then the size of the plain layout in eight
    // bytes, which decompressed_list reads back from the same offsets.
    std::array<char, compressed_frame_at> prefix{};
    std::memcpy(prefix.data(), compressed_list_header.data(), compressed_list_header.size());
    compact::store_i64(prefix.data() + compressed_size_at, static_cast<std::int64_t>(plain->size()));
    if (auto compressed = compress_payload(std::string_view(prefix.data(), prefix.size()), *plain, cache_sealing_room))
        return compressed;
    // A failed compression does not fail the encoding, because the plain layout reads just as
    // well.
    return plain;
}

std::optional<std::vector<PullRequest>> decode_pull_request_list(std::string_view payload)
{
    // The compressed form is told apart first, since open_compact_list accepts nothing but the
    // plain list header. Whatever is not compact is read as JSON.
    if (compact::begins_with(payload, compressed_list_header)) {
        auto const plain = decompressed_list(payload);
        if (!plain)
            return std::nullopt;
        return decode_compact_pull_request_list(*plain);
    }
    if (compact::begins_compact(payload))
        return decode_compact_pull_request_list(payload);
    return decode_record_list<PullRequest>(payload, finish_pull_request);
}

std::unique_ptr<PullRequestListing const> open_pull_request_listing(std::string payload)
{
    if (compact::begins_with(payload, compressed_list_header)) {
        auto plain = decompressed_list(payload);
        if (!plain)
            return nullptr;
        return StoredPullRequests::open(std::move(*plain));
    }
    if (compact::begins_compact(payload))
        return StoredPullRequests::open(std::move(payload));
    // A list stored as JSON ends here too, so null does not prove the payload damaged:
    // decode_pull_request_list may still read it.
    return nullptr;
}

std::optional<std::string> encode_pull_request_detail(PullRequest const& pull_request)
{
    return json::write_json(pull_request);
}

std::optional<PullRequest> decode_pull_request_detail(std::string_view payload)
{
    auto pr = json::read_json<PullRequest>(payload);
    if (!pr)
        return std::nullopt;
    // Needed here as well, because a single pull request can have been stored without its
    // repository name.
    finish_pull_request(*pr);
    return std::move(*pr);
}

std::optional<std::string> encode_changed_file_set(ChangedFileSet const& files)
{
    return encode_row<ChangedFileSetRec>(files, changed_file_set_rec_from);
}

std::optional<ChangedFileSet> decode_changed_file_set(std::string_view payload)
{
    return decode_row<ChangedFileSetRec>(payload, changed_file_set_from_rec);
}

} // namespace brinkel::cache
