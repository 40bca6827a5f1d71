/*
 * Checks the inputs of pull request creation: branch refs, commit ids, title and description, and
 * branch searches. The checks share no state and need no order. Most only answer yes or no; the
 * one for title and description returns cleaned text, which can differ from what was passed in.
 */
#include "domain/pr_creation_rules.hpp"

#include "domain/control_characters.hpp"
#include "domain/text_length.hpp"
#include "domain/white_space.hpp"

namespace brinkel {

namespace {

constexpr std::string_view heads_prefix = "refs/heads/";
constexpr std::size_t max_ref_bytes = 2'048;
constexpr std::size_t commit_id_length = 40;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Refusing an empty piece rules out a leading, doubled or trailing slash in the branch name.
bool is_acceptable_ref_piece(std::string_view piece)
{
    return !piece.empty() && !piece.starts_with('.') && !piece.ends_with(".lock");
}

} // namespace

bool is_valid_branch_ref(std::string_view name)
{
    // The size limit is in bytes and includes the prefix.
    if (!name.starts_with(heads_prefix) || name.size() <= heads_prefix.size() || name.size() > max_ref_bytes)
        return false;
    std::string_view const branch = name.substr(heads_prefix.size());
    if (branch.find_first_of(" ~^:?*[\\") != std::string_view::npos || has_control_character(branch))
        return false;
    if (branch.find("..") != std::string_view::npos || branch.find("@{") != std::string_view::npos
        || branch.ends_with('.'))
        return false;
    std::size_t start = 0;
    while (true) {
        std::size_t const slash = branch.find('/', start);
        if (!is_acceptable_ref_piece(branch.substr(start, slash == std::string_view::npos ? slash : slash - start)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

bool is_nonzero_commit_id(std::string_view text)
{
    if (text.size() != commit_id_length)
        return false;
    bool nonzero = false;
    for (char c : text) {
        if (!is_hex_digit(c))
            return false;
        // Forty zeros have the right form but are refused, so one other digit is required.
        nonzero = nonzero || c != '0';
    }
    return nonzero;
}

std::optional<PrText> validate_pr_title_and_description(std::string_view title, std::string_view description)
{
    std::string_view const trimmed = trim_white_space(title);
    if (trimmed.empty() || utf16_length(trimmed) > max_pr_title_utf16 || has_control_character(trimmed))
        return std::nullopt;
    std::string lines;
    lines.reserve(description.size());
    for (std::size_t i = 0; i < description.size(); ++i) {
        // Only a carriage return directly before a line feed is dropped; a lone one stays for the
        // control character check.
        if (description[i] == '\r' && i + 1 < description.size() && description[i + 1] == '\n')
            continue;
        lines.push_back(description[i]);
    }
    // Measured after the line ends are reduced, so a CRLF counts as one unit, not two.
    if (utf16_length(lines) > max_pr_description_utf16)
        return std::nullopt;
    // Tabs and line feeds are removed from a copy, so the check ignores them and the returned
    // description keeps them.
    std::string without_tab_and_lf = lines;
    std::erase_if(without_tab_and_lf, [](char c) { return c == '\t' || c == '\n'; });
    if (has_control_character(without_tab_and_lf))
        return std::nullopt;
    // A description of nothing but white space is accepted as empty.
    if (is_blank(lines))
        lines.clear();
    return PrText{std::string(trimmed), std::move(lines)};
}

bool is_acceptable_branch_search(std::string_view search)
{
    return utf16_length(search) <= max_branch_search_utf16 && !has_control_character(search);
}

} // namespace brinkel
