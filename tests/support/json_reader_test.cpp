/*
 * Feeds texts to the JSON reader and compares either the values it fills in or the exact failure
 * text with its line and column. Failure checks mostly go through `outcome<T>`, which turns a read
 * of any record type into one string, so a single table can mix record types behind one function
 * pointer signature. Value checks call `read_json` directly and look at the members. `nested`
 * builds the deep arrays for the depth tests, and the last test reuses the same function pointers
 * on cut and randomly edited texts.
 */
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/json/parse_response_body.hpp"
#include "support/json/record.hpp"
#include "tests/support/json_test_records.hpp"

namespace brinkel::json::testing {
namespace {

// The value read is thrown away: "ok" says that the read succeeded, not what it gave. Tests that
// care about the members must call `read_json` themselves.
template <class T>
std::string outcome(std::string_view input)
{
    auto result = read_json<T>(input);
    return result ? std::string("ok") : result.error().display();
}

// Both texts are plain C strings. The input becomes a `string_view` when passed to `read`, which
// ends it at the first zero byte, so a row can't hold an input with a zero byte inside.
struct FailureCase {
    char const* input;
    char const* expected;
    // The record type is hidden behind the instantiated function, which lets rows for different
    // records sit in one array.
    std::string (*read)(std::string_view);
};

constexpr auto profile = &outcome<Profile>;
constexpr auto preset = &outcome<Preset>;
constexpr auto paint = &outcome<Paint>;
constexpr auto widths = &outcome<Widths>;
constexpr auto raw = &outcome<Raw>;

TEST(JsonReader, FailureTextsCarryTheirPosition)
{
    // In array form the length in a failure is the index of the first member that can't be left
    // out, not the number of elements given. `["x"]` holds one element yet reports 2:
    // `displayName` at index 1 may be missing, `publicAlias` at index 2 may not. In object form a
    // key in another case counts as unknown and is skipped, so `{"ID":"x"}` fails only at the
    // closing brace, with `id` missing.
    FailureCase const cases[] = {
        // records: object form
        {"{}", "missing field `id` at line 1 column 2", profile},
        {R"({"id":"a","id":"a"})", "duplicate field `id` at line 1 column 14", profile},
        {R"({"ID":"x"})", "missing field `id` at line 1 column 10", profile},
        {R"({"id" "x"})", "expected `:` at line 1 column 7", profile},
        {R"({"id":"x",})", "trailing comma at line 1 column 11", profile},
        {R"({"id":"x" "y"})", "expected `,` or `}` at line 1 column 11", profile},
        {R"({"id":"x")", "EOF while parsing an object at line 1 column 9", profile},
        {R"({1:2})", "key must be a string at line 1 column 2", profile},
        {R"({"id":"x"} x)", "trailing characters at line 1 column 12", profile},
        // records: array form
        {"[]", "invalid length 0, expected struct Profile with 6 elements at line 1 column 2", profile},
        {R"(["x"])", "invalid length 2, expected struct Profile with 6 elements at line 1 column 5", profile},
        {R"(["x","D",null,3,[],null,1])", "trailing characters at line 1 column 25", profile},
        {R"(["x","D",null,3,[],null,])", "trailing comma at line 1 column 25", profile},
        {R"(["x" "D"])", "expected `,` or `]` at line 1 column 6", profile},
        {R"(["x",)", "EOF while parsing a value at line 1 column 5", profile},
        {R"(["x")", "EOF while parsing a list at line 1 column 4", profile},
        {"[]", "invalid length 0, expected struct IdEntry with 1 element at line 1 column 2", &outcome<IdEntry>},
        // top level
        {"", "EOF while parsing a value at line 1 column 0", profile},
        {"  ", "EOF while parsing a value at line 1 column 2", profile},
        {"5", "invalid type: integer `5`, expected struct Profile at line 1 column 1", profile},
        {"null", "invalid type: null, expected struct Profile at line 1 column 4", profile},
        {R"("s")", "invalid type: string \"s\", expected struct Profile at line 1 column 3", profile},
        {"nul", "EOF while parsing a value at line 1 column 3", profile},
        {"nil", "expected ident at line 1 column 2", profile},
        // value kinds
        {R"({"id":null})", "invalid type: null, expected a string at line 1 column 10", profile},
        {R"({"id":true})", "invalid type: boolean `true`, expected a string at line 1 column 10", profile},
        {R"({"id":[1]})", "invalid type: sequence, expected a string at line 1 column 6", profile},
        {"{\n  \"id\": 5\n}", "invalid type: integer `5`, expected a string at line 2 column 9", profile},
        {R"({"id":"x","count":3600.0})", "invalid type: floating point `3600.0`, expected u32 at line 1 column 24", profile},
        {R"({"id":"x","count":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 20", profile},
        {R"({"id":"x","count":"3600"})", "invalid type: string \"3600\", expected u32 at line 1 column 24", profile},
        {R"({"id":"x","count":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 28", profile},
        {R"({"id":"x","count":1.5e3})", "invalid type: floating point `1500.0`, expected u32 at line 1 column 23", profile},
        {R"({"id":"x","projects":[{"id":1}]})", "invalid type: integer `1`, expected a string at line 1 column 29", profile},
        {R"({"id":"x","projects":{}})", "invalid type: map, expected a sequence at line 1 column 21", profile},
        {R"({"id":"x","projects":[{},]})", "trailing comma at line 1 column 26", profile},
        {R"({"id":"x","project":5})", "invalid type: integer `5`, expected struct Project at line 1 column 21", profile},
        // strings
        {"{\"id\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 9", profile},
        {R"({"id":"\q"})", "invalid escape at line 1 column 9", profile},
        {R"({"id":"\u12x4"})", "invalid escape at line 1 column 12", profile},
        {R"({"id":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 13", profile},
        {R"({"id":"\ud800x"})", "unexpected end of hex escape at line 1 column 14", profile},
        {R"({"id":"\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 19", profile},
        {"{\"id\":\"\xff\"}", "invalid unicode code point at line 1 column 9", profile},
        {R"({"id":"abc)", "EOF while parsing a string at line 1 column 10", profile},
        // closed records
        {R"({"alias":"a","name":"n","body":"b","x":1})", "unknown field `x`, expected one of `alias`, `name`, `body` at line 1 column 38", preset},
        {R"({"x":1,"alias":"a","name":"n","body":"b"})", "unknown field `x`, expected one of `alias`, `name`, `body` at line 1 column 4", preset},
        {R"({"alias":"a","body":"b"})", "missing field `name` at line 1 column 24", preset},
        // enumeration words
        {R"({"color":"blue"})", "unknown variant `blue`, expected one of `red`, `green`, `deep_blue` at line 1 column 15", paint},
        {R"({"color":"Red"})", "unknown variant `Red`, expected one of `red`, `green`, `deep_blue` at line 1 column 14", paint},
        {R"({"color":{"green":null,"red":null}})", "expected value at line 1 column 22", paint},
        {R"({"color":{"green":1}})", "invalid type: integer `1`, expected unit at line 1 column 19", paint},
        {R"({"color":1})", "expected value at line 1 column 10", paint},
        {R"({"color":null})", "expected value at line 1 column 10", paint},
        {R"({"color":["red"]})", "expected value at line 1 column 10", paint},
        {R"({"color":"red","trim":"teal"})", "unknown variant `teal`, expected one of `red`, `green`, `deep_blue` at line 1 column 28", paint},
        // number widths
        {R"({"u8":256})", "invalid value: integer `256`, expected u8 at line 1 column 9", widths},
        {R"({"i8":-129})", "invalid value: integer `-129`, expected i8 at line 1 column 10", widths},
        {R"({"i8":128})", "invalid value: integer `128`, expected i8 at line 1 column 9", widths},
        {R"({"i32":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 17", widths},
        {R"({"i32":-2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 18", widths},
        {R"({"i64":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 26", widths},
        {R"({"i64":-9223372036854775809})", "invalid value: integer `-9223372036854775809`, expected i64 at line 1 column 27", widths},
        {R"({"u64":18446744073709551616})", "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 27", widths},
        {R"({"u64":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 9", widths},
        {R"({"f64":"1"})", "invalid type: string \"1\", expected f64 at line 1 column 10", widths},
        {R"({"f64":1e400})", "number out of range at line 1 column 12", widths},
        {R"({"u32":01})", "invalid number at line 1 column 9", widths},
        {R"({"u32":-})", "invalid number at line 1 column 9", widths},
        {R"({"f64":1.})", "invalid number at line 1 column 10", widths},
        {R"({"f64":1e+})", "invalid number at line 1 column 11", widths},
        {R"({"flag":tru})", "expected ident at line 1 column 12", widths},
        {R"({"flag":null})", "invalid type: null, expected a boolean at line 1 column 12", widths},
        {R"({"flag":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 14", widths},
        // raw members
        {R"({"fields":null})", "invalid type: null, expected a map at line 1 column 14", raw},
        {R"({"fields":{"a":[1,]}})", "trailing comma at line 1 column 19", raw},
        {R"({"value":{"a" 1}})", "expected `:` at line 1 column 15", raw},
        {R"({"value":[1 2]})", "expected `,` or `]` at line 1 column 13", raw},
        // skipped values must still be well-formed
        {R"({"id":"x","junk":[1,{"a" 2}]})", "expected `:` at line 1 column 26", profile},
        {R"({"id":"x","junk":[1,]})", "expected value at line 1 column 21", profile},
        {R"({"id":"x","junk":{"a":1)", "EOF while parsing an object at line 1 column 23", profile},
        {R"({"id":"x","junk":"\x"})", "invalid escape at line 1 column 20", profile},
    };
    for (auto const& row : cases) {
        // All rows share one expectation, so the trace is what tells which input failed.
        SCOPED_TRACE(row.input);
        EXPECT_EQ(row.read(row.input), row.expected);
    }
}

TEST(JsonReader, ObjectFormKeepsDefaultsAndSkipsUnknownKeys)
{
    auto read = read_json<Profile>(R"({"junk":{"deep":[[[{"a":[1,2.5e3,{"b":null}]}]]]},"\u0069d":"x","Count":9})");
    // Stops the test before the members are reached through a failed result. The streamed part is
    // evaluated only on failure, when there is an error to show.
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->id, "x");
    EXPECT_EQ(read->display_name, "");
    EXPECT_FALSE(read->public_alias);
    // 7 is the record's own default. The 9 in the input belongs to `Count`, which is a different
    // key.
    EXPECT_EQ(read->count, 7u);
    EXPECT_TRUE(read->projects.empty());
    EXPECT_FALSE(read->project);
}

TEST(JsonReader, ArrayFormMatchesObjectForm)
{
    // Elements are taken by position: id, displayName, publicAlias, count, projects, project.
    // Inside the list one project is an object and the next an array, so the two forms may be
    // mixed. The object text below gives the same members in reverse order, so order must not
    // matter there.
    auto from_array = read_json<Profile>(R"( ["x","D",null,3,[{"id":"p"},["q","Q"]],[]] )");
    auto from_object = read_json<Profile>(
        R"({"project":{},"projects":[{"id":"p"},{"id":"q","name":"Q"}],"count":3,"publicAlias":null,"displayName":"D","id":"x"})");
    ASSERT_TRUE(from_array) << from_array.error().display();
    ASSERT_TRUE(from_object) << from_object.error().display();
    // Pointers into the two results avoid copying the records, and both results outlive the loop.
    for (auto const* read : {&*from_array, &*from_object}) {
        EXPECT_EQ(read->id, "x");
        EXPECT_EQ(read->display_name, "D");
        EXPECT_EQ(read->count, 3u);
        // Must stop the test on a mismatch, since the next check indexes the second element.
        ASSERT_EQ(read->projects.size(), 2u);
        EXPECT_EQ(read->projects[1].name, "Q");
        // An empty array or object still counts as a project that is present, with each member at
        // its default; only null or a missing key leaves it unset.
        ASSERT_TRUE(read->project);
        EXPECT_EQ(read->project->id, "");
    }
}

// Unlike the `["x"]` row for Profile, which fails, each member of Widths after the first can be
// left out, so one element is enough.
TEST(JsonReader, ArrayFormEndingEarlyTakesTrailingDefaults)
{
    auto read = read_json<Widths>("[200]");
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->u8, 200);
    EXPECT_EQ(read->u32, 0u);
}

TEST(JsonReader, DecodesStringsAndNumbers)
{
    auto profile_read = read_json<Profile>(R"({"id":"\ud83d\ude00 \"q\" \\ \/ \n\u00e9","displayName":"한국"})");
    ASSERT_TRUE(profile_read) << profile_read.error().display();
    EXPECT_EQ(profile_read->id, "\xF0\x9F\x98\x80 \"q\" \\ / \n\xC3\xA9");
    EXPECT_EQ(profile_read->display_name, "한국");

