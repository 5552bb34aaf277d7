/*
 * Tests KeyedArchiver and KeyedUnarchiver, which turn a Value dictionary into a binary property
 * list in the keyed-archive layout and back. That layout has $archiver, $version, a $objects table
 * and $top entries that point into it by UID. Note is an Archivable whose registered factory
 * rebuilds it from a decoded field dictionary, and the fixture registers it before each test. Many
 * tests archive sample(), read the bytes back as a plain plist tree, edit that tree, and write it
 * again with UIDs kept so the unarchiver sees the change. Damaged entries must read as nil, and
 * unusable archives as nothing, with an error line in the log.
 */
#include "platform/foundation/KeyedArchive.h"

#include <gtest/gtest.h>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "tests/platform/foundation/data/DataTestUtil.h"
#include "tests/support/TestEnv.h"

namespace {
using kit::KeyedArchiver;
using kit::KeyedUnarchiver;
using kit::Plist;
using kit::Value;

// A small archivable class with a number, a text and an optional nested object.
class Note : public kit::Archivable {
 public:
  int64_t count = 0;
  std::string title;
  std::shared_ptr<Note> next;
  // The unarchiver looks up the factory by this name; UnregisteredClassesReadAsNil shows that an
  // entry with any other class name decodes as nil.
  std::string className() const override { return "KitTestNote"; }
  Value::Dictionary encode() const override {
    // No next note is a field without a value, which the archive still writes.
    return {{"count", Value(count)}, {"title", Value(title)}, {"next", next ? Value(next) : Value()}};
  }
  static void registerClass() {
    // The factory reads each field through get, so a key absent from the archive yields an empty
    // Value instead of a failed lookup; the test that leaves out the next key relies on this.
    kit::ArchiveRegistry::registerClass("KitTestNote", [](const Value::Dictionary& f) {
      auto n = std::make_shared<Note>();
      auto get = [&](const char* k) {
        auto it = f.find(k);
        return it == f.end() ? Value() : it->second;
      };
      n->count = get("count").toInt();
      n->title = get("title").toString();
      // objectAs<Note> gives a null pointer when the value holds no Note, which is how the null
      // reference written for a missing next comes back.
      n->next = get("next").objectAs<Note>();
      return n;
    });
  }
};

std::shared_ptr<Note> note(int64_t count, std::string title) {
  auto n = std::make_shared<Note>();
  n->count = count;
  n->title = std::move(title);
  return n;
}

class KeyedArchiveTest : public kit_test::KitTest {
 protected:
  // Registration must happen before any archive holding a KitTestNote is read, or the note decodes
  // as nil.
  void SetUp() override {
    KitTest::SetUp();
    Note::registerClass();
  }
  // One dictionary holds every kind: a nested dictionary with a bool, an int and a date; an array
  // of an object, text, a real and a null; and bytes. The same Note is reachable from both list
  // and shared, so a single archive also exercises shared references and a chained next object.
  Value::Dictionary sample() {
    auto first = note(2, "好友");
    first->next = note(3, "second");
    Value::Dictionary inner{{"flag", Value(true)}, {"n", Value(7)}, {"when", Value(kit::Date{1.6e9})}};
    return {{"dict", Value(inner)},
            {"list", Value(Value::Array{Value(first), Value("x"), Value(2.5), Value()})},
            {"text", Value("hello")},
            {"bytes", Value(kit::Data{9, 8, 7})},
            {"shared", Value(first)}};
  }
  // Rewrites one archive's plist (as a dictionary) and archives-decodes it again.
  std::optional<Value::Dictionary> mutated(const std::function<void(Value& root)>& edit) {
    // Plist::read gives the raw keyed-archive tree; writing it back with the last argument true
    // keeps UID values as UIDs, which the unarchiver needs to follow references.
    Value root = *Plist::read(KeyedArchiver::archive(sample()));
    edit(root);
    return KeyedUnarchiver::unarchive(*Plist::write(root, Plist::Format::Binary, true));
  }
};

TEST_F(KeyedArchiveTest, RoundTripsEveryKindAndNestedObjects) {
  auto back = KeyedUnarchiver::unarchive(KeyedArchiver::archive(sample()));
  ASSERT_TRUE(back);
  // debugString prints the decoded tree when the comparison fails.
  EXPECT_EQ(Value(*back), Value(sample())) << Value(*back).debugString();
  // The first list entry is the shared Note; reading its next title shows that nested objects are
  // rebuilt through the registered factory.
  auto first = (*back)["list"].array()->at(0).objectAs<Note>();
  ASSERT_TRUE(first && first->next);
  EXPECT_EQ(first->next->title, "second");
  EXPECT_TRUE((*back)["dict"]["flag"].isBool());
  EXPECT_TRUE((*back)["dict"]["n"].isInt());
  EXPECT_TRUE((*back)["list"].array()->at(3).isNull());
}

TEST_F(KeyedArchiveTest, WritesTheKeyedArchiverStructure) {
  Value root = *Plist::read(KeyedArchiver::archive({{"userDictionary", Value(Value::Dictionary{
                                                        {"app_skinMode", Value(1)}})}}));
  // The header must say NSKeyedArchiver at version 100000; OpensInAnIndependentReader checks the
  // same two values with another reader.
  EXPECT_EQ(root["$archiver"], Value("NSKeyedArchiver"));
  EXPECT_EQ(root["$version"], Value(100000));
  auto& objects = *root["$objects"].array();
  // Index 0 of $objects holds "$null", so a UID of 0 is how a null reference is written.
  EXPECT_EQ(objects[0], Value("$null"));
  uint64_t top = 0;
  // The test follows UIDs as indexes into $objects: from $top to the dictionary entry, from its
  // $class to the class entry, and from its NS.keys to the key text.
  ASSERT_TRUE(Plist::isUid(root["$top"]["userDictionary"], &top));
  const Value& dict = objects.at(top);
  uint64_t cls = 0;
  ASSERT_TRUE(Plist::isUid(dict["$class"], &cls));
  EXPECT_EQ(objects.at(cls)["$classname"], Value("NSMutableDictionary"));
  EXPECT_EQ(objects.at(cls)["$classes"].size(), 3u);
  ASSERT_EQ(dict["NS.keys"].size(), 1u);
  uint64_t key = 0;
  ASSERT_TRUE(Plist::isUid(dict["NS.keys"].array()->at(0), &key));
  EXPECT_EQ(objects.at(key), Value("app_skinMode"));
}

TEST_F(KeyedArchiveTest, AnObjectFieldWithoutValueIsANullReferenceAndMayBeLeftOut) {
  Value root = *Plist::read(KeyedArchiver::archiveRootObject(Value(note(1, "alone"))));
  uint64_t top = 0, next = 99;
  ASSERT_TRUE(Plist::isUid(root["$top"]["root"], &top));
  // The reference is taken into the tree itself, so the edit on the second pass changes the root
  // that is written out.
  Value& fields = root.dictionary()->at("$objects").array()->at(top);
  ASSERT_TRUE(Plist::isUid(fields["next"], &next));
  EXPECT_EQ(next, 0u);  // "$null"
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "written as $null" : "key left out");
    // On the second pass the next field is set to an empty Value, which the trace calls the key
    // left out; in both passes next must decode as absent and the rest of the note must still
    // read.
    if (!keep) fields.set("next", Value());
    Value back = KeyedUnarchiver::unarchiveRootObject(*Plist::write(root, Plist::Format::Binary, true));
    auto n = back.objectAs<Note>();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->title, "alone");
    EXPECT_FALSE(n->next);
  }
}

