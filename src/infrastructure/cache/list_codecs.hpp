#pragma once

// Stored build and pipeline lists as domain records, and back. A payload that
// does not read decodes to none; encoding never fails.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/build.hpp"
#include "infrastructure/cache/build_rows.hpp"

namespace brinkel::cache {

Build build_from_rec(BuildRec&& row);
BuildRec build_rec_from_build(Build const& build);
Pipeline pipeline_from_rec(PipelineRec&& row);
PipelineRec pipeline_rec_from_pipeline(Pipeline const& pipeline);

std::optional<std::vector<Build>> decode_build_list(std::string_view payload);
std::optional<std::string> encode_build_list(std::span<Build const> builds);
std::optional<std::vector<Pipeline>> decode_pipeline_list(std::string_view payload);
std::optional<std::string> encode_pipeline_list(std::span<Pipeline const> pipelines);

} // namespace brinkel::cache
