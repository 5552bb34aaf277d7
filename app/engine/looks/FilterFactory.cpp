/*
 * Turns a filter id into a runnable look by way of two compiled-in tables: GPU rows (sorted by id
 * after building) and offline rows, each naming a class and its arguments. Each table and each
 * class-name-to-maker map is a function-local static, built on first use and shared by every later
 * call. createGPUFilter finds the row, picks the maker for the row's class, and falls back to the
 * sepia maker when there is none. createCPUFilter does the same with the offline table and
 * otherwise wraps the id in a GPUFilterWrapper, which builds its look through createGPUFilter
 * after registerGPUFilterMaker has run. The remaining predicates read fixed id lists.
 */
#include "app/engine/looks/FilterFactory.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "app/engine/face/AutoFilter.h"
#include "app/engine/face/FaceBeautify.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintSepiaFilter.h"
#include "app/engine/looks/CartoonComposites.h"
#include "app/engine/looks/CartoonWrapper.h"
#include "app/engine/looks/ColourLooks.h"
#include "app/engine/looks/Manga.h"
#include "app/engine/looks/PortraitLooks.h"
#include "app/engine/looks/SketchLooks.h"
#include "app/engine/offline/AverageRoundBlur.h"
#include "app/engine/offline/CPUGauss.h"
#include "app/engine/offline/CartoonDog.h"
#include "app/engine/offline/GPUFilterWrapper.h"
#include "app/engine/offline/InkWra.h"
#include "app/engine/offline/MultiFrameFilters.h"
#include "app/engine/offline/OilPaint.h"
#include "platform/foundation/Log.h"

namespace CatalogueMatrices {
const ColourMatrix I = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const ColourMatrix S95 = {0.965f, 0.015f, 0.015f, 0, 0.03f, 0.98f, 0.03f, 0, 0.005f, 0.005f, 0.955f, 0, 0, 0, 0, 1};
const ColourMatrix S75 = {0.825f, 0.075f, 0.075f, 0, 0.147f, 0.897f, 0.147f, 0, 0.029f, 0.029f, 0.779f, 0, 0, 0, 0, 1};
const ColourMatrix S7 = {0.7897f, 0.0897f, 0.0897f, 0, 0.1761f, 0.8761f, 0.1761f, 0,
                         0.0342f, 0.0342f, 0.7342f, 0, 0,       0,       0,       1};
const ColourMatrix S5 = {0.6495f, 0.1495f, 0.1495f, 0, 0.294f, 0.794f, 0.294f, 0, 0.057f, 0.057f, 0.557f, 0, 0, 0, 0, 1};
const ColourMatrix S13 = {0.5326f, 0.1993f, 0.1993f, 0, 0.391f, 0.7243f, 0.391f, 0,
                          0.076f,  0.076f,  0.4093f, 0, 0,      0,       0,      1};
// s = 0: every output channel gets 0.299 r + 0.587 g + 0.114 b, which gives a grey picture.
const ColourMatrix S0 = {0.299f, 0.299f, 0.299f, 0, 0.587f, 0.587f, 0.587f, 0, 0.114f, 0.114f, 0.114f, 0, 0, 0, 0, 1};
}  // namespace CatalogueMatrices

