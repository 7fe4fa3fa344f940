// The blend dialog headless, through item hits and picks in a front view of the graphics window,
// with the OpenCASCADE module in an inch part. Oracles: the modeller's own vertices and edges of
// the cubes, the item state as the dialog's table gives it, closed-form volumes, and the undo
// manager's replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/undo/dialog_undo_hooks.h"
#include "document/undo/undo_manager.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/port_utils.h"
#include "services/progress.h"
#include "services/res_access.h"
#include "platform/window_slots.h"
#include "solids/build/solid_history.h"
#include "services/geo_tool.h"
#include "solids/dialogs/blend_dialog.h"
#include "solids/table/screen_boxes.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

// Metres in an inch. The modeller's bodies here are built in metres, while the dialog's values and
// the marker positions are in part units.
constexpr double kIn = 0.0254;
constexpr int16_t S = kBlendDialogSlot;

// The window slots of the test: objects only.
void* gObjects[400] = {};
// The front view: x to the right, z up; 10,000 pixels a metre.
bool gViewInMetres = true;
BlendClick gNextClick;
// Once ClickAt has set this, each later marker hit gets the same click until ClickAt moves it.
// SetUp clears it.
bool gHaveClick = false;
// The units query reads this at every call, so a test can change the part's unit system while it
// runs.
bool gInchPart = true;

class BlendDialogTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    // gtest calls TearDown even after a skip or a fatal failure here, which is why the file
    // numbers start at values that mean not opened.
    if (IsSkipped() || HasFatalFailure()) return;
    SetModellerScale(true);
    gInchPart = true;
    SetPartUnitsQuery([] { return gInchPart; });
    savedLang_ = refnums.lumStrRefNum;
