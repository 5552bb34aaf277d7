// Shared set-up of the settings screens' tests: the notices fixture (settings, skin,
// window, backend double, recording opener) plus fresh statistics, helpers to read the
// recorded statistics lines and to save screenshots in both skins.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/Statistics.h"
#include "app/frame/QVImageView.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Renderer.h"
#include "tests/app/services/notices/NoticesFixture.h"

namespace screens_test {

class ScreensTest : public notices_test::NoticesTest {
 protected:
  void SetUp() override {
    NoticesTest::SetUp();
    Statistics::resetForTesting();
  }
  void TearDown() override {
    Statistics::resetForTesting();
    NoticesTest::TearDown();
  }
  // The record ids of the statistics lines taken so far, in order.
  static std::vector<int> recordIds() {
    std::vector<int> ids;
    for (const auto& line : Statistics::instance().pendingLines())
      if (line.size() > 1 && line[0] == '[') ids.push_back(std::atoi(line.c_str() + 1));
    return ids;
  }
  // The last field of the last line of record `id` ("" when there is none).
  static std::string lastValueOf(int id) {
    std::string value;
    const std::string prefix = "[" + std::to_string(id) + ",";
    for (const auto& line : Statistics::instance().pendingLines()) {
      if (line.rfind(prefix, 0) != 0) continue;
      size_t comma = line.rfind(',');
      value = line.substr(comma + 1, line.find(']', comma) - comma - 1);
    }
    return value;
  }
  static void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }
  static std::string skinName(int mode) { return mode ? "pink" : "default"; }
  // Writes the screen at scale 2 beside the test binary.
  static void saveScreenshot(const std::string& name) {
    kit::Image shot = kit::screenshot(2);
    EXPECT_FALSE(shot.isEmpty());
    EXPECT_TRUE(kit::writeFileAtomic(name, kit::encodePNG(shot)));
  }
  void clearWindow() {
    auto views = window->subviews();
    for (auto& v : views) v->removeFromSuperview();
  }
  void tapView(kit::View* v) {
    kit::Point p = v->convertPointToView(v->bounds().center(), nullptr);
    down(p);
    up(p);
  }
};

}  // namespace screens_test
