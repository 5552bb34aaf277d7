// Helpers for tests that use the photo library: photos made on the fly, waiting for the
// library's completions, listing groups.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/PhotoLibraryStore.h"

namespace photo_test {

inline void grantPhotoAccess() {
  kit::Permission::reset();
  kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary, kit::AuthorizationStatus::Authorized);
}

// A JPEG whose left half is red and right half blue, tagged with `orientation`.
inline kit::Data jpegPhoto(int width, int height,
                           kit::ImageOrientation orientation = kit::ImageOrientation::Up) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      bool left = x < width / 2;
      p[0] = left ? 230 : 20;
      p[1] = 20;
      p[2] = left ? 20 : 230;
      p[3] = 255;
    }
  auto image = kit::Image::fromRGBA(std::move(rgba), width, height, 1.0, orientation);
  return kit::encodeJPEG(image, 0.9);
}

// Waits until the library's thread has finished what it was given (so the change
// notices of finished writes and deletes are posted) and runs the main loop dry.
inline void settleLibrary() {
  auto done = std::make_shared<std::atomic<bool>>(false);
  kit::runOnPhotoLibraryThread([done] { *done = true; });
  kit::RunLoop::main().runUntil([done] { return done->load(); });
  kit::RunLoop::main().runUntilIdle();
}

struct WriteResult {
  std::string url;
  std::optional<kit::PhotoError> error;
};

inline WriteResult writeData(kit::PhotoLibrary& library, kit::Data bytes,
                             std::optional<kit::ImageOrientation> orientation = std::nullopt) {
  std::optional<WriteResult> result;
  library.writeImageDataToSavedPhotosAlbum(
      std::move(bytes), orientation,
      [&](const std::string& url, const std::optional<kit::PhotoError>& error) {
        result = WriteResult{url, error};
      });
  EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return result.has_value(); }));
  settleLibrary();
  return result.value_or(WriteResult{});
}

inline std::optional<kit::PhotoError> deleteAsset(kit::PhotoLibrary& library,
                                                  const std::shared_ptr<kit::PhotoAsset>& asset) {
  bool done = false;
  std::optional<kit::PhotoError> result;
  library.deleteAsset(asset, [&](const std::optional<kit::PhotoError>& error) {
    result = error;
    done = true;
  });
  EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return done; }));
  settleLibrary();
  return result;
}

// Groups of an enumeration that completes on the calling thread (access answered).
inline std::vector<std::shared_ptr<kit::PhotoGroup>> groupsOf(kit::PhotoLibrary& library,
                                                              uint32_t types = kit::kPhotoGroupAll) {
  std::vector<std::shared_ptr<kit::PhotoGroup>> groups;
  int ends = 0;
  library.enumerateGroupsWithTypes(
      types,
      [&](const std::shared_ptr<kit::PhotoGroup>& group, bool*) {
        if (group) groups.push_back(group);
        else ++ends;
      },
      [&](const kit::PhotoError& error) { ADD_FAILURE() << "enumeration failed: " << error.code; });
  EXPECT_EQ(ends, 1);
  return groups;
}

inline std::shared_ptr<kit::PhotoGroup> groupNamed(kit::PhotoLibrary& library, const std::string& name) {
  for (auto& g : groupsOf(library))
    if (g->name() == name) return g;
  return nullptr;
}

// A file put into an album folder from outside the program.
inline void dropIn(kit::PhotoStore& store, const std::string& folder, const std::string& name,
                   const kit::Data& bytes, double modificationTime = 0) {
  if (auto* memory = store.memoryFiles()) {
    memory->putFile(folder, name, bytes, modificationTime);
    return;
  }
  std::string dir = kit::joinPath(kit::Paths::photos(), folder);
  ASSERT_TRUE(kit::makeDirectories(dir));
  ASSERT_TRUE(kit::writeFileAtomic(kit::joinPath(dir, name), bytes));
}

}  // namespace photo_test
