// What a plug-in asks of the render beside the playback: tool pictures and a wall thickness from
// the machine simulation (the stand-in module writes what it receives), polygons rasterised in
// the render's pick mode, and a form tool's profile written as an 8-bit BMP file read back here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/cutpart/poly_render.h"
#include "display/geowindow/geo_repaint.h"
#include "display/view/view_matrices.h"
#include "display/tests/support/render_port_fixture.h"
#include "document/op_services.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/simbridge/sim_fixture.h"
#include "tools/keys/tool_info.h"
#include "tools/profiles/profile_pen.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace {

// ---- Tool pictures and the wall thickness through the machine simulation -------------------------

class SimRenderTools : public simtest::SimBridgeTest {
 protected:
  void TearDown() override {
    SetGeoWindowControlMode(0);
    SimBridgeTest::TearDown();
  }
  std::vector<std::string> Slot(const std::string& n) const {
    std::vector<std::string> out;
    for (const std::string& l : Record())
      if (l.rfind("slot " + n + " ", 0) == 0) out.push_back(l);
    return out;
  }
};

void* const kTarget = reinterpret_cast<void*>(uintptr_t(0x1122334455667788ull));

struct PictureCase {
  const char* what;
  int32_t (*call)(int32_t a, int32_t b, int32_t c, int32_t flag);
  int32_t a, b, c, flag;
  // The 32 bytes the module receives: 0; a, c, b as 16-bit numbers widened; the flag byte; the
  // target pointer at 24.
  const char* bytes;
};

int32_t Lathe(int32_t a, int32_t b, int32_t c, int32_t flag) { return qv_RenderLatheTool(kTarget, a, b, c, flag); }
int32_t MillEx(int32_t a, int32_t b, int32_t c, int32_t flag) { return qv_RenderMillToolEx(kTarget, a, b, c, flag); }
int32_t Mill(int32_t a, int32_t b, int32_t c, int32_t) { return qv_RenderMillTool(kTarget, a, b, c); }

TEST_F(SimRenderTools, AToolPictureSendsItsRecordToTheModuleAndAnswersWithTheModulesResult) {
  Place("v26");
  const PictureCase cases[] = {
      {"lathe, flag 1", Lathe, 1, 2, 3, 1,
       "00000000" "01000000" "03000000" "02000000" "01000000000000008877665544332211"},
      {"mill, flag 0", MillEx, 5, -3, 300, 0,
       "00000000" "05000000" "2c010000" "fdffffff" "00000000000000008877665544332211"},
      // Only 1 sets the byte; numbers beyond 16 bits keep their low 16 bits, sign widened.
      {"mill, flag 2", MillEx, 70000, 0x18000, -1, 2,
       "00000000" "70110000" "ffffffff" "0080ffff" "00000000000000008877665544332211"},
      {"mill without a flag: flag 1", Mill, 7, 8, 9, 0,
       "00000000" "07000000" "09000000" "08000000" "01000000000000008877665544332211"},
  };
  for (const PictureCase& c : cases) {
    ClearRecord();
    EXPECT_EQ(c.call(c.a, c.b, c.c, c.flag), 7) << c.what;
    const auto lines = Slot("80");
    ASSERT_EQ(lines.size(), 1u) << c.what;
    // Message 11 from no window, with 0 as its first value.
    EXPECT_EQ(lines[0], std::string("slot 80 null 11 0 ") + c.bytes) << c.what;
  }
  // Whatever the module answers comes back.
  setenv("KV_SIM_ANSWERS", "80=-4", 1);
  EXPECT_EQ(qv_RenderMillTool(kTarget, 1, 1, 1), -4);
  EXPECT_EQ(qv_RenderLatheTool(kTarget, 1, 1, 1, 0), -4);
}

TEST_F(SimRenderTools, WithoutTheModuleToolPicturesAndTheWallThicknessAnswerMinusOne) {
  SetGeoWindowControlMode(1);
  EXPECT_EQ(qv_RenderLatheTool(kTarget, 1, 2, 3, 1), -1);
  EXPECT_EQ(qv_RenderMillToolEx(kTarget, 1, 2, 3, 1), -1);
  EXPECT_EQ(qv_RenderMillTool(kTarget, 1, 2, 3), -1);
  double p[3] = {-9, -9, -9}, q[3] = {-9, -9, -9}, t = -9;
  EXPECT_EQ(qv_GetRenderWallThickness(1, 2, 3, p, q, &t), -1);
  EXPECT_EQ(p[0], -9);
  EXPECT_EQ(t, -9);
  EXPECT_TRUE(Record().empty());
}

