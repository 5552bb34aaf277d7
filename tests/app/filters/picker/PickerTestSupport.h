// Fixture for the filter picker: the skin fixture with a fresh filter model, settings
// and statistics, and a strip delegate with made-up groups and filters.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/base/ResourceLoaderQueue.h"
#include "app/base/Statistics.h"
#include "app/filters/HorizontalPickerView.h"
#include "app/filters/QVFilterManager.h"
#include "platform/foundation/Bundle.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

// Each test starts and ends with a reloaded bundle, fresh statistics and a fresh filter model, so
// favourites, hidden flags and tip counts set by one test do not reach the next. TearDown undoes
// the steps in the reverse order of SetUp.
class PickerTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    kit::Bundle::reload();
    // The bundle version is fixed so any code reading CFBundleVersion sees the same value on every
    // run.
    kit::Bundle::setInfoValueForTesting("CFBundleVersion", kit::Value("3.1"));
    Statistics::resetForTesting();
    QVFilterManager::resetForTesting();
  }
  void TearDown() override {
    QVFilterManager::resetForTesting();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    SkinTest::TearDown();
  }
  // Lets the resource queue finish and runs the main loop dry.
  static void settle() {
    // The flag is shared and atomic because the marker task runs from the resource queue and its
    // lambda may outlive this call. Once the flag is set, the main loop also runs until idle, so
    // work posted back by queued tasks completes.
    auto done = std::make_shared<std::atomic<bool>>(false);
    ResourceLoaderQueue::AddTask([done] { *done = true; });
    kit::RunLoop::main().runUntil([done] { return done->load(); });
    kit::RunLoop::main().runUntilIdle();
  }
};

// `groups` group elements; every group but element 0 holds `filters` filters.
class FakeStripDelegate : public HorizontalPickerViewDelegate {
 public:
  int groups = 9, filters = 3;
  bool accept = true;
  int selected = -1;
  std::vector<int> selections, picks;
  std::vector<bool> drags;

  int numberOfElementsInHorizontalPickerView(HorizontalPickerView&) override { return groups; }
  kit::Value horizontalPickerViewParamOfElementAtIndex(HorizontalPickerView&, int i) override {
    kit::Value::Dictionary d;
    d["groupName"] = kit::Value("g" + std::to_string(i));
    d["imageName"] = kit::Value(std::string("风景_off.png"));
    d["selectedName"] = kit::Value(std::string("风景_on.png"));
    return kit::Value(std::move(d));
  }
  void horizontalPickerViewDragging(HorizontalPickerView&, bool d) override { drags.push_back(d); }
  void horizontalPickerViewDidSelectElementAtIndex(HorizontalPickerView&, int i) override {
    selected = i;
    selections.push_back(i);
  }
  kit::Value elementsInGroupHorizontalPickerView(HorizontalPickerView&) override {
    // Element 0, and the state before any selection, give no filters, as the strip expects for the
    // unfiltered element.
    if (selected <= 0) return {};
    kit::Value::Array list;
    for (int k = 0; k < filters; ++k) {
      kit::Value::Dictionary d;
      d["name"] = kit::Value("f" + std::to_string(k));
      d["imageName"] = kit::Value(std::string("风景_明亮.png"));
      // Only the filter at position 1 is marked as needing a take.
      d.emplace("isNeedTake", kit::Value(k == 1));
      list.push_back(kit::Value(std::move(d)));
    }
    return kit::Value(std::move(list));
  }
  bool filterSelectHorizontalPickerViewDidSelect(HorizontalPickerView&, int p) override {
    picks.push_back(p);
    // Setting accept to false lets tests check that a refused pick leaves the strip's highlight in
    // place.
    return accept;
  }
};
