/*
 * Handles leaving the collage editor: saving the rendered result, flipping and popping the page,
 * and the save-failure tip. saveCollage asks the factory for the style's image and hands it to the
 * album, reporting through done only while owner lives. flipAndPop chains two main-loop delays
 * around a flip transition. showFailure replaces the held tip, while tipsWillRemove and the
 * destructor keep the tip's delegate link from outliving this object.
 */
#include "app/collage/screens/CollageEditorExit.h"

#include "app/album/AlbumModeDelegate.h"
#include "app/base/QVPhotoDataDelegate.h"
#include "app/collage/PuzzleModelFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr double kCloseDelay = 0.01;
constexpr double kFlipDuration = 0.75;
constexpr double kPopDelay = 0.35;

}  // namespace

// The tip holds this object as its delegate, so the link is cut before destruction.
CollageEditorExit::~CollageEditorExit() {
  if (failureTips_) failureTips_->setDelegate(nullptr);
}

void CollageEditorExit::saveCollage(PuzzleModelFactory& factory, int styleIndex,
                                    std::shared_ptr<QVPhotoDataDelegate> album, std::weak_ptr<AlbumModeDelegate> viewer,
                                    std::weak_ptr<const void> owner, std::function<void(int)> done) {
  factory.getSaveImageWithCallback(
      styleIndex, [album = std::move(album), viewer = std::move(viewer), owner, done = std::move(done)](
                      const PuzzleFactoryError&, const kit::Image& image) {
        // A closed editor gets no callback at all.
        if (owner.expired()) return;
        // done receives 0 when rendering gave no image, -1 when there is no album, and otherwise
        // the album's own result.
        if (image.isEmpty()) {
          done(0);
          return;
        }
        if (!album) {
          done(-1);
          return;
        }
        if (auto parent = viewer.lock()) parent->changeAlbumMode(3);
        // The album answers on the main thread.
        album->saveImageBlock(image, [owner, done](int result) {
          // The editor may close while the album saves, so owner is checked again.
          if (!owner.expired()) done(result);
        });
      });
}

void CollageEditorExit::flipAndPop(const std::weak_ptr<kit::ViewController>& page, const void* token) {
  // After 0.01 s a live page inside a navigation stack flips its navigation view for 0.75 s. 0.35
  // s into the flip it is popped without animation, but only if it is still on top.
  kit::RunLoop::main().after(
      kCloseDelay,
      [page, token] {
        auto shown = page.lock();
        if (!shown) return;
        kit::NavigationController* navigation = shown->navigationController();
        if (!navigation) return;
        kit::ViewAnimation::transitionWithView(navigation->view(), kFlipDuration,
                                               kit::ViewAnimationOptionTransitionFlipFromLeft, [] {});
        kit::RunLoop::main().after(
            kPopDelay,
            [page] {
              auto shown = page.lock();
              if (!shown) return;
              if (auto* nav = shown->navigationController(); nav && nav->topViewController() == shown.get())
                nav->popViewControllerAnimated(false);
            },
            token);
      },
      token);
}

void CollageEditorExit::showFailure(kit::View& host, kit::Point center) {
  // Any tip already shown is cleared before a new one replaces it.
  if (failureTips_) failureTips_->clearTips();
  failureTips_ = std::make_shared<QVTips>();
  failureTips_->initWithTypeAndOffset(-1, {0, 0});
  failureTips_->setDescription(kit::Bundle::localizedString("保存失败"));
  failureTips_->setCenter(center);
  failureTips_->setDelegate(this);
  host.addSubview(failureTips_);
}

void CollageEditorExit::tipsWillRemove(QVTips& tips) {
  // Only the current tip drops the reference, so an older tip's removal leaves a newer one held.
  if (failureTips_.get() == &tips) failureTips_.reset();
}
