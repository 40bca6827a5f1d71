/*
 * Implements the sign-in, account and sign-out commands as thin bodies over the use cases. Each
 * one reads its arguments if it has any, obtains the services it needs from the application state,
 * calls one use case and answers with JSON text. TRY returns early on failure, so a bad argument
 * is reported before a missing service.
 */
#include "application/commands/auth_commands.hpp"

#include <optional>
#include <utility>

#include "application/commands/args/app_command_args.hpp"
#include "application/commands/args/common_command_args.hpp"
#include "application/commands/payloads/account_payloads.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/auth_use_cases.hpp"
#include "application/usecase/comment_preset_service.hpp"
#include "application/usecase/repository_use_case.hpp"
#include "application/usecase/sign_out.hpp"
#include "application/usecase/workspace_service.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

std::expected<AccountRepository*, CommandFailure> account_repository(CommandCall const& call)
{
    // The pointer is borrowed: app_state keeps ownership, and callers get either a non-null
    // pointer or a refusal.
    AccountRepository* accounts = call.context.app_state->account.get();
    if (accounts == nullptr)
        return std::unexpected(CommandFailure::refusal("the account repository is not built into this program"));
    return accounts;
}

} // namespace

CommandOutcome logout_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<OptionalOrgArgs>(call.args));
    AppState const& state = *call.context.app_state;
    if (!state.repository || !state.workspace)
        return std::unexpected(CommandFailure::refusal("sign-out is not built into this program"));
    // The view points into args.org, so args must stay alive until sign_out returns. Without an
    // organisation it stays empty, which means signing out of everything.
    std::optional<std::string_view> org;
    if (args.org)
        org = *args.org;
    // The preset service is optional and may be passed as null, whereas the repository and
    // workspace were checked above because they are dereferenced here.
    TRY(sign_out(org, *state.repository, *state.workspace, state.comment_preset.get()));
    return std::string("null");
}

CommandOutcome start_pkce_login_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<StartPkceLoginArgs>(call.args));
    AccountRepository* accounts = TRY(account_repository(call));
    // args is not const so that the tenant can be moved out; it must not be read after this call.
    auto const account = TRY(start_pkce_login(*accounts, std::move(args.tenant)));
    return json::write_json(commands::login_result_dto_from_account(account));
}

CommandOutcome cancel_pkce_login_command(CommandCall const& call)
{
    AccountRepository* accounts = TRY(account_repository(call));
    cancel_pkce_login(*accounts);
    return std::string("null");
}

CommandOutcome login_with_pat_command(CommandCall const& call)
{
    auto args = TRY(read_command_args<LoginWithPatArgs>(call.args));
    AccountRepository* accounts = TRY(account_repository(call));
    auto const account = TRY(login_with_pat(*accounts, args.org, args.pat));
    return json::write_json(commands::login_result_dto_from_account(account));
}

CommandOutcome get_account_command(CommandCall const& call)
{
    AccountRepository* accounts = TRY(account_repository(call));
    auto const account = TRY(current_account(*accounts));
    // Having no current account is a successful answer with an empty optional, while a failed
    // lookup has already returned through TRY.
    std::optional<commands::AccountDto> answer;
    if (account)
        answer = commands::account_dto_from_account(*account);
    return json::write_json(answer);
}

} // namespace brinkel