    // Each integer sits at a limit of its type; the table of failures holds values one step beyond
    // several of them. The lowest i64 has a magnitude one larger than the highest, so it can't be
    // read as a positive i64 and then negated.
    auto numbers = read_json<Widths>(
        R"({"u8":255,"u32":4294967295,"u64":18446744073709551615,"i8":-128,"i32":-2147483648,"i64":-9223372036854775808,"f64":-1.25e-3,"flag":true})");
    ASSERT_TRUE(numbers) << numbers.error().display();
    EXPECT_EQ(numbers->u8, 255);
    EXPECT_EQ(numbers->u64, 18446744073709551615ull);
    EXPECT_EQ(numbers->i64, INT64_MIN);
    EXPECT_DOUBLE_EQ(numbers->f64, -0.00125);
    EXPECT_TRUE(numbers->flag);

    // A whole number is accepted for a float field, here one too large for i64, and `-0` is
    // accepted for an integer field.
    auto whole = read_json<Widths>(R"({"f64":12345678901234567890,"i32":-0})");
    ASSERT_TRUE(whole) << whole.error().display();
    // Doubles of this size lie 2048 apart, and the comparison allows a few such steps, so this
    // checks the magnitude and not each digit.
    EXPECT_DOUBLE_EQ(whole->f64, 12345678901234567890.0);
    EXPECT_EQ(whole->i32, 0);
}

