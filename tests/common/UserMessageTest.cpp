/*
 * Tests the user message helpers. formatUserMessage puts a caption and printf-style text into a
 * UserMessage, cutting the text to fit kMessageBoxBufferSize. oneLine flattens line breaks.
 * printUserMessage writes "caption: text" to standard error and writes nothing for an empty
 * message. printAndEndProcess prints the same way and then ends the process with status 1.
 */
#include "common/UserMessage.h"

#include <gtest/gtest.h>
#include <string>

TEST(UserMessage, FormatsCaptionAndText)
{
    const UserMessage m =
        formatUserMessage("Sample Load Error", "Couldn't load %s: %d", "data/hit1.ogg", 2);
    EXPECT_EQ(m.caption, "Sample Load Error");
    EXPECT_EQ(m.text, "Couldn't load data/hit1.ogg: 2");
    EXPECT_FALSE(m.fatal);
    EXPECT_FALSE(m.empty());
    EXPECT_TRUE(UserMessage().empty());
}

TEST(UserMessage, LongTextIsCutNotOverflowed)
{
    const std::string longText(5000, 'x');
    const UserMessage m = formatUserMessage("Error!", "%s<end>", longText.c_str());
    // The 5000 x's fill the buffer, so "<end>" is never reached. One place is kept for the
    // terminating null, which gives kMessageBoxBufferSize - 1 characters.
    EXPECT_EQ(m.text.size(), kMessageBoxBufferSize - 1);
    EXPECT_EQ(m.text, std::string(kMessageBoxBufferSize - 1, 'x'));

    char buffer[kMessageBoxBufferSize];
    // The return value counts the characters actually kept, not the 5000 the format would have
    // produced.
    EXPECT_EQ(formatMessageText(buffer, "%s", longText.c_str()), kMessageBoxBufferSize - 1);
    EXPECT_EQ(buffer[kMessageBoxBufferSize - 1], '\0');
}

TEST(UserMessage, OneLineTurnsBreaksToSpacesAndDropsTrailingOnes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"first\nsecond", "first second"},
        {"line one\r\nline two\r\n", "line one  line two"},
        {"ends with breaks \n\n", "ends with breaks"},
        {"\n", ""},
    };
    // Each break character becomes one space, so "\r\n" turns into two spaces. Spaces left at the
    // end are then dropped, and a lone "\n" gives the empty string.
    for (const auto& c : cases)
        EXPECT_EQ(oneLine(c.in), c.out) << c.in;
}

TEST(UserMessage, PrintedAsOneLineOnStandardError)
{
    testing::internal::CaptureStderr();
    printUserMessage(formatUserMessage("Error!", "Something failed."));
    printUserMessage(UserMessage()); // nothing to tell: no line
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error!: Something failed.\n");
}

TEST(UserMessageDeathTest, PrintAndEndProcessEndsWithCode1)
{
    // The threadsafe style runs the death test in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(printAndEndProcess(formatUserMessage("Physics Error", "cannot go on")),
                testing::ExitedWithCode(1), "Physics Error: cannot go on");
}
