/*
 * Pins the JSON form of a command error in both of its versions: the text written directly and the
 * value built as an nlohmann object. One table of errors with their expected bytes feeds two
 * tests; the first compares each writer with fixed strings, the second compares the writers with
 * each other. Two further tests cover empty argument maps and text that is not valid UTF-8. The
 * table is built afresh on each call, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/commands/command_error.hpp"

namespace brinkel {
namespace {

// Both strings hold the same members and differ only in key order, so a change to what is written
// has to be made in both.
struct WriterCase {
    std::string name;
    CommandError error;
    std::string text;           // nested form: writer order
    std::string value_dumped;   // failure answer: sorted keys
};

// Leaves the hint and the localisation at their defaults, which gives the table an error without a
// message key.
CommandError bare(std::string code, std::string message)
{
    CommandError error;
    error.code = std::move(code);
    error.message = std::move(message);
    return error;
}

// Sets the hint key while the hint itself stays unset: the key is still written and the hint comes
// out as null, so neither depends on the other.
CommandError with_hint_key_only()
{
    auto error = bare("PR_BATCH_EXPIRED", "만료");
    error.localisation.hint_key = "errors.PR_BATCH_EXPIRED";
    return error;
}

// Adds "seconds" before "alpha", and "z" before "b" in the nested object, the reverse of the
// expected output, so that keeping insertion order at either level would fail.
CommandError with_unsorted_args()
{
    auto error = bare("PR_CREATION_CHECK_FAILED", "m");
    error.retryable = true;
    error.localisation.message_args["seconds"] = 3;
    error.localisation.message_args["alpha"] = nlohmann::json::parse(R"j({"z":1,"b":[true,null]})j");
    return error;
}

// Absent keys and empty argument maps are left out, while an absent hint is written as null. The
// last row splits its literal after \x01 because the hex escape would otherwise take the following
// "e" as one more digit.
std::vector<WriterCase> writer_cases()
{
    return {
        {"rate limited 90s", map_app_error(AppError::ado_rate_limited(90)),
         R"j({"messageKey":"errors.ADO_RATE_LIMITED","hintKey":"errors.retryAfter","hintArgs":{"seconds":90},)j"
         R"j("code":"ADO_RATE_LIMITED","message":"요청 한도를 초과했습니다","retryable":true,"hint":"90초 후 다시 시도됩니다."})j",
         R"j({"code":"ADO_RATE_LIMITED","hint":"90초 후 다시 시도됩니다.","hintArgs":{"seconds":90},)j"
         R"j("hintKey":"errors.retryAfter","message":"요청 한도를 초과했습니다","messageKey":"errors.ADO_RATE_LIMITED",)j"
         R"j("retryable":true})j"},
        {"forbidden vso.code", map_app_error(AppError::ado_forbidden("vso.code")),
         R"j({"messageKey":"errors.ADO_FORBIDDEN","hintKey":"errors.requiredScope","hintArgs":{"scope":"vso.code"},)j"
         R"j("code":"ADO_FORBIDDEN","message":"접근 권한이 없습니다 (필요 스코프: vso.code)","retryable":false,)j"
         R"j("hint":"필요한 스코프: vso.code"})j",
         R"j({"code":"ADO_FORBIDDEN","hint":"필요한 스코프: vso.code","hintArgs":{"scope":"vso.code"},)j"
         R"j("hintKey":"errors.requiredScope","message":"접근 권한이 없습니다 (필요 스코프: vso.code)",)j"
         R"j("messageKey":"errors.ADO_FORBIDDEN","retryable":false})j"},
        {"not found Repository", map_app_error(AppError::ado_not_found("Repository")),
         R"j({"messageKey":"errors.ADO_NOT_FOUND","code":"ADO_NOT_FOUND","message":"Repository 을(를) 찾을 수 없습니다",)j"
         R"j("retryable":false,"hint":null})j",
         R"j({"code":"ADO_NOT_FOUND","hint":null,"message":"Repository 을(를) 찾을 수 없습니다",)j"
         R"j("messageKey":"errors.ADO_NOT_FOUND","retryable":false})j"},
        {"no localisation at all", bare("X", "m"),
         R"j({"code":"X","message":"m","retryable":false,"hint":null})j",
         R"j({"code":"X","hint":null,"message":"m","retryable":false})j"},
        {"hint key without hint", with_hint_key_only(),
         R"j({"hintKey":"errors.PR_BATCH_EXPIRED","code":"PR_BATCH_EXPIRED","message":"만료","retryable":false,"hint":null})j",
         R"j({"code":"PR_BATCH_EXPIRED","hint":null,"hintKey":"errors.PR_BATCH_EXPIRED","message":"만료","retryable":false})j"},
        {"arguments in byte order", with_unsorted_args(),
         R"j({"messageArgs":{"alpha":{"b":[true,null],"z":1},"seconds":3},"code":"PR_CREATION_CHECK_FAILED",)j"
         R"j("message":"m","retryable":true,"hint":null})j",
         R"j({"code":"PR_CREATION_CHECK_FAILED","hint":null,"message":"m",)j"
         R"j("messageArgs":{"alpha":{"b":[true,null],"z":1},"seconds":3},"retryable":true})j"},
        {"escaped texts", map_internal_error("a\"b\\c\nd\x01" "e/f\t"),
         R"j({"messageKey":"errors.INTERNAL","code":"INTERNAL","message":"내부 오류: a\"b\\c\nd\u0001e/f\t",)j"
         R"j("retryable":true,"hint":null})j",
         R"j({"code":"INTERNAL","hint":null,"message":"내부 오류: a\"b\\c\nd\u0001e/f\t",)j"
         R"j("messageKey":"errors.INTERNAL","retryable":true})j"},
    };
}

// Comparing strings instead of parsed values makes key order, spacing and escaping part of the
// check.
TEST(CommandErrorJson, BothWritersProduceTheExactBytes)
{
    for (auto const& row : writer_cases()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(command_error_to_json_text(row.error), row.text);
        // The default nlohmann object keeps its keys sorted, so dump() starts with "code" where
        // the text form starts with the localisation keys.
        EXPECT_EQ(command_error_to_json_value(row.error).dump(), row.value_dumped);
    }
}

// Parsing discards key order, which leaves only members and values to compare.
TEST(CommandErrorJson, TextAndValueHoldTheSameObject)
{
    for (auto const& row : writer_cases()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nlohmann::json::parse(command_error_to_json_text(row.error)), command_error_to_json_value(row.error));
    }
}

TEST(CommandErrorJson, EmptyArgumentMapsAreLeftOutEvenBesideTheirKeys)
{
    auto error = map_app_error(AppError(AppErrorKind::auth_login_expired));
    auto const value = command_error_to_json_value(error);
    EXPECT_EQ(value.at("hintKey"), "errors.AUTH_LOGIN_EXPIRED");
    EXPECT_FALSE(value.contains("hintArgs"));
    EXPECT_FALSE(value.contains("messageArgs"));
    // "Args" is the common ending of both key names, so one search covers messageArgs and
    // hintArgs.
    EXPECT_EQ(command_error_to_json_text(error).find("Args"), std::string::npos);
}

// The byte 0xFF cannot occur in UTF-8, and nlohmann's dump() throws on it by default. The text
// writer has to put U+FFFD, the bytes EF BF BD, in its place and keep the text around it.
TEST(CommandErrorJson, TextWriterDoesNotThrowOnInvalidUtf8)
{
    auto const error = map_internal_error("bad \xff byte");
    std::string text;
    ASSERT_NO_THROW(text = command_error_to_json_text(error));
    EXPECT_NE(text.find("\"내부 오류: bad \xEF\xBF\xBD byte\""), std::string::npos);
}

} // namespace
} // namespace brinkel