#ifdef KV_LANGUAGE_FILE
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = lang_;
#endif
    // The dialog is made from the program's own resource file.
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    // The markers' pictures live in the images file, searched after the program's.
    images_ = openresfile(KV_IMAGES_FILE, fsRdPerm);
    ASSERT_GT(images_, 0) << KV_IMAGES_FILE;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;

    refnums.appRefNum = program_;
    // The array outlives each test, and an object left in it would be taken for an open window's.
    std::memset(gObjects, 0, sizeof gObjects);
    WindowSlotAccess a;
    // Slots outside 0 to 399 read as empty, and writes to them are dropped.
    a.object = [](int16_t n) { return n >= 0 && n < 400 ? gObjects[n] : nullptr; };
    a.set = [](int16_t n, WindowPtr, void* o) {
      if (n >= 0 && n < 400) gObjects[n] = o;
    };
    SetWindowSlotAccess(a);
    SolidViewHooks v;
    // The display CS decides in which unit points reach worldToView. The flag carries that choice
    // over to the projection below.
    v.setDisplayCS = [](int16_t, int modeller) { gViewInMetres = modeller == 1; };
    v.worldToView = [](const TPt3d& p, double* x, double* y) {
      // Both scales give the same picture: 0.0254 m at 10,000 pixels a metre and 1 inch at 254
      // pixels an inch are both 254 pixels. Since v grows downwards and z upwards, the cube's top
      // lies at v = -254.
      const double k = gViewInMetres ? 1e4 : 1e4 * kIn;
      *x = p.x * k;
      *y = -p.z * k;
      return true;
    };
    SetSolidViewHooks(v);
    gHaveClick = false;
    // Takes the place of following the mouse in the graphics window. False means that no click was
    // made.
    SetBlendTrackClick([](BlendClick* out) {
      if (!gHaveClick) return false;
      *out = gNextClick;
      return true;
    });
    // Comes last, when the files, slots and hooks are in place.
    InstallBlendDialog();
  }
  void TearDown() override {
    // First of all, while the window slots, hooks and resource files that an open dialog relies on
    // still exist.
    OpenBlendDialog(false);
    SetBlendTrackClick(nullptr);
    SetBlendDialogHooks(BlendDialogHooks{});
    SetBlendMarkerUndoHooks(BlendMarkerUndoHooks{});
    SetSolidViewHooks(SolidViewHooks{});
    SetWindowSlotAccess(WindowSlotAccess{});
    ClearQueuedMouseStates();
    if (images_ > 0) CloseResFile(images_);
    if (program_ > 0) CloseResFile(program_);
    // Only after the two files are closed, so that the current file is the one from before they
    // were opened.
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();  // the dialogs' screen, made at the first dialog
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    solidtest::OcctSolidsTest::TearDown();
  }
  int16_t lang_ = -1, savedLang_ = -1;
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0, images_ = 0;
  // An item hit with the event the dialog gets (null: an all-zero one).
  static void Hit(CBlending& d, int16_t item, const EventRecord* event = nullptr) {
    // The dialog gets a copy, so a caller's event stays as it was.
    EventRecord e = event ? *event : EventRecord{};
    d.ItemHit(item, e);
  }
  // The text a text-picture button shows.
  static std::string ButtonText(int16_t item) {
    // Reads the item's record directly. The text is a Pascal string: byte 0 holds the length and
    // the characters start at byte 1. A missing item or one of another kind gives an empty string.
    const DlogItemRec* r = TKItemRec(S, item);
    if (!r || r->kind != kTKTextPictButton) return {};
    const TextStyleBlock& b = r->data.textPictButton.style;
    return std::string(reinterpret_cast<const char*>(b.text + 1), b.text[0]);
  }
  static std::string ItemText(int16_t item) {
    char text[256] = {};
    TKGetItemText(S, item, text);
    return text;
  }
  // One inch on each side, so a volume divided by kIn cubed is the fraction of the cube that is
  // left.
  static int32_t Cube(const char* name) {
    return Add(BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn}), name);
  }
  // The cube's edges at the corner (0, 0, 0): along z, and along x.
  static CBiEdge EdgeAlong(int32_t solid, int axis) {
    const CBiBody b(GetSolidBiId(solid));
    for (int i = 0; i < b.n_edges(); ++i) {
      const CBiEdge e = b.edge_n(i);
      const CBiPoint p = e.vertex_n(0).point(), q = e.vertex_n(1).point();
      const double d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
      const double lo[3] = {std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z)};
      // The lower corner of the edge's two ends must be the origin, which leaves three of the
      // cube's twelve edges. Taking the minimum makes the edge's direction irrelevant.
      bool ok = std::fabs(lo[0]) + std::fabs(lo[1]) + std::fabs(lo[2]) < 1e-12;
      // Requires a length along the wanted axis and none along the others. For axis 2, d = (0, 0,
      // ±0.0254) passes, while (0.0254, 0, 0) fails at k = 0.
      for (int k = 0; k < 3; ++k) ok = ok && ((k == axis) == (std::fabs(d[k]) > 1e-12));
      if (ok) return e;
    }
    return CBiEdge();
  }
  static void Select(int32_t solid, const CBiEdge& e) {
    GetSolidSelectList().Add(solid, e.entity(), kSolidListEdge, false);
  }
  // Takes h first, whereas a Point literal has v first: ClickAt(2, -127) and Point{-127, 2} are
  // the same place.
  static void ClickAt(int16_t h, int16_t v) {
    gNextClick.where.h = h;
    gNextClick.where.v = v;
    gHaveClick = true;
  }
  // Reuses an open dialog, so a second call in a test gives the same state. Only after
  // OpenBlendDialog(false) does it build a new one.
  static CBlending& Dialog() {
    if (!OpenBlending()) OpenBlendDialog(true);
    EXPECT_NE(OpenBlending(), nullptr) << "DLOG 15023";
    return *OpenBlending();
  }
};

TEST_F(BlendDialogTest, TheFirstUseShowsRoundModeATenthAndTheOptionOff) {
  CBlending& d = Dialog();
  EXPECT_EQ(d.Mode(), kBlendModeRound);
  EXPECT_EQ(TKGetItemValue(S, kBlendRoundButton), 1);
  EXPECT_EQ(TKGetItemValue(S, kBlendVariableButton), 0);
  EXPECT_EQ(TKGetItemValue(S, kBlendChamferButton), 0);
  EXPECT_DOUBLE_EQ(GetItemReal(S, kBlendValue), 0.1);
  EXPECT_EQ(TKGetItemValue(S, kBlendOption), 0);
  EXPECT_FALSE(TKIsItemVisible(S, kBlendAddMarker)) << "the marker picture shows in variable mode only";
  EXPECT_TRUE(TKIsItemVisible(S, kBlendOption));
  EXPECT_EQ(ItemText(kBlendLabel), "Radius");
  EXPECT_EQ(ButtonText(kBlendApply), "Apply");
  EXPECT_EQ(ProgressTitleForKey(4).str(), "Chamfering edges");
  EXPECT_EQ(ProgressTitleForKey(35).str(), "Rounding edges");
  // The four marker pictures are drawn into their slots of the picture table, each port as big
  // as its 16 x 16 picture.
  for (int32_t slot : {kMarkerEdgePict, kMarkerMaskPict, kMarkerCurrentPict, kMarkerVertexPict}) {
    CGrafPtr port = ToolPicturePort(slot);
    ASSERT_NE(port, nullptr) << slot;
    const Rect r = GetPortBoundsRect(port);
    EXPECT_EQ(r.right - r.left, 16) << slot;
    EXPECT_EQ(r.bottom - r.top, 16) << slot;
  }
  // The same two items are looked at again, so the switch itself must change both the label and
  // the option.
  Hit(d, kBlendChamferButton);
  EXPECT_FALSE(TKIsItemVisible(S, kBlendOption)) << "no option for a chamfer";
  EXPECT_EQ(ItemText(kBlendLabel), "Distance");
}

