#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace brinkel {

// The 50 variants, in catalogue order: the numeric value is the variant's tag.
enum class AppErrorKind : std::uint8_t {
    auth_login_pending,
    auth_login_expired,
    auth_flow_blocked,
    auth_consent_required,
    auth_not_configured,
    auth_token_expired,
    auth_access_denied,
    auth_grant_invalid,
    auth_login_in_progress,
    auth_login_cancelled,
    auth_browser_open_failed,
    auth_login_timeout,
    auth_redirect_mismatch,
    auth_pat_invalid,
    ado_unauthorized,
    ado_forbidden,
    ado_not_found,
    ado_rate_limited,
    ado_bad_request,
    ado_server_error,
    network_offline,
    cache_unavailable,
    build_log_not_available,
    build_log_expired,
    vote_conflict,
    pipeline_requeue_rejected,
    pipeline_requeue_conflict,
    pipeline_delete_forbidden,
    pipeline_delete_not_found,
    pipeline_delete_conflict,
    pr_complete_in_progress,
    pr_source_changed,
    pr_complete_forbidden,
    pr_not_found,
    pr_policy_rejected,
    pr_merge_conflict,
    pr_complete_failed,
    pr_complete_unknown,
    work_item_scope_required,
    work_item_revision_conflict,
    work_item_metadata_unavailable,
    work_item_not_found,
    work_item_rule_rejected,
    work_item_comment_outcome_unknown,
    work_item_content_too_large,
    work_item_relation_changed,
    work_item_relation_out_of_scope,
    mapping_failed,
    internal,
    // Last, so the tags before it keep their values.
    write_outcome_unknown,
};

inline constexpr std::size_t app_error_kind_count = 50;

// The back end's error value: a kind and the one value that kind carries.
// Plain data: movable between threads, texts owned.
class AppError {
public:
    // What a variant carries: nothing, a text, an optional text (ADO_FORBIDDEN's scope),
    // an optional number of seconds (ADO_RATE_LIMITED) or an HTTP status (ADO_SERVER_ERROR).
    using Payload = std::variant<std::monostate, std::string, std::optional<std::string>,
                                 std::optional<std::uint64_t>, std::uint16_t>;

    // A variant that carries nothing. Asserts (in debug builds) that the kind carries nothing.
    explicit AppError(AppErrorKind kind);

    static AppError auth_flow_blocked(std::string reason);
    static AppError auth_not_configured(std::string what);
    static AppError ado_forbidden(std::optional<std::string> scope);
    static AppError ado_not_found(std::string what);
    static AppError ado_rate_limited(std::optional<std::uint64_t> retry_after_secs);
    static AppError ado_bad_request(std::string what);
    static AppError ado_server_error(std::uint16_t status);
    static AppError cache_unavailable(std::string cause);
    static AppError vote_conflict(std::string what);
    static AppError mapping_failed(std::string what);
    static AppError internal(std::string cause);

    AppErrorKind kind() const { return kind_; }
    Payload const& payload() const { return payload_; }

    // The carried text of a text variant, else empty.
    std::string_view text() const;
    // ADO_FORBIDDEN's scope.
    std::optional<std::string> const* scope() const;
    // ADO_RATE_LIMITED's seconds.
    std::optional<std::uint64_t> retry_after_secs() const;
    // ADO_SERVER_ERROR's status, else 0.
    std::uint16_t status() const;

    bool operator==(AppError const&) const = default;

private:
    AppError(AppErrorKind kind, Payload payload);

    AppErrorKind kind_;
    Payload payload_;
};

// The stable upper-case code, such as "ADO_NOT_FOUND".
std::string_view app_error_code(AppErrorKind kind);
std::string_view app_error_code(AppError const& error);

// The Korean display text with the carried value written in.
std::string app_error_message(AppError const& error);

// The catalogue's fixed retryable flag of a variant.
bool app_error_retryable(AppErrorKind kind);

// The hint that does not depend on the carried value, if the variant has one.
// AUTH_FLOW_BLOCKED's is the fallback for an empty reason; ADO_FORBIDDEN and
// ADO_RATE_LIMITED build theirs from what they carry, so they have none here.
std::optional<std::string_view> app_error_fixed_hint(AppErrorKind kind);

} // namespace brinkel
