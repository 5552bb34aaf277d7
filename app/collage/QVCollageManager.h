// The collage catalogue of the running program: which styles exist, in which order the
// editor offers them, how many photos a collage holds, and the state of the resource
// package (installed tag, the tag being downloaded, whether a finished package waits
// for the editor to close). One per process, on the main thread; the catalogue is
// written on the background and terminate notices, when a package is applied or
// deferred, and when a download is interrupted.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Color.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

class DIYPuzzleMangerController;
class PuzzleImageFactory;
class PuzzleModelStyle;

class QVCollageManager {
 public:
  // The catalogue, loaded on the first call.
  static QVCollageManager& defaultManager();
  // Writes the catalogue when the manager exists.
  static void flushCollagesConfig();
  // Forgets the manager, as a new launch would (tests).
  static void resetForTesting();

  bool flush() const;
  const kit::Value& catalogue() const { return catalogue_; }

  int getMaxPhotoCount() const { return photoNumMax_; }
  int getSingelNumMax() const { return singelNumMax_; }
  // The style dictionary of an id, or nothing.
  const kit::Value* collageAtID(int styleId) const;
  // The offered style ids, for one photo or for several.
  std::vector<int> getStyleIDArrayBySingel(bool single) const;
  kit::Color getColor(int code) const;
  // The style of an id made ready to show: its model (with cell generator and filter
  // chooser) and its controller, linked. Null when the catalogue has no such id.
  std::shared_ptr<DIYPuzzleMangerController> getControlByIDWithPhotoNumUseSingelAndImageFactory(
      int styleId, int photoNum, bool singel, PuzzleImageFactory* store) const;
  // The information every kind of style takes from its dictionary.
  void setBaseInfoForFromAndSingel(PuzzleModelStyle& model, const kit::Value& style, bool singel) const;

  static bool needLongPressGuideWith(int styleId);
  static bool needDoubleClickGuideWith(int styleId);

  // The collage editor is open (YES when it is created, NO when it closes).
  void updateStatus(bool editorOpen) { isUseing_ = editorOpen; }
  bool isEditorOpen() const { return isUseing_; }
  bool checkDownLoadStatus() const { return isDownLoading_; }
  void setDownLoadStatus(bool downloading) { isDownLoading_ = downloading; }
  // "stuffStatus": the installed package is complete and current (memory only).
  bool stuffHasComplete() const;
  void setStuffsCompleteStatus(bool complete);
  std::string gethashcode() const;
  std::string getServerHashCode() const;
  void setServerHashCode(const std::string& tag);

  // "needUpdate": an unpacked package waits in Documents/Temp.
  bool checkDataFromTempFile() const;
  // Applies the waiting package unless the editor is open.
  void getDataFromTempFile();
  // A package was unpacked: applied now, or marked waiting while the editor is open.
  void updateDataFromFile();
  // Applies the package unpacked in Documents/Temp (see the .cpp for the order of steps).
  void loadXmlData();

  // The package check of the deferred launch checks.
  static void checkUpdatePuzzle();
  static void checkUpdatePuzzleFromNet();

 private:
  QVCollageManager();
  kit::Value& header();
  // Ids of the list that name a style of the catalogue; nothing when none does.
  std::optional<kit::Value> knownStyleIds(const kit::Value& list) const;
  // Files of the package gathered in the installing folder and put in the place of
  // Documents/DIY; false when the swap failed.
  bool installFiles(const kit::Value& files);

  kit::Value catalogue_;
  int photoNumMax_ = 0;
  int singelNumMax_ = 0;
  bool isUseing_ = false;
  bool isDownLoading_ = false;
  kit::Observation background_;
  kit::Observation terminate_;
};
