#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brinkel::platform {

using EnvironmentLookup = std::function<std::optional<std::string>(std::string const&)>;

// The variables, of those not already set, that keep GTK and WebKit from starting GL in the
// program's own process. Its views never composite, so each such probe only loads the GL
// driver: without a GPU, Mesa's software renderer with LLVM, some 20 MB. `dri_directory` is
// where the kernel lists the GPUs' nodes.
std::vector<std::pair<std::string, std::string>> gl_probe_environment(std::filesystem::path const& dri_directory,
                                                                      EnvironmentLookup const& lookup);

// Sets those variables for this process and the web engine's processes, not for what the
// program launches; before GTK starts.
void skip_gl_probes();

} // namespace brinkel::platform
