#include <string>

#include <gtest/gtest.h>

#include "support/json/record.hpp"
#include "tests/support/json_test_records.hpp"

namespace brinkel::json {
namespace {

// "ok" with the member read after the skipped one, or the failure.
std::string outcome(std::string const& input)
{
    auto read = read_json<testing::Project>(input);
    if (!read)
        return read.error().display();
    return "ok " + read->id;
}

// Arrays and objects that no field declares are passed over in wide blocks where they are
// plain; every fault, escape or depth in them must read as it does walked byte by byte: the
// same failure at the same place, wherever it falls among the blocks. `@` stands for a run of
// padding inside a string, `^` before the byte a failure names (it is taken out of the input).
TEST(JsonSkipScan, SkippedValuesReadAlikeAtEveryOffset)
{
    std::string const deep_open(1000, '[');
    std::string const deep_close(1000, ']');
    struct Row {
        std::string value;
        char const* failure = ""; // empty: the read succeeds
        bool ends_input = false;  // nothing follows the value, and the failure names its last byte
    };
    Row const rows[] = {
        {R"({"p":"@","q":[1,-2.5,0,true,false,null,{},[]],"r":{"s":{"t":"u"}}})"},
        {R"(["@",{"a":[{"b":[]}]},"x",[[[]]]])"},
        {R"({"p":"@\"q","r":"\\"})"},
        {R"({"p":"@\u00e9\ud83d\ude00","z":1})"},
        {"{\"p\":\"@\xff\xfe\xc3\",\"z\":\"\xe9\"}"}, // skipped strings are not judged as UTF-8
        {"{ \"p\" : \"@\" ,\n\t\"q\" : [ 1 , 2 ] \r}"},
        {deep_open + "\"@\"" + deep_close},
        {std::string(70, '[') + "\"@\"" + std::string(70, ']')},
        {R"({"p":"@","n":12345678901234567890123,"f":0.5,"e":1e5,"g":-0})"},
        {R"({"p":"@"^1})", "expected `,` or `}`"},
        {R"({"p":"@"^"q":1})", "expected `,` or `}`"},
        {R"({"p":"@",^})", "key must be a string"},
        {R"({"p":"@",^1:2})", "key must be a string"},
        {R"({"p" ^"@"})", "expected `:`"},
        {R"({"p":"@"^]})", "expected `,` or `}`"},
        {R"(["@"^:1])", "expected `,` or `]`"},
        {R"(["@",^])", "expected value"},
        {R"(["@"^}])", "expected `,` or `]`"},
        {"{\"p\":\"@^\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string"},
        {R"({"p":"@\^q"})", "invalid escape"},
        {R"({"p":"@\u12^x4"})", "invalid escape"},
        {R"({"p":"@","n":0^1})", "invalid number"},
        {R"({"p":"@","n":-^})", "invalid number"},
        {R"({"p":"@","n":1.^e})", "invalid number"},
        {R"({"p":"@","n":1e99^9})", "number out of range"},
        {R"({"p":"@","w":nu^x})", "expected ident"},
        {R"({"p":"@","w":true^x})", "expected `,` or `}`"},
        {R"({"p":"@","w":^x})", "expected value"},
        {R"({"p":"@")", "EOF while parsing an object", true},
        {R"({"p":"@)", "EOF while parsing a string", true},
        {deep_open + "\"@\"", "EOF while parsing a list", true},
    };
    for (auto const& row : rows) {
        for (std::size_t pad = 0; pad < 140; ++pad) {
            std::string value = row.value;
            value.replace(value.find('@'), 1, std::string(pad, 'a'));
            std::size_t const fault = value.find('^');
            if (fault != std::string::npos)
                value.erase(fault, 1);
            std::string const head = "{\"name\":\"n\",\"junk\":";
            std::string const input = head + value + (row.ends_input ? "" : ",\"id\":\"1\"}");
            SCOPED_TRACE(input);
            if (std::string_view(row.failure).empty()) {
                EXPECT_EQ(outcome(input), "ok 1");
            } else {
                std::size_t const column = row.ends_input ? input.size() : head.size() + fault + 1;
                EXPECT_EQ(outcome(input), std::string(row.failure) + " at line 1 column " + std::to_string(column));
            }
        }
    }
}

} // namespace
} // namespace brinkel::json
