#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel::localization {

// One language's texts by dotted key, ordered by the bytes of the key.
class TextCatalog {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    // A JSON object of string values; only white space may follow its closing brace.
    static Result<TextCatalog> parse(std::string_view document);

    std::optional<std::string_view> find(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }
    Entries const& entries() const { return entries_; }

private:
    explicit TextCatalog(Entries entries);

    Entries entries_;
};

// The shipped documents are part of the program: one that does not parse is a defect,
// so this stops the process with the given message instead of answering.
TextCatalog validated_catalog(std::string_view document, char const* failure_message);

} // namespace brinkel::localization
