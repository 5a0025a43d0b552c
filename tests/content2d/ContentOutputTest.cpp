// The 2D and audio halves write every file the game reads, and the same bytes on every run.
#include "support/ContentFixture.h"

#include "tools/content/Content.h"

#include <gtest/gtest.h>

namespace {
// Every file the two writers produce. Each one is read from both runs and compared.
const char* const kFiles[] = {
    "ui.zip",       "splash_qz.png", "font.png",    "fontbignum.png", "select.ogg",  "hit1.ogg",
    "hit2.ogg",     "hit3.ogg",      "hit4.ogg",    "hit5.ogg",       "hurt1.ogg",   "hurt2.ogg",
    "hurt3.ogg",    "hurt4.ogg",     "hurt5.ogg",   "hurt6.ogg",      "hurt7.ogg",   "hurt8.ogg",
    "hurt9.ogg",    "music.mo3",     "icon-16.png", "icon-32.png",    "icon-48.png", "icon-64.png",
    "icon-128.png", "icon-256.png"};
}

TEST(ContentOutput, SecondRunGivesIdenticalBytes)
{
    // The first run is the fixture's generatedContentDir, reached through readGenerated. This run
    // writes into a separate scratch folder.
    const std::string second = scratchDir();
    ASSERT_TRUE(writeContent2D(second));
    ASSERT_TRUE(writeContentAudio(second));
    for (const char* name : kFiles) {
        ByteBuffer a = readGenerated(name), b;
        ASSERT_TRUE(readWholeFile(second + "/" + name, b)) << name;
        // This guard is needed because two empty buffers would compare equal.
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between runs";
    }
}

TEST(ContentOutput, MissingOutputFolderFailsCleanly)
{
    // Two folder levels are missing, and both writers must report false.
    const std::string nowhere = scratchDir() + "/no_such_dir/deeper";
    EXPECT_FALSE(writeContent2D(nowhere));
    EXPECT_FALSE(writeContentAudio(nowhere));
}
