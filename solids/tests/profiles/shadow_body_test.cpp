// The shadow body of solid pocketing over OpenCASCADE, in a millimetre part: the stock top (a
// block of the work piece's stock box, 60 x 40) split by the part's shadow, the two filters,
// picking, the per-process face lists through a save and a reopen, and the outline dialog's
// values. Oracles: the hand-worked areas of the faces seen from above and OpenCASCADE's shape
// check.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "document/partio/dlog_defaults.h"
#include "document/undo_registry.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/res_access.h"
#include "solids/profiles/outline_dialog.h"
#include "solids/profiles/solid_outline.h"
#include "solids/tests/profiles/shadow_body_fixture.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace solidtest {
namespace {

using namespace shadowtest;

// The stock top split by the part's shadow: the rest of the top (with two holes), the steps'
// square and the boss's disc, each a new face of the split, with the areas seen from above;
// both bodies pass the shape check and the sheet lies on the stock's top.
TEST_F(OcctShadowBody, TheStockTopSplitsIntoTheShadowsFaces) {
  AddSteppedPartWithBoss();
  ASSERT_TRUE(BuildShadowBody());
  const CClearRgnMgr& m = ClearRgnMgr();
  ASSERT_TRUE(m.shadowPresent && m.companionPresent);
  EXPECT_FALSE(m.stockIsSolid);
  EXPECT_EQ(CBiBody(m.shadowBody).check(), 0);
  EXPECT_EQ(CBiBody(m.companionBody).check(), 0);
  EXPECT_EQ(CBiBody(m.shadowBody).type(), 5);
  ASSERT_EQ(m.faceNumber.size(), 3u);
  EXPECT_EQ(m.candidates.size(), 3u);
  const int32_t ring = FaceNumber(60, 40, 30, 20), square = FaceNumber(30, 30, 20, 20), disc = FaceNumber(8, 8, 47, 20);
  ASSERT_GE(ring, 0);
  ASSERT_GE(square, 0);
  ASSERT_GE(disc, 0);
  const std::vector<double> areas = AreasMm2(m.shadowBody);
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_NEAR(areas[0], 16 * kPi, 1e-3);
  EXPECT_NEAR(areas[1], 900, 1e-3);
  EXPECT_NEAR(areas[2], 2400 - 900 - 16 * kPi, 1e-3);
  // With no stock solid the sheet spans exactly the stock box, at its top.
  CBox3d box;
  ASSERT_EQ(GetShadowBodyBox(box), 0);
  EXPECT_NEAR(box.min.x, 0, 1e-6);
  EXPECT_NEAR(box.min.y, 0, 1e-6);
  EXPECT_NEAR(box.max.x, 60, 1e-6);
  EXPECT_NEAR(box.max.y, 40, 1e-6);
  EXPECT_NEAR(box.min.z, 0, 1e-6);
  EXPECT_NEAR(box.max.z, 0, 1e-6);
  EXPECT_GE(gCallbacksSet, 1);
}

// A second build gives a fresh body with empty sets, numbered from 0 again; a failed build
// (no stock box) leaves nothing, with the callbacks installed.
TEST_F(OcctShadowBody, BuildingAgainGivesAFreshBodyAndAFailedBuildLeavesNone) {
  AddSteppedPartWithBoss();
  ASSERT_TRUE(BuildShadowBody());
  CClearRgnMgr& m = ClearRgnMgr();
  const CBiId first = m.shadowBody, firstCompanion = m.companionBody;
  ShadowBodyPickHit(FaceNumber(30, 30, 20, 20), 0);
  ASSERT_EQ(m.manual.size(), 1u);
  const int bodies = BiDatabaseCount();  // the part's bodies and the two of the shadow
  ASSERT_TRUE(BuildShadowBody());
  EXPECT_NE(uint64_t(m.shadowBody), uint64_t(first));
  EXPECT_FALSE(CBiBody(first).is());
  EXPECT_FALSE(CBiBody(firstCompanion).is());
  EXPECT_EQ(BiDatabaseCount(), bodies);
  EXPECT_TRUE(m.manual.empty());
  EXPECT_TRUE(m.filter.empty());
  ASSERT_EQ(m.faceNumber.size(), 3u);
  EXPECT_EQ(m.faceNumber.begin()->first, 0);
  EXPECT_EQ(m.faceNumber.rbegin()->first, 2);

  gStockBox = CBox3d{};
  gCallbacksSet = 0;
  EXPECT_FALSE(BuildShadowBody());
  EXPECT_FALSE(m.shadowPresent);
  EXPECT_FALSE(m.companionPresent);
  EXPECT_TRUE(m.faceNumber.empty());
  EXPECT_EQ(BiDatabaseCount(), bodies - 2);
  EXPECT_EQ(gCallbacksSet, 1);
  CBox3d box;
  EXPECT_EQ(GetShadowBodyBox(box), -1);
}

// The round-face filter takes a face whose extents differ by less than 5 % and whose edges lie
// within (d + t) / 2 of its centre; the small-face filter a face smaller than the size both ways.
TEST_F(OcctShadowBody, TheFiltersTakeRoundAndSmallFaces) {
  struct Case {
    const char* name;
    std::function<CBiId()> part;
    int filter;  // 0 round, 1 small
    double value;
    std::vector<std::array<double, 4>> want;  // extents and centres of the faces taken
  };
  const std::vector<Case> cases = {
      {"the disc with d = 8", [] { return Cylinder(30, 20, -20, 12, 4); }, 0, 8, {{8, 8, 30, 20}}},
      {"the disc with d = 7", [] { return Cylinder(30, 20, -20, 12, 4); }, 0, 7, {}},
      // 10 x 10.4 is tested further (0.4 < 0.5) and its corners lie within 8; 10 x 10.6 is not.
      {"near squares with d = 16",
       [] { return BiBoolean(Block(5, 5, -20, 15, 15.4, -5), Block(30, 5, -20, 40, 15.6, -5), 1); }, 0, 16,
       {{10, 10.4, 10, 10.2}}},
      {"small faces of size 5",
       [] { return BiBoolean(Block(5, 5, -20, 9.9, 8, -5), Block(30, 5, -20, 35, 8, -5), 1); }, 1, 5,
       {{4.9, 3, 7.45, 6.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearShadowBody();
    GetSolidSelectList().ClearQuiet();
    AddPart(c.part());
    ASSERT_TRUE(BuildShadowBody());
    if (c.filter == 0) ASSERT_TRUE(FilterCircularFaces(c.value));
    else ASSERT_TRUE(FilterSmallFaces(c.value));
    std::vector<int32_t> want;
    for (const auto& w : c.want) {
      want.push_back(FaceNumber(w[0], w[1], w[2], w[3]));
      ASSERT_GE(want.back(), 0);
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Numbers(ClearRgnMgr().filter), want);
    for (const auto& [id, n] : ClearRgnMgr().faceIndex)
      EXPECT_EQ(CBiFace(ClearRgnMgr().shadowBody, CBiId(id)).selected() != 0,
                std::binary_search(want.begin(), want.end(), n))
          << "face " << n;
  }
}

// Picks in face mode and body mode change the two sets as the modes say; the modeller's
// selection follows the sets.
TEST_F(OcctShadowBody, PicksChangeTheSets) {
  AddSteppedPartWithBoss();
  ASSERT_TRUE(BuildShadowBody());
  CClearRgnMgr& m = ClearRgnMgr();
  const int32_t ring = FaceNumber(60, 40, 30, 20), square = FaceNumber(30, 30, 20, 20), disc = FaceNumber(8, 8, 47, 20);
  ASSERT_TRUE(FilterCircularFaces(8));
  ASSERT_EQ(Numbers(m.filter), std::vector<int32_t>{disc});
  // Toggling a filter face takes it out of the filter set and adds it nowhere.
  ShadowBodyPickHit(disc, 1);
  EXPECT_TRUE(m.filter.empty());
  EXPECT_TRUE(m.manual.empty());
  EXPECT_FALSE(CBiFace(m.shadowBody, CBiId(FaceId(disc))).selected());
  ShadowBodyPickHit(square, 1);
  ShadowBodyPickHit(ring, 1);
  EXPECT_EQ(Numbers(m.manual), (std::vector<int32_t>{std::min(ring, square), std::max(ring, square)}));
  // A plain pick on a manual face keeps it alone; on another face, it alone and no filter face.
  ShadowBodyPickHit(ring, 0);
  EXPECT_EQ(Numbers(m.manual), std::vector<int32_t>{ring});
  ASSERT_TRUE(FilterCircularFaces(8));
  ShadowBodyPickHit(square, 0);
  EXPECT_EQ(Numbers(m.manual), std::vector<int32_t>{square});
  EXPECT_TRUE(m.filter.empty());
  EXPECT_FALSE(CBiFace(m.shadowBody, CBiId(FaceId(disc))).selected());
  EXPECT_FALSE(CBiFace(m.shadowBody, CBiId(FaceId(ring))).selected());
  // A pick on no face empties the manual set.
  ShadowBodyPickHit(99, 0);
  EXPECT_TRUE(m.manual.empty());
  EXPECT_FALSE(CBiFace(m.shadowBody, CBiId(FaceId(square))).selected());
  // Body mode: one pick takes every face, a toggle pick gives them all back.
  gFaceMode = false;
  ASSERT_TRUE(FilterCircularFaces(8));
  ShadowBodyPickHit(square, 0);
  EXPECT_EQ(m.manual.size(), 3u);
  EXPECT_TRUE(m.filter.empty());
  EXPECT_TRUE(m.allFaces);
  ShadowBodyPickHit(square, 1);
  EXPECT_TRUE(m.manual.empty());
  EXPECT_FALSE(m.allFaces);
  for (const auto& [id, n] : m.faceIndex) EXPECT_FALSE(CBiFace(m.shadowBody, CBiId(id)).selected()) << n;
}

// Drawing hands every facet of the sheet to the renderer, selected faces in colour 3 and the
// rest in 4; the pick pass hands the same triangles with each face's number and the sheet flag.
// Seen from above, each face's triangles cover its area; the disc's within its facets' chords.
std::map<int32_t, double>& TriangleAreas() {
  static std::map<int32_t, double> areas;
  return areas;
}
double TriangleArea(const TPt3d p[3]) {
  return std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y)) / 2;
}
TEST_F(OcctShadowBody, DrawingAndPickingWalkTheFacetsOfEveryFace) {
  AddSteppedPartWithBoss();
  ASSERT_TRUE(BuildShadowBody());
  const int32_t ring = FaceNumber(60, 40, 30, 20), square = FaceNumber(30, 30, 20, 20), disc = FaceNumber(8, 8, 47, 20);
  ShadowBodyPickHit(square, 1);
  ShadowBodyHooks h = GetShadowBodyHooks();
  static int16_t viewCS;
  viewCS = -1;
  h.setupRenderView = [](int16_t cs) { viewCS = cs; };
  h.drawTriangle = [](const TPt3d p[3], const TPt3d*, int32_t colour) { TriangleAreas()[colour] += TriangleArea(p); };
  h.pickTriangle = [](const TPt3d p[3], int32_t face, bool sheet) {
    EXPECT_TRUE(sheet);
    TriangleAreas()[100 + face] += TriangleArea(p);
  };
  SetShadowBodyHooks(h);
  TriangleAreas().clear();
  DrawShadowBody(false);
  EXPECT_EQ(viewCS, 1);
  // Facet points are floats: a thousandth of a square millimetre is their rounding.
  EXPECT_NEAR(TriangleAreas()[3], 900, 1e-3);
  EXPECT_NEAR(TriangleAreas()[4], 2400 - 900, 1e-3);
  TriangleAreas().clear();
  DrawShadowBody(true);
  EXPECT_NEAR(TriangleAreas()[100 + square], 900, 1e-3);
  // The disc's facets are a polygon inside its circle, no chord further than the facet
  // tolerance (0.1 mm) from it: short of the disc by less than 2/3 x 0.1 x its perimeter; the
  // ring takes what the disc lacks.
  const double disc0 = TriangleAreas()[100 + disc];
  EXPECT_LT(disc0, 16 * kPi);
  EXPECT_GT(disc0, 16 * kPi - 2.0 / 3 * 0.1 * 8 * kPi);
  EXPECT_NEAR(TriangleAreas()[100 + ring] + disc0, 2400 - 900, 1e-3);
  EXPECT_EQ(TriangleAreas().size(), 3u);
  // Clearing the selection empties both sets and deselects their faces.
  ASSERT_TRUE(FilterCircularFaces(8));
  ClearShadowSelection();
  EXPECT_TRUE(ClearRgnMgr().manual.empty());
  EXPECT_TRUE(ClearRgnMgr().filter.empty());
  TriangleAreas().clear();
  DrawShadowBody(false);
  EXPECT_EQ(TriangleAreas().count(3), 0u);
}

// The solid tab's build button: the first build turns the drawing button on (byte 3 of the
// settings from 0 to 1); with the filters on, the round faces and then the small ones are taken.
TEST_F(OcctShadowBody, TheSolidTabBuildRunsTheChosenFilters) {
  AddSteppedPartWithBoss();
  struct Case {
    PocketShadowItems items;
    uint8_t byte3;
    bool item83;
    std::vector<std::array<double, 4>> want;
  };
  const Case cases[] = {
      {{true, true, false, 8, 0}, 0, true, {{8, 8, 47, 20}}},
      {{false, true, true, 8, 40}, 1, false, {}},
      {{true, false, true, 0, 31}, 1, false, {{8, 8, 47, 20}, {30, 30, 20, 20}}},
  };
  for (const Case& c : cases) {
    uint8_t byte3 = c.byte3;
    bool item83 = false;
    ASSERT_TRUE(PocketBuildShadow(c.items, &byte3, &item83));
    EXPECT_EQ(byte3, 1);
    EXPECT_EQ(item83, c.item83);
    std::vector<int32_t> want;
    for (const auto& w : c.want) want.push_back(FaceNumber(w[0], w[1], w[2], w[3]));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Numbers(ClearRgnMgr().filter), want);
  }
}

// The face lists of a process: the manual set at id p, the filter set at p + 100, each its
// faces' numbers ascending in 8 bytes; an empty set writes nothing, and saving again replaces.
TEST_F(OcctShadowBody, FaceListsAreWrittenPerProcess) {
  AddSteppedPartWithBoss();
  ASSERT_TRUE(BuildShadowBody());
  const int32_t ring = FaceNumber(60, 40, 30, 20), square = FaceNumber(30, 30, 20, 20), disc = FaceNumber(8, 8, 47, 20);
  ShadowBodyPickHit(square, 1);
  ShadowBodyPickHit(ring, 1);
  auto values = [](int16_t id) {
    std::vector<uint64_t> out;
    Handle h = GetDocRes(FourCC("pshd"), id, true);
    if (!h) return out;
    const Size n = GetHandleSize(h);
    EXPECT_EQ(n % 8, 0);
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    for (Size i = 0; i + 8 <= n; i += 8) {
      uint64_t v = 0;
      for (int b = 0; b < 8; ++b) v |= uint64_t(p[i + b]) << (8 * b);
      out.push_back(v);
    }
    return out;
  };
  SaveShadowFaceLists(7);
  EXPECT_EQ(values(7), (std::vector<uint64_t>{uint64_t(std::min(ring, square)), uint64_t(std::max(ring, square))}));
  EXPECT_TRUE(values(107).empty());
  EXPECT_EQ(GetDocRes(FourCC("pshd"), 107, true), nullptr);
  ASSERT_TRUE(FilterCircularFaces(8));
  ShadowBodyPickHit(ring, 1);
  SaveShadowFaceLists(7);
  EXPECT_EQ(values(7), std::vector<uint64_t>{uint64_t(square)});
  EXPECT_EQ(values(107), std::vector<uint64_t>{uint64_t(disc)});
  DeleteShadowFaceLists(7);
  EXPECT_EQ(GetDocRes(FourCC("pshd"), 7, true), nullptr);
  EXPECT_EQ(GetDocRes(FourCC("pshd"), 107, true), nullptr);
}

// Lists cut short and of a size that is no multiple of 8 are read up to their last whole value.
TEST(ShadowFaceLists, ADamagedListReadsUpToItsLastWholeValue) {
  const uint8_t bytes[20] = {2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9};
  struct Case {
    size_t size;
    std::vector<uint64_t> want;
  };
  const Case cases[] = {{0, {}}, {7, {}}, {8, {2}}, {15, {2}}, {16, {2, 257}}, {20, {2, 257}}};
  for (const Case& c : cases) EXPECT_EQ(ShadowFaceIdsFromBytes(bytes, c.size), c.want) << c.size;
  EXPECT_TRUE(ShadowFaceIdsFromBytes(nullptr, 8).empty());
}

// A save keeps the shadow body out of the file and brings it back with the same faces selected;
// after a reopen the face lists rebuild the body with both sets on the same faces.
TEST_F(OcctShadowBody, ASaveKeepsTheBodyOutAndAReopenRestoresBothSets) {
  const int32_t part = AddSteppedPartWithBoss();
  const int partBodies = BiDatabaseCount();
  ASSERT_TRUE(BuildShadowBody());
  CClearRgnMgr& m = ClearRgnMgr();
  const int32_t square = FaceNumber(30, 30, 20, 20), disc = FaceNumber(8, 8, 47, 20);
  ShadowBodyPickHit(square, 1);
  ASSERT_TRUE(FilterCircularFaces(8));
  const CBiId shadow = m.shadowBody;
  const ShadowFaceSet manual = m.manual, filter = m.filter;
  SaveShadowFaceLists(3);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(m.shadowPresent);
  ASSERT_TRUE(m.companionPresent);
  EXPECT_EQ(uint64_t(m.shadowBody), uint64_t(shadow));
  EXPECT_EQ(m.manual, manual);
  EXPECT_EQ(m.filter, filter);
  for (const auto& [id, n] : m.faceIndex)
    EXPECT_EQ(CBiFace(m.shadowBody, CBiId(id)).selected() != 0, manual.count(id) + filter.count(id) > 0) << n;

  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_FALSE(m.shadowPresent);
  ASSERT_TRUE(Open("shadow.ekvx"));
  SetPartUnits(false);
  SetModellerScale(false);
  ASSERT_TRUE(SetCurCS(1, false));
  // The file held the part's bodies alone.
  EXPECT_EQ(BiDatabaseCount(), partBodies);
  GetSolidSelectList().ClearQuiet();
  ASSERT_NE(uint64_t(GetSolidBiId(part)), 0u);
  for (CBiTopology t = CBiBody(GetSolidBiId(part)).first_topology(); t.is(); t = t.next())
    GetSolidSelectList().Add(part, t.first_face().entity(), kSolidListFace, false);
  LoadShadowFaceLists(3);
  ASSERT_TRUE(m.shadowPresent);
  EXPECT_NE(uint64_t(m.shadowBody), uint64_t(shadow));
  EXPECT_EQ(Numbers(m.manual), std::vector<int32_t>{square});
  EXPECT_EQ(Numbers(m.filter), std::vector<int32_t>{disc});
  EXPECT_EQ(FaceNumber(30, 30, 20, 20), square);
  EXPECT_EQ(FaceNumber(8, 8, 47, 20), disc);
}

// ---- The outline dialog ---------------------------------------------------------------------

// The window slots of the test: objects only.
void* gObjects[400] = {};

std::vector<int32_t>& UndoKinds() {
  static std::vector<int32_t> kinds;
  return kinds;
}

class OcctOutlineDialog : public OcctShadowBody {
 protected:
  void SetUp() override {
    OcctShadowBody::SetUp();
    if (!started_) return;
    UndoKinds().clear();
    SetUndoCommandHooks({[](int32_t kind) { UndoKinds().push_back(kind); }, nullptr, nullptr});
    limitsWere_ = GetOutlineDepthLimits();
    GetOutlineDepthLimits() = OutlineDepthLimits{};
    std::memset(gObjects, 0, sizeof gObjects);
    WindowSlotAccess a;
    a.object = [](int16_t n) { return n >= 0 && n < 400 ? gObjects[n] : nullptr; };
    a.set = [](int16_t n, WindowPtr, void* o) {
      if (n >= 0 && n < 400) gObjects[n] = o;
    };
    SetWindowSlotAccess(a);
    // The dialog is made from the program's own resource file.
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
  }
  void TearDown() override {
    if (started_) {
      OutlinePaletteButton(false);
      if (program_ > 0) CloseResFile(program_);
      if (keepRes_ > 0) UseResFile(keepRes_);
      refnums.appRefNum = savedApp_;
      QDShutdown();  // the dialogs' screen, made at the first dialog
      SetWindowSlotAccess(WindowSlotAccess{});
      SetUndoCommandHooks(UndoCommandHooks{});
      GetOutlineDepthLimits() = limitsWere_;
    }
    OcctShadowBody::TearDown();
  }
  OutlineDepthLimits limitsWere_;
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0;
  static void Hit(int16_t item) {
    EventRecord event{};
    OpenOutlineDialog()->ItemHit(item, event);
  }
};

// Apply with nothing in the solid face list makes neither geometry nor an undo state.
TEST_F(OcctOutlineDialog, ApplyWithNoListedSolidMakesNothing) {
  OutlinePaletteButton(true);
  COutline* d = OpenOutlineDialog();
  ASSERT_NE(d, nullptr);
  const size_t lines0 = LiveGeo(kGeoLine).size();
  Hit(kOutlineApply);
  EXPECT_TRUE(UndoKinds().empty());
  EXPECT_EQ(LiveGeo(kGeoLine).size(), lines0);
}

// With a solid listed, face mode off and both depth checks off, apply opens an undo state and
// outlines the whole solid: the steps' square (lines 120 long in all, on its sides) and the
// boss's circle of radius 4.
TEST_F(OcctOutlineDialog, ApplyOutlinesTheWholeListedSolid) {
  gFaceMode = false;
  AddSteppedPartWithBoss();
  OutlinePaletteButton(true);
  COutline* d = OpenOutlineDialog();
  ASSERT_NE(d, nullptr);
  SetOutlineDepthMax(-12);
  SetUseOutlineDepthMax(1);
  const std::vector<GeoRef> lines0 = LiveGeo(kGeoLine), circles0 = LiveGeo(kGeoCircle);
  Hit(kOutlineApply);
  EXPECT_EQ(UndoKinds(), std::vector<int32_t>{10});
  // The items, not the plug-in's settings, rule the apply.
  EXPECT_EQ(GetUseOutlineDepthMax(), 0);
  double length = 0;
  for (const GeoRef& r : MadeSince(kGeoLine, lines0)) {
    trLine l;
    ASSERT_TRUE(GetLineRecord(r.slot, false, l));
    length += std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]);
    for (const double* p : {l.start, l.end}) {
      EXPECT_TRUE(std::fabs(p[0] - 5) < 1e-6 || std::fabs(p[0] - 35) < 1e-6 || std::fabs(p[1] - 5) < 1e-6 ||
                  std::fabs(p[1] - 35) < 1e-6)
          << p[0] << " " << p[1];
      EXPECT_NEAR(p[2], 0, 1e-9);
    }
  }
  EXPECT_NEAR(length, 120, 1e-6);
  const std::vector<GeoRef> circles = MadeSince(kGeoCircle, circles0);
  ASSERT_FALSE(circles.empty());
  for (const GeoRef& r : circles) {
    trCircle c;
    ASSERT_TRUE(GetCircleRecord(r.slot, false, c));
    EXPECT_NEAR(c.radius, 4, 1e-6);
    EXPECT_NEAR(c.centre[0], 47, 1e-6);
    EXPECT_NEAR(c.centre[1], 20, 1e-6);
  }
}