TEST_F(BlendDialogTest, HelpIdsOfTheItems) {
  CBlending& d = Dialog();
  struct Case {
    int16_t item, kind;
    bool editing;
    int32_t id;
  };
  // Item 1 starts at 30080, with 1 more while editing and 100 more for kind 1. The others are
  // 31530 plus the item plus 100 times the kind, so item 5 of kind 1 gives 31635. Item 9 shows
  // that editing adds nothing there.
  const Case cases[] = {{1, 0, false, 30080}, {1, 0, true, 30081}, {1, 1, false, 30180}, {2, 0, false, 31532},
                        {9, 0, true, 31539},  {5, 1, false, 31635}};
  for (const Case& c : cases) {
    SetEditingFlag(c.editing);
    EXPECT_EQ(d.GetItemPictID(c.item, c.kind), c.id) << c.item << " " << c.kind << " " << c.editing;
  }
  // The flag is global and would otherwise stay as the last case left it.
  SetEditingFlag(false);
}

TEST_F(BlendDialogTest, VariableModeWithoutMarkersDisablesTheValueAndAMarkerOnAnEdgeEnablesIt) {
  const int32_t cube = Cube("Cube");
  const CBiEdge z = EdgeAlong(cube, 2);
  CBlending& d = Dialog();
  Hit(d, kBlendVariableButton);
  EXPECT_EQ(d.Markers().CountTools(), 0) << "nothing selected: no marker";
  EXPECT_FALSE(TKIsItemEnabled(S, kBlendValue));
  EXPECT_FALSE(TKIsItemEnabled(S, kBlendLabel));
  EXPECT_TRUE(TKIsItemVisible(S, kBlendAddMarker));
  // The z edge at x = 0 is the segment x = 0, y from 0 up to -254 pixels.
  Select(cube, z);
  // Set while no marker exists, to show below that a new marker starts with the value in the
  // field.
  SetItemRealValue(S, kBlendValue, 0.07);
  ClickAt(200, -100);  // empty space
  Hit(d, kBlendAddMarker);
  EXPECT_EQ(d.Markers().CountTools(), 0) << "a click that hits no edge adds nothing";
  // Two pixels to the right of the edge and halfway up: 127 of 254 pixels is z = 0.5 inch, the
  // point that the marker's parameter must give back.
  ClickAt(2, -127);
  Hit(d, kBlendAddMarker);
  ASSERT_EQ(d.Markers().CountTools(), 1);
  EXPECT_TRUE(TKIsItemEnabled(S, kBlendValue));
  const CVRTool* m = d.Markers().Marker(0);
  EXPECT_EQ(m->Entity(), z.entity());
  EXPECT_FALSE(m->IsAtVertex());
  EXPECT_EQ(m->imageSlot(), kMarkerCurrentPict) << "the new marker is current";
  EXPECT_DOUBLE_EQ(m->GetRadius(), 0.07);
  CBiPoint at;
  ASSERT_TRUE(z.eval(m->Parameter(), &at));
  EXPECT_NEAR(at.z, 0.5 * kIn, 1e-6) << "the parameter of the picked point";
  // The same point in another unit: eval above gives metres, so 0.5 * kIn there is 0.5 here.
  const TPt3d pos = m->GetPosition(nullptr);
  EXPECT_NEAR(pos.z, 0.5, 1e-6) << "inches in the current CS";
  // A click beside a marker makes it current; one far away does nothing.
  EXPECT_TRUE(d.HandleToolClick(Point{-127, 1}));
  EXPECT_FALSE(d.HandleToolClick(Point{-127, 100}));
  // The geometry window's mouse-down is offered to the open dialog's markers first.
  EXPECT_TRUE(OfferClickToToolSets(Point{-127, 1}, false, false));
  EXPECT_FALSE(OfferClickToToolSets(Point{-127, 100}, false, false));
}

