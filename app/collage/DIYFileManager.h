// Where collage materials (cell frames, main frames, papers) live and how a bare file
// name becomes a path or an image. A downloaded file in Documents/DIY wins over the
// built-in one of the same name in the bundle's DIY folder; Documents/Temp is where a
// resource package is downloaded and unpacked. Every call looks at the disk again.
//
// Names are bare file names; anything else (a path, "..", an empty name) names nothing:
// lookups answer an empty image or an empty path for it.
#pragma once

#include <optional>
#include <string>

#include "platform/media/Image.h"

class DIYFileManager {
 public:
  // Documents/DIY (not created).
  static std::string LoadfilePathStatic();
  // Documents/DIY joined with the name (nothing created).
  static std::string LoadfilePath(const std::string& name);
  // Documents/Temp, created when missing, joined with the name (the folder for nothing).
  static std::string LoadTempfilePath(const std::optional<std::string>& name);
  // Documents/DIY, created when missing, joined with the name (the folder for nothing).
  static std::string LoadDIYfilePath(const std::optional<std::string>& name);

  // Downloaded first, then built in.
  static kit::Image getLoadBorderImageByName(const std::string& name);
  static kit::Image getLoadPaperImageByName(const std::string& name);
  static std::string getLoadImagePathByName(const std::string& name);

  // Built in only: the bundle's DIY folder joined with the name.
  static kit::Image getSysBorderImageByName(const std::string& name);
  static kit::Image getSysPaperImageByName(const std::string& name);
  static std::string getSysImagePathByName(const std::string& name);

  // Built in; the folder argument is not used for images.
  static kit::Image getBorderImageByName(const std::string& name, const std::string& folder);
  static kit::Image getPaperImageByName(const std::string& name, const std::string& folder);
  // The bundle's DIY folder joined with `folder` (when given) and then with the name.
  static std::string getImagePathByName(const std::string& name, const std::string& folder);

  // Where a package's files gather before they replace Documents/DIY in one step
  // (Documents/DIY.installing; not created).
  static std::string installingFolderPath();

  // The bundle's DIY folder.
  static std::string bundleFolder();
  // The image of a material file at `path` ("@2x" names at scale 2); empty when missing.
  static kit::Image imageAtPath(const std::string& path);
};

class DIYBoderFrame {
 public:
  static kit::Image getSysItemImageByName(const std::string& name);
  static std::string getSysItemPathByName(const std::string& name);
};

class DIYBackPaper {
 public:
  // The tile of a paper that fills a background as a repeating pattern (the view layer
  // has no pattern colours: callers tile this picture).
  static kit::Image getSysItemColorByName(const std::string& name);
};
