// The geometry window, its view and the display controls as a module reaches them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "app/tests/test_dialog.h"
#include "display/tests/support/image_compare.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/pre_select.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_matrices.h"
#include "display/viewports/viewport_manager.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/steppers/mach_tree.h"
#include "geometry/workgroups.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/ui_state_hooks.h"
#include "plugins/tests/attributes/attr_part_fixture.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

class DisplayAccessTest : public geowin::GeoWindowTest {
 protected:
  void TearDown() override {
    for (int16_t w : {int16_t(2), int16_t(121)})
      if (GetWindowOfNumber(w)) TKCloseDialog(w);
    SetGeoWindowControlMode(0);
    ClearPreSelectRecord(&GetCurrentPreSelect());
    qvi_SetCurrentPreselectMode(0);
    SetUiStateHooks({});
    GeoWindowTest::TearDown();
  }
};

TEST_F(DisplayAccessTest, ViewRecordRoundTrip) {
  EXPECT_EQ(qvi_GetViewRecordSize(), 128);
  CurrentView().zoom = 4;
  CurrentView().panX = 30;
  CurrentView().panY = 20;
  CurrentView().kind = 3;
  QviViewRecord r{};
  ASSERT_EQ(qvi_GetCurView(&r), 0);
  EXPECT_EQ(r.zoom, 4.0);
  EXPECT_EQ(r.panX, 30.0);
  EXPECT_EQ(r.panY, 20.0);
  EXPECT_EQ(r.kind, 3);
  EXPECT_EQ(r.orientation[0], 1.0);
  EXPECT_EQ(r.orientation[5], 1.0);
  // A view turned a quarter about Z, written back whole.
  std::memset(r.orientation, 0, sizeof r.orientation);
  r.orientation[1] = -1;
  r.orientation[4] = 1;
  r.orientation[10] = 1;
  r.zoom = 2;
  r.kind = 0;
  ASSERT_EQ(qvi_SetCurView(&r), 0);
  EXPECT_EQ(CurrentView().zoom, 2.0);
  EXPECT_EQ(CurrentView().kind, 0);
  EXPECT_EQ(CurrentView().orientation.m[0][1], -1.0);
  // The point (1, 0) now lands one scale step along the screen's v axis from the origin.
  const QviPoint p{1, 0, 0};
  int32_t h = 0, v = 0;
  ASSERT_EQ(qvi_WorldToScreen(&p, &h, &v), 0);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(std::abs(v - 20), 2);

  // Records no view can be built from are refused and the view kept.
  for (double zoom : {0.0, -1.0, double(NAN)}) {
    QviViewRecord bad = r;
    bad.zoom = zoom;
    EXPECT_EQ(qvi_SetCurView(&bad), -2) << zoom;
    EXPECT_EQ(CurrentView().zoom, 2.0);
  }
  EXPECT_EQ(qvi_SetCurView(nullptr), -1);
  EXPECT_EQ(qvi_GetCurView(nullptr), -1);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The file and information headers of a BMP in memory as large as b, its pixels at pixelsAt.
void PutBmpHeaders(std::vector<uint8_t>& b, int32_t w, int32_t h, int bits, uint32_t pixelsAt) {
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, pixelsAt);
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(w));
  Put32(b, 22, uint32_t(h));
  b[26] = 1;
  b[28] = uint8_t(bits);
}

// A BMP file in memory, as a module hands it over: bottom-up rows, 24 or 1 bits per pixel.
std::vector<uint8_t> Bmp(int32_t w, int32_t h, int bits, uint32_t (*pixel)(int32_t x, int32_t y)) {
  const uint32_t rowBytes = ((uint32_t(w) * uint32_t(bits) + 31) / 32) * 4;
  const uint32_t paletteBytes = bits == 1 ? 8 : 0;
  const uint32_t pixelsAt = 54 + paletteBytes;
  std::vector<uint8_t> b(pixelsAt + rowBytes * uint32_t(h), 0);
  PutBmpHeaders(b, w, h, bits, pixelsAt);
  if (bits == 1) Put32(b, 58, 0xFFFFFF);  // palette: 0 black, 1 white
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = b.data() + pixelsAt + rowBytes * uint32_t(h - 1 - y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = pixel(x, y);
      if (bits == 1) {
        if (c != 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      } else {
        row[3 * x] = uint8_t(c);
        row[3 * x + 1] = uint8_t(c >> 8);
        row[3 * x + 2] = uint8_t(c >> 16);
      }
    }
  }
  return b;
}

// Four quadrants of colour; the mask a dark disc of radius 12 about the image's centre.
uint32_t Quadrants(int32_t x, int32_t y) { return x < 16 ? (y < 16 ? 0xFF0000 : 0x00FF00) : (y < 16 ? 0x0000FF : 0xFFFF00); }
uint32_t Disc(int32_t x, int32_t y) { return (x - 16) * (x - 16) + (y - 16) * (y - 16) < 144 ? 0x000000 : 0xFFFFFF; }

