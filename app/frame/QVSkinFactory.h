// The skin: the current skin mode (0 the default dark skin, 1 the pink skin), the image
// names, colours and label styles it selects, the "notifyUpdateSkin" broadcast that
// restyles every skinned object, and the full-screen geometry every screen lays out by.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/frame/QVSkinStyleSheet.h"
#include "platform/media/Image.h"
#include "platform/foundation/Geometry.h"

class QVImageView;

// Anything that restyles itself on a skin change. Registered from construction to
// destruction; the broadcast reaches it as notifyUpdateSkin(), which runs updateSkin().
class QVSkinClient {
 public:
  QVSkinClient();
  virtual ~QVSkinClient();
  QVSkinClient(const QVSkinClient&) = delete;
  QVSkinClient& operator=(const QVSkinClient&) = delete;

  virtual void notifyUpdateSkin() { updateSkin(); }
  // Re-applies the object's images, colours and label styles.
  virtual void updateSkin() {}
};

class QVSkinFactory {
 public:
  static constexpr const char* kNotifyUpdateSkin = "notifyUpdateSkin";

  // At launch: the mode from the setting "app_skinMode" (a value other than 0 or 1
  // reads as 0), the tables filled and the mode's row selected.
  static void initDefaultFactory();
  static int getCurrentSkinMode();
  // The skin button: asking for the current mode toggles to the other one and clears
  // rating trigger 3; asking for another mode switches to it and sets trigger 3. The
  // mode is stored and "notifyUpdateSkin" is posted.
  static void changeSkinMode(int mode);

  // "pink_" + name in mode 1, the name itself in mode 0.
  static std::string getResourceName(const std::string& name);
  // The cached bundle image of the skinned name / of the name as given.
  static kit::Image getResourceImage(const std::string& name);
  static kit::Image getResourceDefaultImage(const std::string& name);

  // Entry [mode][index] of the colour table; none outside 0..16.
  static std::optional<kit::Color> getColor(int index);
  // Entry [mode][index] of the label-style table, owned by the table; null outside 0..33.
  static const QVLabelStyleRecord* getLabelStyle(int index);

  static void registerUIFactory(QVSkinClient* object);
  static void unregisterUIFactory(QVSkinClient* object);

  // A new full-screen image view of the skinned "center_background.png".
  static std::shared_ptr<QVImageView> getBackgroundView();

  // The main screen's bounds, read on first use and kept for the process.
  static kit::Rect getFullScreenBound();
  static kit::Size getFullScreenSize();
  static double getFullScreenWidth();
  static double getFullScreenHeight();

  // Tests: mode 0 and the screen bounds read again on next use.
  static void resetForTesting();
};
