// Without a sound card, ALSA's library would print its own lines before the game says that
// there is no sound; the audio layer keeps them off standard error.
#include "audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(AlsaQuiet, OpeningTheAlsaDeviceWritesNoAlsaLines)
{
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    testing::internal::CaptureStderr();
    audio::AudioDevice device;
    const audio::AudioError result = device.open();
    device.close();
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    // Opens on a machine with a sound card; either way ALSA stays silent.
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    (void)result;
}