TEST_F(DisplayAccessTest, BitmapThroughAMaskOverTheWindow) {
  Fill(GrafPtr(window_), 0x202020);
  const std::vector<uint8_t> image = Bmp(32, 32, 24, Quadrants);
  const std::vector<uint8_t> mask = Bmp(32, 32, 1, Disc);
  const double rect[4] = {50.7, 40.2, 82.9, 72.5};  // truncated to 50, 40, 82, 72
  ASSERT_EQ(qvi_Draw2DBitmap(rect, image.data(), mask.data()), 0);
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      const uint32_t want = Disc(x, y) == 0 ? Quadrants(x, y) : 0x202020;
      ASSERT_EQ(geowin::PortPixel(GrafPtr(window_), 50 + x, 40 + y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 49, 40), 0x202020u);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 82, 72), 0x202020u);
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(GrafPtr(window_)), "qvi_draw2dbitmap_mask.png", {}), "");

  // Without a mask the whole rectangle is covered, the image scaled to it.
  const double wide[4] = {0, 0, 64, 32};
  ASSERT_EQ(qvi_Draw2DBitmap(wide, image.data(), nullptr), 0);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 0, 0), 0xFF0000u);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 63, 31), 0xFFFF00u);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 31, 31), 0x00FF00u);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 64, 0), 0x202020u);
}

TEST_F(DisplayAccessTest, BitmapsThatAreNoBmpAreRefused) {
  Fill(GrafPtr(window_), 0x202020);
  const std::vector<uint8_t> image = Bmp(8, 8, 24, Quadrants);
  std::vector<uint8_t> notBmp = image;
  notBmp[0] = 'X';
  std::vector<uint8_t> shortClaim = image;
  shortClaim[2] = 20;  // a file size below the headers
  shortClaim[3] = shortClaim[4] = shortClaim[5] = 0;
  std::vector<uint8_t> compressed = image;
  compressed[30] = 1;
  std::vector<uint8_t> huge = image;
  huge[18] = 0xFF;
  huge[19] = 0xFF;  // 65535 pixels wide: beyond the bytes it has
  const double rect[4] = {0, 0, 8, 8};
  struct Case {
    const char* what;
    const void* image;
    const void* mask;
    int32_t status;
  } const cases[] = {
      {"not a BMP", notBmp.data(), nullptr, -1}, {"file size too small", shortClaim.data(), nullptr, -1},
      {"compressed", compressed.data(), nullptr, -1}, {"wider than its bytes", huge.data(), nullptr, -1},
      {"no image", nullptr, nullptr, -1},           {"a mask that is no BMP", image.data(), notBmp.data(), -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvi_Draw2DBitmap(rect, c.image, c.mask), c.status) << c.what;
    EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 0, 0), 0x202020u) << c.what << ": nothing drawn";
  }
  EXPECT_EQ(qvi_Draw2DBitmap(nullptr, image.data(), nullptr), -1);
}

// An indexed image (8 bits, three colours in its table) is drawn through its colour table, as
// the program's BMP reader reads it: 4 x 2, top row red, green, blue, red; bottom row the reverse.
TEST_F(DisplayAccessTest, AnIndexedBitmapIsDrawnThroughItsColourTable) {
  Fill(GrafPtr(window_), 0x202020);
  const uint32_t table[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  const uint8_t top[4] = {0, 1, 2, 0}, bottom[4] = {0, 2, 1, 0};
  const uint32_t pixelsAt = 54 + 12;
  std::vector<uint8_t> b(pixelsAt + 8, 0);
  PutBmpHeaders(b, 4, 2, 8, pixelsAt);
  Put32(b, 46, 3);  // colours used
  for (int i = 0; i < 3; ++i) Put32(b, 54 + 4 * size_t(i), table[i]);  // stored blue, green, red, 0
  for (int x = 0; x < 4; ++x) {
    b[pixelsAt + size_t(x)] = bottom[x];  // rows bottom-up
    b[pixelsAt + 4 + size_t(x)] = top[x];
  }
  const double rect[4] = {10, 10, 14, 12};
  ASSERT_EQ(qvi_Draw2DBitmap(rect, b.data(), nullptr), 0);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 10 + x, 10), table[top[x]]) << x;
    EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 10 + x, 11), table[bottom[x]]) << x;
  }
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 14, 10), 0x202020u);
}

// The geometry alone goes straight onto the window (not into its image); the display bar's
// item 5 and the current viewport are as they were afterwards.
TEST_F(DisplayAccessTest, GeometryAloneOnTheWindow) {
  ASSERT_TRUE(LoadWorkgroupTable());
  trLine l{};
  l.start[0] = 1;
  l.start[1] = 1;
  l.end[0] = 4;
  l.end[1] = 2;
  ASSERT_GT(CreateLine(GetCurWG(), l, false, false), 0);
  Fill(GrafPtr(window_), 0x000000);
  SetDisplayBarItem(5, 0);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 120, 63), 0u);
  const int32_t current = gViewportManager.GetCurrentViewport();
  ASSERT_EQ(qvi_RedrawOnlyGeometry(40, nullptr, 0), 0);
  // Screen (108, 67) to (132, 59) in the default view: its middle is lit.
  EXPECT_NE(geowin::PortPixel(GrafPtr(window_), 120, 63), 0u);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(offscreen_), 120, 63), 0u);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 20, 20), 0u);
  EXPECT_EQ(GetDisplayBarItem(5), 0);
  EXPECT_EQ(gViewportManager.GetCurrentViewport(), current);
}