namespace {

namespace M = CatalogueMatrices;

// A row with only a class and up to two init arguments; texture and matrix stay null, so makers
// that need neither can use it.
GPUCatalogueEntry plain(int id, const char* cls, float a0 = 0, float a1 = 0) {
  GPUCatalogueEntry e;
  e.id = id;
  e.className = cls;
  e.args = {a0, a1};
  return e;
}

// The row keeps only the matrix's address, so the matrix must outlive the catalogue; the
// CatalogueMatrices constants are namespace-scope, so they do.
GPUCatalogueEntry textured(int id, const char* cls, const char* texture, const ColourMatrix* matrix) {
  GPUCatalogueEntry e = plain(id, cls);
  e.texture = texture;
  e.matrix = matrix;
  return e;
}

// Like a textured row, but its gradient bounds are set from the factory constants; the
// CurveDarkCorner maker passes them with the matrix.
GPUCatalogueEntry darkCorner(int id, const char* texture, const ColourMatrix& matrix) {
  GPUCatalogueEntry e = textured(id, "CurveDarkCorner", texture, &matrix);
  e.darkCorner = true;
  e.gradStart = FilterFactory::kGradientStart;
  e.gradEnd = FilterFactory::kGradientEnd;
  return e;
}

// Rows are appended family by family, so ids arrive out of order; the sort at the end is what lets
// gpuEntry binary-search. Ids missing here (such as 6, 73 or 104) get the sepia row from gpuEntry.
std::vector<GPUCatalogueEntry> buildGPUCatalogue() {
  std::vector<GPUCatalogueEntry> rows;
  // Created with plain init.
  const std::pair<int, const char*> plainRows[] = {
      {0, "Lens"},           {1, "ToonFilter"},      {2, "Mark"},          {3, "Sketch"},
      {4, "Paint"},          {5, "DryInk"},          {9, "Beauty"},        {23, "ShareFilm_1"},
      {36, "PrintFilter"},   {38, "ZelGrayFilter"},  {46, "Crayon"},       {48, "WetInk"},
      {49, "ShareFishEye"},  {50, "ShareLaplacian"}, {81, "NewSketch"},    {82, "MirrorFilter"},
      {83, "TimeChannel"},   {84, "TwirlFilter"},    {92, "ColorPencilFor4"}, {93, "ColorPencil"},
      {95, "MarkForSave"}};
  for (const auto& [id, cls] : plainRows) rows.push_back(plain(id, cls));
  // Tone curves.
  const std::tuple<int, const char*, const ColourMatrix*> curves[] = {
      {11, "nongyu.png", &M::I},       {16, "kafei.png", &M::I},        {17, "nashville.png", &M::I},
      {18, "qiurisiyu.png", &M::I},    {19, "rise.png", &M::I},         {20, "qingyi.png", &M::I},
      {22, "toaster.png", &M::I},      {26, "f1977.png", &M::I},        {28, "paintink.png", &M::S0},
      {37, "xpro2.png", &M::I},        {41, "hudson.png", &M::I},       {42, "kelvin.png", &M::I},
      {43, "sierra.png", &M::I},       {44, "sutro.png", &M::I},        {45, "valencia.png", &M::I},
      {51, "danya.png", &M::S75},      {52, "diana+.png", &M::I},       {53, "jingdianheibai.png", &M::S0},
      {54, "ziluolan.png", &M::I},     {55, "1949.png", &M::S5},        {56, "loft.png", &M::S75},
      {57, "holga.png", &M::I},        {58, "forest.png", &M::I},       {59, "oldschool.png", &M::S75},
      {60, "weico_instant.png", &M::I}, {61, "mingliang.png", &M::I},   {62, "london.png", &M::S13},
      {63, "shenchen.png", &M::S13},   {64, "yinzhuang.png", &M::S0},   {65, "wangshi.png", &M::S13},
      {67, "qingxiheibai.png", &M::S0}, {68, "gudian.png", &M::S13},    {72, "shishang.png", &M::S13}};
  for (const auto& [id, texture, matrix] : curves) rows.push_back(textured(id, "Curve2D", texture, matrix));
  // Vignetted curves.
  rows.push_back(darkCorner(10, "pro.png", M::I));
  rows.push_back(darkCorner(21, "lake.png", M::S5));
  rows.push_back(darkCorner(24, "qingseniandai.png", M::S0));
  rows.push_back(darkCorner(25, "daianna.png", M::I));
  rows.push_back(darkCorner(27, "country.png", M::S13));
  rows.push_back(darkCorner(39, "lomo.png", M::I));
  rows.push_back(darkCorner(40, "instant.png", M::I));
  // Other rows.
  rows.push_back(textured(15, "LittleSunShine", "yangguangwuyu.jpg", nullptr));
  rows.push_back(textured(47, "ThoseYear", "cengjing.bmp", nullptr));
  rows.push_back(textured(66, "Velvo01", "velvo01.png", &M::S95));
  rows.push_back(textured(69, "VelvoTwoPass", "huanxiang.png", &M::S13));
  rows.push_back(textured(70, "VelvoSoft", "velvosoft.png", &M::S7));
  rows.push_back(textured(71, "VelvoTwoPass", "velvopro.png", &M::S13));
  rows.push_back(plain(75, "Magic", 0, 1));
  rows.push_back(plain(76, "Magic", 1, 1));
  rows.push_back(plain(79, "OilPaintFilter", 1));
  // Ids 85..89 take args[0] = 0..4.
  for (int k = 0; k < 5; ++k) rows.push_back(plain(85 + k, "PortraitBeauty", float(k)));
  // Ids 97..103 take types 0..6.
  for (int k = 0; k < 7; ++k) rows.push_back(plain(97 + k, "MixColorFilter", float(k)));
  rows.push_back(plain(106, "Manga", 0, 0));
  rows.push_back(plain(107, "Manga", 0, 1));
  // Ids 108..110 take args[0] = 0..2.
  for (int k = 0; k < 3; ++k) rows.push_back(plain(108 + k, "NewPrintFilter", float(k)));
  // gpuEntry uses lower_bound on id, which is only correct on this sorted order.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return rows;
}

const std::vector<GPUCatalogueEntry>& gpuCatalogue() {
  // Built once on first call; C++ guarantees a single initialisation even when threads race here.
  static const std::vector<GPUCatalogueEntry> rows = buildGPUCatalogue();
  return rows;
}

std::vector<CPUCatalogueEntry> buildCPUCatalogue() {
  // Args are a 3-float aggregate: trailing values not written are 0, so {3, 255, 1} fills all
  // three and {} gives 0, 0, 0.
  const CPUCatalogueEntry rows[] = {
      {6, "OilPaint", {3, 255, 1}},    {7, "OilPaint", {5, 15, 0}},   {8, "OilPaintPro", {0}},
      {12, "HDR", {}},                 {13, "RudareNight", {-1, -1, 1.0f}}, {14, "SelfPhoto", {}},
      {29, "CartoonWrapper", {29}},    {30, "CartoonWrapper", {30}},  {31, "CartoonWrapper", {31}},
      {32, "CartoonDog", {}},          {33, "CartoonWrapper", {33}},  {34, "CartoonWrapper", {34}},
      {35, "CartoonWrapper", {35}},    {74, "HDR_HSV", {}},           {77, "FaceBeautify", {0}},
      {78, "FaceBeautify", {1}},       {80, "OilPaintPro", {1}},      {90, "AverageRoundBlur", {}},
      {91, "CPUGauss", {0}},           {94, "CPUGauss", {1}},         {96, "AutoFilter", {}},
      {104, "InkWra", {0, 0}},         {105, "InkWra", {0, 1}}};
  // Kept in the listed order, not sorted; cpuEntry scans it linearly.
  return {std::begin(rows), std::end(rows)};
}

const std::vector<CPUCatalogueEntry>& cpuCatalogue() {
  static const std::vector<CPUCatalogueEntry> rows = buildCPUCatalogue();
  return rows;
}

// ---- registration tables: class name -> maker -------------------------------------
// A class of a later look family joins by adding its maker here; until then its ids
// answer the placeholder and are listed as pending.

using GPUMaker = std::function<std::shared_ptr<GlintFilter>(const GPUCatalogueEntry&)>;
using CPUMaker = std::function<std::shared_ptr<CPUImageFilter>(const CPUCatalogueEntry&)>;

// Loads the row's texture into slot 1; false (logged) when it cannot be had.
bool loadCatalogueTexture(GlintFilter& look, const GPUCatalogueEntry& row) {
  // An image that cannot be found or decoded comes back empty; that is the only failure reported
  // before upload.
  kit::Image image = GlintOutput::decodeImageByName(row.texture);
  if (image.isEmpty()) {
    KIT_LOGE("filter %d: texture \"%s\" is missing or cannot be decoded", row.id, row.texture);
    return false;
  }
  look.setInputTextureformImage(image);
  // Success is judged after upload: a GL texture name of 0 in slot 1 means no texture.
  return look.getInputTexture(1) != 0;
}

// Dereferences row.matrix, so only rows built with a matrix may name these classes. The matrix is
// set before the texture is loaded, and a look whose texture fails is discarded and yields null.
template <class Look>
GPUMaker matrixLook() {
  return [](const GPUCatalogueEntry& row) -> std::shared_ptr<GlintFilter> {
    auto look = std::make_shared<Look>();
    look->setMatrix(row.matrix->data());
    return loadCatalogueTexture(*look, row) ? look : nullptr;
  };
}

// A drawing look with no catalogue data; one whose own texture is missing is not made.
template <class Look>
GPUMaker drawingLook() {
  // The row is ignored; null when the look reports itself incomplete.
  return [](const GPUCatalogueEntry&) -> std::shared_ptr<GlintFilter> {
    auto look = std::make_shared<Look>();
    return look->isComplete() ? look : nullptr;
  };
}

const std::map<std::string, GPUMaker>& gpuMakers() {
  // Keys must match the className strings of the rows exactly; a row whose class is not a key is
  // listed by pendingGPUIds and is made by the "GlintSepiaFilter" entry, which is also the class
  // of the default row.
  static const std::map<std::string, GPUMaker> makers = {
      {"GlintSepiaFilter", [](const GPUCatalogueEntry&) { return std::make_shared<GlintSepiaFilter>(); }},
      {"Curve2D", matrixLook<Curve2D>()},
      {"Velvo01", matrixLook<Velvo01>()},
      {"VelvoSoft", matrixLook<VelvoSoft>()},
      {"VelvoTwoPass", matrixLook<VelvoTwoPass>()},
      {"CurveDarkCorner",
       [](const GPUCatalogueEntry& row) -> std::shared_ptr<GlintFilter> {
         auto look = std::make_shared<CurveDarkCorner>();
         // The dark-corner variant takes its gradient bounds together with the matrix in one call,
         // instead of setMatrix.
         look->setParamGradientStartGradientEnd(row.matrix->data(), row.gradStart, row.gradEnd);
         return loadCatalogueTexture(*look, row) ? look : nullptr;
       }},
      {"LittleSunShine",
       [](const GPUCatalogueEntry& row) -> std::shared_ptr<GlintFilter> {
         auto look = std::make_shared<LittleSunShine>();
         return loadCatalogueTexture(*look, row) ? look : nullptr;
       }},
      {"ThoseYear",
       [](const GPUCatalogueEntry& row) -> std::shared_ptr<GlintFilter> {
         auto look = std::make_shared<ThoseYear>();
         return loadCatalogueTexture(*look, row) ? look : nullptr;
       }},
      {"ZelGrayFilter", [](const GPUCatalogueEntry&) { return std::make_shared<ZelGrayFilter>(); }},
      {"MixColorFilter",
       [](const GPUCatalogueEntry& row) -> std::shared_ptr<GlintFilter> {
         auto look = std::make_shared<MixColorFilter>();
         // Completeness is checked before setType, so an incomplete look is never configured.
         if (!look->isComplete()) return nullptr;
         // args[0] holds the type as a float (0..6 from the catalogue loop).
         look->setType(row.args[0]);
         return look;
       }},
      {"ShareFilm_1",
       [](const GPUCatalogueEntry&) -> std::shared_ptr<GlintFilter> {
         auto look = std::make_shared<ShareFilm_1>();
         return look->isComplete() ? look : nullptr;
       }},
      {"Lens", drawingLook<Lens>()},
      {"Mark", drawingLook<Mark>()},
      {"ToonFilter", drawingLook<ToonFilter>()},
      {"Sketch", drawingLook<Sketch>()},
      {"NewSketch", drawingLook<NewSketch>()},
      {"Paint", drawingLook<Paint>()},
      {"Beauty", drawingLook<Beauty>()},
      {"DryInk", drawingLook<DryInk>()},
      {"WetInk", drawingLook<WetInk>()},
      {"Crayon", drawingLook<Crayon>()},
      {"ColorPencil", drawingLook<ColorPencil>()},
      {"ColorPencilFor4", drawingLook<ColorPencilFor4>()},
      {"MirrorFilter", drawingLook<MirrorFilter>()},
      {"TimeChannel", drawingLook<TimeChannel>()},
      {"TwirlFilter", drawingLook<TwirlFilter>()},
      {"ShareFishEye", drawingLook<ShareFishEye>()},
      {"ShareLaplacian", drawingLook<ShareLaplacian>()},
      {"PortraitBeauty",
       [](const GPUCatalogueEntry& row) -> std::shared_ptr<GlintFilter> {
         // The float argument is truncated to int; rows give 0..4 exactly.
         auto look = std::make_shared<PortraitBeauty>(int(row.args[0]));
         return look->isComplete() ? look : nullptr;
       }},
      {"MarkForSave", [](const GPUCatalogueEntry&) { return std::make_shared<MarkForSave>(); }},
      {"Magic",
       [](const GPUCatalogueEntry& row) { return std::make_shared<Magic>(int(row.args[0]), int(row.args[1])); }},
      {"PrintFilter", [](const GPUCatalogueEntry&) { return std::make_shared<PrintFilter>(); }},
      {"OilPaintFilter",
       [](const GPUCatalogueEntry& row) -> std::shared_ptr<GlintFilter> {
         auto look = std::make_shared<OilPaintFilter>(int(row.args[0]));
         return look->isComplete() ? look : nullptr;
       }},
      {"NewPrintFilter", [](const GPUCatalogueEntry& row) { return std::make_shared<NewPrintFilter>(int(row.args[0])); }},
      {"Manga",
       [](const GPUCatalogueEntry& row) -> std::shared_ptr<GlintFilter> {
         // Ids 106 and 107 differ only in the second argument (0 and 1).
         auto look = std::make_shared<Manga>(int(row.args[0]), int(row.args[1]));
         return look->isComplete() ? look : nullptr;
       }},
  };
  return makers;
}

const std::map<std::string, CPUMaker>& cpuMakers() {
  // No maker here returns null, so createCPUFilter never yields null for an id with an offline
  // row.
  static const std::map<std::string, CPUMaker> makers = {
      {"OilPaint",
       [](const CPUCatalogueEntry& row) {
         // Float arguments are truncated; id 6 gives (3, 255, 1), id 7 gives (5, 15, 0).
         return std::make_shared<OilPaint>(int(row.args[0]), int(row.args[1]), int(row.args[2]));
       }},
      {"OilPaintPro", [](const CPUCatalogueEntry& row) { return std::make_shared<OilPaintPro>(int(row.args[0])); }},
      {"AverageRoundBlur", [](const CPUCatalogueEntry&) { return std::make_shared<AverageRoundBlur>(); }},
      {"CPUGauss", [](const CPUCatalogueEntry& row) { return std::make_shared<CPUGauss>(int(row.args[0])); }},
      {"FaceBeautify", [](const CPUCatalogueEntry& row) { return std::make_shared<FaceBeautify>(int(row.args[0])); }},
      {"InkWra",
       [](const CPUCatalogueEntry& row) { return std::make_shared<InkWra>(int(row.args[0]), int(row.args[1])); }},
      {"SelfPhoto", [](const CPUCatalogueEntry&) { return std::make_shared<SelfPhoto>(); }},
      {"RudareNight",
       [](const CPUCatalogueEntry& row) {
         // The third argument is passed on as a double; id 13 gives (-1, -1, 1.0).
         return std::make_shared<RudareNight>(int(row.args[0]), int(row.args[1]), double(row.args[2]));
       }},
      {"HDR", [](const CPUCatalogueEntry&) { return std::make_shared<HDR>(); }},
      {"HDR_HSV", [](const CPUCatalogueEntry&) { return std::make_shared<HDR_HSV>(); }},
      {"AutoFilter", [](const CPUCatalogueEntry&) { return std::make_shared<AutoFilter>(); }},
      {"CartoonWrapper", [](const CPUCatalogueEntry& row) { return std::make_shared<CartoonWrapper>(int(row.args[0])); }},
      {"CartoonDog", [](const CPUCatalogueEntry&) { return std::make_shared<CartoonDog>(); }},
  };
  return makers;
}

}  // namespace

