/*
 * Checks read_json_value, which fills a record from an already parsed nlohmann::json tree, by
 * comparing exact failure texts and the members of records that read. Table rows go through
 * outcome, which parses the text and hands the tree to outcome_of, which turns the result into
 * "ok" or the displayed error. The tree keeps object keys sorted and one value per key, so
 * failures follow key order rather than text order. Other tests compare the object form with the
 * array form and the tree reader with the text reader, and feed seeded random trees to four of the
 * records.
 */
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/json/record.hpp"
#include "support/json/value_source.hpp"
#include "tests/support/json_test_records.hpp"

namespace brinkel::json::testing {
namespace {

// Folds both results into one string, so a single comparison covers success and failure alike. It
// takes a tree, not text, so that callers can pass trees no parser would produce.
template <class T>
std::string outcome_of(nlohmann::json const& tree)
{
    auto result = read_json_value<T>(tree);
    if (result)
        return "ok";
    // A tree has no positions to report.
    EXPECT_EQ(result.error().position.line, 0u);
    // Reached even when the position check above fails, since EXPECT_EQ only records the failure.
    // The ASSERT macros would not compile here, because they return without a value.
    return result.error().display();
}

// The text must be well-formed JSON: parse throws on a syntax error, and the test would end with
// that exception instead of a failure text from the reader.
template <class T>
std::string outcome(std::string_view text)
{
    return outcome_of<T>(nlohmann::json::parse(text));
}

struct FailureCase {
    char const* input;
    char const* expected;
    // A plain function pointer, so rows for different record types fit in one array: each
    // outcome<T> has this same signature whatever T is.
    std::string (*read)(std::string_view);
};

constexpr auto profile = &outcome<Profile>;
constexpr auto preset = &outcome<Preset>;
constexpr auto paint = &outcome<Paint>;
constexpr auto widths = &outcome<Widths>;
constexpr auto raw = &outcome<Raw>;

TEST(JsonValueSource, FailureTextsHaveNoPosition)
{
    // Expected texts are whole messages, so a change of wording in the reader shows up here. Some
    // rows pin an order of checks. {"alias":5,"a":1} reports the unknown `a`, which sorts before
    // alias, and "zzz" is reported although name is missing too. {"color":{"blue":1}} fails on the
    // word before its payload is looked at. Too long an array is reported with its full length, 7
    // or 9, not with the index of the first surplus element. Integer rows step one past a limit:
    // 256 for u8, -129 and 128 for i8, 4294967296 for u32.
    FailureCase const cases[] = {
        // records: object form, keys visited in ascending byte order
        {"{}", "missing field `id`", profile},
        {R"({"ID":"x"})", "missing field `id`", profile},
        {R"({"id":5,"count":-1})", "invalid value: integer `-1`, expected u32", profile},
        {R"({"projects":[{"id":1}],"id":null})", "invalid type: null, expected a string", profile},
        // records: positional form
        {"[]", "invalid length 0, expected struct Profile with 6 elements", profile},
        {R"(["x"])", "invalid length 2, expected struct Profile with 6 elements", profile},
        {R"(["x","D",null,3,[],null,1])", "invalid length 7, expected fewer elements in array", profile},
        {R"(["x","D",null,3,[],null,1,2,3])", "invalid length 9, expected fewer elements in array", profile},
        {"[]", "invalid length 0, expected struct IdEntry with 1 element", &outcome<IdEntry>},
        {R"([1,2])", "invalid length 2, expected fewer elements in array", &outcome<IdEntry>},
        // whole value of the wrong kind
        {"5", "invalid type: integer `5`, expected struct Profile", profile},
        {"-5", "invalid type: integer `-5`, expected struct Profile", profile},
        {"null", "invalid type: null, expected struct Profile", profile},
        {"false", "invalid type: boolean `false`, expected struct Profile", profile},
        {R"("s")", "invalid type: string \"s\", expected struct Profile", profile},
        {"2.5", "invalid type: floating point `2.5`, expected struct Profile", profile},
        // value kinds
        {R"({"id":true})", "invalid type: boolean `true`, expected a string", profile},
        {R"({"id":[1]})", "invalid type: sequence, expected a string", profile},
        {R"({"id":{}})", "invalid type: map, expected a string", profile},
        {R"({"id":"x","count":3600.0})", "invalid type: floating point `3600.0`, expected u32", profile},
        {R"({"id":"x","count":1.5e3})", "invalid type: floating point `1500.0`, expected u32", profile},
        {R"({"id":"x","count":"36\"0\n"})", R"(invalid type: string "36\"0\n", expected u32)", profile},
        {R"({"id":"x","count":4294967296})", "invalid value: integer `4294967296`, expected u32", profile},
        {R"({"id":"x","projects":{}})", "invalid type: map, expected a sequence", profile},
        {R"({"id":"x","projects":[{},5]})", "invalid type: integer `5`, expected struct Project", profile},
        {R"({"id":"x","project":"p"})", "invalid type: string \"p\", expected struct Project", profile},
        {R"({"id":"x","project":["a","b","c"]})", "invalid length 3, expected fewer elements in array", profile},
        // closed records
        {R"({"alias":"a","name":"n","body":"b","x":1})", "unknown field `x`, expected one of `alias`, `name`, `body`", preset},
        {R"({"alias":5,"a":1})", "unknown field `a`, expected one of `alias`, `name`, `body`", preset},
        {R"({"alias":"a","body":"b","zzz":1})", "unknown field `zzz`, expected one of `alias`, `name`, `body`", preset},
        {R"({"alias":"a","body":"b"})", "missing field `name`", preset},
        // enumeration words
        {R"({"color":"blue"})", "unknown variant `blue`, expected one of `red`, `green`, `deep_blue`", paint},
        {R"({"color":"Red"})", "unknown variant `Red`, expected one of `red`, `green`, `deep_blue`", paint},
        {R"({"color":{"blue":null}})", "unknown variant `blue`, expected one of `red`, `green`, `deep_blue`", paint},
        {R"({"color":{"blue":1}})", "unknown variant `blue`, expected one of `red`, `green`, `deep_blue`", paint},
        {R"({"color":{"green":1}})", "invalid type: integer `1`, expected unit", paint},
        {R"({"color":{"green":{}}})", "invalid type: map, expected unit", paint},
        {R"({"color":{}})", "invalid value: map, expected map with a single key", paint},
        {R"({"color":{"green":null,"red":null}})", "invalid value: map, expected map with a single key", paint},
        {R"({"color":1})", "invalid type: integer `1`, expected string or map", paint},
        {R"({"color":null})", "invalid type: null, expected string or map", paint},
        {R"({"color":["red"]})", "invalid type: sequence, expected string or map", paint},
        {R"({"color":"red","trim":"teal"})", "unknown variant `teal`, expected one of `red`, `green`, `deep_blue`", paint},
        // number widths
        {R"({"u8":256})", "invalid value: integer `256`, expected u8", widths},
        {R"({"i8":-129})", "invalid value: integer `-129`, expected i8", widths},
        {R"({"i8":128})", "invalid value: integer `128`, expected i8", widths},
        {R"({"i32":-2147483649})", "invalid value: integer `-2147483649`, expected i32", widths},
        {R"({"i64":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64", widths},
        {R"({"u64":-1})", "invalid value: integer `-1`, expected u64", widths},
        // beyond 64 bits the tree already holds a float
        {R"({"u64":18446744073709551616})", "invalid type: floating point `1.8446744073709552e19`, expected u64", widths},
        {R"({"f64":"1"})", "invalid type: string \"1\", expected f64", widths},
        {R"({"flag":null})", "invalid type: null, expected a boolean", widths},
        {R"({"flag":0})", "invalid type: integer `0`, expected a boolean", widths},
        // raw members
        {R"({"fields":null})", "invalid type: null, expected a map", raw},
        {R"({"fields":[]})", "invalid type: sequence, expected a map", raw},
    };
    // A row that fails does not stop the loop, and the trace adds its input to the report, without
    // which the failing row could not be told from others with the same expected text.
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        // The left side is a std::string, so this compares characters and not the two pointers.
        EXPECT_EQ(row.read(row.input), row.expected);
    }
}