// A machine of our own: a rotary C axis (about Z) on the base carries the part node of work
// piece 1, turned a quarter about Z and 2 along x; the work-piece node of work piece 1 stands at
// (5, 1, 0). The C axis stands at 90 degrees, a linear X axis beside it at 7.
struct OwnMachine {
  MachTree::NodePtr root;
  MachTree::AxisNodePtr c, x;
};
OwnMachine QuarterTurnedPart(bool withPartNode) {
  using MachTree::NodeID;
  OwnMachine m;
  m.root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID());
  auto c = std::make_shared<MachTree::RotaryAxisNode>("C", "C", NodeID(NodeID::Axis, 0));
  auto x = std::make_shared<MachTree::LinearAxisNode>("X", "X", NodeID(NodeID::Axis, 1));
  x->direction = {1, 0, 0};
  trMatrix frame;
  RotationMatrix(frame, 1.0, 0.0);
  frame.m[0][3] = 2;
  ClassifyMatrix(frame);
  auto part = std::make_shared<MachTree::DatumNode>(MachTree::PartNodeName(1), MachTree::PartNodeUserName(1),
                                                    NodeID(NodeID::Part, 1), frame);
  trMatrix at;
  TranslationMatrix(at, {5, 1, 0});
  auto wp = std::make_shared<MachTree::DatumNode>("WP1", "", NodeID(NodeID::WorkPiece, 1), at);
  MachTree::AddChild(m.root, c);
  if (withPartNode) MachTree::AddChild(c, part);
  MachTree::AddChild(m.root, wp);
  MachTree::AddChild(m.root, x);
  c->set_state(90);
  x->set_state(7);
  m.c = c;
  m.x = x;
  return m;
}

std::vector<uint32_t> WindowPixels(GrafPtr port) {
  std::vector<uint32_t> out;
  for (int v = 0; v < geowin::kHeight; ++v)
    for (int h = 0; h < geowin::kWidth; ++h) out.push_back(geowin::PortPixel(port, h, v));
  return out;
}
int Lit(const std::vector<uint32_t>& pixels) {
  int n = 0;
  for (uint32_t p : pixels) n += p != 0;
  return n;
}