GPUCatalogueEntry FilterFactory::gpuEntry(int filterId) {
  const auto& rows = gpuCatalogue();
  // Binary search on the sorted rows; the comparator takes a row and an id in that order, as
  // lower_bound requires.
  auto it = std::lower_bound(rows.begin(), rows.end(), filterId,
                             [](const GPUCatalogueEntry& e, int id) { return e.id < id; });
  if (it != rows.end() && it->id == filterId) return *it;
  // The default row carries only the id; its class is "GlintSepiaFilter" and it has no texture or
  // matrix.
  GPUCatalogueEntry sepia;
  sepia.id = filterId;
  return sepia;
}

CPUCatalogueEntry FilterFactory::cpuEntry(int filterId) {
  // Linear scan; with duplicate ids the first listed row would win.
  for (const auto& row : cpuCatalogue())
    if (row.id == filterId) return row;
  // The default class "GPUFilterWrapper" is never a cpuMakers key, so this row always ends at the
  // wrapper in createCPUFilter. For id 11 the args become {11, 0, 0}.
  CPUCatalogueEntry wrapper;
  wrapper.id = filterId;
  wrapper.args = {float(filterId)};
  return wrapper;
}

std::shared_ptr<GlintFilter> FilterFactory::createGPUFilter(int filterId) {
  // The context handle is kept in gl until return, so the maker call and its texture upload both
  // happen after it is taken.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const GPUCatalogueEntry row = gpuEntry(filterId);
  const auto& makers = gpuMakers();
  auto it = makers.find(row.className);
  // A row whose class has no maker yet runs as sepia, so the lookup below always finds a maker.
  if (it == makers.end()) it = makers.find("GlintSepiaFilter");  // a class not built yet
  // May be null when a maker's completeness check or texture load fails; the null is logged and
  // returned.
  std::shared_ptr<GlintFilter> look = it->second(row);
  if (!look) KIT_LOGE("filter %d (%s) cannot be made", filterId, row.className);
  return look;
}

