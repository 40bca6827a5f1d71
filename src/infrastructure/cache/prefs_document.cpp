/*
 * Connects the preference types to the generic JSON reader and writer; the field names, their
 * presence and the lenient readers come from the RecordTraits in the header, not from here.
 */
#include "infrastructure/cache/prefs_document.hpp"

#include "support/json/value_source.hpp"
#include "support/json/writer.hpp"

namespace brinkel::cache {

std::optional<WorkspaceSelectionPref> read_workspace_selection(nlohmann::json const& value)
{
    auto selection = json::read_json_value<WorkspaceSelectionPref>(value);
    if (!selection)
        return std::nullopt;
    return std::move(*selection);
}

std::string serialize_prefs(Prefs const& prefs) { return json::write_json(prefs, json::Layout::pretty); }

std::expected<Prefs, json::ReadError> read_prefs(std::string_view text) { return json::read_json<Prefs>(text); }

} // namespace brinkel::cache
