/*
 * Reads a catalog as plain lines and collects each departure from the expected layout as a text.
 * read_catalog_layout splits the document at CR LF, checks the framing braces, then calls
 * read_quoted twice per entry line; one position moves from the key over the separator to the
 * value and the comma. Faults are gathered and not thrown, so one pass can report several.
 * placeholder_names scans a single text by itself and does not depend on the layout.
 */
#include "tests/infrastructure/localization/catalog_lines.hpp"

#include <fstream>
#include <iterator>

namespace brinkel::localization::testing {

namespace {

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads a quoted string at `position`, leaving `position` after its closing quote.
bool read_quoted(std::string_view line, std::size_t& position, std::string& out, std::string& fault)
{
    // On failure `out` may already hold part of the string; the caller then drops the entry.
    if (position >= line.size() || line[position] != '"') {
        fault = "expected a quote";
        return false;
    }
    for (++position; position < line.size(); ++position) {
        char const c = line[position];
        if (c == '"') {
            ++position;
            return true;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            fault = "raw control character";
            return false;
        }
        if (c == '\\') {
            // A backslash at the end of the line yields '\0' here, which the check below refuses
            // like an unsupported escape.
            char const next = position + 1 < line.size() ? line[position + 1] : '\0';
            if (next != '"' && next != 'n') {
                fault = std::string("escape other than \\\" or \\n: \\") + next;
                return false;
            }
            out.push_back(next == 'n' ? '\n' : '"');
            // Steps onto the escaped character, and the loop's own increment steps past it.
            // Without this an escaped quote would be taken as the closing one.
            ++position;
            continue;
        }
        out.push_back(c);
    }
    fault = "unterminated string";
    return false;
}

} // namespace

CatalogLayout read_catalog_layout(std::string_view document)
{
    CatalogLayout layout;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < document.size()) {
        auto const end = document.find("\r\n", start);
        if (end == std::string_view::npos) {
            layout.faults.push_back("last line does not end in CR LF");
            // The unfinished tail is kept as a line, so a document that lacks only the final CR LF
            // still passes the frame check.
            lines.push_back(document.substr(start));
            break;
        }
        lines.push_back(document.substr(start, end - start));
        start = end + 2;
    }
    // Splitting consumed whole CR LF pairs only, so a CR or LF still inside a line stands alone.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find_first_of("\r\n") != std::string_view::npos)
            layout.faults.push_back("line " + std::to_string(i + 1) + " holds a lone CR or LF");
    }
    // The size test must come first: an empty document gives no lines, and front() on an empty
    // vector is undefined.
    if (lines.size() < 2 || lines.front() != "{" || lines.back() != "}") {
        layout.faults.push_back("the document is not framed by a \"{\" line and a \"}\" line");
        return layout;
    }
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        std::string_view const line = lines[i];
        std::string const where = "line " + std::to_string(i + 1) + ": ";
        // With the four lines "{", a, b, "}" the last entry is at i = 2, where i + 2 equals 4.
        bool const last = i + 2 == lines.size();
        CatalogLine entry;
        std::string fault;
        // Index 2 is the opening quote, right after the two blanks.
        std::size_t position = 2;
        if (!line.starts_with("  \"") || line.starts_with("   ")) {
            layout.faults.push_back(where + "not indented by exactly two blanks");
            continue;
        }
        if (!read_quoted(line, position, entry.key, fault)) {
            layout.faults.push_back(where + "key: " + fault);
            continue;
        }
        if (line.substr(position, 2) != ": ") {
            layout.faults.push_back(where + "key not followed by \": \"");
            continue;
        }
        position += 2;
        if (!read_quoted(line, position, entry.value, fault)) {
            layout.faults.push_back(where + "value: " + fault);
            continue;
        }
        std::string_view const rest = line.substr(position);
        // A comma fault is reported without dropping the entry, since its key and value were read
        // in full.
        if (rest != (last ? "" : ","))
            layout.faults.push_back(where + (last ? "the last entry must have no comma" : "missing comma"));
        layout.entries.push_back(std::move(entry));
    }
    return layout;
}

std::set<std::string> placeholder_names(std::string_view text)
{
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A closing brace seen here has no partner, because a complete placeholder moves i onto
        // its own closing brace.
        if (text[i] == '}') {
            names.insert("<stray brace>");
            continue;
        }
        if (text[i] != '{')
            continue;
        std::size_t end = i + 1;
        while (end < text.size() && is_name_char(text[end]))
            ++end;
        // i stays on the opening brace, so the text after it is still scanned: "{a {b}" gives
        // "<stray brace>" and "b".
        if (end == i + 1 || end == text.size() || text[end] != '}') {
            names.insert("<stray brace>");
            continue;
        }
        names.insert(std::string(text.substr(i + 1, end - i - 1)));
        i = end;
    }
    return names;
}

// Binary mode keeps CR LF intact on Windows, where text mode would turn it into LF and spoil the
// layout check. A file that cannot be opened gives an empty string and no error.
std::string read_file_bytes(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace brinkel::localization::testing
