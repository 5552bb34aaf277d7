/*
 * Keeps the photo library's model in memory, loading it lazily from the JSON index and reconciling
 * it with the folder listings of a PhotoFiles storage. The model is a list of albums, one per
 * folder, each holding shared asset records with persistent ids, plus byID_ for lookups by id.
 * Public methods take mutex_ and call loadLocked first, while the *Locked methods expect the lock
 * to be held already. Loading validates every index field, keeps the saved-photos album first,
 * indexes the records, then rescans; any change is written back through saveLocked. Derived and
 * screen images are cached in byte-budgeted LRUs, with derived images also on disk, and every
 * cache entry of a photo is dropped when the photo disappears.
 */
#include "platform/media/PhotoLibraryStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/media/ImageCodec.h"

namespace kit {

namespace {

using json = nlohmann::json;

// Derived images kept in memory (thumbnails of a few screens of a grid).
constexpr size_t kMemoryCacheBytes = size_t(24) << 20;
// Screen-sized images kept in memory: three of 960 x 720, enough for a viewer turning
// back to the page it just left; every image kept here also keeps its drawing surface.
constexpr size_t kScreenCacheBytes = size_t(960 * 720 * 4) * 3;
// Written as "version" into every index that saveLocked produces.
constexpr int kIndexVersion = 1;
// dropCachesLocked clears only the keys of these kinds, so a derived kind not listed here keeps
// its cache entries after its photo is gone.
const char* const kDerivedKinds[] = {"square", "aspect"};
// Bounds of trusted index numbers: a pixel side, and the counter of the program's
// file names (IMG_0001 ...), far from overflowing.
constexpr int kMaxSide = 1 << 20;
// Range of nextNumber_ as read from the index: 1 to 1 << 30.
constexpr int kMaxPhotoNumber = 1 << 30;

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string extensionOf(const std::string& name) {
  auto dot = name.rfind('.');
  // The text after the last dot, lowercased: "a.B.JPG" gives "jpg", and "README" gives "".
  return dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
}

bool isImageName(const std::string& name) {
  auto ext = extensionOf(name);
  // Only these extensions count as photos. Rescans ignore other files, and the load drops index
  // entries naming them.
  return ext == "jpg" || ext == "jpeg" || ext == "png";
}

uint32_t typeForFolder(const std::string& folder) {
  if (folder == kSavedPhotosFolder) return kPhotoGroupSavedPhotos;
  if (folder == kPhotoStreamFolder) return kPhotoGroupPhotoStream;
  // An album's type always comes from its folder name, never from the index's "type" field.
  return kPhotoGroupAlbum;
}

std::optional<PhotoError> error(int code, std::string message) {
  return PhotoError{code, std::move(message)};
}

// Index fields of the expected kind; anything else (a hand-edited or damaged index)
// reads as absent.
std::string textField(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int intField(const json& object, const char* key, int fallback, int low, int high) {
  auto it = object.find(key);
  // Floats, strings and missing keys give the fallback.
  if (it == object.end() || !it->is_number_integer()) return fallback;
  if (it->is_number_unsigned())
    return it->get<uint64_t>() <= uint64_t(high) ? int(it->get<uint64_t>()) : fallback;
  int64_t v = it->get<int64_t>();
  // Example: an orientation of -3 is outside 0 to 7 and reads as the fallback -1.
  return v >= low && v <= high ? int(v) : fallback;
}

// A file or folder name: kept in the index by nameAsText (names are bytes, the index is
// UTF-8); an escape that does not read back gives an empty name, which no check passes.
std::string nameField(const json& object, const char* key) {
  return nameFromText(textField(object, key)).value_or(std::string());
}

bool boolField(const json& object, const char* key) {
  auto it = object.find(key);
  // Only a real JSON true counts; the string "true" or the number 1 reads as false.
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// ---------------------------------------------------------------- ids and the thread

std::string newPhotoPersistentID() {
  static std::mutex mutex;
  // One generator, seeded once, serves every thread; the mutex serializes the two draws.
  static std::mt19937_64 rng{std::random_device{}()};
  uint64_t a, b;
  {
    std::lock_guard lock(mutex);
    a = rng();
    b = rng();
  }
  char text[40];
  // Formats 128 random bits as uppercase hex in groups of 8-4-4-4-12: 36 characters, the exact
  // shape isPhotoPersistentID accepts.
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(a >> 32),
                unsigned((a >> 16) & 0xFFFF), unsigned(a & 0xFFFF), unsigned(b >> 48),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return text;
}

bool isPhotoPersistentID(const std::string& text) {
  // Only this exact shape passes: dashes at positions 8, 13, 18 and 23, and uppercase hex digits
  // elsewhere. Lowercase ids are rejected.
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

namespace {
SerialQueue& photoLibraryQueue() {
  // Never destroyed: tasks may still be queued when the process ends.
  static SerialQueue* queue = new SerialQueue("photoLibrary");
  return *queue;
}
}  // namespace

// The queue is serial, so tasks run one at a time, in the order they were queued.
void runOnPhotoLibraryThread(std::function<void()> task) { photoLibraryQueue().async(std::move(task)); }

bool isPhotoLibraryThread() { return photoLibraryQueue().isCurrent(); }

// ---------------------------------------------------------------- store

PhotoStore::PhotoStore(std::shared_ptr<PhotoFiles> files)
    : files_(std::move(files)), derived_(kMemoryCacheBytes), screens_(kScreenCacheBytes) {}

std::shared_ptr<PhotoStore> PhotoStore::atFolder(const std::string& root) {
  return std::make_shared<PhotoStore>(std::make_shared<DiskPhotoFiles>(root));
}

std::shared_ptr<PhotoStore> PhotoStore::inMemory() {
  return std::make_shared<PhotoStore>(std::make_shared<MemoryPhotoFiles>());
}

MemoryPhotoFiles* PhotoStore::memoryFiles() { return dynamic_cast<MemoryPhotoFiles*>(files_.get()); }

void PhotoStore::loadLocked() {
  // Set before any work, so the store loads at most once, even when the index turns out to be
  // unreadable.
  if (loaded_) return;
  loaded_ = true;
  files_->removeStaleTemporaries();
  bool indexRead = false;
  if (auto bytes = files_->readIndex()) {
    // The parse does not throw; malformed text becomes a discarded value.
    json doc = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("albums") ||
        !doc["albums"].is_array()) {
      KIT_LOGE("photo library: the index is unreadable; it is kept aside and the folders are read again");
      // indexRead stays false, so a fresh index is written at the end of the load.
      files_->setIndexAside();
    } else {
      std::unordered_set<std::string> folders, ids;
      for (auto& a : doc["albums"]) {
        if (!a.is_object()) continue;
        std::string folder = nameField(a, "folder"), id = textField(a, "id");
        // The folder and id sets are shared across albums, so a repeated folder or id skips the
        // later entry. Because ids is also filled by assets, an asset reusing an album's id is
        // skipped too.
        if (!isBareName(folder) || folder[0] == '.' || !isPhotoPersistentID(id) ||
            !folders.insert(folder).second || !ids.insert(id).second)
          continue;
        Album album{id, folder, typeForFolder(folder), {}};
        if (a.contains("assets") && a["assets"].is_array()) {
          for (auto& p : a["assets"]) {
            if (!p.is_object()) continue;
            auto record = std::make_shared<PhotoAssetRecord>();
            record->id = textField(p, "id");
            record->file = nameField(p, "file");
            // A skipped asset leaves its file untouched; the rescan below adopts that file with a
            // new id.
            if (!isPhotoPersistentID(record->id) || !isBareName(record->file) ||
                !isImageName(record->file) || !ids.insert(record->id).second)
              continue;
            record->own = boolField(p, "own");
            record->pending = boolField(p, "pending");
            // -1 means the orientation is unknown until learnFacts reads it from the file.
            record->orientation = intField(p, "orientation", -1, 0, 7);
            record->width = intField(p, "width", 0, 0, kMaxSide);
            record->height = intField(p, "height", 0, 0, kMaxSide);
            // When one side is zero, both are cleared, so a half-known size counts as unknown.
            if (record->width == 0 || record->height == 0) record->width = record->height = 0;
            album.assets.push_back(record);
          }
        }
        albums_.push_back(std::move(album));
      }
      // A missing or out-of-range counter restarts at 1; addPhoto skips names that are already
      // taken anyway.
      nextNumber_ = intField(doc, "nextNumber", 1, 1, kMaxPhotoNumber);
      indexRead = true;
    }
  }
  // The saved-photos album exists and stands first before any records are indexed.
  savedPhotosLocked();
  for (auto& album : albums_)
    for (auto& record : album.assets) byID_[record->id] = AssetRef{record, album.folder};
  // Files changed while nothing was running are taken in before anyone lists them. A
  // library without a readable index gets one now, so that even an empty saved-photos
  // album keeps its id across restarts.
  if (rescanLocked() || !indexRead) saveLocked();
}

PhotoStore::Album& PhotoStore::savedPhotosLocked() {
  auto it = std::find_if(albums_.begin(), albums_.end(),
                         [](const Album& a) { return a.folder == kSavedPhotosFolder; });
  if (it == albums_.end()) {
    albums_.insert(albums_.begin(),
                   Album{newPhotoPersistentID(), kSavedPhotosFolder, kPhotoGroupSavedPhotos, {}});
  } else if (it != albums_.begin()) {
    // Rotation moves only that album to the front and keeps the others in order: [A, B, Saved, C]
    // becomes [Saved, A, B, C].
    std::rotate(albums_.begin(), it, it + 1);
  }
  return albums_.front();
}

bool PhotoStore::saveLocked() {
  // Clearing the recorded stamps makes the next rescan relist every folder.
  listedStamps_.clear();
  json albums = json::array();
  for (auto& album : albums_) {
    json assets = json::array();
    for (auto& r : album.assets) {
      // "own" is always written. The other fields are written only when set, so absent ones read
      // back as defaults through boolField and intField.
      json p = {{"id", r->id}, {"file", nameAsText(r->file)}, {"own", r->own}};
      if (r->pending) p["pending"] = true;
      if (r->orientation >= 0) p["orientation"] = r->orientation;
      if (r->width > 0 && r->height > 0) {
        p["width"] = r->width;
        p["height"] = r->height;
      }
      assets.push_back(std::move(p));
    }
    albums.push_back({{"id", album.id}, {"folder", nameAsText(album.folder)}, {"type", album.type},
                      {"assets", std::move(assets)}});
  }
  json doc = {{"version", kIndexVersion}, {"nextNumber", nextNumber_}, {"albums", std::move(albums)}};
  // Names are escaped above; should any other text ever be not UTF-8, the index is
  // still written (with U+FFFD) rather than the program stopped.
  std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
  if (!files_->writeIndex(Data(text.begin(), text.end()))) {
    KIT_LOGE("photo library: cannot write the index");
    return false;
  }
  return true;
}

bool PhotoStore::rescan() {
  std::lock_guard lock(mutex_);
  if (!loaded_) {
    loadLocked();  // scans as it loads
    // The first call only loads. Loading already rescans and saves, and the call returns false
    // even when the load found changes.
    return false;
  }
  bool changed = rescanLocked();
  if (changed) saveLocked();
  return changed;
}

bool PhotoStore::rescanLocked() {
  bool changed = false;
  // The saved-photos folder is recreated on each rescan so that it shows up in the listing below.
  files_->ensureFolder(kSavedPhotosFolder);
  auto folders = files_->folders();
  std::unordered_set<std::string> present(folders.begin(), folders.end());

  // Albums whose folder is gone (the saved-photos album always stays).
  for (auto it = albums_.begin(); it != albums_.end();) {
    // The saved-photos album is kept even when its folder cannot be listed.
    if (it->type != kPhotoGroupSavedPhotos && !present.count(it->folder)) {
      for (auto& r : it->assets) {
        byID_.erase(r->id);
        dropCachesLocked(r->id);
      }
      it = albums_.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  for (auto& folder : folders) {
    if (std::none_of(albums_.begin(), albums_.end(),
                     [&](const Album& a) { return a.folder == folder; })) {
      // Each unknown folder becomes a new album with a fresh id, appended after the existing
      // albums.
      albums_.push_back(Album{newPhotoPersistentID(), folder, typeForFolder(folder), {}});
      changed = true;
    }
  }

  // A folder changed less than this long before its listing may change again within
  // the same tick of the file system's clock, so its stamp is not trusted.
  constexpr int64_t kRacyNanoseconds = 2000000000;
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  for (auto& album : albums_) {
    auto stamp = files_->folderStamp(album.folder);
    auto listed = listedStamps_.find(album.folder);
    // A folder whose stamp equals the stamp of its last trusted listing is not listed again. A
    // missing stamp always forces a listing.
    if (stamp && listed != listedStamps_.end() && listed->second == *stamp) continue;
    std::unordered_set<std::string> names;
    for (auto& name : files_->files(album.folder))
      if (isImageName(name)) names.insert(name);
    std::unordered_set<std::string> known;
    auto& list = album.assets;
    size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::shared_ptr<PhotoAssetRecord>& r) {
                                // A record survives only if its file is listed and it is the first
                                // record naming that file. A duplicate record for the same file is
                                // dropped together with its caches.
                                if (names.count(r->file) && known.insert(r->file).second) {
                                  // The write finished before a crash could note it.
                                  changed |= std::exchange(r->pending, false);
                                  return false;
                                }
                                byID_.erase(r->id);
                                dropCachesLocked(r->id);
                                return true;
                              }),
               list.end());
    changed |= list.size() != before;

    // New files join oldest first, as if they had been added when they were made.
    std::vector<std::pair<double, std::string>> added;
    for (auto& name : names)
      if (!known.count(name)) added.emplace_back(files_->modificationTime(album.folder, name), name);
    std::sort(added.begin(), added.end());
    for (auto& [mtime, name] : added) {
      auto record = std::make_shared<PhotoAssetRecord>();
      record->id = newPhotoPersistentID();
      record->file = name;
      list.push_back(record);
      byID_[record->id] = AssetRef{record, album.folder};
      changed = true;
    }
    // Example: with now at 100 s, a stamp of 99 s is not recorded, but a stamp of 97 s is, so the
    // next rescan skips that folder while its stamp stays unchanged.
    if (stamp && *stamp < now - kRacyNanoseconds) listedStamps_[album.folder] = *stamp;
  }
  return changed;
}

PhotoStore::Album* PhotoStore::albumLocked(const std::string& id) {
  for (auto& a : albums_)
    if (a.id == id) return &a;
  return nullptr;
}

std::vector<PhotoStore::GroupInfo> PhotoStore::groups() {
  std::lock_guard lock(mutex_);
  loadLocked();
  std::vector<GroupInfo> out;
  // displayableUtf8 turns folder names, which are bytes, into text that can be shown.
  for (auto& a : albums_) out.push_back(GroupInfo{a.id, displayableUtf8(a.folder), a.type});
  return out;
}

int PhotoStore::countOf(const std::string& groupID) {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto* album = albumLocked(groupID);
  // An unknown group counts 0.
  return album ? int(album->assets.size()) : 0;
}

std::vector<PhotoStore::AssetRef> PhotoStore::assetsOf(const std::string& groupID) {
  std::lock_guard lock(mutex_);
  loadLocked();
  std::vector<AssetRef> out;
  if (auto* album = albumLocked(groupID)) {
    out.reserve(album->assets.size());
    for (auto& r : album->assets) out.push_back(AssetRef{r, album->folder});
  }
  return out;
}

std::optional<PhotoStore::AssetRef> PhotoStore::assetForURL(const std::string& url) {
  static const std::string prefix = "qvphoto://asset?";
  if (url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  // Exactly "id=<persistent id>" and optionally "ext=jpg|png", each once; anything else
  // (a path, "..", other keys) finds nothing.
  std::optional<std::string> id, ext;
  size_t pos = prefix.size();
  while (pos <= url.size()) {
    size_t end = std::min(url.find('&', pos), url.size());
    std::string part = url.substr(pos, end - pos);
    size_t eq = part.find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::string key = part.substr(0, eq);
    std::optional<std::string>* slot = key == "id" ? &id : key == "ext" ? &ext : nullptr;
    // An unknown key, or a key seen twice, rejects the whole URL.
    if (!slot || *slot) return std::nullopt;
    *slot = part.substr(eq + 1);
    pos = end + 1;
  }
  if (!id || !isPhotoPersistentID(*id)) return std::nullopt;
  if (ext && *ext != "jpg" && *ext != "png") return std::nullopt;
  std::lock_guard lock(mutex_);
  loadLocked();
  auto it = byID_.find(*id);
  // The id must be known and its file must still be a regular file.
  if (it == byID_.end() || !files_->exists(it->second.folder, it->second.record->file))
    return std::nullopt;
  return it->second;
}

bool PhotoStore::contains(const std::string& assetID) {
  std::lock_guard lock(mutex_);
  loadLocked();
  return byID_.count(assetID) > 0;
}

std::optional<PhotoError> PhotoStore::addPhoto(const EncodedPhoto& photo, AssetRef* added) {
  std::lock_guard lock(mutex_);
  loadLocked();
  Album& saved = savedPhotosLocked();
  // Every type other than PNG is stored with a jpg name.
  const char* ext = photo.type == ImageFileType::PNG ? "png" : "jpg";
  // A name still in the index (its file removed from outside, not yet noticed) is taken
  // too: the next rescan would give the new photo that record's identity.
  std::unordered_set<std::string> indexed;
  for (auto& r : saved.assets) indexed.insert(r->file);
  std::string name;
  for (;; ++nextNumber_) {
    char text[32];
    std::snprintf(text, sizeof text, "IMG_%04d.%s", nextNumber_, ext);
    name = text;
    if (!indexed.count(name) && !files_->exists(saved.folder, name)) break;
  }
  ++nextNumber_;
  auto record = std::make_shared<PhotoAssetRecord>();
  record->id = newPhotoPersistentID();
  record->file = name;
  record->own = true;
  record->pending = true;
  record->orientation = int(photo.orientation);
  record->width = photo.width;
  record->height = photo.height;
  saved.assets.push_back(record);
  AssetRef ref{record, saved.folder};
  byID_[record->id] = ref;
  // The index names the file before it exists: a crash after the write can then never
  // leave the program's own photo looking like someone else's.
  saveLocked();
  if (!files_->write(saved.folder, name, photo.bytes)) {
    KIT_LOGE("photo library: cannot write %s", name.c_str());
    // Rollback: the record is removed, the counter steps back to the number just used, and the
    // index is rewritten so that it no longer names the file.
    saved.assets.pop_back();
    byID_.erase(record->id);
    --nextNumber_;
    saveLocked();
    return error(kPhotoErrorWriteFailed, "the photo could not be written");
  }
  record->pending = false;
  // The photo is on disk even when the index is not: a later start finds it pending
  // there, or (with no index at all) adopts it as not editable.
  saveLocked();
  if (added) *added = ref;
  return std::nullopt;
}

std::optional<PhotoError> PhotoStore::removePhoto(const std::string& assetID) {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto it = byID_.find(assetID);
  if (it == byID_.end()) return error(kPhotoErrorDataUnavailable, "the photo is no longer in the library");
  AssetRef ref = it->second;
  // Only records marked own can be deleted.
  if (!ref.record->own)
    return error(kPhotoErrorNotEditable, "only photos written by this program can be deleted");
  // The file is removed before any record is touched, so a failed removal changes nothing.
  if (!files_->remove(ref.folder, ref.record->file))
    return error(kPhotoErrorWriteFailed, "the photo could not be removed");
  for (auto& album : albums_) {
    auto& list = album.assets;
    // The record is removed from every album's list.
    list.erase(std::remove(list.begin(), list.end(), ref.record), list.end());
  }
  byID_.erase(it);
  dropCachesLocked(assetID);
  saveLocked();
  return std::nullopt;
}

std::optional<Data> PhotoStore::readBytes(const AssetRef& ref) {
  // A ref without a record reads as nothing.
  if (!ref.record) return std::nullopt;
  return files_->read(ref.folder, ref.record->file);
}

void PhotoStore::learnFacts(const AssetRef& ref, ImageOrientation* orientation, int* width,
                            int* height) {
  auto& r = *ref.record;
  {
    std::lock_guard lock(mutex_);
    // When orientation and width are already known, no file is read. Otherwise the file is read
    // and decoded outside the lock.
    if (r.orientation >= 0 && r.width > 0) {
      *orientation = ImageOrientation(r.orientation);
      *width = r.width;
      *height = r.height;
      return;
    }
  }
  auto bytes = readBytes(ref);
  int w = 0, h = 0;
  ImageOrientation o = ImageOrientation::Up;
  if (bytes) {
    imagePixelSize(*bytes, &w, &h);
    // Files without a readable JPEG orientation, PNGs included, count as Up.
    o = readJPEGOrientation(*bytes).value_or(ImageOrientation::Up);
  }
  std::lock_guard lock(mutex_);
  // Only unknown facts are filled in, so a value another caller stored meanwhile is kept. The
  // orientation is stored only when the file was read.
  if (r.orientation < 0 && bytes) r.orientation = int(o);
  if (r.width <= 0 && w > 0) {
    r.width = w;
    r.height = h;
  }
  *orientation = r.orientation >= 0 ? ImageOrientation(r.orientation) : o;
  *width = r.width;
  *height = r.height;
}

// ---------------------------------------------------------------- derived images

namespace {
// Four bytes per pixel: 960 x 720 gives 2764800 bytes.
size_t bytesOf(const Image& image) { return size_t(image.pixelWidth()) * image.pixelHeight() * 4; }
}  // namespace

Image PhotoStore::ImageLRU::find(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return {};
  // splice moves the hit to the back, the most recent end, without copying it.
  order_.splice(order_.end(), order_, it->second);
  return it->second->second;
}

void PhotoStore::ImageLRU::keep(const std::string& key, const Image& image) {
  // An existing key keeps its old image; the new one is not stored.
  if (index_.count(key)) return;
  order_.emplace_back(key, image);
  index_[key] = std::prev(order_.end());
  bytes_ += bytesOf(image);
  // The oldest entries go first until the total fits the budget, but the newest entry always
  // stays, even when it alone exceeds the budget.
  while (bytes_ > budget_ && order_.size() > 1) {
    auto& front = order_.front();
    bytes_ -= bytesOf(front.second);
    index_.erase(front.first);
    order_.pop_front();
  }
}

void PhotoStore::ImageLRU::erase(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return;
  bytes_ -= bytesOf(it->second->second);
  order_.erase(it->second);
  index_.erase(it);
}

void PhotoStore::dropCachesLocked(const std::string& assetID) {
  for (const char* kind : kDerivedKinds) {
    // These keys match those of derivedImage and cachedDerivedImage for the kinds listed in
    // kDerivedKinds.
    std::string key = assetID + "-" + kind;
    derived_.erase(key);
    files_->removeCache(key);
  }
  // Screen images are keyed by the bare asset id.
  screens_.erase(assetID);
}

Image PhotoStore::derivedImage(const AssetRef& ref, const std::string& kind,
                               const std::function<Image()>& make) {
  if (Image cached = cachedDerivedImage(ref, kind)) return cached;
  // Nothing is made for a photo whose file is gone.
  if (files_->modificationTime(ref.folder, ref.record->file) < 0) return {};  // the file is gone
  Image image = make();
  if (!image) return {};
  std::string key = ref.record->id + "-" + kind;
  {
    std::lock_guard lock(mutex_);
    ++made_;
    derived_.keep(key, image);
  }
  // The cache file is written off the reader's thread (the reader has its image).
  std::weak_ptr<PhotoStore> weak = weak_from_this();
  std::string id = ref.record->id;
  // The weak pointer keeps a queued write from holding the store alive, and contains() skips
  // photos removed in the meantime. The image is encoded as JPEG at quality 0.85.
  runOnPhotoLibraryThread([weak, key, id, image] {
    auto self = weak.lock();
    if (self && self->contains(id)) self->files_->writeCache(key, encodeJPEG(image, 0.85));
  });
  return image;
}

Image PhotoStore::cachedDerivedImage(const AssetRef& ref, const std::string& kind) {
  std::string key = ref.record->id + "-" + kind;
  {
    std::lock_guard lock(mutex_);
    if (Image hit = derived_.find(key)) return hit;
  }
  double made = files_->modificationTime(ref.folder, ref.record->file);
  if (made < 0) return {};  // the file is gone
  // The disk cache is used only if it is no older than the photo file, so a rewritten photo makes
  // its old thumbnails stale.
  auto cached = files_->readCache(key, made);
  Image image = cached ? decodeImage(*cached) : Image();
  if (image) {
    std::lock_guard lock(mutex_);
    derived_.keep(key, image);
  }
  return image;
}

Image PhotoStore::screenImage(const AssetRef& ref, const std::function<Image()>& make) {
  {
    std::lock_guard lock(mutex_);
    // Screen images are held in memory only; nothing is written to disk.
    if (Image hit = screens_.find(ref.record->id)) return hit;
  }
  Image image = make();
  if (image) {
    std::lock_guard lock(mutex_);
    screens_.keep(ref.record->id, image);
  }
  return image;
}

int PhotoStore::derivedImagesMade() const {
  std::lock_guard lock(mutex_);
  return made_;
}

// ---------------------------------------------------------------- libraries and access

void PhotoStore::addLibrary(const std::weak_ptr<PhotoLibrary>& library) {
  std::lock_guard lock(mutex_);
  // Expired entries are pruned on each add, so the list does not grow with dead libraries.
  std::erase_if(libraries_, [](const std::weak_ptr<PhotoLibrary>& w) { return w.expired(); });
  libraries_.push_back(library);
}

void PhotoStore::notifyChanged() {
  std::vector<std::weak_ptr<PhotoLibrary>> live;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(libraries_, [](const std::weak_ptr<PhotoLibrary>& w) { return w.expired(); });
    // The list is copied so that posting happens outside the lock. Each post runs on the main
    // queue and is skipped if its library has gone.
    live = libraries_;
  }
  for (auto& weak : live)
    MainQueue::async([weak] {
      if (auto library = weak.lock())
        NotificationCenter::defaultCenter().post(kPhotoLibraryChangedNotification, library.get());
    });
}

void PhotoStore::whenAccessDecided(std::function<void(bool)> then) {
  using K = Permission::Kind;
  auto status = Permission::status(K::PhotoLibrary);
  // A decided status runs the callback right away on the caller's thread. Otherwise it runs later
  // on the photo library thread, through accessAnswered.
  if (status != AuthorizationStatus::NotDetermined) {
    then(status == AuthorizationStatus::Authorized);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    waitingForAccess_.push_back(std::move(then));
    // One listener serves every waiting callback.
    if (!accessListener_) {
      std::weak_ptr<PhotoStore> weak = weak_from_this();
      accessListener_ = Permission::addListener(K::PhotoLibrary, [weak](AuthorizationStatus st) {
        if (auto self = weak.lock(); self && st != AuthorizationStatus::NotDetermined)
          self->accessAnswered(st == AuthorizationStatus::Authorized);
      });
    }
  }
  Permission::request(K::PhotoLibrary);
  // The answer may have come between the first look and the listener.
  status = Permission::status(K::PhotoLibrary);
  // accessAnswered may run both here and from the listener. The second run finds the waiting list
  // empty, so each callback runs only once.
  if (status != AuthorizationStatus::NotDetermined)
    accessAnswered(status == AuthorizationStatus::Authorized);
}

void PhotoStore::accessAnswered(bool granted) {
  std::vector<std::function<void(bool)>> waiting;
  uint64_t listener = 0;
  {
    std::lock_guard lock(mutex_);
    waiting.swap(waitingForAccess_);
    // The listener id is taken out under the lock, so only one caller removes it.
    std::swap(listener, accessListener_);
  }
  if (listener) Permission::removeListener(listener);
  // Callbacks run on the photo library queue, not on the thread that delivered the answer.
  for (auto& then : waiting) runOnPhotoLibraryThread([then, granted] { then(granted); });
}

void PhotoStore::failNext(Operation operation, int code) {
  std::lock_guard lock(mutex_);
  // One pending failure per operation; calling again replaces its code.
  failures_[operation] = code;
}

std::optional<PhotoError> PhotoStore::takeFailure(Operation operation) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  int code = it->second;
  // The failure is removed as it is taken, so it affects exactly one call.
  failures_.erase(it);
  return error(code, "the library failed (test)");
}

}  // namespace kit
