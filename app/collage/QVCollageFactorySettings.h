// The built-in collage catalogue and its file. The nine built-in styles are kept as
// tables; the first load of a program version copies them into Documents/
// CollagesConfig.plist, and later loads of the same version read that file (where a
// resource package may have changed the style orders and the resource style's names).
// A file of another version, or one that cannot be read, is rebuilt from the tables and
// the downloaded materials (Documents/DIY) go with it.
#pragma once

#include <string>

#include "platform/foundation/Color.h"
#include "platform/foundation/Value.h"

class QVCollageFactorySettings {
 public:
  // The style kinds of "ModeStyle".
  enum ModeStyle { kModeBase = 0, kModeFrame = 1, kModeResource = 2, kModeWaterfall = 3, kModeSegment = 4 };

  // The catalogue as loaded (and written back with the current version).
  static kit::Value getCollageGroupConfig();
  static bool flushCollageGroupConfig(const kit::Value& catalogue);
  static std::string collageGroupConfigPath();
  static bool userCollageGroupSettingsExist();

  // "COLLAGE_<id>".
  static std::string getKeyByID(int styleId);
  // The nine built-in style dictionaries keyed by getKeyByID, and a new header.
  static kit::Value generateCollageArray();
  static kit::Value generateCollages();
  // One row of each table as a style dictionary.
  static kit::Value generateBaseCollage(int row);
  static kit::Value generateSegMentCollage(int row);
  static kit::Value generateSpilteCollage(int row);
  static kit::Value generateDIYBaseCollage(int row);
  static kit::Value generateDIYResourceCollage(int row);

  static kit::Color getColor(int code);
};