// At a machine state the geometry is drawn as the tree holds it with the axes at zero: the part
// frame F (a quarter turn about Z, then 2 along x) and the reference point r (the work-piece
// node, (5, 1, 0)) move a part point p to F^-1 (F p + r) = p + Rz(-90) r = p + (1, -5, 0). In a
// CS turned a quarter about Z that move reads (-5, -1) in its own coordinates. The oracle is
// the moved lines themselves, drawn plainly.
TEST_F(DisplayAccessTest, GeometryAtAMachineStateIsDrawnWhereTheZeroedTreePutsIt) {
  ASSERT_TRUE(LoadWorkgroupTable());
  UseResFile(partRef_);
  LoadCSList();
  const int16_t base = NewCSFromMatrix(trMatrix{}, 1, "Along the part");
  trMatrix quarter;
  RotationMatrix(quarter, 1.0, 0.0);
  const int16_t turned = NewCSFromMatrix(quarter, 1, "Turned");
  ASSERT_TRUE(IsValidCS(base));
  ASSERT_TRUE(IsValidCS(turned));
  const struct {
    int16_t cs;
    double moved[4], plain[4];  // start x, y and end x, y in the line's CS
  } lines[] = {
      // Plainly (1, 1) to (4, 2): screen (108, 67) to (132, 59).
      {base, {2, -4, 5, -3}, {1, 1, 4, 2}},
      // Plainly part (-1, 2) to (-3, 3).
      {turned, {-3, 0, -2, 2}, {2, 1, 3, 3}},
  };
  std::vector<int32_t> slots;
  for (const auto& line : lines) {
    ASSERT_TRUE(SetCurCS(line.cs, false));  // a new line goes into the current CS
    trLine l{};
    l.cs = line.cs;
    l.start[0] = line.moved[0], l.start[1] = line.moved[1];
    l.end[0] = line.moved[2], l.end[1] = line.moved[3];
    slots.push_back(CreateLine(GetCurWG(), l, false, false));
    ASSERT_GT(slots.back(), 0);
  }
  Fill(GrafPtr(window_), 0x000000);
  ASSERT_EQ(qvi_RedrawOnlyGeometry(40, nullptr, 0), 0);
  const std::vector<uint32_t> oracle = WindowPixels(GrafPtr(window_));
  ASSERT_GT(Lit(oracle), 20);
  for (size_t i = 0; i < slots.size(); ++i) {
    trLine rec{};
    ASSERT_TRUE(GetLineRecord(slots[i], false, rec));
    ASSERT_EQ(int(rec.cs), int(lines[i].cs));
    rec.start[0] = lines[i].plain[0], rec.start[1] = lines[i].plain[1];
    rec.end[0] = lines[i].plain[2], rec.end[1] = lines[i].plain[3];
    ASSERT_TRUE(PutLineRecord(slots[i], false, rec));
  }
  Fill(GrafPtr(window_), 0x000000);
  ASSERT_EQ(qvi_RedrawOnlyGeometry(40, nullptr, 0), 0);
  const std::vector<uint32_t> unmoved = WindowPixels(GrafPtr(window_));
  ASSERT_NE(geowin::PortPixel(GrafPtr(window_), 120, 63), 0u);
  ASSERT_NE(unmoved, oracle);

  OwnMachine m = QuarterTurnedPart(true);
  ProgItr itr(1);
  itr.get_impl().Tree = m.root;
  ProgItr* cell = &itr;
  const bool flag = GetCSDrawingFlag();
  Fill(GrafPtr(window_), 0x000000);
  ASSERT_EQ(qvi_RedrawOnlyGeometry(40, &cell, 0), 0);
  EXPECT_EQ(WindowPixels(GrafPtr(window_)), oracle);
  EXPECT_EQ(geowin::PortPixel(GrafPtr(window_), 120, 63), 0u) << "not where the line is in the part";
  EXPECT_EQ(m.c->state(), 90.0) << "the axis values are put back";
  EXPECT_EQ(m.x->state(), 7.0);
  EXPECT_EQ(GetCSDrawingFlag(), flag);
  trMatrix left;
  for (int16_t cs = 1; cs < GetCSCount(); ++cs) EXPECT_EQ(GetCSDisplayTransform(cs, &left), -1) << "cleared: " << cs;
  // Drawn plainly again afterwards.
  Fill(GrafPtr(window_), 0x000000);
  ASSERT_EQ(qvi_RedrawOnlyGeometry(40, nullptr, 0), 0);
  EXPECT_EQ(WindowPixels(GrafPtr(window_)), unmoved);

  // Without a part node, with a tree-less iterator or an empty handle the identity: unmoved.
  OwnMachine bare = QuarterTurnedPart(false);
  ProgItr bareItr(1);
  bareItr.get_impl().Tree = bare.root;
  ProgItr* bareCell = &bareItr;
  ProgItr treeless(1);
  ProgItr* treelessCell = &treeless;
  ProgItr* emptyCell = nullptr;
  const struct {
    const char* what;
    void* handle;
  } identities[] = {{"no part node", &bareCell}, {"no tree", &treelessCell}, {"empty handle", &emptyCell}};
  for (const auto& c : identities) {
    Fill(GrafPtr(window_), 0x000000);
    ASSERT_EQ(qvi_RedrawOnlyGeometry(40, c.handle, 0), 0) << c.what;
    EXPECT_EQ(WindowPixels(GrafPtr(window_)), unmoved) << c.what;
  }
  EXPECT_EQ(bare.c->state(), 90.0);

  // The CS-drawing flag held off: the keep flag leaves it off (drawn unmoved), without it the
  // call sets it for the draw; either way it is off again afterwards.
  struct FlagBack {
    ~FlagBack() { SetCSDrawingFlag(true); }
  } flagBack;
  SetCSDrawingFlag(false);
  const struct {
    int32_t keep;
    const std::vector<uint32_t>* picture;
  } keeps[] = {{1, &unmoved}, {0, &oracle}};
  for (const auto& k : keeps) {
    Fill(GrafPtr(window_), 0x000000);
    ASSERT_EQ(qvi_RedrawOnlyGeometry(40, &cell, k.keep), 0) << k.keep;
    EXPECT_TRUE(WindowPixels(GrafPtr(window_)) == *k.picture) << "keep " << k.keep;
    EXPECT_FALSE(GetCSDrawingFlag()) << k.keep;
  }
}

// Without OpenGL drawing the window the axis block is refused and nothing is drawn.
TEST_F(DisplayAccessTest, AxisBlockNeedsOpenGL) {
  Fill(GrafPtr(window_), 0x000000);
  EXPECT_EQ(qvi_DrawOpenGLAxisBlock(nullptr, 50, 50, 20, 0, 0), -1);
  EXPECT_EQ(qvi_DrawOpenGLAxisBlock(qvi_GetPermanentHDC(0), 50, 50, 20, 0, 1), -1);
  EXPECT_EQ(Lit(WindowPixels(GrafPtr(window_))), 0);
}

// The render's skip test reads the iterator through the module's handle: a flow with no
// operation is skipped, an empty handle answers 0 and leaves the state alone.
TEST_F(DisplayAccessTest, RenderSkipTestTakesTheIteratorHandle) {
  ProgItr itr(1);
  ProgItr* cell = &itr;
  uint8_t state = 1;
  EXPECT_EQ(qvi_RenderSkipFeature(&cell, 0, 0, &state), 1);
  EXPECT_EQ(state, 1) << "not a rendered operation: the state is kept";
  ProgItr* empty = nullptr;
  state = 1;
  EXPECT_EQ(qvi_RenderSkipFeature(&empty, 0, 0, &state), 0);
  EXPECT_EQ(qvi_RenderSkipFeature(nullptr, 0, 0, &state), 0);
  EXPECT_EQ(state, 1);
}

void* gPostDrawSeen = nullptr;
bool gPostDrawInDialog = false;
int gPostDrawCalls = 0;
int32_t PostDraw(void* p) {
  gPostDrawSeen = p;
  gPostDrawInDialog = IsInWinDialog();
  ++gPostDrawCalls;
  return 0;
}
int gCopies = 0;

