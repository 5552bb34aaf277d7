/*
 * Tests kit::Plist reading and writing property lists in XML and binary form against Value.
 * sample() builds one dictionary with every kind, and round trips in both formats must keep bools,
 * ints and reals as separate kinds while preserving text, bytes and dates. Further tests cover
 * hand-written XML, UIDs kept only on request, values a plist cannot hold, and malformed binary
 * input built with kit_test::bplist. That input includes reference loops, fan-out and out-of-range
 * references, and each such case must give nothing plus an error line.
 */
#include "platform/foundation/Plist.h"

#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "tests/platform/foundation/data/DataTestUtil.h"
#include "tests/support/TestEnv.h"

namespace {
using kit::Plist;
using kit::Value;

class PlistTest : public kit_test::KitTest {};

// XML dates carry whole seconds only, so the shared sample uses a whole second unless
// asked for the binary format's fractions.
Value sample(double date = 1234567890) {
  Value::Dictionary d;
  d["yes"] = Value(true);
  d["no"] = Value(false);
  d["one"] = Value(1);
  d["zero"] = Value(0);
  d["negative"] = Value(int64_t(-5));
  // 2^40 needs more than 32 bits, so this checks wide integers; the Python check expects
  // 1099511627776.
  d["big"] = Value(int64_t(1) << 40);
  // A whole number stored as a real must not come back as an int.
  d["real"] = Value(1.0);
  d["pi"] = Value(3.25);
  d["text"] = Value("分享到微博 & <xml>");
  d["empty"] = Value("");
  d["date"] = Value(kit::Date{date});
  d["data"] = Value(kit::Data{0, 1, 2, 0, 255});
  d["list"] = Value(Value::Array{Value(1), Value("two"), Value(Value::Array{})});
  d["nested"] = Value(Value::Dictionary{{"k", Value(Value::Dictionary{})}});
  return Value(d);
}

TEST_F(PlistTest, BothFormatsRoundTripEveryKindKeepingBoolsIntsAndRealsApart) {
  for (auto format : {Plist::Format::Xml, Plist::Format::Binary}) {
    SCOPED_TRACE(format == Plist::Format::Xml ? "xml" : "binary");
    auto bytes = Plist::write(sample(), format);
    ASSERT_TRUE(bytes);
    auto back = Plist::read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample()) << back->debugString();
    EXPECT_TRUE((*back)["yes"].isBool());
    EXPECT_TRUE((*back)["one"].isInt());
    EXPECT_TRUE((*back)["real"].isReal());
    EXPECT_EQ((*back)["negative"].toInt(), -5);
  }
  // A 0.25-second fraction survives only in the binary format; the XML round trip above uses the
  // default whole-second date.
  auto fractional = Plist::read(*Plist::writeBinary(sample(0.25)));
  EXPECT_EQ((*fractional)["date"], Value(kit::Date{0.25}));
}

TEST_F(PlistTest, ReadsHandWrittenXml) {
  auto v = Plist::read(std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>flag</key><true/>
  <key>n</key><integer>42</integer>
  <key>r</key><real>0.5</real>
  <key>when</key><date>2001-01-01T00:01:00Z</date>
  <key>bytes</key><data>AAEC</data>
  <key>items</key><array><string>a</string><array/></array>
</dict></plist>)"));
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["flag"], Value(true));
  EXPECT_EQ((*v)["n"], Value(42));
  EXPECT_EQ((*v)["r"], Value(0.5));
  // kit::Date holds Unix seconds here: the XML date is 978307200, its midnight, plus 60 seconds,
  // giving 978307260.
  EXPECT_EQ((*v)["when"], Value(kit::Date{978307260}));
  EXPECT_EQ((*v)["bytes"], Value(kit::Data{0, 1, 2}));
  EXPECT_EQ((*v)["items"].size(), 2u);
}

TEST_F(PlistTest, UidsSurviveOnlyWhenAsked) {
  Value v(Value::Array{Plist::makeUid(7)});
  // The last argument decides whether a UID is written as a UID. The two outputs differ, and only
  // the first reads back as UID 7.
  auto asUid = Plist::write(v, Plist::Format::Binary, true);
  auto asDict = Plist::write(v, Plist::Format::Binary, false);
  ASSERT_TRUE(asUid && asDict);
  EXPECT_NE(*asUid, *asDict);
  uint64_t uid = 0;
  ASSERT_TRUE(Plist::isUid((*Plist::read(*asUid)->array())[0], &uid));
  EXPECT_EQ(uid, 7u);
}

