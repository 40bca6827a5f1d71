/*
 * Fetches the tail of one build log and turns it into a preview fit to show. The build's log list
 * is requested first, because the line count found there decides which range the second request
 * asks for. The returned text is cleaned, split, cut to the last 50 lines and then redacted line
 * by line. A 404 on either request, or a log id that is not in the list, ends as
 * build_log_expired.
 */
#include <fmt/format.h>

#include "infrastructure/ado/build_records.hpp"
#include "infrastructure/ado/builds/ado_build_repository.hpp"
#include "infrastructure/ado/builds/build_requests.hpp"
#include "infrastructure/ado/builds/log_redaction.hpp"

namespace brinkel::ado {

namespace {

constexpr std::uint64_t preview_line_count = 50;
constexpr std::size_t largest_log_body = 65'536;
// The front end holds line numbers as doubles.
constexpr std::uint64_t line_count_limit = std::uint64_t{1} << 53;

// The service no longer keeps a log it answers 404 for.
AppError log_failure(AppError error)
{
    if (error.kind() == AppErrorKind::ado_not_found)
        return AppError(AppErrorKind::build_log_expired);
    return error;
}

} // namespace

Result<BuildLogPreview> AdoBuildRepository::get_failure_log_preview(std::string_view org, std::string_view project,
    std::uint32_t build_id, std::uint32_t log_id, std::string_view record_id)
{
    auto const scope = encode_build_scope(org, project);
    auto logs = get_build_json<BuildLogListResponse>(
        config_, *authorizer_, org, scope, {fmt::format("/_apis/build/builds/{}/logs", build_id)});
    if (!logs)
        return std::unexpected(log_failure(std::move(logs.error())));
    BuildLogEntry const* listed = nullptr;
    for (auto const& entry : logs->value) {
        if (entry.id == log_id) {
            listed = &entry;
            break;
        }
    }
    if (listed == nullptr)
        return std::unexpected(AppError(AppErrorKind::build_log_expired));

    BuildLogPreview preview;
    preview.build_id = build_id;
    preview.record_id = std::string(record_id);
    std::uint64_t const line_count = listed->line_count;
    // 2^53 itself is refused, so 9007199254740991 is the largest count that passes; above 2^53
    // neighbouring integers can share one double.
    if (line_count >= line_count_limit)
        return std::unexpected(AppError::mapping_failed("buildLog.lineCount"));
    preview.total_line_count = line_count;
    preview.end_line = line_count;
    // 120 lines give start 70 and end 120. With 50 or fewer the start is 0, which also keeps the
    // unsigned subtraction from wrapping.
    preview.start_line = line_count > preview_line_count ? line_count - preview_line_count : 0;
    if (line_count == 0)
        return preview;

    BuildGet tail(fmt::format("/_apis/build/builds/{}/logs/{}?startLine={}&endLine={}", build_id, log_id,
                              preview.start_line, preview.end_line));
    tail.accept = "text/plain";
    tail.max_body_bytes = largest_log_body;
    auto text = send_build_get(config_, *authorizer_, org, scope, std::move(tail));
    if (!text)
        return std::unexpected(log_failure(std::move(text.error())));

    // Cleaning must come before splitting, since it turns a lone CR into LF and so can create
    // lines.
    auto lines = split_log_lines(clean_log_text(text->body));
    bool const cut = lines.size() > preview_line_count;
    // The cut is made at the front: of 51 lines the first goes. It precedes redaction, so
    // `redacted` speaks only of lines that are kept.
    if (cut)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(preview_line_count));
    preview.lines.reserve(lines.size());
    for (auto const& line : lines) {
        auto redacted = redact_log_line(line);
        preview.redacted = preview.redacted || redacted.redacted;
        preview.lines.push_back(std::move(redacted.text));
    }
    preview.truncated = cut || text->body_truncated || preview.start_line > 0;
    return preview;
}

} // namespace brinkel::ado