TEST(JsonReader, EnumerationWordsAsStringOrOneKeyObject)
{
    // Null leaves the optional `trim` unset, whereas null for `color` is a failure in the table
    // above.
    auto plain = read_json<Paint>(R"({"color":"deep_blue","trim":null})");
    ASSERT_TRUE(plain) << plain.error().display();
    EXPECT_EQ(plain->color, Color::deep_blue);
    EXPECT_FALSE(plain->trim);
    auto tagged = read_json<Paint>(R"({"color": { "green" : null } ,"trim":{"red":null}})");
    ASSERT_TRUE(tagged) << tagged.error().display();
    EXPECT_EQ(tagged->color, Color::green);
    // An unset optional compares unequal to a value, so this also checks that `trim` is present.
    EXPECT_EQ(tagged->trim, Color::red);
}

TEST(JsonReader, RawMembersKeepValuesAndLaterDuplicatesWin)
{
    // Members inside `fields` may repeat and the last one wins, while a repeated field of a record
    // is a failure. `b` comes first in the input but `a` is first in the result, so iteration
    // follows key order and not input order.
    auto read = read_json<Raw>(R"({"value":null,"fields":{"b":1,"a":[true,null,-2,0.5],"b":"two"}})");
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_FALSE(read->value);
    ASSERT_EQ(read->fields.size(), 2u);
    EXPECT_EQ(read->fields.begin()->first, "a");
    EXPECT_EQ(read->fields.at("b"), "two");
    EXPECT_EQ(read->fields.at("a"), nlohmann::json::parse("[true,null,-2,0.5]"));
}

