// The collage editor's way out: writing the finished collage into the saved-photos album
// (or saying that it was not written), and the flip back to the page below once the
// editor closes. Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>

#include "app/frame/QVTips.h"
#include "platform/foundation/Geometry.h"

namespace kit {
class View;
class ViewController;
}  // namespace kit
class AlbumModeDelegate;
class PuzzleModelFactory;
class QVPhotoDataDelegate;

class CollageEditorExit : public QVTipsDelegate {
 public:
  ~CollageEditorExit() override;

  // Renders the collage of `styleIndex` at its save size and writes it into `album`; the
  // viewer page is told to reload (type 3) as the write starts. `done` gets the album's
  // result (1: written), 0 when no picture came, -1 without an album. Nothing more
  // happens once `owner` (the editor, which owns the factory) is gone.
  static void saveCollage(PuzzleModelFactory& factory, int styleIndex, std::shared_ptr<QVPhotoDataDelegate> album,
                          std::weak_ptr<AlbumModeDelegate> viewer, std::weak_ptr<const void> owner,
                          std::function<void(int result)> done);
  // A moment later the root stack flips over and `page` leaves it, if it is still on
  // top; `token` cancels the wait (kit::RunLoop::cancelAll).
  static void flipAndPop(const std::weak_ptr<kit::ViewController>& page, const void* token);

  // The "保存失败" notice at `center` of `host`, in place of an earlier one.
  void showFailure(kit::View& host, kit::Point center);
  QVTips* failureTips() const { return failureTips_.get(); }
  void tipsWillRemove(QVTips& tips) override;

 private:
  std::shared_ptr<QVTips> failureTips_;
};