TEST_F(DisplayAccessTest, PostDrawProceduresAndTheDisplaySync) {
  int record = 0;
  gPostDrawCalls = 0;
  ASSERT_EQ(qvi_ExecuteRenderPostDrawCBs(0, &record), 0);
  EXPECT_EQ(gPostDrawCalls, 0);
  AddDrawCallback(7, PostDraw);
  AddDrawCallback(3, PostDraw);  // another list is not run
  ASSERT_EQ(qvi_ExecuteRenderPostDrawCBs(99, &record), 0);
  EXPECT_EQ(gPostDrawCalls, 1);
  EXPECT_EQ(gPostDrawSeen, &record);
  EXPECT_TRUE(gPostDrawInDialog) << "the in-dialog flag is set during the calls";
  EXPECT_FALSE(IsInWinDialog());
  RemoveDrawCallback(7, PostDraw);
  RemoveDrawCallback(3, PostDraw);
  // Without OpenGL the window is never behind its image: nothing is copied.
  gCopies = 0;
  SetGeoCopyObserver([](const Rect&) { ++gCopies; });
  ASSERT_EQ(qvi_SetGeomWindowControlMode(2), 0);
  ASSERT_EQ(qvi_SyncDisplay(), 0);
  EXPECT_EQ(gCopies, 0);
  SetGeoCopyObserver(nullptr);
}

