// The shared boards: wrappers and their registry, the list record, the data store and
// the two records that live only on boards; boards written badly by another app.
#include <gtest/gtest.h>

#include "app/harlune/YomiApi.h"
#include "app/harlune/YomiArchiveFields.h"
#include "app/harlune/YomiPasteboard.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Plist.h"
#include "platform/services/Pasteboard.h"
#include "tests/app/harlune/messenger/MessengerFixture.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"

namespace yomi_test {
namespace {

using kit::Data;
using kit::Value;

// Builds a bare metadata record with only a bundle identifier, a scheme and an empty icon map; it
// is registered as a second app's entry and feeds the description() check further down.
std::shared_ptr<YomiPluginMetadata> record(const std::string& bundleId, const std::string& scheme) {
  auto r = std::make_shared<YomiPluginMetadata>();
  r->bundleIdentifier = bundleId;
  r->scheme = scheme;
  r->iconFiles = YomiPluginMetadata::IconFiles{};
  return r;
}

// Writes raw bytes to a persistent board and uses the board's name as the data type too, which is
// the type the store reads its boards with. A failed ASSERT here leaves only this helper, so the
// calling test carries on.
void writeBoard(const std::string& name, const Data& bytes) {
  auto board = kit::Pasteboard::withName(name);
  ASSERT_TRUE(board);
  board->setPersistent(true);
  ASSERT_TRUE(board->setData(bytes, name));
}

// Points the bundle at another resources folder for the scope.
class ResourcesFolder {
 public:
  // Keeps the prior value, or an empty string when it is unset. It reloads both the path cache and
  // the bundle cache so lookups see the new folder at once; the destructor writes the kept value
  // back and reloads again.
  explicit ResourcesFolder(const std::string& path) {
    const char* given = std::getenv("QV_RESOURCES");
    original_ = given ? given : "";
    ::setenv("QV_RESOURCES", path.c_str(), 1);
    kit::Paths::reload();
    kit::Bundle::reload();
  }
  ~ResourcesFolder() {
    ::setenv("QV_RESOURCES", original_.c_str(), 1);
    kit::Paths::reload();
    kit::Bundle::reload();
  }

