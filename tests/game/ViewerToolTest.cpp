// The tumblor-playview command line, run as a program (its frames are checked in tests/e2e).
#include "support/ToolRun.h"

namespace {
TEST(PlayViewTool, HelpNamesEveryOptionAndBadCommandLinesAreRefused)
{
    const std::string tool = std::string(TUMBLOR_BINARY_DIR) + "/tools/playview/tumblor-playview";
    toolrun::expectStandardCommandLine(
        tool, {{"--help"}, {"--game-dir", "--out", "--part", "--frames", "--hide"}});
    toolrun::expectRefused(tool,
                           {{"--frames -1", "bad value '-1' for --frames"},
                            {"--part Head stray", "unexpected argument 'stray'"}});
}
} // namespace