TEST(JsonValueSource, TheFirstFailureWins)
{
    // "count" sorts before "id", so its failure is the one reported; the missing
    // required field is only looked for once every key has read.
    EXPECT_EQ(outcome<Profile>(R"({"id":1,"count":"x"})"), "invalid type: string \"x\", expected u32");
    EXPECT_EQ(outcome<Profile>(R"({"count":"x"})"), "invalid type: string \"x\", expected u32");
    // Elements are read in array order and the first bad one ends the read, so the integer 1 is
    // reported and the later true is not.
    EXPECT_EQ(outcome<Profile>(R"({"projects":[{"id":1},{"id":true}]})"), "invalid type: integer `1`, expected a string");
}

TEST(JsonValueSource, ObjectFormKeepsDefaultsAndSkipsUnknownKeys)
{
    // "Count" is an unknown key because names match by exact case, so its 9 is dropped and count
    // stays 7. The nested "junk" value must be passed over whole, without disturbing the keys that
    // follow it.
    auto read = read_json_value<Profile>(
        nlohmann::json::parse(R"({"junk":{"deep":[[[{"a":[1,2.5e3,{"b":null}]}]]]},"id":"x","Count":9})"));
    // The ASSERT has to come before the member checks: it leaves the test on failure, where read
    // holds an error and must not be dereferenced.
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->id, "x");
    EXPECT_EQ(read->display_name, "");
    EXPECT_FALSE(read->public_alias);
    EXPECT_EQ(read->count, 7u);
    EXPECT_TRUE(read->projects.empty());
    EXPECT_FALSE(read->project);
}