std::shared_ptr<CPUImageFilter> FilterFactory::createCPUFilter(int filterId) {
  // Registered before any wrapper can be made, so a wrapper built below already has its GPU maker.
  registerGPUFilterMaker();
  const CPUCatalogueEntry row = cpuEntry(filterId);
  const auto& makers = cpuMakers();
  auto it = makers.find(row.className);
  if (it != makers.end()) return it->second(row);
  // Also the path for every id without an offline row, such as 108..110.
  return std::make_shared<GPUFilterWrapper>(filterId, &FilterFactory::createGPUFilter);
}

bool FilterFactory::isCPUFilter(int filterId) {
  // Fixed list; it is not derived from the offline catalogue, so both must be kept in step by
  // hand.
  static const std::set<int> ids = {6,  7,  8,  12, 13, 14, 29, 30, 31,  32,  33,  34,  35,
                                    74, 77, 78, 80, 90, 96, 104, 105, 108, 109, 110};
  return ids.count(filterId) != 0;
}

bool FilterFactory::isRudareNight(int filterId) {
  return filterId == 12 || filterId == 13 || filterId == 14 || filterId == 74;
}

int FilterFactory::UnRealTimeFilterIndex(int filterId) {
  // A position in this list, plus one, is the result: 74 is fourth, so UnRealTimeFilterIndex(74)
  // returns 4; ids not listed return 0.
  static const int order[] = {7, 6, 8, 74, 13, 14, 104, 108, 109, 110, 33, 34, 105, 77, 78, 80};
  for (int i = 0; i < int(std::size(order)); ++i)
    if (order[i] == filterId) return i + 1;
  return 0;
}

