// Pictures by web address, for lists that show pictures the backend names. An address
// is answered from a memory cache, then from a disk cache in the program home's
// "Caches/images" folder (one file per address, named by the SHA-1 of the address,
// never by the address itself), else loaded with the HTTP client and decoded. Each load
// has one delegate; a delegate can cancel all of its loads. Callbacks run on the main
// loop; a cancelled load reports nothing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/media/Image.h"

namespace kit {

class HttpTask;

class RemoteImageLoaderDelegate {
 public:
  virtual ~RemoteImageLoaderDelegate() = default;
  virtual void imageLoaderDidLoad(const std::string& address, const Image& image) = 0;
  virtual void imageLoaderDidFail(const std::string& address) = 0;
};

class RemoteImageLoader {
 public:
  // Pictures larger than this are refused.
  static constexpr int64_t kMaxBytes = 8 << 20;
  // Pictures kept in memory (oldest dropped first).
  static constexpr size_t kMemoryEntries = 64;

  static RemoteImageLoader& shared();

  // The picture when the memory or the disk cache has it (the disk moves it to memory).
  std::optional<Image> cachedImage(const std::string& address);
  // Starts a load for `delegate` (not owned: cancel before it goes).
  void load(const std::string& address, RemoteImageLoaderDelegate* delegate);
  // Cancels every load of `delegate`; none of them reports afterwards.
  void cancelLoads(RemoteImageLoaderDelegate* delegate);
  size_t loadCount(RemoteImageLoaderDelegate* delegate) const;

  static std::string diskFolder();
  // The disk file of an address.
  static std::string diskPath(const std::string& address);
  // Forgets the memory cache and cancels every load (tests).
  void resetForTesting();

 private:
  RemoteImageLoader() = default;
  struct Load {
    uint64_t id;
    std::string address;
    RemoteImageLoaderDelegate* delegate;
    std::shared_ptr<HttpTask> task;
  };
  void remember(const std::string& address, const Image& image);
  void finish(uint64_t id, const std::optional<Image>& image, const Data& bytes);

  std::map<std::string, Image> memory_;
  std::vector<std::string> memoryOrder_;
  std::vector<Load> loads_;
  uint64_t nextId_ = 1;
};

}  // namespace kit
