#include "common/MessageBox.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string g_caption, g_text;
int g_calls = 0;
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
    EXPECT_EQ(g_text.size(), kMessageBoxBufferSize - 1);
    EXPECT_EQ(g_text, std::string(kMessageBoxBufferSize - 1, 'x'));

    char buffer[kMessageBoxBufferSize];
    EXPECT_EQ(formatMessageText(buffer, "%s", longText.c_str()), kMessageBoxBufferSize - 1);
    EXPECT_EQ(buffer[kMessageBoxBufferSize - 1], '\0');
}