TEST(JsonValueSource, ArrayFormMatchesObjectForm)
{
    // Both forms may be mixed at different depths: the outer array holds one project as an object
    // and one as an array. The final [] is a Project given in array form with no elements, the
    // counterpart of "project":{} below, so project is set in both results.
    auto from_array = read_json_value<Profile>(nlohmann::json::parse(R"(["x","D",null,3,[{"id":"p"},["q","Q"]],[]])"));
    // The keys are written in reverse of the declared order, to show that object members are
    // matched by name and not by place.
    auto from_object = read_json_value<Profile>(nlohmann::json::parse(
        R"({"project":{},"projects":[{"id":"p"},{"id":"q","name":"Q"}],"count":3,"publicAlias":null,"displayName":"D","id":"x"})"));
    ASSERT_TRUE(from_array) << from_array.error().display();
    ASSERT_TRUE(from_object) << from_object.error().display();
    // One loop over pointers to both records applies the same checks to each, without copying
    // them.
    for (auto const* read : {&*from_array, &*from_object}) {
        EXPECT_EQ(read->id, "x");
        EXPECT_EQ(read->display_name, "D");
        EXPECT_EQ(read->count, 3u);
        ASSERT_EQ(read->projects.size(), 2u);
        EXPECT_EQ(read->projects[0].id, "p");
        EXPECT_EQ(read->projects[1].name, "Q");
        // An empty object or array still makes a Project; only null would leave the optional
        // empty. The next line relies on this, as it reads through the optional.
        ASSERT_TRUE(read->project);
        EXPECT_EQ(read->project->id, "");
    }

    // Seven of the eight elements are absent, which is accepted because each Widths field is
    // defaulted. 200 also lies above the i8 maximum of 127, so it fits only when read as unsigned.
    auto short_form = read_json_value<Widths>(nlohmann::json::parse("[200]"));
    ASSERT_TRUE(short_form) << short_form.error().display();
    EXPECT_EQ(short_form->u8, 200);
    EXPECT_EQ(short_form->u32, 0u);
}