TEST_F(SimRenderTools, TheWallThicknessIsAskedOfTheModuleOnlyInControlMode) {
  Place("v26");
  double p[3] = {-9, -9, -9}, q[3] = {-9, -9, -9}, t = -9;
  // The window is not under the module's control: nothing asked.
  EXPECT_EQ(qv_GetRenderWallThickness(4, 5, 6, p, q, &t), -1);
  EXPECT_TRUE(Slot("45").empty());
  EXPECT_EQ(t, -9);

  SetGeoWindowControlMode(1);
  ASSERT_EQ(qv_GetRenderWallThickness(4, 5, 6, p, q, &t), 0);
  // One measurement at the three values, asked with the wall-thickness flag.
  EXPECT_EQ(Slot("45"), std::vector<std::string>{"slot 45 4 5 6 1 2 0 0"});
  EXPECT_EQ(std::vector<double>(p, p + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(q, q + 3), (std::vector<double>{1, 2, 3.25}));
  EXPECT_EQ(t, 0.25);
  // Outputs may be left out.
  EXPECT_EQ(qv_GetRenderWallThickness(4, 5, 6, nullptr, nullptr, nullptr), 0);

  // The module finds no wall: -1 and the outputs stay.
  setenv("KV_SIM_ANSWERS", "45=0", 1);
  double r[3] = {-7, -7, -7}, u = -7;
  EXPECT_EQ(qv_GetRenderWallThickness(4, 5, 6, r, r, &u), -1);
  EXPECT_EQ(u, -7);
  EXPECT_EQ(r[2], -7);
}

// ---- Polygons in the render's pick mode ------------------------------------------------------------

std::vector<int32_t> gPicked;
void RecordPick(void*, int32_t value) { gPicked.push_back(value); }

class PickRenderPoly : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    rendertest::SetIdentityView(100, 0, 0);
    const Rect r{0, 0, 40, 40};
    ASSERT_NE(AllocRasterBuffers(r), nullptr);
    box_.min = {0, 0, -0.5};
    box_.max = {0, 0, 0.5};
    BeginRenderFrame(box_, nullptr);
    SetupRenderView(GetDisplayCS(), false);
    gPicked.clear();
  }
  void TearDown() override {
    SetBackFaceCulling(false);
    FreeRasterBuffers();
    InitWindows();
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  CBox3d box_;
};

// Squares in render space (window pixels, depth 50) and their normals, all four the same.
struct PickCase {
  const char* what;
  double left, top, right, bottom;
  bool normals;
  double normal[3];
  int32_t cull;
  bool culling;  // the renderer culls back faces
  int32_t enable;
  int32_t result;
  bool hit;
};

TEST_F(PickRenderPoly, APolygonOverThePickPixelHoldsTheProcedureUnlessCulledOrOutside) {
  const PickCase cases[] = {
      {"over the pixel, no normals", 10, 10, 30, 30, false, {0, 0, 0}, 1, true, 1, 0, true},
      {"facing the eye", 10, 10, 30, 30, true, {0, 0, 1}, 1, true, 1, 0, true},
      {"facing away, culled", 10, 10, 30, 30, true, {0, 0, -1}, 1, true, 1, 0, false},
      {"facing away, not asked to cull", 10, 10, 30, 30, true, {0, 0, -1}, 0, true, 1, 0, true},
      {"facing away, the renderer keeps back faces", 10, 10, 30, 30, true, {0, 0, -1}, 1, false, 1, 0, true},
      // The eye test is strict: a normal just above 5e-5 toward the eye counts as facing it.
      {"edge-on, just toward the eye", 10, 10, 30, 30, true, {1, 0, 1e-4}, 1, true, 1, 0, true},
      {"edge-on, too little toward the eye", 10, 10, 30, 30, true, {1, 0, 1e-5}, 1, true, 1, 0, false},
      {"left of the view", -30, 10, -2, 30, false, {0, 0, 0}, 0, false, 1, 0, false},
      {"below the view", 10, 45, 30, 60, false, {0, 0, 0}, 0, false, 1, 0, false},
      {"across the view's left edge", -30, 10, 20, 30, false, {0, 0, 0}, 0, false, 1, 0, true},
      {"beside the pixel", 20, 10, 30, 30, false, {0, 0, 0}, 0, false, 1, 0, false},
      {"not enabled", 10, 10, 30, 30, false, {0, 0, 0}, 0, false, 0, -1, false},
  };
  int32_t value = 100;
  for (const PickCase& c : cases) {
    ++value;
    gPicked.clear();
    SetBackFaceCulling(c.culling);
    BeginPointPick(Point{15, 15}, box_, 1);
    // Counter-clockwise on the screen.
    const double pts[12] = {c.left, c.top, 50, c.left, c.bottom, 50, c.right, c.bottom, 50, c.right, c.top, 50};
    double nrm[12];
    for (int i = 0; i < 4; ++i) std::memcpy(nrm + 3 * i, c.normal, sizeof c.normal);
    EXPECT_EQ(qv_PickRenderPoly(RecordPick, value, 4, pts, c.normals ? nrm : nullptr, c.cull, c.enable), c.result)
        << c.what;
    bool isCallback = false;
    const bool hit = PickHitExists(0, &isCallback);
    EXPECT_EQ(hit, c.hit) << c.what;
    if (!hit) continue;
    EXPECT_TRUE(isCallback) << c.what;
    void* proc = nullptr;
    int32_t held = 0;
    ASSERT_TRUE(GetPickHitCallback(0, &proc, &held)) << c.what;
    EXPECT_EQ(held, value) << c.what;
    // The picker calls what the hit holds: the plug-in's procedure with its value.
    reinterpret_cast<qv_pick_proc>(proc)(nullptr, held);
    EXPECT_EQ(gPicked, std::vector<int32_t>{value}) << c.what;
  }
}

