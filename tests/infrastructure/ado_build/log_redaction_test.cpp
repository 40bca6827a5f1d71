/*
 * Checks the text functions that prepare a log for display: removing terminal escapes and
 * controls, splitting into lines, and masking secrets. Masking works on one line at a time and
 * reports both the new text and whether it changed. A table covers what has to be masked and, just
 * as much, similar text that has to survive, such as commit hashes. The last test bounds the work,
 * because log lines can be long and full of partial matches.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/ado/builds/log_redaction.hpp"

namespace brinkel::ado {
namespace {

// 84 characters carrying the signature, and the older 52-character base32 form.
std::string const signed_pat = std::string(70, 'q') + "AzDo" + std::string(10, '7');
std::string const base32_pat = "abcdefghijklmnopqrstuvwxyz234567abcdefghijklmnopqrst";
// Three parts of 10, 12 and 10 characters joined by dots. The jwt_with_short_part row cuts the
// middle one to 7, and the text is then left alone.
std::string const jwt = "eyJhbGciOi.eyJzdWIiOiIx.SflKxwRJSM";

// A row whose expected text equals its line states that nothing may be masked, and the redacted
// flag is then expected to be false.
struct RedactionCase {
    char const* name;
    std::string line;
    std::string expected;
    std::vector<std::string> secrets; // none of these may be left in the line
};

class LogRedactionTable : public ::testing::TestWithParam<RedactionCase> { };

TEST_P(LogRedactionTable, ReplacesEverySecretAndKeepsTheRest)
{
    auto const& row = GetParam();
    auto const out = redact_log_line(row.line);
    EXPECT_EQ(out.text, row.expected);
    EXPECT_EQ(out.redacted, row.expected != row.line);
    // Looked up apart from the full comparison, so a row whose expected text still holds the
    // secret by mistake fails as well.
    for (auto const& secret : row.secrets)
        EXPECT_EQ(out.text.find(secret), std::string::npos) << secret;
}

// Key words match in any case and after an underscore, as in db_password, but not inside a longer
// word such as mypassword or passwords. Unquoted values end at a blank, ";" or "&"; quoted ones
// run to the closing quote, blanks included. The key, separator, quotes and the word Bearer stay
// readable. An authorization header without a value still gets the mark. The names become part of
// the test names, so they have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, LogRedactionTable,
    ::testing::Values(
        RedactionCase{"bearer_header", "Authorization: Bearer abc.def", "Authorization: Bearer [REDACTED]", {"abc.def"}},
        RedactionCase{"single_word_header", "authorization:   s3cr3t", "authorization:   [REDACTED]", {"s3cr3t"}},
        RedactionCase{"header_without_value", "AUTHORIZATION:", "AUTHORIZATION:[REDACTED]", {}},
        RedactionCase{"upper_key_with_blanks", "PASSWORD = hunter2 next", "PASSWORD = [REDACTED] next", {"hunter2"}},
        RedactionCase{"key_inside_a_word", "mypassword=hunter2", "mypassword=hunter2", {}},
        RedactionCase{"key_after_underscore", "db_password=hunter2;x=1", "db_password=[REDACTED];x=1", {"hunter2"}},
        RedactionCase{"single_quoted_value", "api_key: 'two words'", "api_key: '[REDACTED]'", {"two words"}},
        RedactionCase{"key_followed_by_letter", "passwords: many", "passwords: many", {}},
        RedactionCase{"planted_password", "login password=hunter2 ok", "login password=[REDACTED] ok", {"hunter2"}},
        RedactionCase{"query_signature", "https://x.blob/c?sv=1&sig=abc%2F&se=2", "https://x.blob/c?sv=1&sig=[REDACTED]&se=2",
                      {"abc%2F"}},
        RedactionCase{"user_information", "git clone https://kim:pw@dev.azure.com/o/_git/r",
                      "git clone https://[REDACTED]@dev.azure.com/o/_git/r", {"kim:pw"}},
        RedactionCase{"address_without_user", "see https://dev.azure.com/o", "see https://dev.azure.com/o", {}},
        RedactionCase{"signed_pat", "pat " + signed_pat + " end", "pat [REDACTED] end", {signed_pat}},
        RedactionCase{"signed_pat_one_short", "pat " + signed_pat.substr(1), "pat " + signed_pat.substr(1), {}},
        RedactionCase{"jwt_shape", "id " + jwt, "id [REDACTED]", {jwt}},
        RedactionCase{"jwt_with_short_part", "v eyJhbGciOi.eyJzdWI.SflKxwRJSM", "v eyJhbGciOi.eyJzdWI.SflKxwRJSM", {}},
        // The widened rules.
        RedactionCase{"json_quoted_key", R"({"password": "hunter2", "user": "kim"})",
                      R"({"password": "[REDACTED]", "user": "kim"})", {"hunter2"}},
        RedactionCase{"json_quoted_secret", R"({"client_secret":"c-9x"})", R"({"client_secret":"[REDACTED]"})", {"c-9x"}},
        RedactionCase{"bearer_in_curl", R"(curl -H "X: Bearer tok123" url)", R"(curl -H "X: Bearer [REDACTED]" url)",
                      {"tok123"}},
        RedactionCase{"token_pair", "next token=abc123&page=2", "next token=[REDACTED]&page=2", {"abc123"}},
        RedactionCase{"secret_pair", "SECRET: s-1 done", "SECRET: [REDACTED] done", {"s-1"}},
        RedactionCase{"storage_account_key", "DefaultEndpointsProtocol=https;AccountName=a;AccountKey=Zm9v+YmFy==;x",
                      "DefaultEndpointsProtocol=https;AccountName=a;AccountKey=[REDACTED];x", {"Zm9v+YmFy=="}},
        RedactionCase{"base32_pat", "using " + base32_pat, "using [REDACTED]", {base32_pat}},
        RedactionCase{"base32_pat_with_a_one", "using " + base32_pat.substr(1) + "1",
                      "using " + base32_pat.substr(1) + "1", {}},
        RedactionCase{"git_sha_is_kept", "commit 3f2a9c1e0b7d4a6f8e5c2b1a0d9e8f7c6b5a4d3e",
                      "commit 3f2a9c1e0b7d4a6f8e5c2b1a0d9e8f7c6b5a4d3e", {}}),
    [](auto const& row_info) { return std::string(row_info.param.name); });

TEST(LogCleaning, RemovesEscapesControlsAndOverrides)
{
    struct Case {
        std::string raw;
        std::string clean;
    };
    // A title or link sequence ends at BEL or at ESC with a backslash; without either, everything
    // to the end of the text is dropped. An ESC that starts no known sequence goes alone, so the X
    // after it stays. CR LF and a lone CR both become one line feed, and tabs survive. Direction
    // overrides and isolates are removed, since they can make text display in another order than
    // it is stored. The no-break space stays although it shares its lead byte C2 with the removed
    // control.
    std::vector<Case> const cases{
        {"\x1b[31mred\x1b[0m word", "red word"},
        {"a\r\nb\rc", "a\nb\nc"},
        {"title\x1b]0;set title\x07 after", "title after"},
        {"keep\x1b]0;never ends", "keep"},
        {"osc\x1b]8;;x\x1b\\ link", "osc link"},
        {"lone\x1bXkept", "loneXkept"},
        {"end\x1b", "end"},
        {"tab\tbell\x07nul", std::string("tab\tbellnul")},
        {"rtl \xE2\x80\xAEgnp.exe", "rtl gnp.exe"},
        {"isolate\xE2\x81\xA6x\xE2\x81\xA9", "isolatex"},
        {"c1\xC2\x9B" "ok \xC2\xA0nbsp", "c1ok \xC2\xA0nbsp"},
        {"한글 stays", "한글 stays"},
    };
    for (auto const& row : cases)
        EXPECT_EQ(clean_log_text(row.raw), row.clean) << row.raw;
}

TEST(LogLines, AFinalLineFeedStartsNoEmptyLine)
{
    // The empty line between "a" and "b" is real and is kept; the last line feed just closes "b".
    EXPECT_EQ(split_log_lines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(split_log_lines("").empty());
}

// A line of the largest preview body made of one rule's matches, each left alone or replaced:
// every rule must cost a bounded number of reads per byte of the line, however many matches.
TEST(LogRedaction, CostsAtMostAFixedNumberOfReadsPerByteOfTheLine)
{
    struct Shape {
        char const* name;
        std::string unit;
    };
    // The shapes aim at rules that read ahead or start again: a scheme with no "@" to find, a
    // quote left open, a value that already holds the mark. If such a match scanned on to the end
    // of the line, the cost would grow with the square of the length.
    Shape const shapes[] = {
        {"plain words", "build step "},
        {"a key word without a value", "sig "},
        {"key and value pairs", "sig=x "},
        {"values already redacted", "password=[REDACTED]"},
        {"quoted values already redacted, never closed", "password='[REDACTED]"},
        {"quoted values never closed", "secret=\"x"},
        {"bearer words", "bearer "},
        {"bearer credentials", "Bearer x "},
        {"schemes without user information", "a:// "},
        {"schemes with user information", "a://x@ "},
        {"base32 runs", "abcdefghijklmnopqrstuvwxyz234567abcdefghijklmnopqrst "},
        {"token shapes", "eyJhbGciOi.eyJzdWIiOiIx.SflKxwRJSM "},
        {"authorization words", "authorization: "},
    };
    for (auto const& shape : shapes) {
        // Five sizes, doubling from 4096 to 65536. Quadratic work would double the reads per byte
        // at each step and so run past a fixed factor.
        for (std::size_t size = 4096; size <= 65'536; size *= 2) {
            std::string line;
            // Adds whole units only, so the line may end short of the size: "sig=x " fits 682
            // times into 4096 and gives 4092 bytes.
            while (line.size() + shape.unit.size() <= size)
                line += shape.unit;
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(line.size()) + " bytes");
            std::size_t looked_at = 0;
            redact_log_line(line, &looked_at);
            // Counting reads instead of measuring time keeps the result the same on a slow or busy
            // machine.
            EXPECT_LE(looked_at, 96 * line.size());
            // The lower bound shows that the counter is really fed; a counter left at zero would
            // meet the upper bound without proving anything.
            EXPECT_GE(looked_at, line.size());
        }
    }
}

} // namespace
} // namespace brinkel::ado