TEST_F(DisplayAccessTest, StandardViewAxesByType) {
  struct Case {
    int32_t type;
    QviPoint right, up;
  } const cases[] = {
      {1, {1, 0, 0}, {0, 0, 1}},  // the isometric view turns from the front view
      {2, {1, 0, 0}, {0, 1, 0}},  {3, {1, 0, 0}, {0, 0, 1}}, {4, {0, 1, 0}, {0, 0, 1}},
      {5, {0, 1, 0}, {0, 0, 1}},  {0, {1, 0, 0}, {0, 1, 0}}, {77, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    QviPoint right{9, 9, 9}, up{9, 9, 9};
    ASSERT_EQ(qvi_GetViewAxes(c.type, &right, &up), 0) << c.type;
    EXPECT_EQ(right.x, c.right.x) << c.type;
    EXPECT_EQ(right.y, c.right.y) << c.type;
    EXPECT_EQ(right.z, c.right.z) << c.type;
    EXPECT_EQ(up.x, c.up.x) << c.type;
    EXPECT_EQ(up.y, c.up.y) << c.type;
    EXPECT_EQ(up.z, c.up.z) << c.type;
  }
  QviPoint up{};
  EXPECT_EQ(qvi_GetViewAxes(2, nullptr, &up), 0);
  EXPECT_EQ(up.y, 1.0);
}

// Screen points are 16-bit: a point far outside the window is clamped, not wrapped.
TEST_F(DisplayAccessTest, WorldToScreenClampsToSixteenBits) {
  CurrentView().zoom = 10;
  ClearViewMatrixCache();
  struct Case {
    double x, y;
    int32_t h, v;
  } const cases[] = {
      {0, 0, 100, 75}, {2, 0, 120, 75}, {0, 3, 100, 45}, {1e9, 0, 32767, 75}, {-1e9, 0, -32768, 75},
      {0, 1e9, 100, -32768}, {0, -1e9, 100, 32767},
  };
  for (const Case& c : cases) {
    const QviPoint p{c.x, c.y, 55};  // z is not looked at
    int32_t h = 0, v = 0;
    ASSERT_EQ(qvi_WorldToScreen(&p, &h, &v), 0);
    EXPECT_EQ(h, c.h) << c.x << "," << c.y;
    EXPECT_EQ(v, c.v) << c.x << "," << c.y;
  }
  int32_t h = 0;
  EXPECT_EQ(qvi_WorldToScreen(nullptr, &h, &h), -1);
}

TEST_F(DisplayAccessTest, GeometryWindowHandleAndValidation) {
  void* handle = nullptr;
  ASSERT_EQ(qvi_GetGeomWindowHandle(&handle), 0);
  EXPECT_EQ(handle, reinterpret_cast<void*>(ZMKXGetNativeWindowHandle(window_)));
  EXPECT_NE(handle, nullptr);
  EXPECT_EQ(qvi_GetPermanentHDC(0), reinterpret_cast<void*>(window_->nativeID));
  EXPECT_EQ(qvi_GetPermanentHDC(9), reinterpret_cast<void*>(window_->nativeID));
  EXPECT_EQ(qvi_GetPermanentHDC(121), nullptr) << "a window that is not open";
  const Rect all = window_->portRect;
  InvalWindowRect(window_, &all);
  ASSERT_FALSE(EmptyRgn(window_->updateRgn));
  ASSERT_EQ(qvi_ValidateGeomWindow(), 0);
  EXPECT_TRUE(EmptyRgn(window_->updateRgn));
  EXPECT_EQ(qvi_GetGeomWindowHandle(nullptr), -1);
  // Without OpenGL there is no GL drawable or context.
  EXPECT_EQ(qvi_GetCurrentGLDC(), nullptr);
  EXPECT_EQ(qvi_GetCurrentGLRC(), 0u);
  EXPECT_EQ(qvi_GetViewZClipDist(), 0.0);
  EXPECT_EQ(qvi_GetRenderMode(), -1);
}

TEST_F(DisplayAccessTest, ControlModeOfTheWindow) {
  int32_t mode = -5;
  ASSERT_EQ(qvi_GetGeomWindowControlMode(&mode), 0);
  EXPECT_EQ(mode, 0);
  ASSERT_EQ(qvi_SetGeomWindowControlMode(3), 0);
  ASSERT_EQ(qvi_GetGeomWindowControlMode(&mode), 0);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(qvi_GetRenderMode(), 0) << "a control mode is on, no render";
  EXPECT_EQ(qvi_SetGeomWindowControlMode(-1), 0);
  ASSERT_EQ(qvi_GetGeomWindowControlMode(&mode), 0);
  EXPECT_EQ(mode, 3) << "a negative mode changes nothing";
  // Leaving the mode without a render: the palette's render item is not clicked.
  int toggles = 0;
  static int* counter = nullptr;
  counter = &toggles;
  UiStateHooks hooks;
  hooks.toggleActionsItem = [](int16_t) { ++*counter; };
  SetUiStateHooks(hooks);
  GetCurrentPreSelect().index = 4;
  ASSERT_EQ(qvi_SetGeomWindowControlMode(0), 0);
  ASSERT_EQ(qvi_GetGeomWindowControlMode(&mode), 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(toggles, 0);
  EXPECT_TRUE(GetCurrentPreSelect().IsNone()) << "the pre-selection is reset";
  EXPECT_EQ(qvi_GetGeomWindowControlMode(nullptr), -1);
}

// Leaving a control mode with the actions palette's render item on: in a render mode its own
// handler is clicked (once, item 6); the mode stays stored either way.
TEST_F(DisplayAccessTest, LeavingControlModeInARenderClicksTheRenderItem) {
  static int clicks = 0;
  static int16_t clicked = 0;
  clicks = 0;
  UiStateHooks hooks;
  hooks.toggleActionsItem = [](int16_t item) {
    ++clicks;
    clicked = item;
  };
  SetUiStateHooks(hooks);
  ViewportHooks vh;
  vh.renderMode = [] { return int32_t(2); };
  SetViewportHooks(vh);
  ASSERT_NE(kvtest::OpenTestDialog(2, kvtest::TestItems(16, uint8_t(ctrlItem + chkCtrl)), Rect{70, 10, 120, 400}, false),
            nullptr);
  for (int16_t i = 1; i <= 16; ++i) TKInitCheck(true, 0, 2, i, 0);
  ASSERT_EQ(qvi_SetGeomWindowControlMode(1), 0);
  EXPECT_EQ(clicks, 0) << "entering clicks nothing";
  ASSERT_EQ(qvi_SetGeomWindowControlMode(0), 0);
  EXPECT_EQ(clicks, 0) << "the render item is off";
  TKSetItemValue(2, 6, 1, false);
  ASSERT_EQ(qvi_SetGeomWindowControlMode(1), 0);
  ASSERT_EQ(qvi_SetGeomWindowControlMode(0), 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clicked, 6);
  SetViewportHooks({});
}

TEST_F(DisplayAccessTest, PreselectionTargetAndMode) {
  int32_t index = -7, type = -7;
  EXPECT_EQ(qvi_GetCurrentPreselectTargetRef(&index, &type), -1);
  EXPECT_EQ(index, -7);
  GetCurrentPreSelect().index = 6;
  GetCurrentPreSelect().type = 1;
  ASSERT_EQ(qvi_GetCurrentPreselectTargetRef(&index, &type), 0);
  EXPECT_EQ(index, 6);
  EXPECT_EQ(type, 1);
  // Without an accelerated OpenGL drawable pre-selection cannot run: the mode reads 0.
  ASSERT_EQ(qvi_SetCurrentPreselectMode(2), 0);
  EXPECT_TRUE(IsPreSelectEnabled());
  uint8_t mode = 9;
  ASSERT_EQ(qvi_GetCurrentPreselectMode(&mode), 0);
  EXPECT_EQ(mode, 0);
  // Mode 0 also forgets the target.
  ASSERT_EQ(qvi_SetCurrentPreselectMode(0), 0);
  EXPECT_FALSE(IsPreSelectEnabled());
  EXPECT_EQ(qvi_GetCurrentPreselectTargetRef(&index, &type), -1);
  qvi_SetPreselectContourTrace(1);
  EXPECT_TRUE(qvi_GetPreselectContourTrace());
  qvi_SetPreselectContourTrace(0);
  EXPECT_FALSE(qvi_GetPreselectContourTrace());
}

// The table of display controls, with the toolbar (121) and the actions palette (2) closed and
// open: a closed window's items read 0 and are not changed.
TEST_F(DisplayAccessTest, DisplayControlTable) {
  struct Control {
    int32_t type;
    int16_t window, item;
  } const table[] = {{0, 2, 6},    {1, 121, 5},  {2, 121, 14}, {3, 121, 6},   {4, 121, 7},  {5, 121, 8},
                     {6, 121, 9},  {7, 121, 12}, {9, 121, 15}, {10, 121, 4},  {11, 121, 11}, {12, 2, 3},
                     {13, 2, 4},   {14, 2, 4},   {22, 121, 23}};
  for (int32_t type : {16, 17, 21, 23, -1, 1000}) {
    int32_t out = 9;
    EXPECT_EQ(qvi_GetDisplayEnabledState(type, &out), -1) << type;
    EXPECT_EQ(out, 0) << type;
    EXPECT_EQ(qvi_SetDisplayEnabledState(type, 1), -1) << type;
  }
  for (int32_t type : {8, 15}) {
    int32_t out = 9;
    EXPECT_EQ(qvi_GetDisplayEnabledState(type, &out), 0) << type;
    EXPECT_EQ(out, 0) << type;
  }
  // Closed: every control reads 0 and a change is not kept.
  for (const Control& c : table) {
    int32_t out = 9;
    EXPECT_EQ(qvi_SetDisplayEnabledState(c.type, 1), 0) << c.type;
    EXPECT_EQ(qvi_GetDisplayEnabledState(c.type, &out), 0) << c.type;
    EXPECT_EQ(out, 0) << c.type;
  }
  ASSERT_NE(kvtest::OpenTestDialog(121, kvtest::TestItems(23), Rect{10, 10, 60, 400}, false), nullptr);
  ASSERT_NE(kvtest::OpenTestDialog(2, kvtest::TestItems(16), Rect{70, 10, 120, 400}, false), nullptr);
  for (const Control& c : table) {
    // Every item of both windows on, then this type's own item off: only it reads 0.
    for (int16_t i = 1; i <= 23; ++i) TKEnableItem(121, i, true);
    for (int16_t i = 1; i <= 16; ++i) TKEnableItem(2, i, true);
    ASSERT_EQ(qvi_SetDisplayEnabledState(c.type, 0), 0) << c.type;
    EXPECT_FALSE(TKIsItemEnabled(c.window, c.item)) << c.type;
    int32_t out = 9;
    ASSERT_EQ(qvi_GetDisplayEnabledState(c.type, &out), 0) << c.type;
    EXPECT_EQ(out, 0) << c.type;
    int disabled = 0;
    for (int16_t i = 1; i <= 23; ++i) disabled += !TKIsItemEnabled(121, i);
    for (int16_t i = 1; i <= 16; ++i) disabled += !TKIsItemEnabled(2, i);
    EXPECT_EQ(disabled, 1) << c.type;
    ASSERT_EQ(qvi_SetDisplayEnabledState(c.type, 1), 0) << c.type;
    ASSERT_EQ(qvi_GetDisplayEnabledState(c.type, &out), 0) << c.type;
    EXPECT_EQ(out, 1) << c.type;
  }
}

TEST_F(DisplayAccessTest, DimensionFontKeepsToItsBuffer) {
  ASSERT_EQ(qvi_SetDimFont("Courier", 14), 0);
  char name[256];
  int16_t size = 0;
  ASSERT_EQ(qvi_GetDimFont(name, &size, 0, 0), 0);
  EXPECT_STREQ(name, "Courier");
  EXPECT_EQ(size, 14);
  const std::string longest(255, 'f'), tooLong(256, 'g');
  EXPECT_EQ(qvi_SetDimFont(tooLong.c_str(), 10), -1);
  EXPECT_EQ(qvi_SetDimFont("Courier", 0), -1);
  EXPECT_EQ(qvi_SetDimFont(nullptr, 10), -1);
  ASSERT_EQ(qvi_GetDimFont(name, &size, 0, 0), 0);
  EXPECT_STREQ(name, "Courier");
  ASSERT_EQ(qvi_SetDimFont(longest.c_str(), 10), 0);
  ASSERT_EQ(qvi_GetDimFont(name, &size, 0, 0), 0);
  EXPECT_EQ(std::string(name), longest);
  EXPECT_EQ(qvi_GetDimFont(nullptr, &size, 0, 0), -1);
}

TEST_F(DisplayAccessTest, AxisLabelsOfCoordinateSystems) {
  char out[256];
  // The axis letters as the language file's string list 530 holds them.
  UseResFile(langRef_);
  addresource(StrList({"A", "B", "C", "R", "X", "Y", "Z", "X'", "Y'", "Z'", " rad", " dia"}), FourCC("STR#"), 530, "");
  UseResFile(partRef_);
  LoadCSList();
  const int16_t base = NewCSFromMatrix(trMatrix{}, 1, "Along the part");
  ASSERT_TRUE(IsValidCS(base));
  ASSERT_TRUE(SetCurCS(base, false));
  for (int32_t axis = 0; axis < 3; ++axis) {
    std::memset(out, 0x55, sizeof out);
    ASSERT_EQ(qvi_GetCSAxisLabel(base, axis, out), 0) << axis;
    EXPECT_EQ(std::string(out), std::string(1, char('X' + axis))) << axis;
  }
  // Bit 15 names the current CS, whatever the rest says.
  ASSERT_EQ(qvi_GetCSAxisLabel(0x8000 | 77, 1, out), 0);
  EXPECT_STREQ(out, "Y");
  EXPECT_EQ(qvi_GetCSAxisLabel(base, 3, out), -2);
  EXPECT_EQ(qvi_GetCSAxisLabel(base, -1, out), -2);
  EXPECT_EQ(qvi_GetCSAxisLabel(-1, 0, out), -1);
  EXPECT_EQ(qvi_GetCSAxisLabel(GetCSCount(), 0, out), -1);
  // A deleted CS is no longer in use.
  const int16_t cs = NewCSFromMatrix(trMatrix{}, 1, "Doomed");
  ASSERT_GT(cs, 0);
  ASSERT_EQ(qvi_GetCSAxisLabel(cs, 2, out), 0);
  DeleteCSRecord(cs);
  EXPECT_EQ(qvi_GetCSAxisLabel(cs, 2, out), -1);
}

}  // namespace

// ---- The user colour of geometry ----------------------------------------------------------------

namespace {

class UserColourTest : public attrtest::AttrPartTest {};

std::vector<UATR::Attr> UserColourAttrs() {
  std::vector<UATR::Attr> found;
  for (const UATR::Attr& a : UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskColor))
    if (a.ftName == "UserCOLOR") found.push_back(a);
  return found;
}

QviColor ColourOf(const UATR::Attr& a) {
  QviColor c{};
  if (a.data.size() == sizeof c) std::memcpy(&c, a.data.data(), sizeof c);
  return c;
}

TEST_F(UserColourTest, DefinedOnceAndReadBackFromTheThings) {
  // A colour attribute of the user's own already holds number 4 of the colour keys.
  UATR::Attr own;
  own.key = ":Attr-Color:4";
  own.type = UATR::eAttColor;
  own.name = u"Mine";
  own.SetColor(0, 0, 1, 0);
  ASSERT_EQ(UATR::AddAttr(own), 0);
  const UATR::Geos a = Geo(NewLine(0)), b = Geo(NewLine(2)), untouched = Geo(NewLine(4));
  const QviColor green{0, 1, 0, 0}, blue{0, 0, 1, 0.5};
  EXPECT_EQ(qvi_SetGeosUserColor(a.kind, a.owner, a.id, &green), 0);
  EXPECT_EQ(qvi_SetGeosUserColor(b.kind, b.owner, b.id, &blue), 0);

  const auto defined = UserColourAttrs();
  ASSERT_EQ(defined.size(), 1u);
  const UATR::Attr& user = defined[0];
  EXPECT_EQ(user.key, ":Attr-Color:5");
  EXPECT_EQ(user.name, u"User Color");
  EXPECT_TRUE(user.readOnly);
  const QviColor d = ColourOf(user);
  EXPECT_EQ(d.red, 1.0);
  EXPECT_EQ(d.green + d.blue + d.alpha, 0.0);
  EXPECT_EQ(GetFeatureColorState().displayMode, 2);

  // Both things carry the one attribute, each with its own value.
  struct Case {
    UATR::Geos g;
    QviColor colour;
  } cases[] = {{a, green}, {b, blue}};
  for (Case& c : cases) {
    const UATR::AttrTable on = UATR::GetGeosAttrs(c.g);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].key, user.key);
    const QviColor got = ColourOf(on[0]);
    EXPECT_EQ(got.green, c.colour.green);
    EXPECT_EQ(got.blue, c.colour.blue);
    EXPECT_EQ(got.alpha, c.colour.alpha);
    QviColor out{9, 9, 9, 9};
    ASSERT_EQ(qvi_GetGeosUserColor(c.g.kind, c.g.owner, c.g.id, &out), 0);
    EXPECT_EQ(out.red, c.colour.red);
    EXPECT_EQ(out.green, c.colour.green);
    EXPECT_EQ(out.blue, c.colour.blue);
    EXPECT_EQ(out.alpha, c.colour.alpha);
  }
  QviColor out{9, 9, 9, 9};
  EXPECT_EQ(qvi_GetGeosUserColor(untouched.kind, untouched.owner, untouched.id, &out), -1);
  EXPECT_EQ(out.red, 9.0);
  EXPECT_EQ(qvi_GetGeosUserColor(a.kind, a.owner, a.id, nullptr), -2);
  EXPECT_EQ(qvi_SetGeosUserColor(a.kind, a.owner, a.id, nullptr), -2);
  EXPECT_EQ(UserColourAttrs().size(), 1u);
}

// A colour of 24 bytes (no alpha) is read as one of 32 with alpha 0.
TEST_F(UserColourTest, ShortColourValuesAreZeroFilled) {
  const UATR::Geos g = Geo(NewLine(0));
  UATR::Attr rgb;
  rgb.key = ":Attr-Color:1";
  rgb.type = UATR::eAttColor;
  rgb.name = u"Rgb";
  const double three[3] = {0.25, 0.5, 0.75};
  rgb.data.assign(reinterpret_cast<const uint8_t*>(three), reinterpret_cast<const uint8_t*>(three) + sizeof three);
  ASSERT_EQ(UATR::AddAttr(rgb), 0);
  ASSERT_EQ(UATR::SetGeosAttrs(g, {rgb}, false, false, true), 0);
  QviColor out{9, 9, 9, 9};
  ASSERT_EQ(qvi_GetGeosUserColor(g.kind, g.owner, g.id, &out), 0);
  EXPECT_EQ(out.red, 0.25);
  EXPECT_EQ(out.blue, 0.75);
  EXPECT_EQ(out.alpha, 0.0);
}

}  // namespace
