// Fixture for the skin and shared-widget tests: fresh folders and settings, the default
// skin, a key window on a fresh application (with its finger helpers), a 320 x 568
// screen and Chinese device language.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Value.h"
#include "platform/media/Image.h"
#include "platform/ui/Screen.h"
#include "tests/platform/ui/views/UiTestSupport.h"

class SkinTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    kit::Device::reset();
    setLanguage("zh-Hans");
    kit::Screen::main().configure({320, 568}, 2);
    QVSettingManager::resetForTesting();
    QVSkinFactory::resetForTesting();
    QVSkinFactory::initDefaultFactory();
  }
  void TearDown() override {
    QVSkinFactory::resetForTesting();
    QVSettingManager::resetForTesting();
    kit::Screen::main().configure({320, 568}, 2);
    kit::Device::reset();
    UiTest::TearDown();
  }

  static void setLanguage(const char* language) {
    kit::Device::set("languages", kit::Value(kit::Value::Array{kit::Value(language)}));
  }
  // A screen of another height; the skin reads the bounds again.
  static void useScreenHeight(double height) {
    kit::Screen::main().configure({320, height}, 2);
    QVSkinFactory::resetForTesting();
    QVSkinFactory::initDefaultFactory();
  }

  using UiTest::tap;
  // A tap on the middle of a view placed directly in the window.
  void tap(const kit::View& view) {
    kit::Rect f = view.frame();
    kit::Point p{f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
    down(p);
    up(p);
  }

  // The same pixels as the bundle image of that name.
  static bool shows(const kit::Image& image, const std::string& name) {
    kit::Image expected = kit::Image::named(name);
    return !expected.isEmpty() && image.isSameImage(expected);
  }

};
