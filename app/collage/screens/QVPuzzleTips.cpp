#include "app/collage/screens/QVPuzzleTips.h"

#include "app/collage/QVCollageManager.h"
#include "platform/foundation/Bundle.h"

std::string QVPuzzleTips::textOfType(int type) {
  switch (type) {
    case kSinglePhoto: return kit::Bundle::localizedString("单张也可以拼图哦，亲！");
    case kBadAspect: return kit::Bundle::localizedString("照片比例超出限制");
    case kTooMany: {
      // The count goes in by hand: the translated text is not trusted as a format.
      std::string text = kit::Bundle::localizedString("最多选择%d张图片");
      const size_t at = text.find("%d");
      if (at != std::string::npos)
        text.replace(at, 2, std::to_string(QVCollageManager::defaultManager().getMaxPhotoCount()));
      return text;
    }
    default: return {};
  }
}

void QVPuzzleTips::doinit(int type) {
  auto& center = kit::NotificationCenter::defaultCenter();
  // The tip shown before clears itself; this one listens only from now on.
  center.post(kNotifyPuzzleTips);
  std::weak_ptr<kit::View> weak = weak_from_this();
  observation_ = center.observe(kNotifyPuzzleTips, [weak](const kit::Notification&) {
    // Held for the call: clearing may drop the superview's reference.
    if (auto tip = std::static_pointer_cast<QVPuzzleTips>(weak.lock())) tip->clearTips();
  });
  setImage("common_tips.png");
  const std::string text = textOfType(type);
  if (!text.empty()) setDescription(text);
}