TEST_F(BlendDialogTest, TwoSelectedEdgesSharingAVertexGiveThreeMarkersTheFirstCurrent) {
  const int32_t cube = Cube("Cube");
  Select(cube, EdgeAlong(cube, 2));
  Select(cube, EdgeAlong(cube, 0));
  CBlending& d = Dialog();
  Hit(d, kBlendVariableButton);
  // Two edges have four ends, but both start at the origin, and a vertex gets one marker however
  // many selected edges meet there.
  ASSERT_EQ(d.Markers().CountTools(), 3);
  EXPECT_EQ(d.Markers().GetCurrent(), 0);
  EXPECT_EQ(d.Markers().Marker(0)->imageSlot(), kMarkerCurrentPict);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(d.Markers().Marker(i)->imageSlot(), kMarkerVertexPict);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(d.Markers().Marker(i)->IsAtVertex());
  // Switching again adds none twice.
  d.MarkSelectedEdges(true);
  EXPECT_EQ(d.Markers().CountTools(), 3);
  // The z edge leaves the selection: on the next status change the markers only it held go.
  GetSolidSelectList().RemoveEntity(cube, EdgeAlong(cube, 2).entity(), false);
  // Writes the status the solid already has. Nothing about the cube changes, but the call sets off
  // the status change on which the markers are compared with the selection. The shared corner
  // stays, since the x edge still holds it.
  SetSolidStatus(cube, GetSolidStatus(cube));
  EXPECT_EQ(d.Markers().CountTools(), 2) << "the far vertex of the z edge has lost its edge";
  // Leaving variable mode deletes them.
  Hit(d, kBlendRoundButton);
  EXPECT_EQ(d.Markers().CountTools(), 0);
}

TEST_F(BlendDialogTest, ClosingAndReopeningBringsBackTheValuesOfTheUnitSystem) {
  CBlending& d = Dialog();
  Hit(d, kBlendChamferButton);
  SetItemRealValue(S, kBlendValue, 0.25);
  // The dialog is closed before the unit flag changes, here and below, so that its values are kept
  // under the system in which they were entered.
  OpenBlendDialog(false);
  EXPECT_EQ(OpenBlending(), nullptr);
  gInchPart = false;  // a metric part has records of its own
  {
    CBlending& m = Dialog();
    EXPECT_EQ(m.Mode(), kBlendModeRound);
    EXPECT_DOUBLE_EQ(GetItemReal(S, kBlendValue), 0.1);
    Hit(m, kBlendOption);
    SetItemRealValue(S, kBlendValue, 2.5);
    OpenBlendDialog(false);
  }
  gInchPart = true;
  // Back in inches, the 0.1 and 2.5 of the metric dialog must not have replaced the 0.25.
  CBlending& again = Dialog();
  EXPECT_EQ(again.Mode(), kBlendModeChamfer);
  EXPECT_DOUBLE_EQ(GetItemReal(S, kBlendValue), 0.25);
  EXPECT_EQ(TKGetItemValue(S, kBlendOption), 0);
  OpenBlendDialog(false);
  gInchPart = false;
  CBlending& metric = Dialog();
  EXPECT_EQ(metric.Mode(), kBlendModeRound);
  EXPECT_DOUBLE_EQ(GetItemReal(S, kBlendValue), 2.5);
  EXPECT_EQ(TKGetItemValue(S, kBlendOption), 1);
  gInchPart = true;
}

