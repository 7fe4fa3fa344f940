// The interaction tools' common base: the icon region from the cursor's hot spot, hit tests with
// a clamped projection, the drag loop with the trash, the click handler, the drop rule, the
// delete and step rules, clearing and purging, and the tool pictures of the picture table.
// The geometry window is a port of the test; the projection is x, y times 10 in pixels.
#include "tools/utility/ctool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/offscreen_ports.h"

namespace {

constexpr uint16_t kTestKind = 30;       // cursor 230, hot spot (v 8, h 8)
constexpr uint16_t kCornerKind = 31;     // cursor 231, hot spot (v 2, h 3)
constexpr int32_t kImageSlot = 70, kMaskSlot = 71;
// The geometry window's global origin.
constexpr int16_t kGeoLeft = 1000, kGeoTop = 500;

// The services installed in SetUp are lambdas without captures, so they reach the test's state
// through W alone: they read the rectangles, port and script from here and write what they were
// asked to do into the other fields.
struct World {
  Rect palette{};  // window 171 in global coordinates
  Rect trash{};    // item 1 of window 8 in global coordinates
  bool haveTrash = true;
  std::vector<std::string> calls;
  std::vector<Rect> redrawn;
  std::vector<Point> script;
  size_t scriptAt = 0;
  // Hot-spot positions the drag loop saw with the trash state after each.
  std::vector<bool> litSeen;
  GrafPtr port = nullptr;
  // Draw sections open at the moment; begin and end must pair, so it has to be back at 0 after an
  // operation.
  int sections = 0;
};
World* W = nullptr;

// The tool of the tests: a point in the world CS; x below 0 projects as clamped.
struct TestTool : CTool {
  // Placed at once, because hit tests and erasing pass over a tool that is not.
  TestTool(TPt3d at, uint16_t kind = kTestKind) : CTool(kind, kImageSlot, kMaskSlot), at(at) { SetPlaced(true); }
  TPt3d GetPosition(TPt3d* out) const override {
    if (out) *out = at;
    return at;
  }
  bool IsFixed() const override { return fixed; }
  bool IsValid() const override { return valid; }
  CTool* Clone() const override { return new TestTool(*this); }
  // Drag lets go of the cursor and the grab offset before it returns, so they are noted here,
  // after the base loop has ended and while both are still held.
  Point Track(Point* pt) override {
    const Point r = CTool::Track(pt);
    hotSpotDuringTrack = cursor() ? reinterpret_cast<CursHandle>(cursor())[0]->hotSpot : Point{-1, -1};
    grabDuringTrack = grabOffset();
    return r;
  }
  TPt3d at;
  bool fixed = false, valid = true;
  Point hotSpotDuringTrack{}, grabDuringTrack{};
};

// Logs the set's overridable steps. AcceptDrop and Select go on to the base, so the rules under
// test still run; the begin, context and double click steps are logged and do nothing else.
struct RecordingSet : CToolSet {
  explicit RecordingSet(int32_t window = 171) : CToolSet(window) {}
  bool AcceptDrop(Point pt, int32_t index, bool* noTarget, bool undo) override {
    const bool ok = CToolSet::AcceptDrop(pt, index, noTarget, undo);
    W->calls.push_back("drop " + std::to_string(index) + " at " + std::to_string(pt.h) + "," +
                       std::to_string(pt.v) + (ok ? " taken" : " refused"));
    // Undoes the projection, so the tool lands where it was dropped: h 117, v 98 gives (11.7,
    // 9.8). The cast holds because these tests put only TestTool objects into a set.
    if (ok) static_cast<TestTool*>(GetTool(index))->at = TPt3d{pt.h / 10.0, pt.v / 10.0, 0};
    return ok;
  }
  void Select(int32_t index) override {
    W->calls.push_back("select " + std::to_string(index));
    CToolSet::Select(index);
  }
  void BeginDrag(int32_t i) override { W->calls.push_back("begin " + std::to_string(i)); }
  void ContextClick(Point, int32_t i) override { W->calls.push_back("context " + std::to_string(i)); }
  void DoubleClick(int32_t i) override { W->calls.push_back("double " + std::to_string(i)); }
};

// Builds the body of a 'CURS' resource: 32 bytes of image, 32 of mask and 4 of hot spot make the
// 68. AddResource takes the handle over, so the callers do not dispose of it.
Handle CursorBytes(int16_t hotV, int16_t hotH) {
  Handle h = NewHandleClear(68);
  // The hot spot: v then h, as the record stores it.
  Cursor c{};
  std::memset(c.data, 0xFF, sizeof c.data);
  std::memset(c.mask, 0xFF, sizeof c.mask);
  c.hotSpot = Point{hotV, hotH};
  std::memcpy(*h, &c, sizeof c);
  return h;
}

// GetCPixel reads the current port, so the port is switched for the call and put back. The high
// byte of each 16-bit channel goes into a 0xRRGGBB value.
uint32_t Pixel(GrafPtr port, int h, int v) {
  GrafPtr saved = GetQDPort();
  SetPort(port);
  RGBColor c;
  GetCPixel(int16_t(h), int16_t(v), &c);
  SetPort(saved);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

void Paint(GrafPtr port, const Rect& r, uint32_t rgb) {
  GrafPtr saved = GetQDPort();
  SetPort(port);
  // Times 0x101 repeats the byte in both halves, 0x80 to 0x8080, so Pixel's shift by 8 gives the
  // same byte back.
  const RGBColor c{uint16_t(((rgb >> 16) & 0xFF) * 0x101), uint16_t(((rgb >> 8) & 0xFF) * 0x101),
                   uint16_t((rgb & 0xFF) * 0x101)};
  RGBForeColor(&c);
  PaintRect(&r);
  SetPort(saved);
}

// Gives each test its own cursors in a resource file, an off-screen port as geometry window, an
// icon with its mask in the picture table, and services that work on world_. TearDown runs even
// after a failed ASSERT in SetUp, which is why it checks the port and the file before releasing
// them.
class CToolBase : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    world_ = World{};
    W = &world_;
    OSKClearMessageBoxLog();
    char dir[] = "/tmp/ctool_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    const std::string file = dir_ + "/cursors.rsc";
    createresfile(file.c_str());
    ref_ = openresfile(file.c_str());
    ASSERT_GT(ref_, 0);
    // AddResource adds to the current resource file, which is the one just opened. The id is 200
    // plus the tool kind.
    AddResource(CursorBytes(8, 8), FourCC("CURS"), int16_t(200 + kTestKind), nullptr);
    AddResource(CursorBytes(2, 3), FourCC("CURS"), int16_t(200 + kCornerKind), nullptr);

    Rect geo{0, 0, 300, 400};
    world_.port = NewOffscreenPort(&geo, 32);
    Paint(world_.port, geo, 0x000000);
    // The icon: red through a mask that keeps its left half only.
    const Rect icon{0, 0, 16, 16};
    ASSERT_EQ(OpenOffscreenPort(&gPaletteOffscreenPorts[kImageSlot], &icon, true, true, false), noErr);
    ASSERT_EQ(OpenOffscreenPort(&gPaletteOffscreenPorts[kMaskSlot], &icon, false, true, false), noErr);
    Paint(gPaletteOffscreenPorts[kImageSlot].port, icon, 0xFF0000);
    // Black in the mask lets the icon through and white leaves it out; only columns 0 to 7 are
    // painted black.
    Paint(gPaletteOffscreenPorts[kMaskSlot].port, Rect{0, 0, 16, 8}, 0x000000);

    CToolDrawServices d;
    // World x runs along h and y along v, so (5, 4) lands at h 50, v 40. A negative x is flagged
    // as clamped yet still gets a point, so the tool has to look at the flag.
    d.worldToScreen = [](const TPt3d& p, bool* clamped) {
      *clamped = p.x < 0;
      return Point{int16_t(10 * p.y), int16_t(10 * p.x)};
    };
    d.geoPort = [] { return W->port; };
    // Only notes the rectangle; nothing is repainted, so pixels drawn before an erase stay in the
    // port.
    d.redrawGeoRect = [](const Rect& r) { W->redrawn.push_back(r); };
    d.beginDrawSection = [] { ++W->sections; };
    d.endDrawSection = [] { --W->sections; };
    SetCToolDrawServices(d);
    CToolWindowServices w;
    w.geoToGlobal = [](Point p) { return Point{int16_t(p.v + kGeoTop), int16_t(p.h + kGeoLeft)}; };
    w.windowContains = [](int16_t window, Point g) { return window == 171 && PtInRect(g, &W->palette); };
    w.trashRect = [](Rect* r) {
      *r = W->trash;
      return W->haveTrash;
    };
    w.drawTrash = [](bool lit) { W->calls.push_back(lit ? "trash lit" : "trash normal"); };
    w.trashDragBegin = [] { W->calls.push_back("trash enabled"); };
    w.trashDragEnd = [] { W->calls.push_back("trash updated"); };
    SetCToolWindowServices(w);
    ScriptMouseHooks s;
    s.playing = [] { return true; };
    // Hands out one script point per call. When they are used up it reports the button released
    // and leaves *m alone, so the last point decides where the tool is dropped.
    s.stillDown = [](Point* m) {
      if (W->scriptAt >= W->script.size()) return false;
      *m = W->script[W->scriptAt++];
      // Noted before the drag loop has handled the point just handed out, so each entry shows the
      // state that the point before it left.
      W->litSeen.push_back(IsCToolTrashLit());
      return true;
    };
    SetScriptMouseHooks(s);
    // The palette far from the drawing; the trash below it.
    world_.palette = Rect{int16_t(kGeoTop + 200), int16_t(kGeoLeft + 300), int16_t(kGeoTop + 260), int16_t(kGeoLeft + 380)};
    world_.trash = Rect{int16_t(kGeoTop + 270), int16_t(kGeoLeft + 340), int16_t(kGeoTop + 290), int16_t(kGeoLeft + 360)};
    SetToolSetEraseOnDelete(true);
  }
  void TearDown() override {
    // The services are taken out first, since they read W, which is cleared last.
    SetScriptMouseHooks({});
    SetCToolDrawServices({});
    SetCToolWindowServices({});
    FreeToolPictures(kImageSlot, kMaskSlot);
    if (world_.port) DisposeOffscreenPort(world_.port);
    if (ref_ > 0) CloseResFile(ref_);
    std::filesystem::remove_all(dir_);
    SetToolSetEraseOnDelete(true);
    W = nullptr;
  }
  static bool Alerted(const std::string& text) {
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
      if (r.text.find(text) != std::string::npos) return true;
    return false;
  }
  World world_;
  std::string dir_;
  int16_t ref_ = 0;
};