 private:
  std::string original_;
};

class YomiStoreTest : public MessengerTest {
 protected:
  YomiApiDatastore& store = YomiApiDatastore::instance();
};

// The program registers, then a second app's record is added, then the program registers again
// under another scheme. Its entry is replaced in first place rather than appended, so two entries
// remain, and the store's scheme follows the newest registration.
TEST_F(YomiStoreTest, RegistrationKeepsOneEntryPerAppInItsPlace) {
  YomiMessengerDouble messenger;
  YomiApi::registerPluginWithId(kProgramScheme);
  ASSERT_EQ(store.registerWithMetadata(record("com.other.app", "Yomi99999999")), 0);
  YomiApi::registerPluginWithId("YomiSecond00");

  auto entries = messenger.registrations();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["$classname"].toString(), "YomiPluginMetadata");
  EXPECT_EQ(entries[0]["bundleIdentifier"].toString(), "com.quorvane.qvcamera");
  EXPECT_EQ(entries[0]["scheme"].toString(), "YomiSecond00");  // the newer record, first place
  EXPECT_EQ(entries[0]["ApiVersion"].toInt(), 1);
  EXPECT_EQ(entries[0]["displayName"].toString(), "QV相机");
  EXPECT_EQ(entries[0]["version"].toString(), "2.1.0");
  // The program's own icons, both sizes, as PNG bytes.
  ASSERT_TRUE(entries[0]["iconFiles"].isDictionary());
  EXPECT_EQ(entries[0]["iconFiles"].size(), 2u);
  for (const char* name : {"Icon.png", "Icon@2x.png"}) {
    const Value& bytes = entries[0]["iconFiles"][name];
    ASSERT_TRUE(bytes.isData()) << name;
    // Bytes 1 to 3 of a PNG file spell PNG, so this checks that file contents were stored rather
    // than names.
    EXPECT_EQ(std::string(bytes.data()->begin() + 1, bytes.data()->begin() + 4), "PNG") << name;
  }
  EXPECT_EQ(entries[1]["bundleIdentifier"].toString(), "com.other.app");
  EXPECT_EQ(store.scheme(), "YomiSecond00");
}

TEST_F(YomiStoreTest, RegistrationIconsComeFromTheInfoListInOrder) {
  std::string res = dirs().file("res");
  kit::makeDirectories(res);
  kit::writeFileAtomic(kit::joinPath(res, "Icon.png"), std::string("first"));
  kit::writeFileAtomic(kit::joinPath(res, "Icon@2x.png"), std::string("second"));
  kit::writeFileAtomic(kit::joinPath(res, "Icon-72.png"), std::string("third"));
  ResourcesFolder moved(res);

  struct Case {
    const char* name;
    Value::Array icons;
    bool fallback;  // an "icon.png" in the bundle
    std::vector<std::string> stored;
  } cases[] = {
      {"no extension first", {Value("noext"), Value("Icon@2x.png"), Value("Icon-72.png"), Value("Icon.png")}, false,
       {"Icon-72.png", "Icon@2x.png"}},
      {"missing files skipped", {Value(""), Value("gone.png"), Value("Icon.png")}, false, {"Icon.png"}},
      {"nothing usable, fallback", {Value("gone.png")}, true, {"icon.png"}},
      {"nothing at all", {}, false, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Deleting icon.png first keeps the third case's fallback file from reaching the fourth case,
    // which expects no icons.
    kit::removeFile(kit::joinPath(res, "icon.png"));
    if (c.fallback) kit::writeFileAtomic(kit::joinPath(res, "icon.png"), std::string("fallback"));
    Value::Dictionary info = {{"CFBundleIdentifier", Value("com.quorvane.qvcamera")},
                              {"CFBundleIconFiles", Value(c.icons)}};
    ASSERT_TRUE(kit::Plist::writeFile(kit::joinPath(res, "Info.plist"), Value(info)));
    // Reloading makes the registration read the Info.plist just written rather than a cached copy.
    kit::Bundle::reload();
    YomiApi::registerPluginWithId(kProgramScheme);

    YomiMessengerDouble messenger;
    auto entries = messenger.registrations();
    // One entry remains after each case, because registering again replaces the program's entry.
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0]["iconFiles"].isDictionary());
    std::vector<std::string> names;
    for (auto& [name, bytes] : *entries[0]["iconFiles"].dictionary()) {
      names.push_back(name);
      EXPECT_TRUE(bytes.isData() && !bytes.data()->empty());
    }
    EXPECT_EQ(names, c.stored);
  }
}

// The registry caches one board per name and returns the same pointer on a second request. A name
// already taken as a list yields no object board, and an empty name yields a board of neither
// kind.
TEST_F(YomiStoreTest, RegistryHandsOutOneKindPerName) {
  auto& mgr = YomiPasteboardMgr::instance();
  auto list = mgr.getArrayPasteboardByName("test.kind.list");
  ASSERT_TRUE(list);
  EXPECT_EQ(mgr.getArrayPasteboardByName("test.kind.list"), list);
  EXPECT_FALSE(mgr.getObjectPasteboardByName("test.kind.list"));
  EXPECT_FALSE(mgr.getObjectPasteboardByName(""));
  EXPECT_FALSE(mgr.getArrayPasteboardByName(""));
  EXPECT_TRUE(mgr.getObjectPasteboardByName("test.kind.object"));
}

TEST_F(YomiStoreTest, StoredMessageAndLargeDataRecord) {
  auto image = YomiApiImageObject::objectWithDataPreviewImageDataTitleDescription(Data{1, 2}, Data{3}, "t", "d");
  ASSERT_EQ(store.setApiMessage(YomiApiMessage::messageWithObject(image)), 0);
  auto back = store.getApiMessage();
  ASSERT_TRUE(back && back->object);
  EXPECT_EQ(back->type, 5u);
  EXPECT_EQ(std::dynamic_pointer_cast<YomiApiImageObject>(back->object)->data, (Data{1, 2}));
  EXPECT_TRUE(kit::Pasteboard::withNameIfExists(YomiApiDatastore::kMessageBoard)->isPersistent());

  // A null message clears the record. withName finds the board even if it was removed, so the
  // check holds either way and only requires that no data of its type is left.
  ASSERT_EQ(store.setApiMessage(nullptr), 0);
  EXPECT_FALSE(store.getApiMessage());
  EXPECT_FALSE(kit::Pasteboard::withName(YomiApiDatastore::kMessageBoard)->dataForType(YomiApiDatastore::kMessageBoard));

  ASSERT_EQ(store.setApiLargeData(Value::Dictionary{{"file_data", Value(Data{8})}}), 0);
  EXPECT_EQ((*store.getApiLargeData())["file_data"], Value(Data{8}));
  store.clearApiLargeData();
  EXPECT_FALSE(store.getApiLargeData());
}

