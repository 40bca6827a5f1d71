/*
 * Checks how a command error is built from a code and a message, and how setting a hint later
 * changes its localisation. The builders derive the message key from the code; the hint setters
 * copy that key into the hint key and leave the arguments alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "application/commands/command_error.hpp"

namespace brinkel {
namespace {

TEST(CommandError, DirectCodeGetsItsMessageKeyAndNothingElse)
{
    auto const error = command_error_from_str("URL_NOT_ALLOWED", "허용되지 않은 주소입니다", false);
    EXPECT_EQ(error.code, "URL_NOT_ALLOWED");
    EXPECT_EQ(error.message, "허용되지 않은 주소입니다");
    EXPECT_FALSE(error.retryable);
    EXPECT_EQ(error.hint, std::nullopt);
    EXPECT_EQ(error.localisation.message_key, "errors.URL_NOT_ALLOWED");
    EXPECT_EQ(error.localisation.hint_key, std::nullopt);
    EXPECT_TRUE(error.localisation.message_args.empty());
    EXPECT_TRUE(error.localisation.hint_args.empty());
    // Whole-object equality ties the two builders together, so the field checks above hold for
    // both.
    EXPECT_EQ(error, command_error_new("URL_NOT_ALLOWED", "허용되지 않은 주소입니다", false));
}

TEST(CommandError, SettingAHintReplacesTheHintKeyAndKeepsTheArguments)
{
    auto error = command_error_new("PR_BATCH_BUSY", "batch busy", true);
    error.localisation.hint_key = "errors.retryAfter";
    error.localisation.hint_args["seconds"] = 5;

    // The hint key moves from "errors.retryAfter" to the message key, yet seconds = 5 stays in the
    // arguments.
    command_error_set_hint_str(error, "잠시 후 다시 시도하세요.");
    EXPECT_EQ(error.hint, "잠시 후 다시 시도하세요.");
    EXPECT_EQ(error.localisation.hint_key, "errors.PR_BATCH_BUSY");
    EXPECT_EQ(error.localisation.hint_args.at("seconds"), 5);

    command_error_set_hint(error, "두 번째 힌트");
    EXPECT_EQ(error.hint, "두 번째 힌트");
    EXPECT_EQ(error.localisation.hint_key, "errors.PR_BATCH_BUSY");
}

TEST(CommandError, HintKeyFollowsTheMessageKeyEvenWhenItIsAbsent)
{
    auto error = command_error_new("UPDATE_BUSY", "busy", false);
    // With the message key gone, the setter must clear the stale hint key too, not keep it.
    error.localisation.message_key.reset();
    error.localisation.hint_key = "errors.stale";
    command_error_set_hint(error, "hint");
    EXPECT_EQ(error.localisation.hint_key, std::nullopt);
}

} // namespace
} // namespace brinkel
