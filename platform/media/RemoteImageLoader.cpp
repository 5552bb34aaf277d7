/*
 * Answers an address from a bounded memory map, then from a SHA-1-named disk file, else through
 * HttpClient::fetch. Each started load stays in loads_ under a fresh id until finish removes it. A
 * download is decoded with the same pixel cap as disk reads, kept in memory and on disk, then
 * reported. Cancelling drops the entries first, so a late completion finds no id and reports
 * nothing.
 */
#include "platform/media/RemoteImageLoader.h"

#include <algorithm>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Log.h"
#include "platform/media/ImageCodec.h"

namespace kit {

RemoteImageLoader& RemoteImageLoader::shared() {
  static RemoteImageLoader loader;
  return loader;
}

std::string RemoteImageLoader::diskFolder() { return joinPath(joinPath(Paths::home(), "Caches"), "images"); }

std::string RemoteImageLoader::diskPath(const std::string& address) {
  return joinPath(diskFolder(), Crypto::sha1Hex(address));
}

// Eviction follows first insertion, not last use: replacing an address keeps its place, so with 64
// entries a 65th new address drops the one added first.
void RemoteImageLoader::remember(const std::string& address, const Image& image) {
  if (!memory_.count(address)) memoryOrder_.push_back(address);
  memory_[address] = image;
  while (memoryOrder_.size() > kMemoryEntries) {
    memory_.erase(memoryOrder_.front());
    memoryOrder_.erase(memoryOrder_.begin());
  }
}

std::optional<Image> RemoteImageLoader::cachedImage(const std::string& address) {
  if (auto it = memory_.find(address); it != memory_.end()) return it->second;
  // Disk reads share the download size cap; a file that does not decode counts as absent.
  auto bytes = readFile(diskPath(address), size_t(kMaxBytes));
  if (!bytes) return std::nullopt;
  Image image = decodeImage(*bytes, 1.0, nullptr, kMaxDownloadedImagePixels);
  if (image.isEmpty()) return std::nullopt;
  remember(address, image);
  return image;
}

void RemoteImageLoader::load(const std::string& address, RemoteImageLoaderDelegate* delegate) {
  const uint64_t id = nextId_++;
  HttpRequest request(address);
  request.maxBodySize = kMaxBytes;
  // The entry is listed before the fetch and gets its task once fetch returns it; the callback
  // finds it by id, not by position.
  loads_.push_back(Load{id, address, delegate, nullptr});
  auto task = HttpClient::fetch(std::move(request), [this, id](const HttpResult& result) {
    std::optional<Image> image;
    if (result.succeeded()) {
      Image decoded = decodeImage(result.body, 1.0, nullptr, kMaxDownloadedImagePixels);
      if (!decoded.isEmpty()) image = decoded;
    }
    finish(id, image, result.body);
  });
  for (auto& l : loads_)
    if (l.id == id) l.task = task;
}

void RemoteImageLoader::finish(uint64_t id, const std::optional<Image>& image, const Data& bytes) {
  auto it = std::find_if(loads_.begin(), loads_.end(), [&](const Load& l) { return l.id == id; });
  if (it == loads_.end()) return;  // cancelled
  // Copied and erased before the delegate runs, so a delegate that starts or cancels loads from
  // its callback no longer sees this one.
  Load load = *it;
  loads_.erase(it);
  if (!image) {
    load.delegate->imageLoaderDidFail(load.address);
    return;
  }
  remember(load.address, *image);
  makeDirectories(diskFolder());
  if (!writeFileAtomic(diskPath(load.address), bytes))
    KIT_LOGE("cannot keep a picture in %s", diskFolder().c_str());
  load.delegate->imageLoaderDidLoad(load.address, *image);
}

void RemoteImageLoader::cancelLoads(RemoteImageLoaderDelegate* delegate) {
  std::vector<Load> gone;
  for (auto it = loads_.begin(); it != loads_.end();) {
    if (it->delegate == delegate) {
      gone.push_back(*it);
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& l : gone)
    if (l.task) l.task->cancel();
}

size_t RemoteImageLoader::loadCount(RemoteImageLoaderDelegate* delegate) const {
  return size_t(std::count_if(loads_.begin(), loads_.end(), [&](const Load& l) { return l.delegate == delegate; }));
}

void RemoteImageLoader::resetForTesting() {
  for (auto& l : loads_)
    if (l.task) l.task->cancel();
  loads_.clear();
  memory_.clear();
  memoryOrder_.clear();
}

}  // namespace kit