TEST(JsonValueSource, ReadsNumbersWhateverWayTheTreeHoldsThem)
{
    // Mostly values at the very edge of their width, the accepted side of the limits in the
    // failure table. 18446744073709551615 is the largest integer the parser still stores as one;
    // the next number up becomes a float.
    auto extremes = read_json_value<Widths>(nlohmann::json::parse(
        R"({"u8":255,"u32":4294967295,"u64":18446744073709551615,"i8":-128,"i32":-2147483648,"i64":-9223372036854775808,"f64":-1.25e-3,"flag":true})"));
    ASSERT_TRUE(extremes) << extremes.error().display();
    EXPECT_EQ(extremes->u8, 255);
    EXPECT_EQ(extremes->u32, 4294967295u);
    EXPECT_EQ(extremes->u64, 18446744073709551615ull);
    EXPECT_EQ(extremes->i8, -128);
    // INT64_MIN is used because C++ reads -9223372036854775808 as a minus applied to
    // 9223372036854775808, which does not fit a signed 64-bit type.
    EXPECT_EQ(extremes->i64, INT64_MIN);
    EXPECT_DOUBLE_EQ(extremes->f64, -0.00125);
    EXPECT_TRUE(extremes->flag);

    // A tree built in code may hold a non-negative number as signed, and an integer
    // where a float is wanted.
    nlohmann::json built = {{"u8", std::int64_t{7}}, {"u64", std::int64_t{0}}, {"f64", std::uint64_t{3}}};
    auto from_built = read_json_value<Widths>(built);
    ASSERT_TRUE(from_built) << from_built.error().display();
    EXPECT_EQ(from_built->u8, 7);
    EXPECT_EQ(from_built->u64, 0u);
    EXPECT_DOUBLE_EQ(from_built->f64, 3.0);
    // The same signed storage with a negative value: -1 must be refused with its sign in the text,
    // not wrapped round to 255.
    EXPECT_EQ(outcome_of<Widths>(nlohmann::json{{"u8", std::int64_t{-1}}}), "invalid value: integer `-1`, expected u8");
}

TEST(JsonValueSource, EnumerationWordsAsStringOrOneKeyObject)
{
    auto plain = read_json_value<Paint>(nlohmann::json::parse(R"({"color":"deep_blue","trim":null})"));
    ASSERT_TRUE(plain) << plain.error().display();
    EXPECT_EQ(plain->color, Color::deep_blue);
    EXPECT_FALSE(plain->trim);
    // A word may also be the single key of an object whose value is null. The optional trim
    // accepts this form as well, so the object is not mistaken for a nested record.
    auto tagged = read_json_value<Paint>(nlohmann::json::parse(R"({"color":{"green":null},"trim":{"red":null}})"));
    ASSERT_TRUE(tagged) << tagged.error().display();
    EXPECT_EQ(tagged->color, Color::green);
    // Comparing an optional with a plain value is false when the optional is empty, so this also
    // checks that trim was set.
    EXPECT_EQ(tagged->trim, Color::red);
}

TEST(JsonValueSource, RawMembersAreCopiedWhole)
{
    // "b" appears twice in fields. The parser keeps the last value, so the reader gets one "b"
    // holding "two", and the map ends up with two entries.
    auto read = read_json_value<Raw>(nlohmann::json::parse(R"({"value":{"z":[true,null]},"fields":{"b":1,"a":[-2,0.5],"b":"two"}})"));
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->value, nlohmann::json::parse(R"({"z":[true,null]})"));
    ASSERT_EQ(read->fields.size(), 2u);
    // The text has "b" first, yet "a" must come first in the map: iteration follows key order, not
    // the order of the text.
    EXPECT_EQ(read->fields.begin()->first, "a");
    EXPECT_EQ(read->fields.at("b"), "two");
    EXPECT_EQ(read->fields.at("a"), nlohmann::json::parse("[-2,0.5]"));
}

