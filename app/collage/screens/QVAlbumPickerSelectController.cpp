/*
 * Album list for the picker's add mode. In place of the base class's top button it adds a back
 * button, which pops this list and then asks the picker, held weakly, to go back to its parent
 * with a picture of the screen.
 */
#include "app/collage/screens/QVAlbumPickerSelectController.h"

#include "app/collage/screens/ThumbsViewSelectController.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NavigationController.h"

QVAlbumPickerSelectController::QVAlbumPickerSelectController(std::shared_ptr<QVPhotoDataDelegate> dataSource,
                                                             const std::shared_ptr<ThumbsViewSelectController>& picker,
                                                             double offsetY)
    : QVAlbumPickerController(std::move(dataSource), picker, offsetY), picker_(picker) {}

void QVAlbumPickerSelectController::createTopButton() {
  backButton_ = std::make_shared<QVLabelButton>();
  backButton_->setLabelText(kit::Bundle::localizedString("返回"));
  backButton_->setLeftCenter({10, 27});
  backButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { leftButtontab(); },
                         kit::ControlEventTouchUpInside);
  topBar()->addSubview(backButton_);
}

void QVAlbumPickerSelectController::leftButtontab() {
  // Taken before the pop, so the picture shows the list as it was on screen; backToParent uses it
  // for its transition.
  kit::Image picture = ThumbsViewSelectController::keyWindowPicture();
  // Keeps this controller alive through the pop, which may drop the navigation controller's
  // reference.
  auto keep = shared_from_this();
  if (auto* navigation = navigationController(); navigation && navigation->topViewController() == this)
    navigation->popViewControllerAnimated(false);
  // The picker may already be gone; in that case only the list closes.
  if (auto picker = picker_.lock()) picker->backToParent(picture);
}