std::vector<std::string> FilterFactory::textureNames() {
  std::vector<std::string> names;
  // Catalogue textures come first, in id order, because the rows are sorted.
  for (const auto& row : gpuCatalogue())
    if (row.texture) names.push_back(row.texture);
  names.push_back(MixColorFilter::kTextureName);
  names.push_back(ShareFilm_1::kTextureName);
  names.push_back(Sketch::kTextureName);
  names.push_back(Beauty::kTextureName);
  names.push_back(ColorPencil::kTextureName);
  names.push_back(PortraitBeautyVertical::kTextureName);
  names.push_back(OilPaintFilter::kTextureName);
  names.push_back(MangaFilter::kTextureName);
  // Background indices 1 up to kBackgroundCount - 1 with variant 0; index 0 is not listed.
  for (int index = 1; index < Manga::kBackgroundCount; ++index) names.push_back(MangaBackground::backgroundName(index, 0));
  // One extra background: index 2, variant 1.
  names.push_back(MangaBackground::backgroundName(2, 1));
  return names;
}

std::vector<int> FilterFactory::pendingGPUIds() {
  std::vector<int> ids;
  // Reported in id order; with the current maker table every GPU row's class has a maker.
  for (const auto& row : gpuCatalogue())
    if (!gpuMakers().count(row.className)) ids.push_back(row.id);
  return ids;
}

std::vector<int> FilterFactory::pendingCPUIds() {
  std::vector<int> ids;
  // Reported in table order rather than id order.
  for (const auto& row : cpuCatalogue())
    if (!cpuMakers().count(row.className)) ids.push_back(row.id);
  return ids;
}

void FilterFactory::registerGPUFilterMaker() {
  static std::once_flag once;
  // call_once runs the registration once even when several threads call this at the same time;
  // later calls return without doing anything.
  std::call_once(once, [] { GPUFilterWrapper::setGPUFilterMaker(&FilterFactory::createGPUFilter); });
}
