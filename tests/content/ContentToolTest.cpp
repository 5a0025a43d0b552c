// The tumblor-content command line, run as a program (writing the content is tested in
// tests/content2d and tests/content3d).
#include "support/ToolRun.h"

namespace {
const std::string kTool = std::string(TUMBLOR_BINARY_DIR) + "/tools/content/tumblor-content";

TEST(ContentTool, HelpAndBadCommandLines)
{
    toolrun::expectStandardCommandLine(kTool, {{"--help"}, {}});
    toolrun::expectRefused(
        kTool,
        {{"", "usage: tumblor-content OUTDIR"}, {"one two", "usage: tumblor-content OUTDIR"}});
}
} // namespace
