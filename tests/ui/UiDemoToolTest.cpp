// The tumblor-uidemo command line, run as a program.
#include "support/ToolRun.h"

namespace {
TEST(UiDemoTool, HelpNamesEveryOptionAndBadCommandLinesAreRefused)
{
    const std::string tool = std::string(TUMBLOR_BINARY_DIR) + "/tools/uidemo/tumblor-uidemo";
    toolrun::expectStandardCommandLine(tool, {{"--help"}, {"--data", "--shot", "--frames"}});
    toolrun::expectRefused(
        tool,
        {{"--frames 0", "bad value '0' for --frames"}, {"stray", "unexpected argument 'stray'"}});
}
} // namespace