// The dialog shows the program-wide settings until it has a record; after a close it shows
// what it closed with. A plug-in's setting leaves the open dialog's items alone, and the next
// apply takes the settings from the items again.
TEST_F(OcctOutlineDialog, TheDialogKeepsItsOwnValues) {
  auto shown = [] {
    return std::vector<double>{GetItemReal(kOutlineDialogSlot, kOutlineTolerance),
                               double(TKGetItemValue(kOutlineDialogSlot, kOutlineUseMaximum)),
                               GetItemReal(kOutlineDialogSlot, kOutlineMaximum),
                               double(TKGetItemValue(kOutlineDialogSlot, kOutlineUseMinimum)),
                               GetItemReal(kOutlineDialogSlot, kOutlineMinimum)};
  };
  SetOutlineDepthMax(4);
  SetUseOutlineDepthMin(0x101);
  EXPECT_EQ(GetUseOutlineDepthMin(), 1);
  OutlinePaletteButton(true);
  ASSERT_NE(OpenOutlineDialog(), nullptr);
  EXPECT_EQ(shown(), (std::vector<double>{0.001, 0, 4, 1, -1}));
  SetItemRealValue(kOutlineDialogSlot, kOutlineMaximum, -2);
  Hit(kOutlineUseMaximum);
  SetItemRealValue(kOutlineDialogSlot, kOutlineTolerance, 0.02);
  OutlinePaletteButton(false);
  EXPECT_EQ(OpenOutlineDialog(), nullptr);

  SetOutlineDepthMax(7);
  OutlinePaletteButton(true);
  EXPECT_EQ(shown(), (std::vector<double>{0.02, 1, -2, 1, -1}));
  SetOutlineDepthMax(9);
  EXPECT_EQ(shown()[2], -2);
  AddSteppedPartWithBoss();
  gFaceMode = false;
  Hit(kOutlineApply);
  EXPECT_EQ(GetOutlineDepthMax(), -2);
  EXPECT_EQ(GetUseOutlineDepthMax(), 1);
}