// The rectangle is the projected point less the hot spot, 16 pixels each way: v 40 - 8 = 32 and h
// 50 - 8 = 42 for the first kind, 40 - 2 = 38 and 50 - 3 = 47 for the second.
TEST_F(CToolBase, TheIconRegionPutsTheCursorsHotSpotOnTheToolsPosition) {
  struct Case {
    uint16_t kind;
    Rect rect;  // the tool at (5, 4): screen (h 50, v 40)
  };
  const Case cases[] = {{kTestKind, Rect{32, 42, 48, 58}}, {kCornerKind, Rect{38, 47, 54, 63}}};
  for (const Case& c : cases) {
    TestTool t({5, 4, 0}, c.kind);
    EXPECT_EQ(t.cursor(), nullptr) << "nothing is held between operations";
    const Rect r = t.GetToolRect();
    EXPECT_EQ(r.top, c.rect.top) << c.kind;
    EXPECT_EQ(r.left, c.rect.left) << c.kind;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.kind;
    EXPECT_EQ(r.right, c.rect.right) << c.kind;
    EXPECT_TRUE(t.HitTest(Point{c.rect.top, c.rect.left}));
    EXPECT_FALSE(t.HitTest(Point{c.rect.bottom, c.rect.right})) << "the bottom right edge is outside";
    EXPECT_EQ(t.cursor(), nullptr);
    EXPECT_EQ(t.iconRgn(), nullptr);
  }
  // A loaded cursor is a copy of the tool's own: a copy of the tool duplicates it.
  TestTool t({5, 4, 0});
  t.LoadCursorRgn();
  ASSERT_NE(t.cursor(), nullptr);
  ASSERT_NE(t.iconRgn(), nullptr);
  TestTool copy(t);
  // Releasing t's handles must leave the copy's alone, so the copy needs handles of its own.
  EXPECT_NE(copy.cursor(), t.cursor());
  EXPECT_NE(copy.iconRgn(), t.iconRgn());
  EXPECT_EQ(reinterpret_cast<CursHandle>(copy.cursor())[0]->hotSpot.h, 8);
  t.ReleaseCursorRgn();
  EXPECT_EQ(t.cursor(), nullptr);
}

