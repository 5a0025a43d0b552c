/*
 * Checks showMessageBox by swapping in a recording presenter through setMessageBoxPresenter, which
 * returns the previous one so that each test can put it back. Texts are printf-formatted and cut
 * to kMessageBoxBufferSize - 1 characters, and a box that cannot be shown is echoed to standard
 * error.
 */
#include "common/MessageBox.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace {
std::string g_caption, g_text;
int g_calls = 0;
// Stands in for the real presenter, keeping the last caption and text in globals and counting the
// calls.
void record(const char* caption, const char* text)
{
    g_caption = caption;
    g_text = text;
    ++g_calls;
}
} // namespace

TEST(MessageBox, FormatsAndPassesCaptionAndText)
{
    MessageBoxPresenter old = setMessageBoxPresenter(&record);
    g_calls = 0;
    showMessageBox("Sample Load Error", "Couldn't load %s: %d", "data/hit1.ogg", 2);
    setMessageBoxPresenter(old);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_caption, "Sample Load Error");
    EXPECT_EQ(g_text, "Couldn't load data/hit1.ogg: 2");
}

TEST(MessageBox, LongTextIsCutNotOverflowed)
{
    MessageBoxPresenter old = setMessageBoxPresenter(&record);
    const std::string longText(5000, 'x');
    showMessageBox("Error!", "%s<end>", longText.c_str());
    setMessageBoxPresenter(old);
    // The 5000 x's more than fill the buffer, so "<end>" is cut off along with the rest and the
    // terminator takes the last slot.
    EXPECT_EQ(g_text.size(), kMessageBoxBufferSize - 1);
    EXPECT_EQ(g_text, std::string(kMessageBoxBufferSize - 1, 'x'));

    char buffer[kMessageBoxBufferSize];
    // The returned count is the characters actually written, the buffer size minus one, not the
    // full formatted length.
    EXPECT_EQ(formatMessageText(buffer, "%s", longText.c_str()), kMessageBoxBufferSize - 1);
    EXPECT_EQ(buffer[kMessageBoxBufferSize - 1], '\0');
}

TEST(MessageBox, BoxThatCannotBeShownSaysWhyOnStandardError)
{
    // A display that does not exist: SDL's box call fails, and the reason follows the message.
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    // Points DISPLAY at a display that does not exist so that SDL's box call fails; the old value
    // is restored right after the capture.
    setenv("DISPLAY", ":9999", 1);
    testing::internal::CaptureStderr();
    showMessageBox("Error!", "Something failed.");
    const std::string err = testing::internal::GetCapturedStderr();
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(err.find("Error!: Something failed.\n"), 0u) << err;
    const size_t reason = err.find(kMessageBoxNotShown);
    ASSERT_NE(reason, std::string::npos) << err;
    // More than two characters must follow the marker, which shows that a reason text was printed
    // after it.
    EXPECT_GT(err.size(), reason + std::string(kMessageBoxNotShown).size() + 2)
        << "no reason given: " << err;
}
