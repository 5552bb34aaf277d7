/*
 * Tests that XmlElementReader::read checks the whole document before reporting anything: on
 * success it returns true and calls back once per start tag, in document order, and on failure it
 * returns false without a single callback.
 */
#include "platform/foundation/XmlElementReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

kit::Data bytes(const std::string& s) { return kit::Data(s.begin(), s.end()); }

TEST(XmlElementReaderTest, ReportsElementsAndAttributesInDocumentOrder) {
  std::vector<kit::XmlElementStart> seen;
  bool parsed = kit::XmlElementReader::read(
      bytes(R"(<?xml version="1.0" encoding="UTF-8"?>
<root a="1"><vistrel title="新版本" ok="" url="http://x/?a=1&amp;b=2"/><other/><vistrel title="second"/></root>)"),
      [&](const kit::XmlElementStart& e) { seen.push_back(e); });
  ASSERT_TRUE(parsed);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].name, "root");
  EXPECT_EQ(seen[1].name, "vistrel");
  EXPECT_EQ(seen[1].attribute("title"), "新版本");
  // attribute() gives an optional: an empty string when the attribute is present but empty, and no
  // value at all when it is absent.
  EXPECT_EQ(seen[1].attribute("ok"), "");  // present but empty
  EXPECT_EQ(seen[1].attribute("url"), "http://x/?a=1&b=2");
  EXPECT_FALSE(seen[1].attribute("undo"));
  ASSERT_EQ(seen[1].attributes.size(), 3u);
  EXPECT_EQ(seen[1].attributes[2].first, "url");
  EXPECT_EQ(seen[3].attribute("title"), "second");
}

TEST(XmlElementReaderTest, MalformedDocumentsReportNothing) {
  for (std::string bad : {"", "not xml at all", "<a><b></a>", "<a x=1/>", "<a/><b/>"}) {
    int calls = 0;
    EXPECT_FALSE(kit::XmlElementReader::read(bytes(bad), [&](const auto&) { calls++; })) << bad;
    // Counting calls shows that even an element read before the fault, such as "a" in
    // "<a><b></a>", is never reported.
    EXPECT_EQ(calls, 0) << bad;
  }
}

}  // namespace