TEST_F(KeyedArchiveTest, ReadsNumbersStoredInlineAtTheTop) {
  // Older archives store encodeBool/encodeInt values directly in "$top".
  Value::Dictionary root{{"$archiver", Value("NSKeyedArchiver")},
                         {"$version", Value(100000)},
                         {"$objects", Value(Value::Array{Value("$null"), Value("v1")})},
                         {"$top", Value(Value::Dictionary{{"firstStart", Value(true)},
                                                          {"countdownType", Value(2)},
                                                          {"version", Plist::makeUid(1)}})}};
  // The $top entries are a bool, an int and a UID. The unarchiver must return the first two as
  // they are and resolve UID 1 through $objects to "v1".
  auto back = KeyedUnarchiver::unarchive(*Plist::write(Value(root), Plist::Format::Binary, true));
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["firstStart"], Value(true));
  EXPECT_EQ((*back)["countdownType"], Value(2));
  EXPECT_EQ((*back)["version"], Value("v1"));
}

TEST_F(KeyedArchiveTest, UnregisteredClassesReadAsNil) {
  // Renaming every KitTestNote class entry makes both references to the shared Note unresolvable.
  // Only those two entries turn null; the plain text still decodes and the log names the refused
  // class.
  auto back = mutated([](Value& root) {
    auto& objects = *root.dictionary()->at("$objects").array();
    for (auto& o : objects)
      if (o["$classname"] == Value("KitTestNote")) o.set("$classname", Value("EvilClass"));
  });
  ASSERT_TRUE(back);
  EXPECT_TRUE((*back)["shared"].isNull());
  EXPECT_TRUE((*back)["list"].array()->at(0).isNull());
  EXPECT_EQ((*back)["text"], Value("hello"));
  EXPECT_TRUE(logContains("EvilClass is not allowed"));
}

