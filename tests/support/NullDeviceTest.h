#pragma once
// A GoogleTest fixture on a quiet null device (support/NullDevice.h): a fresh device, its driver
// and scene manager for every test. A fixture that needs another screen size passes it up.
#include "support/NullDevice.h"

#include <gtest/gtest.h>

class NullDeviceTest : public ::testing::Test {
protected:
    explicit NullDeviceTest(irr::core::dimension2du screenSize = {800, 600})
        : screenSize_(screenSize)
    {
    }
    void SetUp() override
    {
        device = openNullDevice(screenSize_);
        ASSERT_NE(device, nullptr);
        driver = device->getVideoDriver();
        smgr = device->getSceneManager();
    }
    void TearDown() override
    {
        if (device)
            device->drop();
        device = nullptr;
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* smgr = nullptr;

private:
    irr::core::dimension2du screenSize_;
};