TEST_F(PickRenderPoly, APolygonWithoutPointsIsRefusedAndPicksNothing) {
  BeginPointPick(Point{15, 15}, box_, 1);
  const double pts[9] = {10, 10, 50, 10, 30, 50, 30, 10, 50};
  EXPECT_EQ(qv_PickRenderPoly(RecordPick, 1, 3, nullptr, nullptr, 0, 1), -1);
  EXPECT_EQ(qv_PickRenderPoly(RecordPick, 1, 0, pts, nullptr, 0, 1), -1);
  EXPECT_EQ(qv_PickRenderPoly(RecordPick, 1, -3, pts, nullptr, 0, 1), -1);
  EXPECT_FALSE(PickHitExists(0, nullptr));
  // A nearer polygon takes the hit from a farther one.
  ASSERT_EQ(qv_PickRenderPoly(RecordPick, 1, 3, pts, nullptr, 0, 1), 0);
  const double nearer[9] = {10, 10, 60, 10, 30, 60, 30, 10, 60};
  ASSERT_EQ(qv_PickRenderPoly(RecordPick, 2, 3, nearer, nullptr, 0, 1), 0);
  void* proc = nullptr;
  int32_t held = 0;
  ASSERT_TRUE(GetPickHitCallback(0, &proc, &held));
  EXPECT_EQ(held, 2);
}

// ---- The form-tool picture ---------------------------------------------------------------------------

using namespace tooltest;

// The few fields of an 8-bit BMP file this test looks at, read by hand.
struct Bmp {
  std::string bytes;
  uint32_t U32(size_t at) const {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  }
  uint16_t U16(size_t at) const { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); }
  int32_t Width() const { return int32_t(U32(18)); }
  int32_t Height() const { return int32_t(U32(22)); }
  uint32_t Stride() const { return (uint32_t(Width()) + 3) & ~3u; }
  // The palette index of pixel (h, v), v counted from the picture's top.
  uint8_t Index(int32_t h, int32_t v) const {
    const size_t row = size_t(Height() - 1 - v);  // rows bottom-up
    return uint8_t(bytes[U32(10) + row * Stride() + size_t(h)]);
  }
  // Blue, green, red of a palette entry.
  std::vector<int> Colour(uint8_t index) const {
    const size_t at = 54 + 4 * size_t(index);
    return {uint8_t(bytes[at]), uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2])};
  }
};

Bmp ReadBmp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bmp{std::string(std::istreambuf_iterator<char>(in), {})};
}

class FormToolPicture : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    saved_ = GetOpServiceHooks();
    InstallToolInfoServices();
    InitGraf();
    Place<TestLathe<201>>(3);
    Place<FlatEndMill>(4);
    Place<TestMillForm>(5);
    // The section of a form tool of diameter 2 and height 1: the top, then the side at X = 1.
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    p.append(MakeProfileLine({0, 1, 0}, {1, 1, 0}));
    p.append(MakeProfileLine({1, 1, 0}, {1, 0, 0}));
    p.append(MakeProfileLine({1, 0, 0}, {0, 0, 0}));
    ASSERT_TRUE(StoreToolProfileCell(5, p));
    p.close();
  }
  void TearDown() override {
    QDShutdown();
    SetOpServiceHooks(saved_);
    ToolPartTest::TearDown();
  }
  // The program's image palette: the toolbox's 256 colours as 'pltt' 5 (a count, 14 bytes, then
  // 16 bytes per colour with red, green and blue as 16-bit numbers).
  void AddPalette() {
    std::vector<uint8_t> d(16 + 16 * 256, 0);
    d[1] = 1;  // 256
    for (int32_t i = 0; i < 256; ++i) {
      RGBColor c;
      Index2Color(i, &c);
      uint8_t* e = d.data() + 16 + 16 * i;
      const uint16_t rgb[3] = {c.red, c.green, c.blue};
      for (int k = 0; k < 3; ++k) {
        e[2 * k] = uint8_t(rgb[k]);
        e[2 * k + 1] = uint8_t(rgb[k] >> 8);
      }
    }
    Handle h = NewHandle(Size(d.size()));
    std::memcpy(*h, d.data(), d.size());
    UseResFile(doc_);
    addresource(h, FourCC("pltt"), 5, "");
  }
  std::string Out(const std::string& name) const { return dir_ + "/" + name; }
  OpServiceHooks saved_;
};

