// A button whose state images are skin image names. The normal image is loaded at
// once; the pressed and disabled images only from the first touch-down (or, for the
// disabled one, when the button is disabled), so a screen of buttons loads only what it
// shows. A skin change reloads every loaded state.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/frame/QVSkinFactory.h"
#include "platform/ui/Button.h"

class QVButton : public kit::Button, public QVSkinClient {
 public:
  // Which states updateButtonState reloads.
  enum StateFlag : unsigned { kNormalFlag = 1, kHighlightFlag = 2, kDisableFlag = 4 };

  explicit QVButton(const kit::Rect& frame = {});

  // A new button: a given normal name is applied at once, highlight and disable names
  // are only stored.
  static std::shared_ptr<QVButton> buttonWithFrame(const kit::Rect& frame,
                                                   const std::optional<std::string>& normal,
                                                   const std::optional<std::string>& highlight,
                                                   const std::optional<std::string>& disable);

  // State 0 normal, 1 highlight, 2 disabled; other states are ignored.
  void setImageName(const std::string& name, int state);
  void updateButtonState(unsigned flags);
  // The first touch-down loads the pressed and disabled images.
  void touchDown();
  void setEnabled(bool enabled) override;
  void updateSkin() override;

  bool otherStateLoaded() const { return otherStateLoaded_; }
  const std::optional<std::string>& normalName() const { return normalName_; }
  const std::optional<std::string>& highlightName() const { return highlightName_; }
  const std::optional<std::string>& disableName() const { return disableName_; }

 private:
  void initview();

  bool otherStateLoaded_ = false;
  std::optional<std::string> normalName_, highlightName_, disableName_;
};
