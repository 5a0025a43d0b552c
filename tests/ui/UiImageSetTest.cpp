// The interface image set: fixed indexes even when a file fails to load.
#include "support/UiTestSupport.h"

#include "ui/UiImageSet.h"

#include <gtest/gtest.h>

using namespace irr;
using namespace uitest;

namespace {

// Registers every interface image file with the renderer except the one at index `missing`; -1
// serves them all. Each image is 8 + i wide, so a sprite's width tells which index it was served
// for: index 3 gets width 11.
void serveAllBut(ImageRenderer& renderer, video::IVideoDriver* driver, int missing)
{
    for (unsigned i = 0; i < UI_IMAGE_COUNT; ++i)
        if (int(i) != missing)
            renderer.add(kUiImageFiles[i],
                         makeImage(driver, 8 + i, 4, video::SColor(255, 1, 2, 3)));
}

TEST(UiImageSet, AllLoadInIndexOrder)
{
    IrrlichtDevice* device = openNullDevice();
    {
        ImageRenderer renderer(device);
        serveAllBut(renderer, device->getVideoDriver(), -1);
        UiImageSet set;
        EXPECT_TRUE(loadUiImages(&renderer, set));
        EXPECT_EQ(set.renderer, &renderer);
        // The set holds one slot per image index, whatever loaded.
        ASSERT_EQ(set.sprites.size(), 24u);
        for (unsigned i = 0; i < UI_IMAGE_COUNT; ++i) {
            ASSERT_NE(set.at(i), nullptr);
            EXPECT_EQ(set.at(i)->getWidth(), 8 + i);
        }
        auto* button = dynamic_cast<TexturedSprite*>(set.at(UI_BUTTON));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getFlags(), SF_TINT | SF_ALPHA | SF_BILINEAR | SF_BORDER);
        // Asking past the last index gives null rather than reading out of range.
        EXPECT_EQ(set.at(UI_IMAGE_COUNT), nullptr);
        set.clear();
        EXPECT_TRUE(set.sprites.empty());
    }
    device->drop();
}

TEST(UiImageSet, OneMissingFileLeavesItsSlotEmpty)
{
    IrrlichtDevice* device = openNullDevice();
    {
        ImageRenderer renderer(device);
        serveAllBut(renderer, device->getVideoDriver(), UI_SLIDER_HOT_ACTIVE);
        UiImageSet set;
        // One file fails to load, so loadUiImages reports false, yet the set still has every slot.
        EXPECT_FALSE(loadUiImages(&renderer, set));
        ASSERT_EQ(set.sprites.size(), 24u);
        EXPECT_EQ(set.at(UI_SLIDER_HOT_ACTIVE), nullptr);
        EXPECT_NE(set.at(UI_BUTTON), nullptr);
        EXPECT_NE(set.at(UI_BUTTON_HOT), nullptr);
        EXPECT_NE(set.at(UI_BUTTON_HOT_ACTIVE), nullptr);
        // Width 18 = 8 + 10 shows this sprite was served for index 10, so a failed file does not
        // shift the sprites after it.
        EXPECT_EQ(set.at(UI_BUTTON_HOT_ACTIVE)->getWidth(), 18u);
    }
    device->drop();
}

} // namespace
