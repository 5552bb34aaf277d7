// What the album data tells the root controller. Every call arrives on the main thread.
// The root controller's interface extends this one.
#pragma once

class QVAlbumRootDelegate {
 public:
  virtual ~QVAlbumRootDelegate() = default;
  // The albums are listed (the first enumeration, or the first one after a failure).
  virtual void albumDataReady() = 0;
  // A re-enumeration found a different number of photos in the saved-photos album.
  virtual void ablumLibraryChanged() = 0;
  // The library cannot be read (no access, or it failed).
  virtual void albumFailure() = 0;
};