TEST_F(CToolBase, HitTestsSeeOnlyPlacedToolsThatAreNotClamped) {
  TestTool shown({5, 4, 0}), clamped({-5, 4, 0}), off({5, 4, 0});
  off.SetPlaced(false);
  const Point at{40, 50};
  EXPECT_TRUE(shown.HitTest(at));
  // The point is right where this tool projects, h -50, v 40, so the miss comes from the clamped
  // flag and not from distance.
  EXPECT_FALSE(clamped.HitTest(Point{40, -50}));
  EXPECT_FALSE(off.HitTest(at));
  // A clamped tool is neither drawn nor erased.
  clamped.Draw();
  clamped.Erase();
  EXPECT_TRUE(world_.redrawn.empty());
  EXPECT_EQ(Pixel(world_.port, 0, 0), 0x000000u);
}

TEST_F(CToolBase, DrawingCopiesTheIconThroughItsMaskAndErasingRedrawsItsRectangle) {
  TestTool t({5, 4, 0});
  t.Draw();
  // Destination (h 42, v 32) to (58, 48): the mask keeps the left half.
  EXPECT_EQ(Pixel(world_.port, 42, 32), 0xFF0000u);
  EXPECT_EQ(Pixel(world_.port, 49, 47), 0xFF0000u);
  EXPECT_EQ(Pixel(world_.port, 50, 40), 0x000000u) << "masked out";
  EXPECT_EQ(Pixel(world_.port, 41, 40), 0x000000u) << "outside the icon";
  t.Erase();
  ASSERT_EQ(world_.redrawn.size(), 1u);
  EXPECT_EQ(world_.redrawn[0].left, 42);
  EXPECT_EQ(world_.redrawn[0].top, 32);
  EXPECT_EQ(world_.redrawn[0].right, 58);
  EXPECT_EQ(world_.redrawn[0].bottom, 48);
  t.SetPlaced(false);
  t.Erase();
  EXPECT_EQ(world_.redrawn.size(), 1u) << "a tool that is not placed is not erased";
}