TEST_F(KeyedArchiveTest, BrokenArchivesReadAsNilWithAnErrorLine) {
  auto objectsOf = [](Value& root) -> Value::Array& {
    return *root.dictionary()->at("$objects").array();
  };
  // Gives the $objects index that a $top key points to, so each edit below targets the entry
  // behind that key.
  auto topUid = [](Value& root, const char* key) {
    uint64_t u = 0;
    Plist::isUid(root["$top"][key], &u);
    return u;
  };
  // Each edit breaks one entry; the rest of the archive must still read.
  struct Case {
    const char* name;
    std::function<void(Value&)> edit;
    // Names the top key that must be missing from the result; nullptr marks the case where the key
    // stays but holds a nil value, which is checked after the loop.
    const char* broken;
  } cases[] = {
      {"reference past the objects",
       [](Value& r) { r.dictionary()->at("$top").set("text", Plist::makeUid(100000)); }, "text"},
      {"dictionary holding itself",
       [&](Value& r) {
         // The dictionary gets one pair whose key is the text object ("hello") and whose value is
         // the dictionary itself, a cycle the unarchiver has to break.
         auto& d = objectsOf(r)[topUid(r, "dict")];
         d.set("NS.objects", Value(Value::Array{Plist::makeUid(topUid(r, "dict"))}));
         d.set("NS.keys", Value(Value::Array{Plist::makeUid(topUid(r, "text"))}));
       },
       nullptr},
      {"keys of the wrong kind",
       [&](Value& r) { objectsOf(r)[topUid(r, "dict")].set("NS.keys", Value(3)); }, "dict"},
      {"keys and values of different counts",
       [&](Value& r) { objectsOf(r)[topUid(r, "dict")].set("NS.keys", Value(Value::Array{})); },
       "dict"},
      {"class reference that is not a class",
       [&](Value& r) { objectsOf(r)[topUid(r, "dict")].set("$class", Value(1)); }, "dict"},
      {"an array as an object entry",
       [&](Value& r) { objectsOf(r)[topUid(r, "bytes")] = Value(Value::Array{}); }, "bytes"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto back = mutated(c.edit);
    ASSERT_TRUE(back);
    if (c.broken) {
      // A damaged entry must be dropped from the result, not returned as a partial value.
      EXPECT_FALSE(back->count(c.broken));
    }
    // No edit touches the shared Note, so its presence shows that one broken entry does not spoil
    // the rest of the archive.
    EXPECT_TRUE(back->count("shared"));
    EXPECT_TRUE(logContains("E>: "));
  }
  // The self-holding dictionary reads with its looping entry as nil.
  auto loop = mutated(cases[1].edit);
  EXPECT_TRUE((*loop)["dict"].contains("hello"));
  EXPECT_TRUE((*loop)["dict"]["hello"].isNull());
  EXPECT_TRUE(logContains("refers back to itself"));
}

TEST_F(KeyedArchiveTest, UnusableArchivesGiveNothing) {
  auto good = KeyedArchiver::archive(sample());
  // The inputs are empty bytes, a valid plist whose root is an array, and a dictionary with only
  // $archiver. Prefixes of a good archive follow, cut at 1 byte, 8 bytes, a third of its length
  // and one byte short. Every one must give nothing rather than a partial dictionary.
  std::vector<kit::Data> inputs = {
      {},
      *Plist::writeBinary(Value(Value::Array{Value(1)})),
      *Plist::writeBinary(Value(Value::Dictionary{{"$archiver", Value("NSKeyedArchiver")}})),
  };
  for (size_t cut : {size_t(1), size_t(8), good.size() / 3, good.size() - 1})
    inputs.push_back(kit::Data(good.begin(), good.begin() + cut));
  for (auto& in : inputs) EXPECT_FALSE(KeyedUnarchiver::unarchive(in)) << in.size();
  EXPECT_TRUE(logContains("E>: "));
}

TEST_F(KeyedArchiveTest, SharedReferenceBombIsRefused) {
  // 30 arrays each holding the next twice: a small file that expands to 2^30 values.
  Value::Array objects{Value("$null")};
  // Objects 1 to 30 are arrays that each list index i+1 twice, object 31 is the leaf string, and
  // object 32 is the NSArray class entry that every array points at. Full expansion would make
  // 2^30 copies of the leaf, so the unarchiver must refuse the archive before building it.
  for (int i = 1; i <= 30; ++i) {
    Value::Dictionary arr{{"NS.objects", Value(Value::Array{Plist::makeUid(i + 1), Plist::makeUid(i + 1)})},
                          {"$class", Plist::makeUid(32)}};
    objects.push_back(Value(arr));
  }
  objects.push_back(Value("leaf"));
  objects.push_back(Value(Value::Dictionary{{"$classname", Value("NSArray")},
                                            {"$classes", Value(Value::Array{Value("NSArray")})}}));
  Value::Dictionary root{{"$archiver", Value("NSKeyedArchiver")},
                         {"$version", Value(100000)},
                         {"$objects", Value(objects)},
                         {"$top", Value(Value::Dictionary{{"root", Plist::makeUid(1)}})}};
  auto bytes = *Plist::write(Value(root), Plist::Format::Binary, true);
  EXPECT_FALSE(KeyedUnarchiver::unarchive(bytes));
  EXPECT_TRUE(logContains("refused"));
}

TEST_F(KeyedArchiveTest, SelfReferencingObjectIsWrittenWithANilLink) {
  auto a = note(1, "a");
  // a points to itself. archiveRootObject must write that link as nil, and the reset after
  // decoding breaks the shared_ptr cycle so a can be freed.
  a->next = a;
  auto back = KeyedUnarchiver::unarchiveRootObject(KeyedArchiver::archiveRootObject(Value(a)));
  a->next.reset();
  auto n = back.objectAs<Note>();
  ASSERT_TRUE(n);
  EXPECT_EQ(n->title, "a");
  EXPECT_FALSE(n->next);
}

TEST_F(KeyedArchiveTest, OpensInAnIndependentReader) {
  if (!kit_test::havePython()) GTEST_SKIP() << "python3 not installed";
  std::string path = dirs().file("archive.dat");
  ASSERT_TRUE(KeyedArchiver::archiveToFile(sample(), path));
  // The script uses plistlib. get resolves a UID through its data field, and the printed line
  // checks the header, $null at index 0, the text, the class name, the count, the UTF-8 title and
  // the exact set of top keys.
  std::string out = kit_test::runPython(R"(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
objs = d['$objects']
def get(u): return objs[u.data]
t = get(d['$top']['text'])
note = get(d['$top']['shared'])
cls = get(note['$class'])
print(d['$archiver'], d['$version'], objs[0], t, cls['$classname'], note['count'],
      get(note['title']), sorted(d['$top'].keys()) == ['bytes', 'dict', 'list', 'shared', 'text'])
)", path);
  EXPECT_EQ(out, "NSKeyedArchiver 100000 $null hello KitTestNote 2 好友 True\n");
}

}  // namespace
