/*
 * Builds the answer a failed command gives the front end and turns it into JSON. An AppError
 * enters through map_app_error, which creates the record with command_error_new and then picks a
 * hint by error kind; a plain cause text is wrapped as an internal AppError and takes the same
 * path. Setting a hint also resets the hint key to the message key, so a more specific key has to
 * be assigned afterwards. Two writers then emit the same members, one as ordered text and one as a
 * JSON value.
 */
#include "application/commands/command_error.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace brinkel {
namespace {

// Scopes with a catalog sentence of their own; any other text (a 403's permission list,
// a scope in other letter case) stays under the variant's key.
constexpr std::array<std::string_view, 4> catalogued_scopes{
    "vso.code", "vso.build", "vso.code_write", "vso.build_execute"};

// Longer waits keep the Korean hint: the catalog sentence counts seconds only.
constexpr std::uint64_t retry_after_catalog_limit_secs = 86'400;

bool is_catalogued_scope(std::string_view scope)
{
    for (auto const catalogued : catalogued_scopes) {
        if (scope == catalogued)
            return true;
    }
    return false;
}

void add_forbidden_hint(CommandError& error, std::string const& scope)
{
    command_error_set_hint(error, "필요한 스코프: " + scope);
    if (!is_catalogued_scope(scope))
        return;
    // Must follow command_error_set_hint, which has just set this key to the message key. For
    // "vso.build" the record ends with hint_args {"scope": "vso.build"}.
    error.localisation.hint_key = "errors.requiredScope";
    error.localisation.hint_args.insert_or_assign("scope", nlohmann::json(scope));
}

void add_rate_limited_hint(CommandError& error, std::uint64_t secs)
{
    command_error_set_hint(error, std::to_string(secs) + "초 후 다시 시도됩니다.");
    // The limit itself still uses the catalog: 86400 gets the key and its seconds, while 86401
    // keeps the message key and the Korean text.
    if (secs > retry_after_catalog_limit_secs)
        return;
    error.localisation.hint_key = "errors.retryAfter";
    error.localisation.hint_args.insert_or_assign("seconds", nlohmann::json(secs));
}

// nlohmann's escaping; invalid UTF-8 (a cause text from outside) is replaced, not thrown.
std::string json_text(nlohmann::json const& value)
{
    // Indent -1 gives compact output on one line, and the false flag leaves non-ASCII text such as
    // Korean unescaped.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append_member(std::string& out, std::string_view key, nlohmann::json const& value)
{
    // The caller has already put the opening brace in out, so a length of 1 means that no member
    // precedes this one and no comma is due.
    if (out.size() > 1)
        out += ',';
    out += json_text(nlohmann::json(key));
    out += ':';
    out += json_text(value);
}

nlohmann::json args_object(ErrorTextArgs const& args)
{
    auto object = nlohmann::json::object();
    for (auto const& [name, value] : args)
        object[name] = value;
    return object;
}

// Absent text becomes JSON null, which keeps it distinct from an empty string.
nlohmann::json optional_string(std::optional<std::string> const& text)
{
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

} // namespace

CommandError command_error_new(std::string_view code, std::string message, bool retryable)
{
    CommandError error;
    error.code = std::string(code);
    error.message = std::move(message);
    error.retryable = retryable;
    error.localisation.message_key = "errors." + error.code;
    return error;
}

CommandError command_error_from_str(std::string_view code, std::string_view message, bool retryable)
{
    return command_error_new(code, std::string(message), retryable);
}

void command_error_set_hint(CommandError& error, std::string hint)
{
    error.hint = std::move(hint);
    error.localisation.hint_key = error.localisation.message_key;
}

void command_error_set_hint_str(CommandError& error, std::string_view hint)
{
    command_error_set_hint(error, std::string(hint));
}

CommandError map_app_error(AppError error)
{
    auto const kind = error.kind();
    auto mapped = command_error_new(app_error_code(kind), app_error_message(error), app_error_retryable(kind));
    switch (kind) {
    case AppErrorKind::auth_flow_blocked:
        // An empty text breaks out of the switch instead, so the kind's fixed hint, if there is
        // one, is used below.
        if (!error.text().empty()) {
            command_error_set_hint(mapped, std::string(error.text()));
            return mapped;
        }
        break;
    case AppErrorKind::ado_forbidden:
        // scope() yields a pointer to an optional, so both levels are tested before the double
        // dereference. Without a scope the record is returned with no hint, because this case
        // never reaches the fixed hints.
        if (auto const* scope = error.scope(); scope != nullptr && scope->has_value())
            add_forbidden_hint(mapped, **scope);
        return mapped;
    case AppErrorKind::ado_rate_limited:
        // An unknown wait also leaves the record without a hint; a wait of 30 seconds gives the
        // key "errors.retryAfter" with seconds 30.
        if (auto const secs = error.retry_after_secs())
            add_rate_limited_hint(mapped, *secs);
        return mapped;
    default:
        break;
    }
    if (auto const hint = app_error_fixed_hint(kind))
        command_error_set_hint_str(mapped, *hint);
    return mapped;
}

CommandError map_internal_error(std::string_view cause)
{
    return map_app_error(AppError::internal(std::string(cause)));
}

std::string command_error_to_json_text(CommandError const& error)
{
    auto const& text = error.localisation;
    // The text is assembled by hand because a nlohmann::json object sorts its keys and would lose
    // the promised order.
    std::string out = "{";
    if (text.message_key)
        append_member(out, "messageKey", *text.message_key);
    if (!text.message_args.empty())
        append_member(out, "messageArgs", args_object(text.message_args));
    if (text.hint_key)
        append_member(out, "hintKey", *text.hint_key);
    if (!text.hint_args.empty())
        append_member(out, "hintArgs", args_object(text.hint_args));
    append_member(out, "code", error.code);
    append_member(out, "message", error.message);
    append_member(out, "retryable", error.retryable);
    // Written even when there is no hint, as null, whereas the four catalog members above are left
    // out when empty.
    append_member(out, "hint", optional_string(error.hint));
    out += '}';
    return out;
}

nlohmann::json command_error_to_json_value(CommandError const& error)
{
    auto const& text = error.localisation;
    // Follows the same rules of omission as the text form; only the key order differs.
    auto value = nlohmann::json::object();
    if (text.message_key)
        value["messageKey"] = *text.message_key;
    if (!text.message_args.empty())
        value["messageArgs"] = args_object(text.message_args);
    if (text.hint_key)
        value["hintKey"] = *text.hint_key;
    if (!text.hint_args.empty())
        value["hintArgs"] = args_object(text.hint_args);
    value["code"] = error.code;
    value["message"] = error.message;
    value["retryable"] = error.retryable;
    value["hint"] = optional_string(error.hint);
    return value;
}

} // namespace brinkel