TEST_F(CToolBase, TheDragLoopLightsTheTrashWhileTheHotSpotIsOverItAndRestoresTheGrabOffset) {
  TestTool t({5, 4, 0});
  // Pressed 3 right and 2 below the tool's point; the trash is at geometry (h 340..360,
  // v 270..290): the hot spot (mouse less the grab) enters it at the third point and leaves.
  const Point press{42, 53};
  world_.script = {Point{60, 80}, Point{280, 350}, Point{285, 355}, Point{100, 100}, Point{102, 103}};
  // The grab is the press less the tool's point: v 42 - 40 = 2, h 53 - 50 = 3. The last mouse
  // point, v 102, h 103, less the grab gives the drop at 100, 100.
  const Point dropped = t.Drag(press);
  EXPECT_EQ(dropped.h, 100);
  EXPECT_EQ(dropped.v, 100);
  EXPECT_EQ(t.grabDuringTrack.h, 3);
  EXPECT_EQ(t.grabDuringTrack.v, 2);
  // The hot spot moves by the grab, h 8 + 3 and v 8 + 2, so the icon does not jump under the mouse
  // when the drag starts.
  EXPECT_EQ(t.hotSpotDuringTrack.h, 11) << "the cursor's hot spot follows the grab";
  EXPECT_EQ(t.hotSpotDuringTrack.v, 10);
  EXPECT_EQ(t.grabOffset().h, 0);
  EXPECT_EQ(t.grabOffset().v, 0);
  EXPECT_EQ(t.cursor(), nullptr);
  // Two script points in a row lie over the trash, yet it is drawn lit once: it is redrawn only
  // when its state changes.
  EXPECT_EQ(world_.calls, (std::vector<std::string>{"trash enabled", "trash lit", "trash normal", "trash updated"}));
  EXPECT_EQ(world_.litSeen, (std::vector<bool>{false, false, true, true, false}));
  EXPECT_FALSE(IsCToolTrashLit());
}