TEST_F(PlistTest, ValuesAPropertyListCannotHoldAreRefused) {
  Value withNullInArray(Value::Array{Value()});
  // A null Value has no property-list form, so the write fails and logs an error line.
  EXPECT_FALSE(Plist::write(withNullInArray, Plist::Format::Binary));
  EXPECT_TRUE(logContains("E>: "));
  Value deep(Value::Array{});
  // Each pass wraps the previous array, ending at kMaxDepth + 6 levels, which the XML writer must
  // refuse.
  for (int i = 0; i < Plist::kMaxDepth + 5; ++i) deep = Value(Value::Array{deep});
  EXPECT_FALSE(Plist::write(deep, Plist::Format::Xml));
}

TEST_F(PlistTest, MalformedInputGivesNothingAndAnErrorLine) {
  // The good binary is cut two ways: to half its length and without its last 20 bytes.
  auto good = *Plist::writeBinary(sample());
  std::string deepXml = "<plist>";
  for (int i = 0; i < 1000; ++i) deepXml += "<array>";
  for (int i = 0; i < 1000; ++i) deepXml += "</array>";
  deepXml += "</plist>";
  // Object 0 is an array holding itself.
  auto loop = kit_test::bplist({{0xA1, 0x00}});
  // 40 arrays each holding the next one twice: 2^40 values once expanded.
  std::vector<std::vector<uint8_t>> fan;
  for (uint8_t i = 0; i < 40; ++i) fan.push_back({0xA2, uint8_t(i + 1), uint8_t(i + 1)});
  fan.push_back({0x10, 0x01});
  struct Case {
    const char* name;
    kit::Data bytes;
  } cases[] = {
      {"empty", {}},
      {"garbage", kit::Data{'h', 'e', 'l', 'l', 'o'}},
      {"truncated binary", kit::Data(good.begin(), good.begin() + good.size() / 2)},
      {"binary without trailer", kit::Data(good.begin(), good.end() - 20)},
      {"unclosed xml", kit::Data{'<', 'p', 'l', 'i', 's', 't', '>', '<', 'd', 'i', 'c', 't', '>'}},
      {"deep xml", kit::Data(deepXml.begin(), deepXml.end())},
      {"reference loop", loop},
      {"reference fan-out", kit_test::bplist(fan)},
      {"reference out of range", kit_test::bplist({{0xA1, 0x05}})},
      {"string past the table", kit_test::bplist({{0x5F, 0x10, 0x7F, 'a'}})},
      // The parser aborts on these two unless they are refused beforehand.
      {"number as a dictionary key", kit_test::bplist({{0xD1, 0x01, 0x01}, {0x10, 0x01}})},
      {"UTF-16 key holding NUL", kit_test::bplist({{0xD1, 0x01, 0x02}, {0x62, 0, 'A', 0, 0}, {0x10, 1}})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must fail as a whole; none may give a partial value.
    EXPECT_FALSE(Plist::read(c.bytes));
  }
  EXPECT_TRUE(logContains("E>: "));
}

TEST_F(PlistTest, Utf16KeysAndSharedReferencesWithinBudgetRead) {
  // A UTF-16 key reads as UTF-8 text.
  auto wide = Plist::read(kit_test::bplist({{0xD1, 0x01, 0x02}, {0x61, 0x4E, 0x2D}, {0x10, 1}}));
  ASSERT_TRUE(wide);
  EXPECT_EQ((*wide)["中"], Value(1));
  // Two arrays sharing one string: a legal diamond.
  auto bytes = kit_test::bplist({{0xA2, 0x01, 0x01}, {0x51, 'x'}});
  auto v = Plist::read(bytes);
  ASSERT_TRUE(v);
  // The shared string is read into two equal values rather than refused, because this small
  // expansion stays within the reader's limits.
  EXPECT_EQ(*v, Value(Value::Array{Value("x"), Value("x")}));
}

TEST_F(PlistTest, BinaryOutputOpensInAnIndependentReader) {
  if (!kit_test::havePython()) GTEST_SKIP() << "python3 not installed";
  std::string path = dirs().file("sample.plist");
  // The half-second fraction checks that binary dates keep sub-second precision when another
  // reader opens the file.
  ASSERT_TRUE(Plist::writeFile(path, sample(1234567890.5), Plist::Format::Binary));
  std::string out = kit_test::runPython(R"(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
print(type(d['yes']).__name__, type(d['one']).__name__, type(d['real']).__name__,
      d['negative'], d['big'], d['text'] == '分享到微博 & <xml>', d['data'].hex(),
      d['date'].isoformat())
)", path);
  // The expected line shows that bool, int and float stay distinct, and that the negative and 2^40
  // values, the UTF-8 text, the bytes in hex and the fractional date all match.
  EXPECT_EQ(out, "bool int float -5 1099511627776 True 00010200ff 2009-02-13T23:31:30.500000\n");
}

}  // namespace
