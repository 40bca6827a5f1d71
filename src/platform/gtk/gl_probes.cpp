#include "platform/gtk/gl_probes.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "support/own_environment.hpp"

namespace brinkel::platform {

namespace {

// The kernel's name for the first GPU's render node, given when the machine has none: the
// engine then finds no device, as EGL would have told it, without starting EGL.
constexpr char const* first_render_node = "/dev/dri/renderD128";

std::string render_node(std::filesystem::path const& dri_directory)
{
    std::vector<std::string> nodes;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(dri_directory, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().filename().string().starts_with("renderD"))
            nodes.push_back(entry->path().string());
    }
    if (nodes.empty())
        return first_render_node;
    return *std::ranges::min_element(nodes, [](std::string const& a, std::string const& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
}

} // namespace

std::vector<std::pair<std::string, std::string>> gl_probe_environment(std::filesystem::path const& dri_directory,
                                                                      EnvironmentLookup const& lookup)
{
    std::vector<std::pair<std::string, std::string>> wanted;
    auto const add = [&](std::string name, std::string value) {
        if (!lookup(name))
            wanted.emplace_back(std::move(name), std::move(value));
    };
    add("GDK_GL", "disable");
    // The engine otherwise asks an EGL display which GPU it runs on.
    add("WEBKIT_WEB_RENDER_DEVICE_FILE", render_node(dri_directory));
    // Frames come over shared memory: this process never takes GPU buffers. With that settled,
    // Debian's engine need not open a GL context to look for NVIDIA's driver, which cannot take
    // them; a choice of the user's own keeps that look.
    if (!lookup("WEBKIT_DMABUF_RENDERER_FORCE_SHM")) {
        add("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1");
        add("WEBKIT_FORCE_DMABUF_RENDERER", "1");
    }
    return wanted;
}

void skip_gl_probes()
{
    auto const lookup = [](std::string const& name) -> std::optional<std::string> {
        if (char const* value = std::getenv(name.c_str()))
            return std::string(value);
        return std::nullopt;
    };
    for (auto const& [name, value] : gl_probe_environment("/dev/dri", lookup))
        set_own_environment(name, value);
}

} // namespace brinkel::platform