TEST_F(FormToolPicture, TheProfileIsWrittenOnLightGreyAsAnIndexedBitmap) {
  AddPalette();
  const std::string path = Out("form.bmp");
  ASSERT_EQ(qv_RenderMillFormTool(path.c_str(), 5, 200, 200), 0);
  const Bmp b = ReadBmp(path);
  ASSERT_GE(b.bytes.size(), 1078u);
  EXPECT_EQ(b.bytes.substr(0, 2), "BM");
  EXPECT_EQ(b.U32(2), b.bytes.size());
  EXPECT_EQ(b.U32(10), 1078u);  // 14 + 40 + a palette of 256 four-byte entries
  EXPECT_EQ(b.U32(14), 40u);
  EXPECT_EQ(b.Width(), 200);
  EXPECT_EQ(b.Height(), 200);  // positive: rows bottom-up
  EXPECT_EQ(b.U16(26), 1);
  EXPECT_EQ(b.U16(28), 8);
  EXPECT_EQ(b.U32(30), 0u);
  EXPECT_EQ(b.U32(38), 3780u);
  EXPECT_EQ(b.U32(42), 3780u);
  ASSERT_EQ(b.bytes.size(), 1078u + 200u * 200u);
  // The corner is the light grey background, whose nearest colour of the palette is grey EE.
  const uint8_t ground = b.Index(1, 1);
  EXPECT_EQ(b.Colour(ground), (std::vector<int>{0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(b.Index(198, 198), ground);
  // The outline in black: the sides at X = 1 and -1 and the top at Y = 1, the scale the tool
  // dialog's preview uses (59 pixels a unit about the centre 130 on a 200-high area).
  for (const auto& [h, v] : std::vector<std::pair<int, int>>{{189, 160}, {71, 160}, {100, 139}}) {
    EXPECT_NE(b.Index(h, v), ground) << h << "," << v;
    EXPECT_EQ(b.Colour(b.Index(h, v)), (std::vector<int>{0, 0, 0})) << h << "," << v;
  }
  // Inside the tool only the outline is drawn.
  EXPECT_EQ(b.Index(130, 160), ground);
}

TEST_F(FormToolPicture, RefusalsGiveTheirCodesAndWriteNoFile) {
  // Without the program's palette there is no bitmap to write.
  EXPECT_EQ(qv_RenderMillFormTool(Out("nopalette.bmp").c_str(), 5, 50, 50), -1);
  EXPECT_FALSE(std::filesystem::exists(Out("nopalette.bmp")));
  AddPalette();
  const struct {
    const char* what;
    std::string path;
    int32_t tool, width, height, result;
  } cases[] = {
      {"a lathe tool", Out("lathe.bmp"), 3, 50, 50, -1},
      {"no tool", Out("none.bmp"), 77, 50, 50, -1},
      {"a negative tool number", Out("neg.bmp"), -5, 50, 50, -1},
      {"a tool number beyond any table", Out("far.bmp"), 1 << 30, 50, 50, -1},
      {"an end mill", Out("mill.bmp"), 4, 50, 50, -2},
      {"a folder that is not there", Out("missing/form.bmp"), 5, 50, 50, -2},
      {"an empty path", "", 5, 50, 50, -2},
      {"no width", Out("w0.bmp"), 5, 0, 50, -1},
      {"a negative height", Out("h.bmp"), 5, 50, -5, -1},
      {"a picture too large", Out("big.bmp"), 5, 5000, 50, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv_RenderMillFormTool(c.path.c_str(), c.tool, c.width, c.height), c.result) << c.what;
    if (!c.path.empty()) {
      EXPECT_FALSE(std::filesystem::exists(c.path)) << c.what;
    }
  }
  EXPECT_EQ(qv_RenderMillFormTool(nullptr, 5, 50, 50), -2);
  // Still written where it can be.
  EXPECT_EQ(qv_RenderMillFormTool(Out("ok.bmp").c_str(), 5, 50, 50), 0);
  EXPECT_TRUE(std::filesystem::exists(Out("ok.bmp")));
}

}  // namespace
