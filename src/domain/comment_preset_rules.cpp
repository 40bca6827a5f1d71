/*
 * Checks a list of custom comment presets and brings it into its normal form. Each preset is
 * normalised first and tested afterwards, so the limits apply to the text that is returned. The
 * first broken rule ends the whole call with an error, and no partial list comes back.
 */
#include "domain/comment_preset_rules.hpp"

#include <set>

#include "domain/text_length.hpp"
#include "domain/white_space.hpp"
#include "support/ascii_case.hpp"

namespace brinkel {

namespace {

bool valid_alias(std::string_view alias)
{
    // The empty test stands before the reads of alias[0]. Counting bytes is enough for the length,
    // since the loop below admits ASCII characters only.
    if (alias.empty() || alias.size() > max_comment_preset_alias_chars || alias[0] < 'a' || alias[0] > 'z')
        return false;
    for (char c : alias) {
        bool const ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string with_lf_breaks(std::string_view body)
{
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        // CR LF and a lone CR each become one LF: "a\r\nb\rc" turns into "a\nb\nc".
        if (body[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(body[i]);
        }
    }
    return out;
}

} // namespace

Result<std::vector<CommentPreset>> validate_comment_presets(std::span<CommentPresetInput const> presets,
                                                            std::span<std::string_view const> built_in_aliases)
{
    if (presets.size() > max_custom_comment_presets)
        return std::unexpected(AppError::mapping_failed("프리셋은 최대 20개까지 저장할 수 있습니다"));
    std::set<std::string, std::less<>> built_in;
    for (auto alias : built_in_aliases)
        built_in.insert(ascii_lower(alias));
    std::set<std::string, std::less<>> seen;

    std::vector<CommentPreset> valid;
    valid.reserve(presets.size());
    for (auto const& preset : presets) {
        std::string_view alias = trim_white_space(preset.alias);
        // Removes a single slash: "/nit" becomes "nit", while "//nit" keeps one and is refused by
        // valid_alias.
        if (!alias.empty() && alias.front() == '/')
            alias.remove_prefix(1);
        std::string normal_alias = ascii_lower(alias);
        if (!valid_alias(normal_alias))
            return std::unexpected(AppError::mapping_failed("alias는 영문 소문자로 시작하고 영문·숫자·-·_만 사용할 수 있습니다"));
        if (built_in.contains(normal_alias))
            return std::unexpected(AppError::mapping_failed("기본 프리셋과 같은 alias는 사용할 수 없습니다"));
        if (!seen.insert(normal_alias).second)
            return std::unexpected(AppError::mapping_failed("중복된 alias가 있습니다"));

        std::string_view const name = trim_white_space(preset.name);
        if (name.empty() || code_point_count(name) > max_comment_preset_name_chars)
            return std::unexpected(AppError::mapping_failed("이름은 1~40자여야 합니다"));

        // Line breaks are converted before counting, so a CR LF pair counts as one character. The
        // body is not trimmed, which keeps a blank typed after a label such as "Nit: ".
        std::string body = with_lf_breaks(preset.body);
        if (is_blank(body) || code_point_count(body) > max_comment_preset_body_chars)
            return std::unexpected(AppError::mapping_failed("본문은 1~2,000자여야 합니다"));

        // The alias can be moved here because the set of seen aliases holds its own copy.
        valid.push_back({std::move(normal_alias), std::string(name), std::move(body)});
    }
    return valid;
}

std::vector<std::string_view> built_in_comment_preset_aliases()
{
    std::vector<std::string_view> aliases;
    for (auto const& preset : built_in_comment_presets)
        aliases.push_back(preset.alias);
    return aliases;
}

} // namespace brinkel