// `nested(2)` gives `[[1]]`; the result is twice the depth plus the inner text in length.
std::string nested(std::size_t depth, std::string_view inner = "1")
{
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(JsonReader, DepthBudgetCountsTheRecordItself)
{
    // The record is level 1, so 126 nested arrays put the innermost at level 127.
    EXPECT_EQ(outcome<Raw>(R"({"value":)" + nested(126) + "}"), "ok");
    // `{"value":` takes 9 bytes, so column 136 is the 127th bracket, the first one over the
    // budget.
    EXPECT_EQ(outcome<Raw>(R"({"value":)" + nested(127) + "}"), "recursion limit exceeded at line 1 column 136");
    // With no record around them the arrays may use all 127 levels; the 128th bracket fails at its
    // own column.
    EXPECT_EQ(outcome<nlohmann::json>(nested(127)), "ok");
    EXPECT_EQ(outcome<nlohmann::json>(nested(128)), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonReader, SkippedValuesHaveNoDepthLimitAndCostNoStack)
{
    // A reader that called itself once per bracket would run out of stack at this depth.
    std::string const deep = nested(1'000'000);
    // `id` comes after the skipped value, so the read succeeds only if the end of the million
    // arrays is found exactly.
    EXPECT_EQ(outcome<Profile>(R"({"junk":)" + deep + R"(,"id":"x"})"), "ok");
    std::string cut = R"({"id":"x","junk":)" + std::string(1'000'000, '[');
    // The input stops while arrays are still open, so the failure names its last byte.
    EXPECT_EQ(outcome<Profile>(cut), "EOF while parsing a list at line 1 column " + std::to_string(cut.size()));
}

// A long list is read into one buffer of about its size rather than grown by doubling, and no
// text makes the reader reserve far beyond what the input could fill.
TEST(JsonReader, LongListsGetRoomAheadWithinTheInputsSize)
{
    // Joins the elements with commas and leaves the brackets to the caller: three times `{}` gives
    // `{},{},{}`.
    auto projects = [](std::size_t count, std::string_view each) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += (i == 0 ? "" : ",") + std::string(each);
        return text;
    };
    std::string const element = R"({"id":"p-0001","name":"Platform services"})";
    struct Case {
        char const* name;
        std::string input;
        std::size_t size;
        // An upper bound counted in elements, not bytes.
        std::size_t most_capacity;
    };
    // The first bound is 1430, below the 2048 that doubling reaches. The second turns a budget of
    // bytes into elements: twice the input, divided by the size of a Project, plus the 16 really
    // there. The 256 covers the text around the long string, which is 70 bytes.
    Case const cases[] = {
        // Doubling would end at 2048.
        {"the document's member", R"({"id":"me","projects":[)" + projects(1100, element) + "]}", 1100, 1100 * 13 / 10},
        // Sixteen tiny elements, then a megabyte of something else: the room stays within
        // twice the input.
        {"tiny sample, long tail", R"({"projects":[)" + projects(16, "{}") + R"(],"id":")" + std::string(1 << 20, 'x') + R"("})",
         16, 2 * ((1u << 20) + 256) / sizeof(Project) + 16},
    };
    for (auto const& c : cases) {
        // Traces the name because an input can be over a megabyte long.
        SCOPED_TRACE(c.name);
        auto const read = read_json<Profile>(c.input);
        ASSERT_TRUE(read) << read.error().text;
        EXPECT_EQ(read->projects.size(), c.size);
        EXPECT_LE(read->projects.capacity(), c.most_capacity);
    }

    // A list of lists: only the outer one is given room; the inner ones say little of the rest.
    std::string inner = "[" + projects(20, element) + "]";
    std::string const lists = "[" + projects(1100, inner) + "]";
    // This local hides the function `nested` for the rest of the test.
    auto const nested = read_json<std::vector<std::vector<Project>>>(lists);
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->size(), 1100u);
    EXPECT_LE(nested->capacity(), 1100u * 13 / 10);
    // 20 elements grown by doubling end at 32, so ordinary growth passes and a large reservation
    // for each inner list doesn't.
    EXPECT_LE(nested->front().capacity(), 32u);
}