// Tool 0 at (20, 20) is a bystander; tool 1 takes the press. An expected index of -1 means the
// drop was refused: the tool is deleted and no select follows. In the drag case the drop is the
// mouse at h 120, v 100 less a grab of 3 and 2, so 117,98. A release over the trash leaves no
// "trash normal" entry.
TEST_F(CToolBase, HandleClickOnEachPath) {
  struct Case {
    const char* name;
    bool context, doubleClick, fixed;
    std::vector<Point> script;
    Point press;
    int32_t index;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"double click", false, true, false, {}, Point{40, 50}, 1, {"double 1", "select 1"}},
      {"context click", true, false, false, {}, Point{40, 50}, 1, {"context 1", "select 1"}},
      {"fixed tool", false, false, true, {}, Point{40, 50}, 1, {"select 1"}},
      {"drag and drop", false, false, false, {Point{100, 120}}, Point{42, 53}, 1,
       {"begin 1", "trash enabled", "trash updated", "drop 1 at 117,98 taken", "select 1"}},
      {"drop on the palette", false, false, false, {Point{230, 350}}, Point{40, 50}, -1,
       {"begin 1", "trash enabled", "trash updated", "drop 1 at 350,230 refused"}},
      {"drop on the trash", false, false, false, {Point{280, 350}}, Point{40, 50}, -1,
       {"begin 1", "trash enabled", "trash lit", "trash updated", "drop 1 at 350,280 refused"}},
  };
  for (const Case& c : cases) {
    world_.calls.clear();
    world_.script = c.script;
    // Script and position are reset together; with the old position the next drag could find its
    // script already used up.
    world_.scriptAt = 0;
    RecordingSet set;
    set.AddTool(new TestTool({20, 20, 0}));
    auto* t = new TestTool({5, 4, 0});
    t->fixed = c.fixed;
    set.AddTool(t);
    int32_t index = 99;
    // A press on no tool answers false, and as calls is compared below, it must log nothing
    // either.
    EXPECT_FALSE(set.HandleClick(Point{250, 10}, &index, c.context, c.doubleClick)) << c.name;
    ASSERT_TRUE(set.HandleClick(c.press, &index, c.context, c.doubleClick)) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    EXPECT_EQ(world_.calls, c.calls) << c.name;
    if (c.index >= 0) {
      EXPECT_EQ(set.GetCurrent(), c.index) << c.name;
      EXPECT_TRUE(set.GetTool(c.index)->IsPlaced()) << c.name;
      EXPECT_EQ(set.CountTools(), 2) << c.name;
    } else {
      EXPECT_EQ(set.CountTools(), 1) << c.name << ": the refused tool is deleted";
    }
    EXPECT_EQ(world_.sections, 0) << c.name;
  }
}

// The two rectangles run from h 42 to 58 and from h 43 to 59, so h 51 lies in both; the left edge
// of 42 shows that the first tool's rectangle came back.
TEST_F(CToolBase, OfTwoOverlappingToolsTheFirstAddedTakesTheClick) {
  RecordingSet set;
  set.AddTool(new TestTool({5, 4, 0}));
  set.AddTool(new TestTool({5.1, 4, 0}));
  int32_t index = -1;
  Rect r{};
  ASSERT_TRUE(set.FindTool(Point{40, 51}, &index, &r));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(r.left, 42);
  ASSERT_TRUE(set.HandleClick(Point{40, 51}, &index, false, true));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(set.FindTool(Point{200, 200}, &index, &r));
  EXPECT_EQ(index, -1);
}

// The palette point is refused only for window 171, the one window the test's windowContains
// knows. The trash point is refused for 374 as well, as long as there is a trash.
TEST_F(CToolBase, ASetWithoutAWindowRefusesOnlyTheTrash) {
  struct Case {
    int32_t window;
    Point at;  // geometry window coordinates
    bool taken;
  };
  const Case cases[] = {{171, Point{230, 350}, false}, {171, Point{280, 350}, false}, {171, Point{100, 100}, true},
                        {374, Point{230, 350}, true},  {374, Point{280, 350}, false}, {5, Point{230, 350}, true}};
  for (const Case& c : cases) {
    CToolSet set(c.window);
    set.AddTool(new TestTool({5, 4, 0}));
    // Starts true, so a refusal has to clear it and a taken drop has to leave it.
    bool noTarget = true;
    EXPECT_EQ(set.AcceptDrop(c.at, 0, &noTarget, false), c.taken) << c.window << " " << c.at.h << "," << c.at.v;
    if (!c.taken) EXPECT_FALSE(noTarget) << "a refusal clears the no-target flag";
    else EXPECT_TRUE(noTarget) << "the base leaves the flag to the subclasses";
  }
  // Without window 8 nothing refuses a drop on its place.
  world_.haveTrash = false;
  CToolSet none;
  EXPECT_EQ(none.window(), 374);
  bool noTarget = false;
  EXPECT_TRUE(none.AcceptDrop(Point{280, 350}, 0, &noTarget, true));
}

