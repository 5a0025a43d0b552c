// The frame's pixels become a PNG from the game's own copy of them: opaque, same size, same
// colours.
#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/Screenshot.h"
#include "support/NullDevice.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace irr;

// A 7 x 5 frame with alpha 0 in column 0 and 77 elsewhere is copied, encoded, then read back
// through the driver. Every pixel must keep its colour and come back fully opaque.
TEST(Screenshot, PngKeepsEveryPixelAndDropsAlpha)
{
    IrrlichtDevice* device = openNullDevice();
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    const core::dimension2du size(7, 5);
    video::IImage* frame = driver->createImage(video::ECF_A8R8G8B8, size);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x)
            frame->setPixel(x, y, video::SColor(x == 0 ? 0 : 77, x * 36, y * 60, (x + y) * 20));

    RgbFrame copy;
    ASSERT_TRUE(rgbFrameOf(frame, copy));
    std::string png;
    ASSERT_TRUE(encodePng(copy, png));
    ASSERT_GT(png.size(), 8u);
    // The eight-byte signature every PNG file starts with.
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);

    io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
        &png[0], static_cast<s32>(png.size()), "read-back.png", false);
    video::IImage* back = driver->createImageFromFile(file);
    file->drop();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getDimension(), size);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x) {
            const video::SColor want = frame->getPixel(x, y), got = back->getPixel(x, y);
            EXPECT_EQ(got.getAlpha(), 255u) << x << "," << y;
            EXPECT_EQ(got.getRed(), want.getRed()) << x << "," << y;
            EXPECT_EQ(got.getGreen(), want.getGreen()) << x << "," << y;
            EXPECT_EQ(got.getBlue(), want.getBlue()) << x << "," << y;
        }
    back->drop();
    frame->drop();
    // A null image fails and leaves copy empty, so encoding it must fail too.
    EXPECT_FALSE(rgbFrameOf(nullptr, copy));
    EXPECT_FALSE(encodePng(copy, png)) << "an empty frame";
    device->drop();
}

namespace {
// A state that keeps what the application tells it.
struct NoticeState : GameState {
    bool update(u32) override { return false; }
    void render(IrrlichtDevice*) override {}
    void showNotice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> notices;
};
} // namespace

// Once a shot is written, the current state is told where: the folder and the file.
TEST(Screenshot, TheNoticeNamesTheFolderAndTheFile)
{
    IrrlichtDevice* device = openNullDevice();
    ASSERT_NE(device, nullptr);
    {
        GameApp app(device);
        ASSERT_TRUE(app.initFramework(device));
        NoticeState state;
        app.currentState = &state;
        std::promise<GameApp::SavedScreenshot> written;
        // The future is already ready, so takeScreenshotIfAsked picks up the result without
        // waiting.
        written.set_value({"/home/p/Pictures/doded-tumblor-2026-12-17-103045.png", ""});
        app.screenshotSaving = written.get_future();
        // Standard output is captured and discarded, so anything the save step prints stays out of
        // the test log.
        testing::internal::CaptureStdout();
        app.takeScreenshotIfAsked();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(state.notices.size(), 1u);
        EXPECT_EQ(state.notices[0],
                  "SCREENSHOT SAVED IN /home/p/Pictures: doded-tumblor-2026-12-17-103045.png");
        // state is destroyed before app, so the pointer is cleared first.
        app.currentState = nullptr;
    }
    device->drop();
}
