// The hole extraction run on OpenCASCADE solids made through the body interface (millimetres):
// a block 40 x 30 x 20 with a through hole of radius 5 at (10, 15), a blind hole of radius 3 at
// (30, 15) down 8 from the top, and a through hole of radius 2 at (20, 6) whose faces are listed
// with a mark. Oracle: the centres and radii the holes were cut with.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "services/user_abort.h"
#include "solids/profiles/face_loop_set.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/holes/hole_extract.h"

namespace {

const double kPi = std::acos(-1.0);

std::vector<int32_t> gUndoKinds;
void RecordUndo(int32_t kind) { gUndoKinds.push_back(kind); }

// A cylinder (metres) standing on z0, h high.
CBiId Cylinder(double x, double y, double z0, double h, double r) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({x, y, z0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * kPi) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}

struct Circle {
  double x, y, r;
};

class OcctHoleExtract : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("hole_extract.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().ClearHighlightFlag();
    gUndoKinds.clear();
    UndoCommandHooks u;
    u.pushUndoState = &RecordUndo;
    SetUndoCommandHooks(u);
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    SetUndoCommandHooks(UndoCommandHooks{});
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().SetHighlightFlag();
    parttest::PartFlowTest::TearDown();
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
    QDShutdown();          // the screen the stop poll made
  }

  // The holed block as a solid taking part in machining, every face listed with mark 0 but
  // those of the small hole (mark 1).
  static int32_t HoledBlock() {
    CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
    body = BiBoolean(body, Cylinder(0.010, 0.015, -0.005, 0.030, 0.005), kBiSubtraction);
    body = BiBoolean(body, Cylinder(0.030, 0.015, 0.012, 0.010, 0.003), kBiSubtraction);
    body = BiBoolean(body, Cylinder(0.020, 0.006, -0.005, 0.030, 0.002), kBiSubtraction);
    if (uint64_t(body) == 0) return 0;
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = 1;
    const int32_t solid = AddSolidToList(r, "holed block");
    if (SolidRec* rec = GetSolidRecPtr(solid)) rec->selected = 1;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        const CBiBBox b = f.precise_bbox();
        const bool small = b.maxpnt.x < 0.0221 && b.minpnt.x > 0.0179 && b.maxpnt.y < 0.0081;
        GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, small ? 1 : 0, false);
      }
    return solid;
  }
  static std::vector<int32_t> LiveCircles() {
    std::vector<int32_t> out;
    const int16_t wg = GetCurWG();
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCircle); ++s)
      if (IsGeoNotDeleted(wg, MakeGeoRef(s, kGeoCircle))) out.push_back(s);
    return out;
  }
  static void RequestStop() {
    FlushEvents(everyEvent, 0);
    ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}), noErr);
  }

  bool started_ = false;
};

// Seen from +Z the two unmarked holes become one full circle each at their centre with their
// radius, after one undo state of kind 10 and one beep; the marked hole, the block's planar
// walls and the blind hole's floor give nothing.
TEST_F(OcctHoleExtract, UnmarkedHolesBecomeCirclesOfTheirGeometry) {
  const int32_t solid = HoledBlock();
  ASSERT_GT(solid, 0);
  ASSERT_TRUE(LiveCircles().empty());
  const int32_t beeps = GetSysBeepCount();
  ASSERT_EQ(ExtractHoles(0.01), kHoleExtractMade);
  EXPECT_EQ(gUndoKinds, std::vector<int32_t>{10});
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  const std::vector<int32_t> made = LiveCircles();
  ASSERT_EQ(made.size(), 2u);
  std::vector<Circle> want = {{10, 15, 5}, {30, 15, 3}};
  for (int32_t s : made) {
    trCircle c;
    ASSERT_TRUE(GetCircleRecord(s, false, c));
    const Circle* hit = nullptr;
    for (const Circle& w : want)
      if (std::hypot(c.centre[0] - w.x, c.centre[1] - w.y) < 1e-6) hit = &w;
    ASSERT_NE(hit, nullptr) << c.centre[0] << " " << c.centre[1];
    EXPECT_NEAR(c.radius, hit->r, 1e-6);
    EXPECT_NEAR(std::hypot(c.start[0] - c.end[0], c.start[1] - c.end[1]), 0, 1e-9);  // closed
    EXPECT_NEAR(std::hypot(c.start[0] - hit->x, c.start[1] - hit->y), hit->r, 1e-6);
  }
}

