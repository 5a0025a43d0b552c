#pragma once
// A headless engine device for scene tests: scene manager, mesh cache, file system and
// attribute objects all work on the null driver.
#include <gtest/gtest.h>
#include <irrlicht.h>

class NullDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(params);
    ASSERT_NE(device, nullptr);
    smgr = device->getSceneManager();
    driver = device->getVideoDriver();
  }
  void TearDown() override {
    if (device) device->drop();
  }

  irr::IrrlichtDevice* device = nullptr;
  irr::scene::ISceneManager* smgr = nullptr;
  irr::video::IVideoDriver* driver = nullptr;
};
