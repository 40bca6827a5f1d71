#pragma once

// The shape shared by every cached-record codec: a JSON document of cache rows in, domain
// records out (and back). A payload that does not read is absent, never an error; the
// row-to-domain mappings themselves cannot fail.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/json/record.hpp"
#include "support/json/writer.hpp"

namespace brinkel::cache {

template <class Rec, class ToDomain>
auto decode_row_list(std::string_view payload, ToDomain&& to_domain)
    -> std::optional<std::vector<std::invoke_result_t<ToDomain&, Rec&&>>>
{
    using Domain = std::invoke_result_t<ToDomain&, Rec&&>;
    auto rows = json::read_json<std::vector<Rec>>(payload);
    if (!rows)
        return std::nullopt;
    std::vector<Domain> values;
    values.reserve(rows->size());
    for (auto& row : *rows)
        values.push_back(to_domain(std::move(row)));
    return values;
}

template <class Rec, class ToDomain>
auto decode_row(std::string_view payload, ToDomain&& to_domain) -> std::optional<std::invoke_result_t<ToDomain&, Rec&&>>
{
    auto row = json::read_json<Rec>(payload);
    if (!row)
        return std::nullopt;
    return to_domain(std::move(*row));
}

// Compact JSON, rows in the order of the values.
template <class Rec, class Domain, class ToRow>
std::optional<std::string> encode_row_list(std::span<Domain const> values, ToRow&& to_row)
{
    json::Writer out;
    out.begin_array();
    for (auto const& value : values)
        json::ValueWriter<Rec>::write(out, to_row(value));
    out.end_array();
    return out.take();
}

template <class Rec, class Domain, class ToRow>
std::optional<std::string> encode_row(Domain const& value, ToRow&& to_row)
{
    return json::write_json<Rec>(to_row(value));
}

} // namespace brinkel::cache
