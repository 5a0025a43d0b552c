// The application's side of messages: the line on standard error, the box, and the end of the
// program after a fatal one.
#include "app/GameApp.h"
#include "app/MessagePresenter.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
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
void quiet(const char*, const char*) {}
} // namespace

TEST(MessagePresenter, PrintsThenPassesCaptionAndText)
{
    g_calls = 0;
    testing::internal::CaptureStderr();
    presentMessage(
        formatUserMessage("Sample Load Error", "Couldn't load %s: %d", "data/hit1.ogg", 2),
        &record);
    presentMessage(UserMessage(), &record); // nothing to tell: no line, no box
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sample Load Error: Couldn't load data/hit1.ogg: 2\n");
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_caption, "Sample Load Error");
    EXPECT_EQ(g_text, "Couldn't load data/hit1.ogg: 2");
}

TEST(MessagePresenter, BoxThatCannotBeShownSaysWhyOnStandardError)
{
    // A display that does not exist: SDL's box call fails, and the reason follows the message.
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    setenv("DISPLAY", ":9999", 1);
    testing::internal::CaptureStderr();
    presentMessage(formatUserMessage("Error!", "Something failed."), &showModalBox);
    const std::string err = testing::internal::GetCapturedStderr();
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(err.find("Error!: Something failed.\n"), 0u) << err;
    const size_t reason = err.find(kMessageBoxNotShown);
    ASSERT_NE(reason, std::string::npos) << err;
    EXPECT_GT(err.size(), reason + std::string(kMessageBoxNotShown).size() + 2)
        << "no reason given: " << err;
}

TEST(GameAppTell, ShowsAMessageAndGoesOn)
{
    GameApp app(nullptr);
    app.presenter = &record;
    g_calls = 0;
    testing::internal::CaptureStderr();
    app.tell(formatUserMessage("Sound Disabled", "Unable to initialize sound! (1)"));
    app.tell(UserMessage());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sound Disabled: Unable to initialize sound! (1)\n");
    EXPECT_EQ(g_calls, 1);
}

// What the model reader and the sound system hand up as fatal ends the game here: the box, then
// exit code 1.
TEST(GameAppTellDeathTest, AFatalMessageEndsTheProgramWithCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UserMessage fatal = formatUserMessage("Disk Loading Error", "Unable to load model data.");
    fatal.fatal = true;
    EXPECT_EXIT(
        {
            GameApp app(nullptr);
            app.presenter = &quiet;
            app.tell(fatal);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "Disk Loading Error: Unable to load model data.");
}

namespace {
void boxToStderr(const char* caption, const char*)
{
    std::fprintf(stderr, "box: %s\n", caption);
}
} // namespace

// ODE's internal errors cannot be returned from: the game's handler shows the box, then ends.
TEST(GameAppTellDeathTest, APhysicsFailureShowsTheBoxThenEndsWithCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UserMessage fatal = formatUserMessage("Physics Error", "The simulation cannot go on");
    fatal.fatal = true;
    EXPECT_EXIT(
        {
            GameApp app(nullptr);
            app.presenter = &boxToStderr;
            GameApp::instance = &app;
            GameApp::endOnPhysicsFailure(fatal);
        },
        testing::ExitedWithCode(1),
        "Physics Error: The simulation cannot go on\nbox: Physics Error");
}