TEST_F(YomiStoreTest, AdItemsAndTheirVersion) {
  auto item = std::make_shared<YomiApiAdItem>();
  item->title = "广告";
  item->description = "d";
  item->imageData = Data{1};
  item->target = kit::Url::parse("https://example.com/x");
  ASSERT_EQ(store.setAdItemArray(std::vector<std::shared_ptr<YomiApiAdItem>>{item, item}), 0);
  auto items = YomiApi::getAdItemArray();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[1]->title, "广告");
  EXPECT_EQ((*items)[1]->target->toString(), "https://example.com/x");
  // The keys as the messenger reads them.
  auto bytes = kit::Pasteboard::withNameIfExists(YomiApiDatastore::kAdItemsBoard)
                   ->dataForType(YomiApiDatastore::kAdItemsBoard);
  ASSERT_TRUE(bytes);
  // A YomiDataArray keeps each element as separate archive bytes under "array". An item uses the
  // short keys desc and imgdata, stores its URL under NS.relative and writes version 1.
  Value rawList = rawUnarchive(*bytes);
  EXPECT_EQ(rawList["$classname"].toString(), "YomiDataArray");
  const Value::Array* elements = rawList["array"].array();
  ASSERT_TRUE(elements && elements->size() == 2 && elements->front().isData());
  Value entry = rawUnarchive(*elements->front().data());
  EXPECT_EQ(entry["$classname"].toString(), "YomiApiAdItem");
  EXPECT_EQ(entry["version"], Value(1));
  EXPECT_EQ(entry["title"].toString(), "广告");
  EXPECT_EQ(entry["desc"].toString(), "d");
  EXPECT_EQ(entry["imgdata"], Value(Data{1}));
  EXPECT_EQ(entry["target"]["NS.relative"].toString(), "https://example.com/x");

  // The messenger writes an item of a version this program does not know.
  YomiDataArray list;
  list.dataArray.push_back(forgedArchive("YomiApiAdItem", {{"version", Value(2)}, {"title", Value("x")}}));
  writeBoard(YomiApiDatastore::kAdItemsBoard,
             kit::KeyedArchiver::archiveRootObject(Value(std::make_shared<YomiDataArray>(list))));
  items = store.getAdItemArray();
  ASSERT_EQ(items->size(), 1u);
  // The unknown-version item still counts as one element, but none of its fields are read, so its
  // title stays unset.
  EXPECT_FALSE((*items)[0]->title);
}

TEST_F(YomiStoreTest, MetadataOfVersionZeroAndItsDescription) {
  // Classes must be registered before unarchiving to a class. A version-0 record keeps ApiVersion
  // 0, but its scheme is not read.
  YomiApiRegisterArchiveClasses();
  auto old = kit::KeyedUnarchiver::unarchiveRootObject(
                 forgedArchive("YomiPluginMetadata", {{"ApiVersion", Value(0)}, {"scheme", Value("s")}}))
                 .objectAs<YomiPluginMetadata>();
  ASSERT_TRUE(old);
  EXPECT_EQ(old->ApiVersion, 0);
  EXPECT_FALSE(old->scheme);

  auto r = record("b", "s");
  r->iconFiles = YomiPluginMetadata::IconFiles{{"Icon.png", Data(2048, 0)}};
  // description() opens with the 14-character version line and ends with each icon's name and byte
  // count, then a closing brace; 2048 zero bytes print as iconsize: 2048.
  std::string d = r->description();
  EXPECT_EQ(d.substr(0, 14), "ApiVersion: 1\n");
  const std::string tail = "\niconname: Icon.png\niconsize: 2048\n}";
  // Without this check, a shorter description would put the start position past the end, and
  // substr would throw out_of_range.
  ASSERT_GT(d.size(), tail.size());
  EXPECT_EQ(d.substr(d.size() - tail.size()), tail);
}

