#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/platform/x11/video_output_choice.h"

namespace host::testing {
namespace {

// The GPU output is tried only where a render node exists; the others never load a graphics driver stack.
TEST(VideoOutputChoice, GpuFirstOnlyWithARenderNode)
{
    struct Case {
        std::vector<std::string> entries;
        const char* expected;
    };
    const std::vector<Case> cases{
        {{}, "x11"},
        {{"card0", "by-path"}, "x11"}, // a display controller without a render node
        {{"card0", "renderD128"}, "gpu,x11"},
        {{"renderD129"}, "gpu,x11"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const std::string& name : c.entries)
            std::ofstream(std::filesystem::path(dir.path().toStdString()) / name) << "";
        EXPECT_EQ(platform::x11::DefaultVideoOutput(dir.path().toStdString()), c.expected)
            << "entries: " << c.entries.size();
    }
    EXPECT_EQ(platform::x11::DefaultVideoOutput("/nonexistent/dri"), "x11") << "no /dev/dri at all";
}

} // namespace
} // namespace host::testing