TEST(JsonReader, ParseResponseBodyMapsFailuresToMappingFailed)
{
    auto failed = parse_response_body<Profile>("{}");
    ASSERT_FALSE(failed);
    // The reader's whole text, position included, is carried over as the detail of the application
    // error.
    EXPECT_EQ(failed.error(), AppError::mapping_failed("missing field `id` at line 1 column 2"));
    auto read = parse_response_body<Profile>(R"({"id":"me"})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, "me");
}

// Random and truncated inputs must fail cleanly (a text and a position), never crash.
TEST(JsonReader, SurvivesRandomAndTruncatedInput)
{
    // Between them the seeds cover Profile in object and array form, Raw and Paint.
    std::string const seeds[] = {
        R"({"id":"x","displayName":"D\u00e9","publicAlias":null,"count":3,"projects":[{"id":"p","name":"\ud83d\ude00"}],"project":["a","b"]})",
        R"(["x","D",null,3,[],null])",
        R"({"value":{"a":[1,-2.5e-3,true,false,null,"s",{"b":[]}]},"fields":{"k":{"n":[[[]]]}}})",
        R"({"color":{"green":null},"trim":"red"})",
    };
    // The seed is fixed and the standard defines this generator's sequence, so each run makes the
    // same edits. Taking remainders keeps that true across standard libraries, which a
    // distribution object would not.
    std::mt19937 random(20261215);
    // Holds the bytes JSON gives meaning to, the letters of its literal words, and two bytes that
    // break UTF-8: `\xff` never occurs in it and `\xc3` needs a following byte.
    std::string const alphabet = "{}[]\",:\\/ntrufalse0123456789-+.eE \t\n\xff\xc3";
    // Each input goes to all four readers, whichever record it was written for. Success is
    // accepted too, since some edits leave a valid text; only a failure must carry a position.
    auto check = [](std::string const& input) {
        for (auto* read : {profile, raw, paint, &outcome<nlohmann::json>}) {
            std::string result = read(input);
            if (result != "ok") {
                EXPECT_NE(result.find(" at line "), std::string::npos) << result;
            }
        }
    };
    for (auto const& seed : seeds) {
        // Runs from the empty text up to and including the whole seed.
        for (std::size_t cut = 0; cut <= seed.size(); ++cut)
            check(seed.substr(0, cut));
        for (int round = 0; round < 750; ++round) {
            std::string input = seed;
            int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                // One past the last byte is allowed so that an insertion can append; the other two
                // edits skip that position. The added 1 also keeps the divisor from being zero if
                // the text is empty.
                std::size_t at = random() % (input.size() + 1);
                char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                case 0: input.insert(at, 1, c); break;
                case 1: if (at < input.size()) input[at] = c; break;
                default: if (at < input.size()) input.erase(at, 1); break;
                }
            }
            check(input);
        }
    }
}

} // namespace
} // namespace brinkel::json::testing