// On a one-element list, index 1 is past the end and -1 is refused, while 0 is in range. A null
// value is refused even at index 0.
TEST_F(YomiStoreTest, ListOperationsRefuseIndexesOutsideTheList) {
  YomiDataArray list(Value::Array{Value(std::make_shared<YomiApiAdItem>())});
  EXPECT_FALSE(list.replaceObjectAtIndexWithObject(1, Value(std::make_shared<YomiApiAdItem>())));
  EXPECT_TRUE(list.replaceObjectAtIndexWithObject(0, Value(std::make_shared<YomiApiAdItem>())));
  EXPECT_FALSE(list.replaceObjectAtIndexWithObject(0, Value()));
  EXPECT_FALSE(list.removeObjectAtIndex(-1));
  EXPECT_FALSE(list.removeObjectAtIndex(1));

  auto board = YomiPasteboardMgr::instance().getArrayPasteboardByName("test.list.ops");
  board->clear();
  EXPECT_FALSE(board->removeObjectAtIndex(0));  // no data
  board->addObject(Value("a"));
  board->addObject(Value("b"));
  EXPECT_FALSE(board->removeObjectAtIndex(2));
  // This replace's result is not checked; the list compared next shows that index 5 changed
  // nothing.
  board->replaceObjectAtIndexWithObject(5, Value("z"));
  EXPECT_EQ(*board->objectArray(), (Value::Array{Value("a"), Value("b")}));
  EXPECT_TRUE(board->removeObjectAtIndex(0));
  EXPECT_EQ(*board->objectArray(), (Value::Array{Value("b")}));

  // An element that does not unarchive reads as a null marker; the others still read.
  YomiDataArray mixed(Value::Array{Value("x")});
  // dataArray holds archive bytes, one entry per element, so raw Data that is no archive can be
  // placed ahead of "x".
  mixed.dataArray.insert(mixed.dataArray.begin(), Data{1, 2, 3});
  EXPECT_EQ(mixed.objectArray(), (Value::Array{Value(), Value("x")}));
}

// Each case writes one bad board, checks that none of the three reads yields anything, then
// removes the board so the next case starts with every board absent. The cases supply bytes that
// fail to parse, no bytes, a valid archive of the wrong root type, an unknown class, and a binary
// plist that is no keyed archive. The last two are a file_data of exactly kMaxItemBytes, so the
// archive around it is larger, and a registration board holding an item instead of a list.
TEST_F(YomiStoreTest, BadlyWrittenBoardsReadAsEmpty) {
  const std::string message = YomiApiDatastore::kMessageBoard;
  const std::string large = YomiApiDatastore::kLargeDataBoard;
  const std::string reg = YomiApiDatastore::kRegisterBoard;
  Data garbage = {0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xff, 0x00, 0x13};
  struct Case {
    const char* name;
    std::string board;
    Data bytes;
  } cases[] = {
      {"garbage message", message, garbage},
      {"empty message", message, Data{}},
      {"message board holding a dictionary", message,
       kit::KeyedArchiver::archiveRootObject(Value(Value::Dictionary{{"type", Value(5)}}))},
      {"unknown class as message", message, forgedArchive("NSKeyedArchiverEvil", {{"type", Value(5)}})},
      {"large data that is a list", large, kit::KeyedArchiver::archiveRootObject(Value(Value::Array{Value(1)}))},
      {"large data not an archive", large, *kit::Plist::writeBinary(Value(Value::Dictionary{{"a", Value(1)}}))},
      {"large data over the bound", large,
       kit::KeyedArchiver::archiveRootObject(
           Value(Value::Dictionary{{"file_data", Value(Data(YomiPasteboard::kMaxItemBytes, 1))}}))},
      {"registration list of another class", reg, forgedArchive("YomiApiAdItem", {{"version", Value(1)}})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBoard(c.board, c.bytes);
    EXPECT_FALSE(store.getApiMessage());
    EXPECT_FALSE(store.getApiLargeData());
    EXPECT_FALSE(YomiPasteboardMgr::instance().getArrayPasteboardByName(reg)->objectArray());
    kit::Pasteboard::removeWithName(c.board);
  }
  // Registering over a list that does not read starts a new list.
  writeBoard(reg, garbage);
  YomiApi::registerPluginWithId(kProgramScheme);
  EXPECT_EQ(YomiMessengerDouble().registrations().size(), 1u);
}

}  // namespace
}  // namespace yomi_test