// The same declarations read from text and from the parsed tree give the same record.
TEST(JsonValueSource, AgreesWithTheTextReaderOnWellFormedInput)
{
    // Between them these cover an escaped accent and a surrogate pair, both record forms, projects
    // with an absent id, the largest u32, and an unknown key to skip. All are valid, because the
    // two readers are compared by their records and not by their failures.
    char const* const inputs[] = {
        R"({"id":"x","displayName":"D\u00e9","publicAlias":"p","count":0,"projects":[["a","b"],{"name":"n"}],"project":null})",
        R"(["x","",null,4294967295,[],{"id":"q"}])",
        R"({"id":"\ud83d\ude00","unknown":[1,{"x":[]}]})",
    };
    for (char const* input : inputs) {
        SCOPED_TRACE(input);
        auto from_text = read_json<Profile>(input);
        auto from_tree = read_json_value<Profile>(nlohmann::json::parse(input));
        ASSERT_TRUE(from_text) << from_text.error().display();
        ASSERT_TRUE(from_tree) << from_tree.error().display();
        EXPECT_EQ(from_tree->id, from_text->id);
        EXPECT_EQ(from_tree->display_name, from_text->display_name);
        EXPECT_EQ(from_tree->public_alias, from_text->public_alias);
        EXPECT_EQ(from_tree->count, from_text->count);
        // Must stop the test on a mismatch, since the loop below indexes both vectors by the size
        // of one.
        ASSERT_EQ(from_tree->projects.size(), from_text->projects.size());
        for (std::size_t i = 0; i < from_tree->projects.size(); ++i) {
            EXPECT_EQ(from_tree->projects[i].id, from_text->projects[i].id);
            EXPECT_EQ(from_tree->projects[i].name, from_text->projects[i].name);
        }
        // Only presence is compared: the first input gives null, the second an object, and the
        // third leaves the key out.
        EXPECT_EQ(from_tree->project.has_value(), from_text->project.has_value());
    }
}

// Builds a tree from the random stream. Its strings and most of its keys are words the records
// know, so that reads often get past the first key before they fail.
nlohmann::json random_tree(std::mt19937& random, int depth)
{
    // Past depth 3 only the six scalar cases can be drawn, which ends the recursion: containers
    // occur at depths 0 to 3, and whatever lies at depth 4 is a scalar.
    switch (random() % (depth > 3 ? 6 : 8)) {
    case 0: return nullptr;
    case 1: return random() % 2 == 0;
    // The cast comes before the subtraction, so the result runs from -300 to 299. In unsigned
    // arithmetic, a draw below 300 would wrap to a huge number instead.
    case 2: return static_cast<std::int64_t>(random() % 600) - 300;
    case 3: return (random() % 1000) / 8.0;
    case 4: {
        // Multiples of one eighth, from 0 to 124.875, which a double holds exactly.
        static constexpr char const* texts[] = {"id", "x", "red", "green", "count", ""};
        return texts[random() % 6];
    }
    case 5: return random() % 5000000000ull;
    case 6: {
        // Started as an explicit array so that a draw of no elements gives [] and not null. Up to
        // seven elements can follow, one more than Profile takes, so arrays that are too long
        // occur as well as short ones.
        nlohmann::json list = nlohmann::json::array();
        for (auto n = random() % 8; n > 0; --n)
            list.push_back(random_tree(random, depth + 1));
        return list;
    }
    default: {
        // None of these is a Widths field, so an object read as Widths has only unknown keys to
        // skip; its fields are reached through the array form.
        static constexpr char const* keys[] = {"id", "displayName", "publicAlias", "count", "projects",
                                               "project", "color", "trim", "value", "fields", "name"};
        nlohmann::json object = nlohmann::json::object();
        // Up to five draws, but a key drawn twice overwrites its earlier value, so the object may
        // end up smaller.
        for (auto n = random() % 6; n > 0; --n)
            object[keys[random() % 11]] = random_tree(random, depth + 1);
        return object;
    }
    }
}

// Any tree either reads or fails with a text; none crashes or leaves a half-read stack.
TEST(JsonValueSource, SurvivesRandomTrees)
{
    // The seed is fixed and the standard defines the output of mt19937, so each run builds the
    // same trees and a failure can be repeated.
    std::mt19937 random(20261215);
    for (int round = 0; round < 4000; ++round) {
        nlohmann::json const tree = random_tree(random, 0);
        // The four functions share one type, which lets a braced list hold them, and each reads
        // the same const tree.
        for (auto* read : {&outcome_of<Profile>, &outcome_of<Paint>, &outcome_of<Raw>, &outcome_of<Widths>}) {
            std::string result = read(tree);
            // The exact text cannot be known in advance, so only its opening is checked. "invalid
            // " covers the type, value and length failures, and "unknown " a bad enumeration word.
            bool known = result == "ok" || result.starts_with("invalid ") || result.starts_with("missing field `") ||
                         result.starts_with("unknown ");
            EXPECT_TRUE(known) << result << " for " << tree.dump();
        }
    }
}

} // namespace
} // namespace brinkel::json::testing