// A stored record of another size gives way to the program-wide settings.
TEST_F(OcctOutlineDialog, ARecordOfAnotherSizeIsReplaced) {
  {
    const DlogDefaults defaults(kOutlineDialogSlot);
    const uint8_t shortRecord[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Handle h = NewHandle(sizeof shortRecord);
    std::memcpy(*h, shortRecord, sizeof shortRecord);
    AddDefaultResCk(h, defaults.CurrentType(), kOutlineDialogSlot, "");
  }
  SetOutlineDepthMin(-3);
  OutlinePaletteButton(true);
  EXPECT_EQ(GetItemReal(kOutlineDialogSlot, kOutlineTolerance), 0.001);
  EXPECT_EQ(GetItemReal(kOutlineDialogSlot, kOutlineMinimum), -3);
  OutlinePaletteButton(false);
  Handle stored = GetDefaultRes(DlogDefaults(kOutlineDialogSlot).CurrentType(), kOutlineDialogSlot);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(GetHandleSize(stored), Size(sizeof(OutlineDefaults)));
}

// ---- Memory blocks (test kit) ------------------------------------------------------------------

// A body into a block and back keeps its body id, its entity ids and their selection; a damaged
// block gives nothing, and a block received while its body still lives gets a new body id.
TEST_F(SolidTableTest, ABodyComesBackFromItsBlockUnderItsOwnIds) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  std::vector<uint64_t> ids;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) ids.push_back(uint64_t(f.id()));
  ASSERT_EQ(ids.size(), 6u);
  CBiFace(body, CBiId(ids[2])).select();
  std::vector<uint8_t> block;
  ASSERT_EQ(BiBodyTransmitToMemBlk(body, block), 0);
  ASSERT_EQ(BiBodyDestroy(body), 0);
  ASSERT_FALSE(CBiBody(body).is());
  EXPECT_EQ(uint64_t(BiBodyReceiveFromMemBlk(block.data(), block.size() / 2)), 0u);
  const CBiId back = BiBodyReceiveFromMemBlk(block.data(), block.size());
  ASSERT_EQ(uint64_t(back), uint64_t(body));
  std::vector<uint64_t> again;
  for (CBiFace f = CBiBody(back).first_topology().first_face(); f.is(); f = f.next()) {
    again.push_back(uint64_t(f.id()));
    EXPECT_EQ(f.selected() != 0, uint64_t(f.id()) == ids[2]);
  }
  EXPECT_EQ(again, ids);
  const CBiId twice = BiBodyReceiveFromMemBlk(block.data(), block.size());
  EXPECT_NE(uint64_t(twice), 0u);
  EXPECT_NE(uint64_t(twice), uint64_t(body));
  // The counter never falls behind a received block: a new body takes a fresh id.
  const CBiId fresh = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  EXPECT_GT(uint64_t(fresh), std::max(uint64_t(twice), ids.back()));
}

}  // namespace
}  // namespace solidtest