// Deleting a tool before the current one shifts the rest down, so current goes from 2 to 1 and
// stays on the same tool. Deleting the current tool selects tool 0 through Select, unless none is
// left.
TEST_F(CToolBase, DeletingFollowsTheCurrentToolAndABadIndexAlertsAndKeepsEverything) {
  struct Case {
    int32_t tools, current, remove;
    int32_t count, after;
    bool alert;
  };
  const Case cases[] = {
      {3, 2, 2, 2, 0, false},  // the current tool: tool 0 becomes current
      {3, 2, 0, 2, 1, false},  // a tool before the current one
      {3, 0, 2, 2, 0, false},  // a tool after it
      {1, 0, 0, 0, 0, false},  // the only tool: current stays as it was
      {2, 1, 2, 2, 1, true},   // beyond the last tool
  };
  for (const Case& c : cases) {
    OSKClearMessageBoxLog();
    world_.calls.clear();
    RecordingSet set;
    for (int32_t i = 0; i < c.tools; ++i) set.AddTool(new TestTool({double(i), 1, 0}));
    // SetCurrent does not go through Select, so it leaves no entry in calls that could pass for
    // the one from DeleteTool.
    set.SetCurrent(c.current);
    // Picks a tool that must survive: the last, or tool 0 when the last is the one deleted. With a
    // single tool this is the deleted one itself, so the pointer is only compared, never
    // dereferenced.
    CTool* kept = set.GetTool(c.tools - 1 == c.remove ? 0 : c.tools - 1);
    set.DeleteTool(c.remove);
    EXPECT_EQ(set.CountTools(), c.count) << c.remove;
    EXPECT_EQ(set.GetCurrent(), c.after) << c.remove;
    EXPECT_EQ(Alerted("CToolSet::DeleteTool Index out of range!"), c.alert) << c.remove;
    bool stillThere = false;
    for (int32_t i = 0; i < set.CountTools(); ++i) stillThere = stillThere || set.GetTool(i) == kept;
    if (c.count > 0) EXPECT_TRUE(stillThere) << c.remove;
    const bool selected = !world_.calls.empty() && world_.calls.back() == "select 0";
    EXPECT_EQ(selected, c.remove == c.current && c.count > 0) << c.remove;
  }
}

TEST_F(CToolBase, SelectNextWrapsBothWaysAndIgnoresASingleTool) {
  RecordingSet one;
  one.AddTool(new TestTool({1, 1, 0}));
  one.SetCurrent(0);
  one.SelectNext(true);
  EXPECT_TRUE(world_.calls.empty());
  RecordingSet three;
  for (int i = 0; i < 3; ++i) three.AddTool(new TestTool({double(i), 1, 0}));
  three.SetCurrent(0);
  three.SelectNext(false);
  EXPECT_EQ(three.GetCurrent(), 2);
  three.SelectNext(true);
  EXPECT_EQ(three.GetCurrent(), 0);
  three.SetCurrent(-1);
  // Plain wrapping of -1 - 1 over three tools would give 1, so having no current tool is a case of
  // its own.
  three.SelectNext(false);
  EXPECT_EQ(three.GetCurrent(), 2) << "from none backward: the last";
  EXPECT_EQ(world_.sections, 0);
}

