/*
 * Checks a comment's text and returns the trimmed part as an owned string.
 */
#include "domain/comment_content_rules.hpp"

#include "domain/text_length.hpp"
#include "domain/white_space.hpp"

namespace brinkel {

Result<std::string> validate_comment_content(std::string_view content)
{
    std::string_view const trimmed = trim_white_space(content);
    if (trimmed.empty())
        return std::unexpected(AppError::mapping_failed("코멘트가 비어 있습니다"));
    // Counted after trimming and in code points, not bytes: 4,000 Hangul syllables pass although
    // UTF-8 needs 12,000 bytes for them.
    if (code_point_count(trimmed) > max_comment_content_chars)
        return std::unexpected(AppError::mapping_failed("코멘트는 최대 4,000자입니다"));
    return std::string(trimmed);
}

} // namespace brinkel
