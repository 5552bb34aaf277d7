/*
 * Checks FilterFactory's catalogue against hand-written expectations for ids -1..111 and 200. For
 * each GPU id, the catalogue row (class name, texture, matrix, dark-corner gradient, args) and the
 * exact class of the look it makes must match a table built here; ids the table lacks must be the
 * sepia look. Further tests cover the offline predicates and the types the CPU maker returns, the
 * GPU wrapper after the maker is registered, the shape the sepia fallback keeps, the contracts of
 * bundled textures, and how looks behave when their resource directory has no textures.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

#include "app/engine/face/AutoFilter.h"
#include "app/engine/face/FaceBeautify.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintSepiaFilter.h"
#include "app/engine/looks/CartoonComposites.h"
#include "app/engine/looks/CartoonWrapper.h"
#include "app/engine/looks/ColourLooks.h"
#include "app/engine/looks/PortraitLooks.h"
#include "app/engine/looks/Manga.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/looks/LookRender.h"
#include "app/engine/looks/SketchLooks.h"
#include "app/engine/offline/AverageRoundBlur.h"
#include "app/engine/offline/CPUGauss.h"
#include "app/engine/offline/CartoonDog.h"
#include "app/engine/offline/GPUFilterWrapper.h"
#include "app/engine/offline/InkWra.h"
#include "app/engine/offline/MultiFrameFilters.h"
#include "app/engine/offline/OilPaint.h"
#include "platform/foundation/Files.h"
#include "platform/gl/GLTexture.h"
#include "platform/media/Image.h"
#include "tests/support/TestEnv.h"

namespace {

// Ids whose look classes come with later look families. Each family's work empties its
// ids from these lists; until then they answer the placeholder.
const std::vector<int> kPendingGPUIds = {};
// An id in either list must still produce the sepia look (GPU) or the wrapper (CPU), and each list
// must equal what the factory reports as pending.
const std::vector<int> kPendingCPUIds = {};

// The typed floats (independent of the code under test).
const std::map<std::string, std::vector<float>> kMatrices = {
    {"I", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"S.95", {0.965f, 0.015f, 0.015f, 0, 0.03f, 0.98f, 0.03f, 0, 0.005f, 0.005f, 0.955f, 0, 0, 0, 0, 1}},
    {"S.75", {0.825f, 0.075f, 0.075f, 0, 0.147f, 0.897f, 0.147f, 0, 0.029f, 0.029f, 0.779f, 0, 0, 0, 0, 1}},
    {"S.7", {0.7897f, 0.0897f, 0.0897f, 0, 0.1761f, 0.8761f, 0.1761f, 0, 0.0342f, 0.0342f, 0.7342f, 0, 0, 0, 0, 1}},
    {"S.5", {0.6495f, 0.1495f, 0.1495f, 0, 0.294f, 0.794f, 0.294f, 0, 0.057f, 0.057f, 0.557f, 0, 0, 0, 0, 1}},
    {"S1/3", {0.5326f, 0.1993f, 0.1993f, 0, 0.391f, 0.7243f, 0.391f, 0, 0.076f, 0.076f, 0.4093f, 0, 0, 0, 0, 1}},
    {"S0", {0.299f, 0.299f, 0.299f, 0, 0.587f, 0.587f, 0.587f, 0, 0.114f, 0.114f, 0.114f, 0, 0, 0, 0, 1}},
};

// One expected catalogue row; the defaults mean no texture, no matrix, no dark corner and no args
// to check.
struct Row {
  const char* cls;
  const char* texture = nullptr;
  const char* matrix = nullptr;
  bool darkCorner = false;
  // Compared only when non-empty, so rows without args skip that check.
  std::vector<float> args = {};
};

// Builds the expected rows by id; any id left out is expected to be a plain GlintSepiaFilter row.
std::map<int, Row> expectedGPU() {
  std::map<int, Row> rows;
  for (auto [id, cls] : std::map<int, const char*>{
           {0, "Lens"},          {1, "ToonFilter"},     {2, "Mark"},          {3, "Sketch"},      {4, "Paint"},
           {5, "DryInk"},        {9, "Beauty"},         {23, "ShareFilm_1"},  {36, "PrintFilter"}, {38, "ZelGrayFilter"},
           {46, "Crayon"},       {48, "WetInk"},        {49, "ShareFishEye"}, {50, "ShareLaplacian"}, {81, "NewSketch"},
           {82, "MirrorFilter"}, {83, "TimeChannel"},   {84, "TwirlFilter"},  {92, "ColorPencilFor4"},
           {93, "ColorPencil"},  {95, "MarkForSave"}})
    rows[id] = {cls};
  // Tone-curve looks: all are Curve2D with a curve texture and one of the named matrices.
  const std::tuple<int, const char*, const char*> curves[] = {
      {11, "nongyu.png", "I"},        {16, "kafei.png", "I"},          {17, "nashville.png", "I"},
      {18, "qiurisiyu.png", "I"},     {19, "rise.png", "I"},           {20, "qingyi.png", "I"},
      {22, "toaster.png", "I"},       {26, "f1977.png", "I"},          {28, "paintink.png", "S0"},
      {37, "xpro2.png", "I"},         {41, "hudson.png", "I"},         {42, "kelvin.png", "I"},
      {43, "sierra.png", "I"},        {44, "sutro.png", "I"},          {45, "valencia.png", "I"},
      {51, "danya.png", "S.75"},      {52, "diana+.png", "I"},         {53, "jingdianheibai.png", "S0"},
      {54, "ziluolan.png", "I"},      {55, "1949.png", "S.5"},         {56, "loft.png", "S.75"},
      {57, "holga.png", "I"},         {58, "forest.png", "I"},         {59, "oldschool.png", "S.75"},
      {60, "weico_instant.png", "I"}, {61, "mingliang.png", "I"},      {62, "london.png", "S1/3"},
      {63, "shenchen.png", "S1/3"},   {64, "yinzhuang.png", "S0"},     {65, "wangshi.png", "S1/3"},
      {67, "qingxiheibai.png", "S0"}, {68, "gudian.png", "S1/3"},      {72, "shishang.png", "S1/3"}};
  for (auto [id, texture, matrix] : curves) rows[id] = {"Curve2D", texture, matrix};
  // Same shape as the curve rows but made as CurveDarkCorner, with the dark-corner flag set, which
  // the test checks against the fixed gradient.
  const std::tuple<int, const char*, const char*> dark[] = {
      {10, "pro.png", "I"},     {21, "lake.png", "S.5"},   {24, "qingseniandai.png", "S0"}, {25, "daianna.png", "I"},
      {27, "country.png", "S1/3"}, {39, "lomo.png", "I"}, {40, "instant.png", "I"}};
  for (auto [id, texture, matrix] : dark) rows[id] = {"CurveDarkCorner", texture, matrix, true};
  rows[15] = {"LittleSunShine", "yangguangwuyu.jpg"};
  rows[47] = {"ThoseYear", "cengjing.bmp"};
  rows[66] = {"Velvo01", "velvo01.png", "S.95"};
  rows[69] = {"VelvoTwoPass", "huanxiang.png", "S1/3"};
  rows[70] = {"VelvoSoft", "velvosoft.png", "S.7"};
  rows[71] = {"VelvoTwoPass", "velvopro.png", "S1/3"};
  // Args pairs are compared exactly; for example, id 75 must carry {0, 1} and id 76 {1, 1}.
  rows[75] = {"Magic", nullptr, nullptr, false, {0, 1}};
  rows[76] = {"Magic", nullptr, nullptr, false, {1, 1}};
  rows[79] = {"OilPaintFilter", nullptr, nullptr, false, {1, 0}};
  // Ids 85..89 carry {k, 0} with k from 0 to 4, so id 87 is {2, 0}.
  for (int k = 0; k < 5; ++k) rows[85 + k] = {"PortraitBeauty", nullptr, nullptr, false, {float(k), 0}};
  // Ids 97..103 are the seven MixColorFilter variants, k from 0 to 6.
  for (int k = 0; k < 7; ++k) rows[97 + k] = {"MixColorFilter", nullptr, nullptr, false, {float(k), 0}};
  rows[106] = {"Manga", nullptr, nullptr, false, {0, 0}};
  rows[107] = {"Manga", nullptr, nullptr, false, {0, 1}};
  for (int k = 0; k < 3; ++k) rows[108 + k] = {"NewPrintFilter", nullptr, nullptr, false, {float(k), 0}};
  return rows;
}

// The class of a made look, by its exact type.
std::string classOf(const GlintFilter& look) {
  // Matches by exact typeid, so an object of a subclass does not report its parent's name.
  const std::map<std::string, const std::type_info*> types = {
      {"Curve2D", &typeid(Curve2D)},           {"CurveDarkCorner", &typeid(CurveDarkCorner)},
      {"Velvo01", &typeid(Velvo01)},           {"VelvoSoft", &typeid(VelvoSoft)},
      {"VelvoTwoPass", &typeid(VelvoTwoPass)}, {"ZelGrayFilter", &typeid(ZelGrayFilter)},
      {"LittleSunShine", &typeid(LittleSunShine)}, {"ThoseYear", &typeid(ThoseYear)},
      {"MixColorFilter", &typeid(MixColorFilter)}, {"ShareFilm_1", &typeid(ShareFilm_1)},
      {"GlintSepiaFilter", &typeid(GlintSepiaFilter)}, {"Lens", &typeid(Lens)},
      {"Mark", &typeid(Mark)},                 {"ToonFilter", &typeid(ToonFilter)},
      {"Sketch", &typeid(Sketch)},             {"NewSketch", &typeid(NewSketch)},
      {"Paint", &typeid(Paint)},               {"Beauty", &typeid(Beauty)},
      {"DryInk", &typeid(DryInk)},             {"WetInk", &typeid(WetInk)},
      {"Crayon", &typeid(Crayon)},             {"ColorPencil", &typeid(ColorPencil)},
      {"ColorPencilFor4", &typeid(ColorPencilFor4)}, {"MirrorFilter", &typeid(MirrorFilter)},
      {"TimeChannel", &typeid(TimeChannel)},   {"TwirlFilter", &typeid(TwirlFilter)},
      {"ShareFishEye", &typeid(ShareFishEye)}, {"ShareLaplacian", &typeid(ShareLaplacian)},
      {"PortraitBeauty", &typeid(PortraitBeauty)}, {"MarkForSave", &typeid(MarkForSave)},
      {"Magic", &typeid(Magic)},               {"PrintFilter", &typeid(PrintFilter)},
      {"OilPaintFilter", &typeid(OilPaintFilter)}, {"NewPrintFilter", &typeid(NewPrintFilter)},
      {"Manga", &typeid(Manga)}};
  for (const auto& [name, type] : types)
    if (typeid(look) == *type) return name;
  // No listed type matched; this never equals an expected name, so the test fails and shows the
  // value.
  return "?";
}

std::vector<int> idsToCheck() {
  std::vector<int> ids;
  // Ids -1 and 200 lie outside the catalogue and must fall back to the sepia row, making 114 ids
  // in all.
  for (int id = -1; id <= 111; ++id) ids.push_back(id);
  ids.push_back(200);
  return ids;
}

class FilterFactoryTest : public kit_test::KitTest {};

}  // namespace

TEST_F(FilterFactoryTest, GPUCatalogueRowsAndTheLooksTheyMake) {
  const auto expected = expectedGPU();
  const std::set<int> pending(kPendingGPUIds.begin(), kPendingGPUIds.end());
  EXPECT_EQ(FilterFactory::pendingGPUIds(), kPendingGPUIds);
  for (int id : idsToCheck()) {
    SCOPED_TRACE("id " + std::to_string(id));
    auto it = expected.find(id);
    // Ids missing from the table expect a GlintSepiaFilter row with every optional field empty.
    const Row want = it != expected.end() ? it->second : Row{"GlintSepiaFilter"};
    const GPUCatalogueEntry row = FilterFactory::gpuEntry(id);
    EXPECT_STREQ(row.className, want.cls);
    // A null texture is compared as an empty string so that rows without a texture and
    // expectations without one agree.
    EXPECT_STREQ(row.texture ? row.texture : "", want.texture ? want.texture : "");
    if (want.matrix) {
      ASSERT_NE(row.matrix, nullptr);
      // The matrix must equal the typed floats exactly, all 16 entries.
      EXPECT_EQ(std::vector<float>(row.matrix->begin(), row.matrix->end()), kMatrices.at(want.matrix));
    } else {
      EXPECT_EQ(row.matrix, nullptr);
    }
    EXPECT_EQ(row.darkCorner, want.darkCorner);
    if (want.darkCorner) {
      // Every dark-corner row must carry the same gradient start and end.
      EXPECT_FLOAT_EQ(row.gradStart, 0.35f);
      EXPECT_FLOAT_EQ(row.gradEnd, 1.721429f);
    }
    if (!want.args.empty()) {
      EXPECT_EQ(std::vector<float>(row.args.begin(), row.args.end()), want.args);
    }

    std::shared_ptr<GlintFilter> look = FilterFactory::createGPUFilter(id);
    ASSERT_NE(look, nullptr);
    // Pending ids must make the sepia look while their row already names the final class.
    EXPECT_EQ(classOf(*look), pending.count(id) ? "GlintSepiaFilter" : want.cls);
    if (want.texture) {
      // A look with a texture must have it bound on input 1.
      EXPECT_NE(look->getInputTexture(1), 0u);
    }
  }
}

TEST_F(FilterFactoryTest, OfflineCatalogueAndPredicates) {
  // The offline ids: for each checked id, the three predicates must follow membership in this set,
  // with real-time as its complement.
  const std::set<int> cpu = {6, 7, 8, 12, 13, 14, 29, 30, 31, 32, 33, 34, 35, 74, 77, 78, 80, 90, 96, 104, 105,
                             108, 109, 110};
  // Tip slots 1..16 for some offline ids; every other id, including the CPU ids 12, 29..32, 35, 90
  // and 96, must answer 0.
  const std::map<int, int> tipSlot = {{7, 1},   {6, 2},   {8, 3},   {74, 4},  {13, 5},  {14, 6},
                                      {104, 7}, {108, 8}, {109, 9}, {110, 10}, {33, 11}, {34, 12},
                                      {105, 13}, {77, 14}, {78, 15}, {80, 16}};
  for (int id : idsToCheck()) {
    SCOPED_TRACE("id " + std::to_string(id));
    EXPECT_EQ(FilterFactory::isCPUFilter(id), cpu.count(id) == 1);
    EXPECT_EQ(FilterFactory::isEnhancedFilter(id), cpu.count(id) == 1);
    EXPECT_EQ(FilterFactory::isRealTimeFilter(id), cpu.count(id) == 0);
    EXPECT_EQ(FilterFactory::isRudareNight(id), id == 12 || id == 13 || id == 14 || id == 74);
    EXPECT_EQ(FilterFactory::UnRealTimeFilterIndex(id), tipSlot.count(id) ? tipSlot.at(id) : 0);
    EXPECT_FALSE(FilterFactory::isMultiPicture(id));
    EXPECT_FALSE(FilterFactory::isGPUCombinations(id));
  }

  EXPECT_EQ(FilterFactory::pendingCPUIds(), kPendingCPUIds);
  // Expected maker types. Ids 91 and 94 are outside the offline set yet make CPUGauss, while 108
  // is in the set and, like out-of-range ids, makes the GPU wrapper.
  const struct {
    int id;
    const std::type_info& type;
  } made[] = {{6, typeid(OilPaint)},     {7, typeid(OilPaint)},         {8, typeid(OilPaintPro)},
              {80, typeid(OilPaintPro)}, {90, typeid(AverageRoundBlur)}, {91, typeid(CPUGauss)},
              {94, typeid(CPUGauss)},    {77, typeid(FaceBeautify)},    {78, typeid(FaceBeautify)},    {104, typeid(InkWra)},         {105, typeid(InkWra)},
              {29, typeid(CartoonWrapper)}, {35, typeid(CartoonWrapper)}, {32, typeid(CartoonDog)},
              {0, typeid(GPUFilterWrapper)}, {108, typeid(GPUFilterWrapper)}, {-1, typeid(GPUFilterWrapper)},
              {200, typeid(GPUFilterWrapper)}, {12, typeid(HDR)},       {13, typeid(RudareNight)},
              {14, typeid(SelfPhoto)},       {74, typeid(HDR_HSV)},   {96, typeid(AutoFilter)}};
  for (const auto& m : made) {
    auto op = FilterFactory::createCPUFilter(m.id);
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(typeid(*op) == m.type) << m.id;
  }
  // A pending CPU id must come back wrapped as its GPU look.
  for (int id : kPendingCPUIds) EXPECT_TRUE(typeid(*FilterFactory::createCPUFilter(id)) == typeid(GPUFilterWrapper));
  const CPUCatalogueEntry oil = FilterFactory::cpuEntry(7);
  EXPECT_EQ(std::vector<float>(oil.args.begin(), oil.args.end()), (std::vector<float>{5, 15, 0}));
  const CPUCatalogueEntry night = FilterFactory::cpuEntry(13);
  EXPECT_EQ(std::vector<float>(night.args.begin(), night.args.end()), (std::vector<float>{-1, -1, 1}));
  // The three args of id 13 appear on the made RudareNight as black -1, white -1 and gamma 1.
  auto made13 = std::dynamic_pointer_cast<RudareNight>(FilterFactory::createCPUFilter(13));
  ASSERT_TRUE(made13);
  EXPECT_EQ(made13->black(), -1);
  EXPECT_EQ(made13->white(), -1);
  EXPECT_EQ(made13->gamma(), 1.0);
}

TEST_F(FilterFactoryTest, TheWrapperRunsCatalogueLooksOnceRegistered) {
  // The maker is registered before the wrapper is built, as the test name requires.
  FilterFactory::registerGPUFilterMaker();
  // The grey look through the wrapper made with the plain constructor.
  const kit::Image colour = kit::Image::filled(12, 8, kit::RGBA8{200, 40, 90, 255});
  kit::Image grey = std::make_shared<GPUFilterWrapper>(38)->processImageInstantly(colour);
  ASSERT_FALSE(grey.isEmpty());
  const kit::RGBA8 p = grey.pixelAt(3, 3);
  // Expected grey for {200, 40, 90}: 59.8 + 23.48 + 10.26 + 0.5 = 94.04, truncated to 94, with one
  // level of tolerance.
  const int y = int(0.299 * 200 + 0.587 * 40 + 0.114 * 90 + 0.5);
  EXPECT_NEAR(p.r, y, 1);
  EXPECT_NEAR(p.g, y, 1);
  EXPECT_NEAR(p.b, y, 1);
}

TEST_F(FilterFactoryTest, SepiaPlaceholderKeepsThePicturesShapeLiveAndOffline) {
  // Id 73 and the live stand-in of every offline look: the picture keeps its aspect and
  // its upright layout (a bright left third stays on the left).
  FilterFactory::registerGPUFilterMaker();
  auto leftBright = [](int w, int h) {
    // Starts all white (alpha included), then sets RGB to 40 from column w/3 on; for w=48, columns
    // 0..15 stay bright.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 255);
    for (int y = 0; y < h; ++y)
      for (int x = w / 3; x < w; ++x) std::fill_n(&px[(size_t(y) * size_t(w) + size_t(x)) * 4], 3, uint8_t(40));
    return kit::Image::fromRGBA(std::move(px), w, h);
  };
  // Neither id is in the GPU table, so both make the sepia look; the sensor-frame round trip must
  // return 48x64 upright.
  for (int id : {73, 104}) {
    SCOPED_TRACE(id);
    const kit::Image live =
        look_render::renderSensorFrame(FilterFactory::createGPUFilter(id), look_render::sensorFrameFromUpright(leftBright(48, 64)));
    ASSERT_EQ(live.pixelWidth(), 48);
    ASSERT_EQ(live.pixelHeight(), 64);
    // x=4 lies in the bright third and x=44 in the dark part; sepia must keep a gap of over 100 in
    // green.
    EXPECT_GT(live.pixelAt(4, 32).g, live.pixelAt(44, 32).g + 100);
  }
  // The offline path for id 73 must keep the 75x56 size and the bright left third.
  const kit::Image offline = FilterFactory::createCPUFilter(73)->processImageInstantly(leftBright(75, 56));
  ASSERT_EQ(offline.pixelWidth(), 75);
  ASSERT_EQ(offline.pixelHeight(), 56);
  EXPECT_GT(offline.pixelAt(4, 28).g, offline.pixelAt(70, 28).g + 100);
}

TEST_F(FilterFactoryTest, TextureManifest) {
  // Every texture the catalogue and its looks name is in the bundle, decodes, and keeps
  // its size contract.
  for (const std::string& name : FilterFactory::textureNames()) {
    SCOPED_TRACE(name);
    // Each name must resolve under the bundle's Filter directory before it is decoded.
    ASSERT_FALSE(kit::Paths::resource("Filter/" + name).empty());
    const kit::Image image = GlintOutput::decodeImageByName(name);
    ASSERT_FALSE(image.isEmpty());
    // Size contracts by name; the order matters, because the generic .png curve branch excludes
    // the textures named in it and any name starting with "manga" so they reach their own
    // branches.
    if (name == "cengjing.bmp") {
      EXPECT_GE(image.pixelWidth() * image.pixelHeight(), 33021);
      EXPECT_EQ(image.pixelWidth(), 256);
    } else if (name == Beauty::kTextureName) {
      EXPECT_EQ(image.pixelWidth(), 256);  // a curve, stored lossy
    } else if (name.size() > 4 && name.substr(name.size() - 4) == ".png" && name != MixColorFilter::kTextureName &&
               name != Sketch::kTextureName && name != ColorPencil::kTextureName &&
               name != OilPaintFilter::kTextureName && name.rfind("manga", 0) != 0) {
      // A curve: 256 levels wide, and a curve that moves levels (not the identity).
      EXPECT_EQ(image.pixelWidth(), 256);
      // moved sums absolute differences from the identity; the threshold 256 * 3 * 4 = 3072 means
      // an average shift above 4 levels per channel.
      int moved = 0;
      for (int x = 0; x < 256; ++x) {
        const kit::RGBA8 c = image.pixelAt(x, 0);
        moved += std::abs(c.r - x) + std::abs(c.g - x) + std::abs(c.b - x);
        if (x > 0) {
          const kit::RGBA8 before = image.pixelAt(x - 1, 0);
          EXPECT_GE(c.r, before.r);  // tone curves never invert
          EXPECT_GE(c.g, before.g);
          EXPECT_GE(c.b, before.b);
        }
      }
      EXPECT_GT(moved, 256 * 3 * 4);
    } else if (name == MangaFilter::kTextureName) {
      EXPECT_EQ(image.pixelWidth(), 240);  // one tile of the page's screens
      EXPECT_EQ(image.pixelHeight(), 240);
    } else if (name.rfind("manga", 0) == 0) {
      EXPECT_EQ(image.pixelWidth(), 640);  // a background for the portrait page
      EXPECT_EQ(image.pixelHeight(), 852);
    } else {
      // Any other texture must be at least 256 on each side.
      EXPECT_GE(image.pixelWidth(), 256);
      EXPECT_GE(image.pixelHeight(), 256);
    }
  }
}

TEST_F(FilterFactoryTest, ALookWhoseTextureIsMissingIsNotMade) {
  // Saves the current resource root, then points it at the test's own directory and reloads Paths
  // so the lookups below see that directory.
  const char* old = std::getenv("QV_RESOURCES");
  const std::string saved = old ? old : "";
  ::setenv("QV_RESOURCES", dirs().path().c_str(), 1);
  kit::Paths::reload();
  // Each of these textured looks must return nullptr when its texture cannot be found.
  for (int id : {16, 10, 15, 47, 66, 97, 23, 106, 107}) EXPECT_EQ(FilterFactory::createGPUFilter(id), nullptr) << id;
  // Looks without a texture still come; the offline wrapper reports no image.
  EXPECT_NE(FilterFactory::createGPUFilter(38), nullptr);
  const kit::Image white = kit::Image::filled(8, 6, kit::RGBA8{255, 255, 255, 255});
  // Offline id 16 must yield an empty image rather than fail.
  EXPECT_TRUE(FilterFactory::createCPUFilter(16)->processImageInstantly(white).isEmpty());
  ::setenv("QV_RESOURCES", saved.c_str(), 1);
  kit::Paths::reload();
  // The log must name the missing textures, including ones not listed in the catalogue.
  EXPECT_TRUE(logContains("kafei.png"));
  EXPECT_TRUE(logContains("rainTexture.png"));
}