TEST_F(CToolBase, ClearingErasesEachToolOnlyWithTheFlagAndPurgingDeletesTheInvalidOnes) {
  for (bool erase : {true, false}) {
    world_.redrawn.clear();
    RecordingSet set;
    set.AddTool(new TestTool({1, 1, 0}));
    set.AddTool(new TestTool({2, 2, 0}));
    // Has to come after the set is made, because making a set turns the flag on again.
    SetToolSetEraseOnDelete(erase);
    set.RemoveAllTools();
    EXPECT_EQ(set.CountTools(), 0);
    EXPECT_EQ(world_.redrawn.size(), erase ? 2u : 0u);
    EXPECT_EQ(set.AddTool(new TestTool({3, 3, 0})), 1) << "the kept array takes tools again";
    // Left off so that the check after the loop passes only if a new set has turned the flag on.
    SetToolSetEraseOnDelete(false);
  }
  { RecordingSet fresh; }
  EXPECT_TRUE(GetToolSetEraseOnDelete()) << "a new set sets the flag back";

  world_.redrawn.clear();
  RecordingSet set;
  std::vector<TestTool*> tools;
  for (int i = 0; i < 4; ++i) {
    tools.push_back(new TestTool({double(i + 1), 1, 0}));
    set.AddTool(tools.back());
  }
  // With 1 and 3 invalid the purge has to close the gaps without skipping a tool as the indexes
  // shift: tool 2 ends at index 1. Afterwards tools[1] and tools[3] point to deleted objects and
  // must not be used.
  tools[1]->valid = false;
  tools[3]->valid = false;
  set.PurgeInvalidTools();
  ASSERT_EQ(set.CountTools(), 2);
  EXPECT_EQ(set.GetTool(0), tools[0]);
  EXPECT_EQ(set.GetTool(1), tools[2]);
  EXPECT_EQ(world_.redrawn.size(), 2u) << "each purged tool is erased";
}

TEST_F(CToolBase, ACopiedSetClonesItsToolsAndSetToolAtKeepsTheOldTool) {
  RecordingSet set;
  set.AddTool(new TestTool({1, 1, 0}));
  set.AddTool(new TestTool({2, 2, 0}));
  set.SetCurrent(1);
  CToolSet copy(set);
  EXPECT_EQ(copy.CountTools(), 2);
  EXPECT_EQ(copy.GetCurrent(), 1);
  EXPECT_EQ(copy.window(), 171);
  EXPECT_NE(copy.GetTool(0), set.GetTool(0));
  EXPECT_EQ(static_cast<TestTool*>(copy.GetTool(1))->at.x, 2);
  EXPECT_EQ(copy.GetTool(-1), nullptr);
  EXPECT_EQ(copy.GetTool(2), nullptr);
  CTool* old = set.GetTool(0);
  auto* fresh = new TestTool({9, 9, 0});
  set.SetToolAt(0, fresh);
  // An index past the end is ignored, so fresh sits in the set once and is not deleted twice.
  set.SetToolAt(5, fresh);
  EXPECT_EQ(set.GetTool(0), fresh);
  // SetToolAt lets go of the old tool without deleting it, so that is left to the caller.
  delete old;
}

TEST_F(CToolBase, ToolPicturesFillTwoSlotsOfThePictureTableAndFreeThem) {
  // A 16 x 16 green picture as 'PICT' 7030 and its mask as 7530.
  std::vector<uint32_t> green(16 * 16, 0x00FF00);
  const Rect frame{0, 0, 16, 16};
  PicHandle image = NewPictureFromPixels(&frame, 32, green.data(), 16 * 4, false);
  // The mask's pixels live only to the end of this statement, so the picture must not depend on
  // them later.
  PicHandle mask = NewPictureFromPixels(&frame, 32, std::vector<uint32_t>(16 * 16, 0).data(), 16 * 4, false);
  ASSERT_NE(image, nullptr);
  AddResource(reinterpret_cast<Handle>(image), FourCC("PICT"), int16_t(7000 + kTestKind), nullptr);
  AddResource(reinterpret_cast<Handle>(mask), FourCC("PICT"), int16_t(7500 + kTestKind), nullptr);
  FreeToolPictures(kImageSlot, kMaskSlot);
  LoadToolPictures(int16_t(kTestKind), 80, 81);
  ASSERT_NE(ToolPicturePort(80), nullptr);
  ASSERT_NE(ToolPicturePort(81), nullptr);
  EXPECT_TRUE(gPaletteOffscreenPorts[80].colour);
  EXPECT_FALSE(gPaletteOffscreenPorts[81].colour);
  EXPECT_EQ(Pixel(ToolPicturePort(80), 5, 5), 0x00FF00u);
  EXPECT_EQ(Pixel(ToolPicturePort(81), 5, 5), 0x000000u);
  LoadToolPicture(int16_t(7000 + kTestKind), 82);
  EXPECT_NE(ToolPicturePort(82), nullptr);
  // A missing picture leaves its slot closed; slots outside the table are ignored.
  LoadToolPicture(7999, 83);
  EXPECT_EQ(ToolPicturePort(83), nullptr);
  LoadToolPicture(int16_t(7000 + kTestKind), kPaletteOffscreenPortCount);
  EXPECT_EQ(ToolPicturePort(kPaletteOffscreenPortCount), nullptr);
  // TearDown frees only slots 70 and 71, so the test frees the ones it opened itself.
  FreeToolPictures(80, 81);
  FreeToolPictures(82, 83);
  EXPECT_EQ(ToolPicturePort(80), nullptr);
  EXPECT_EQ(ToolPicturePort(81), nullptr);
  EXPECT_EQ(ToolPicturePort(82), nullptr);
}