// The solids that do not take part give no face: a solid whose machining byte is clear, and a
// deleted or dormant solid whose byte is set. Nothing is made and no undo state is left.
TEST_F(OcctHoleExtract, SolidsNotTakingPartGiveNothing) {
  struct Case {
    const char* name;
    int32_t status;
    uint8_t active;
    int16_t result;
  } cases[] = {
      {"active solid, byte set", 0, 1, kHoleExtractMade},
      {"active solid, byte clear", 0, 0, kHoleExtractNoFaces},
      {"deleted solid, byte set", 2, 1, kHoleExtractNoFaces},
      {"dormant solid, byte set", 3, 1, kHoleExtractNoFaces},
  };
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (GetSolidStatus(s) == 0) SetSolidStatus(s, 2);
    const int32_t solid = HoledBlock();
    ASSERT_GT(solid, 0) << c.name;
    SolidRec* rec = GetSolidRecPtr(solid);
    ASSERT_NE(rec, nullptr);
    rec->status = c.status;
    rec->selected = c.active;
    gUndoKinds.clear();
    const size_t before = LiveCircles().size();
    FaceLoopSet set;
    EXPECT_TRUE(CollectHoleFaces(set)) << c.name;
    EXPECT_EQ(set.faces().empty(), c.result != kHoleExtractMade) << c.name;
    EXPECT_EQ(ExtractHoles(0.01), c.result) << c.name;
    const bool made = c.result == kHoleExtractMade;
    EXPECT_EQ(LiveCircles().size(), before + (made ? 2 : 0)) << c.name;
    EXPECT_EQ(gUndoKinds.size(), made ? 1u : 0u) << c.name;
  }
}

// No solid at all, and faces whose loops are no hole (the block's outer walls alone, listed as
// the only faces of a block with no hole, are planar; a boss's round wall has its material
// inside): nothing is made and no undo state left.
TEST_F(OcctHoleExtract, NoHoleLoopLeavesNoUndoState) {
  EXPECT_EQ(ExtractHoles(0.01), kHoleExtractNoFaces);
  CBiId boss = BiBoolean(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}),
                         Cylinder(0.020, 0.015, 0.010, 0.020, 0.004), kBiUnion);
  ASSERT_NE(uint64_t(boss), 0u);
  SolidRec r;
  r.bodyId = uint64_t(boss);
  r.cs = 1;
  const int32_t solid = AddSolidToList(r, "boss");
  GetSolidRecPtr(solid)->selected = 1;
  for (CBiTopology t = CBiBody(boss).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next())
      GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
  FaceLoopSet set;
  ASSERT_TRUE(CollectHoleFaces(set));
  EXPECT_EQ(set.faces().size(), 1u);  // the boss's wall: the only round face square to Z
  const int32_t beeps = GetSysBeepCount();
  EXPECT_EQ(ExtractHoles(0.01), kHoleExtractNoLoops);
  EXPECT_TRUE(LiveCircles().empty());
  EXPECT_TRUE(gUndoKinds.empty());
  EXPECT_EQ(GetSysBeepCount(), beeps);
}

// A stop asked for during the face walk ends the run with nothing changed.
TEST_F(OcctHoleExtract, UserStopChangesNothing) {
  ASSERT_GT(HoledBlock(), 0);
  const int32_t was = SetInterruptMode(1);
  RequestStop();
  FaceLoopSet set;
  EXPECT_FALSE(CollectHoleFaces(set));
  RequestStop();
  EXPECT_EQ(ExtractHoles(0.01), kHoleExtractStopped);
  SetInterruptMode(was);
  FlushEvents(everyEvent, 0);
  EXPECT_TRUE(LiveCircles().empty());
  EXPECT_TRUE(gUndoKinds.empty());
}

}  // namespace
