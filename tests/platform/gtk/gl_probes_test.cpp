/*
 * Checks which environment variables gl_probe_environment proposes for a folder of GPU device
 * nodes, using temporary folders with made-up node files and a map that plays the user's
 * environment.
 */
#include "platform/gtk/gl_probes.hpp"

#include <fstream>
#include <map>

#include <gtest/gtest.h>

namespace brinkel::platform {
namespace {

namespace fs = std::filesystem;
using Variables = std::vector<std::pair<std::string, std::string>>;

TEST(GlProbes, NamesTheFirstRenderNodeAndKeepsWhatTheUserSet)
{
    auto const root = fs::temp_directory_path() / ("brinkel-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Clears what a run that stopped early may have left under the same name.
    fs::remove_all(root);
    fs::create_directories(root / "gpus");
    // As text, renderD1000 sorts before renderD129, so picking 129 takes a comparison by number.
    // The card entries are not render nodes.
    for (auto name : {"card0", "card1", "renderD129", "renderD1000", "renderD130"})
        std::ofstream(root / "gpus" / name).put('\n');
    fs::create_directories(root / "empty");

    struct Row {
        char const* name;
        fs::path dri;
        std::map<std::string, std::string> set;
        Variables expected;
    };
    // A variable the user has set is left out of the result, whatever its value. Without a render
    // node the device path falls back to renderD128. In the last row the user's choice for
    // WEBKIT_DMABUF_RENDERER_FORCE_SHM also keeps WEBKIT_FORCE_DMABUF_RENDERER out, though that
    // one was not set.
    Row const rows[] = {
        {"no GPU at all", root / "missing", {},
         {{"GDK_GL", "disable"}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"},
          {"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"}, {"WEBKIT_FORCE_DMABUF_RENDERER", "1"}}},
        {"an empty node folder", root / "empty", {{"GDK_GL", "always"}},
         {{"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"}, {"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"},
          {"WEBKIT_FORCE_DMABUF_RENDERER", "1"}}},
        {"GPUs, the lowest render node by number", root / "gpus", {{"WEBKIT_FORCE_DMABUF_RENDERER", "0"}},
         {{"GDK_GL", "disable"}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", (root / "gpus" / "renderD129").string()},
          {"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"}}},
        {"the user's own buffer choice keeps Debian's driver look", root / "gpus",
         {{"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "0"}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD130"}},
         {{"GDK_GL", "disable"}}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const lookup = [&](std::string const& name) -> std::optional<std::string> {
            auto const found = row.set.find(name);
            return found == row.set.end() ? std::nullopt : std::optional(found->second);
        };
        EXPECT_EQ(gl_probe_environment(row.dri, lookup), row.expected);
    }
    fs::remove_all(root);
}

} // namespace
} // namespace brinkel::platform