// A kind without its mask picture is masked by its own picture's white: drawn over the black
// geometry window, the picture's white background leaves the window black, its green square and
// its blue dot show (blue is no white, whatever its index).
TEST_F(CToolBase, AToolWithoutAMaskPictureLeavesOutItsPicturesWhite) {
  std::vector<uint32_t> pixels(16 * 16, 0xFFFFFF);
  // A green square over rows and columns 4 to 11; the rest stays white but for the blue dot set
  // below.
  for (int v = 4; v < 12; ++v)
    for (int h = 4; h < 12; ++h) pixels[size_t(v * 16 + h)] = 0x00FF00;
  pixels[size_t(1 * 16 + 14)] = 0x0000FF;
  const Rect frame{0, 0, 16, 16};
  PicHandle image = NewPictureFromPixels(&frame, 32, pixels.data(), 16 * 4, false);
  ASSERT_NE(image, nullptr);
  AddResource(reinterpret_cast<Handle>(image), FourCC("PICT"), int16_t(7000 + kTestKind), nullptr);
  // SetUp filled both slots with the red icon and its half mask; they are freed so that what is
  // checked comes from the picture.
  FreeToolPictures(kImageSlot, kMaskSlot);
  LoadToolPictures(int16_t(kTestKind), kImageSlot, kMaskSlot);
  ASSERT_NE(ToolPicturePort(kMaskSlot), nullptr);
  EXPECT_FALSE(gPaletteOffscreenPorts[kMaskSlot].colour);
  // Here h comes first, unlike in Point. The probes sit on both sides of the square's edges: 3 and
  // 12 are outside, 4 and 11 inside.
  struct Case {
    int h, v;
    uint32_t mask;
  } cases[] = {{0, 0, 0xFFFFFF}, {3, 8, 0xFFFFFF}, {4, 4, 0x000000}, {11, 11, 0x000000},
               {12, 11, 0xFFFFFF}, {14, 1, 0x000000}, {15, 15, 0xFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(Pixel(ToolPicturePort(kMaskSlot), c.h, c.v), c.mask) << c.h << "," << c.v;

  TestTool t({5, 4, 0});
  t.Draw();
  // The icon's corner at (h 42, v 32).
  EXPECT_EQ(Pixel(world_.port, 42 + 0, 32 + 0), 0x000000u) << "white left out";
  EXPECT_EQ(Pixel(world_.port, 42 + 4, 32 + 4), 0x00FF00u);
  EXPECT_EQ(Pixel(world_.port, 42 + 11, 32 + 11), 0x00FF00u);
  EXPECT_EQ(Pixel(world_.port, 42 + 12, 32 + 8), 0x000000u);
  EXPECT_EQ(Pixel(world_.port, 42 + 14, 32 + 1), 0x0000FFu);

  // Neither picture there: both slots stay closed.
  LoadToolPictures(int16_t(kTestKind + 1), kImageSlot, kMaskSlot);
  // Kind 31 has a cursor but no pictures. Both slots were open for kind 30, so this also shows
  // that old pictures do not stay behind.
  EXPECT_EQ(ToolPicturePort(kImageSlot), nullptr);
  EXPECT_EQ(ToolPicturePort(kMaskSlot), nullptr);
}

}  // namespace
