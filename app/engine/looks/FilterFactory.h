// The filter catalogue: the one place where a filter id (0..110) becomes something that
// runs, a GPU look for live chains or an offline operation for final results, and the
// predicates that tell callers which ids are computed offline, need several frames, or
// which offline look an id is. Class operations only; the tables are compiled in.
//
// Ids whose look classes are not built yet are made through a registration table (one
// maker per class name); until a class has its maker, its ids answer the placeholder of
// an id without an entry (sepia on the GPU path, the GPU wrapper on the offline path)
// and are listed by pendingGPUIds() / pendingCPUIds().
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class GlintFilter;
class CPUImageFilter;

using ColourMatrix = std::array<GLfloat, 16>;

// The saturation matrices of the catalogue, s * I + (1 - s) * L with the luma weights in
// L: 16 floats in column order (the layout GL takes untransposed), rounded as typed.
namespace CatalogueMatrices {
extern const ColourMatrix I;
extern const ColourMatrix S95;
extern const ColourMatrix S75;
extern const ColourMatrix S7;
extern const ColourMatrix S5;
extern const ColourMatrix S13;  // s = 1/3
extern const ColourMatrix S0;
}  // namespace CatalogueMatrices

// One row of the GPU catalogue.
struct GPUCatalogueEntry {
  int id = -1;
  const char* className = "GlintSepiaFilter";
  const char* texture = nullptr;        // loaded into slot 1 after the matrix
  const ColourMatrix* matrix = nullptr;  // setMatrix: (or setParam: for dark corners)
  bool darkCorner = false;               // gradStart / gradEnd follow the matrix
  float gradStart = 0, gradEnd = 0;
  std::array<float, 2> args{};  // init arguments: tag/quality, type, flag/quality, ...
};

// One row of the offline catalogue (ids without a row run through the GPU wrapper).
struct CPUCatalogueEntry {
  int id = -1;
  const char* className = "GPUFilterWrapper";
  std::array<float, 3> args{};
};

class FilterFactory {
 public:
  FilterFactory() = delete;

  static constexpr int kMaxFilterId = 110;
  static constexpr float kGradientStart = 0.35f;
  static constexpr float kGradientEnd = 1.721429f;

  // A new GPU look set up as its row says. Null (after an error line) only when the
  // look's texture image cannot be loaded: a look without its curve is no look.
  static std::shared_ptr<GlintFilter> createGPUFilter(int filterId);
  // A new offline operation: the row's class, otherwise a GPU wrapper for the id.
  static std::shared_ptr<CPUImageFilter> createCPUFilter(int filterId);

  static bool isCPUFilter(int filterId);
  static bool isEnhancedFilter(int filterId) { return isCPUFilter(filterId); }
  static bool isRealTimeFilter(int filterId) { return !isCPUFilter(filterId); }
  // The looks computed from the frames of a multi-frame capture.
  static bool isRudareNight(int filterId);
  static bool isMultiPicture(int) { return false; }
  static bool isGPUCombinations(int) { return false; }
  // 1..16 for the offline looks that have a tip slot, 0 for every other id.
  static int UnRealTimeFilterIndex(int filterId);

  // The rows (ids without a row answer the sepia or wrapper row for that id).
  static GPUCatalogueEntry gpuEntry(int filterId);
  static CPUCatalogueEntry cpuEntry(int filterId);
  // Every texture image that the catalogue or its looks load by name.
  static std::vector<std::string> textureNames();

  // Ids whose row names a class that has no maker yet.
  static std::vector<int> pendingGPUIds();
  static std::vector<int> pendingCPUIds();

  // Makes GPUFilterWrapper build its looks with createGPUFilter. Done by the first
  // createCPUFilter too; the program calls it at start.
  static void registerGPUFilterMaker();
};