TEST_F(BlendDialogTest, ApplyRoundsTheEdgeAndUndoBringsBackTheMarkersRedoTheResult) {
  const int32_t cube = Cube("Cube");
  const CBiEdge z = EdgeAlong(cube, 2);
  Select(cube, z);
  CBlending& d = Dialog();
  Hit(d, kBlendVariableButton);
  ASSERT_EQ(d.Markers().CountTools(), 2);
  // The low end 0.05, the high end 0.15.
  for (int i = 0; i < 2; ++i) {
    CVRTool* m = d.Markers().Marker(i);
    // The order of the two markers is not assumed. Each is told by the height of its own vertex.
    const bool low = CBiVertex(m->Entity()).point().z < 0.5 * kIn;
    // The value field belongs to the current marker: select it, write the number, then hit the
    // field to hand the number over. Without the hit the marker would keep its old radius.
    d.Markers().Select(i);
    SetItemRealValue(S, kBlendValue, low ? 0.05 : 0.15);
    Hit(d, kBlendValue);
  }
  // Neither index names one of the two markers. The zero radius must not reach any of them, and
  // the 0.05 and 0.15 that undo brings back confirm it.
  EXPECT_EQ(d.SetMarkerRadius(-1, 0), 2);
  EXPECT_EQ(d.SetMarkerRadius(5, 0), 1);
  Hit(d, kBlendApply);
  EXPECT_EQ(GetSolidStatus(cube), 3);
  EXPECT_EQ(d.Markers().CountTools(), 0) << "a variable round that changed a solid deletes the markers";
  // The result is the highest-numbered solid whose status is not 1.
  int32_t r = SolidCount();
  while (r > 0 && GetSolidStatus(r) == 1) --r;
  ASSERT_NE(r, cube);
  const double v = Volume(r) / (kIn * kIn * kIn);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  // A round of constant radius r on a unit edge removes r² (1 - π/4). That is about 0.00054 for
  // 0.05 and 0.00483 for 0.15, so a round running from one to the other must leave between 0.99517
  // and 0.99946.
  EXPECT_LT(v, 1 - 0.0025 * (1 - M_PI / 4));
  EXPECT_GT(v, 1 - 0.0225 * (1 - M_PI / 4));
  UndoLastStep();
  EXPECT_EQ(GetSolidStatus(cube), 0);
  // The dialog is asked for again instead of going through d, so the check is made on whichever
  // dialog is open after the replay.
  ASSERT_EQ(OpenBlending()->Markers().CountTools(), 2) << "undo brings the markers back";
  double radii[2] = {OpenBlending()->Markers().Marker(0)->GetRadius(), OpenBlending()->Markers().Marker(1)->GetRadius()};
  EXPECT_DOUBLE_EQ(std::min(radii[0], radii[1]), 0.05);
  EXPECT_DOUBLE_EQ(std::max(radii[0], radii[1]), 0.15);
  RedoNextStep();
  EXPECT_EQ(GetSolidStatus(cube), 3);
  // r is the number from before the undo, so redo has to restore the result under the same solid
  // number.
  EXPECT_NEAR(Volume(r) / (kIn * kIn * kIn), v, 1e-12) << "redo brings the result back";
  EXPECT_EQ(OpenBlending()->Markers().CountTools(), 0);
}

TEST_F(BlendDialogTest, ApplyInRoundAndChamferModeUsesTheValueAndTheOptionKeyKeepsTheInput) {
  const int32_t cube = Cube("Cube");
  Select(cube, EdgeAlong(cube, 2));
  CBlending& d = Dialog();
  Hit(d, kBlendChamferButton);
  EventRecord option{};
  // Here the option key keeps the input, the reverse of the sheets command, where it makes the
  // sheets dormant.
  option.modifiers = optionKey;
  Hit(d, kBlendApply, &option);
  int32_t r = SolidCount();
  while (r > 0 && GetSolidStatus(r) == 1) --r;
  ASSERT_NE(r, cube);
  EXPECT_EQ(GetSolidStatus(cube), 0) << "kept beside the result";
  // The value field was not touched, so the distance is the initial 0.1. The chamfer cuts off a
  // prism of 0.1 * 0.1 / 2 = 0.005 along the unit edge, which leaves 0.995.
  EXPECT_NEAR(Volume(r) / (kIn * kIn * kIn), 0.995, 1e-9);
  // A release outside the button does nothing.
  Select(cube, EdgeAlong(cube, 2));
  // Two queued states, held and then released, both far from the button, so the tracking ends
  // outside it. Other hits in these tests queue nothing and count as full presses.
  QueueMouseState(Point{-1000, -1000}, true);
  QueueMouseState(Point{-1000, -1000}, false);
  Hit(d, kBlendApply);
  // States that were not used up would otherwise be taken by the next button that is tracked.
  ClearQueuedMouseStates();
  int32_t r2 = SolidCount();
  while (r2 > 0 && GetSolidStatus(r2) == 1) --r2;
  // The same highest number as before means that no solid was added.
  EXPECT_EQ(r2, r);
}


TEST_F(BlendDialogTest, TheDialogResourceHasItsNineItemsWithThePictureInItemNine) {
  // The fixture made the program's own resource file the application's.
  ASSERT_NE(GetResource(FourCC("DLOG"), kBlendDialogId), nullptr);
  ASSERT_NE(GetResource(FourCC("DITL"), kBlendDialogId), nullptr);
  CBlending& d = Dialog();
  ASSERT_NE(d.GetWindow(), nullptr) << "DLOG 15023: " << ResRecordError();
  EXPECT_EQ(CountDITL(d.GetWindow()), 9);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d.GetWindow(), kBlendAddMarker, &type, &h, &box);
  // The top bit of an item's type only marks it as disabled. Masked off, 64 is the Dialog
  // Manager's picture item.
  EXPECT_EQ(type & 0x7f, 64) << "item 9 is a picture";
  OpenBlendDialog(false);
}

}  // namespace
