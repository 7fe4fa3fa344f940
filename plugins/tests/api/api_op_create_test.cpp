// Operations a plug-in makes without a process, on a part made by the test: the record fields
// the creators write, the toolpath elements, the process list they close, the palettes they
// refresh, and the copies, the deletion with its veto and the containers.
#include "plugins/api/api_op_create.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_setters.h"
#include "document/palette_refresh.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "plugins/api/app_queries.h"
#include "services/plugin_registries.h"

namespace {

// Drives the operation-making plug-in calls on a part built by the fixture, then reads the results
// back from the operation records, the stored toolpaths and the process list. The fixture installs
// hooks that count palette refreshes into the globals here, so a test can tell a call that changed
// something from one that was refused. These globals outlive a test, which is why SetUp clears
// them before the hooks go in, and TearDown takes the hooks and the delete callback out again.
int gRedoRefreshes = 0;
int gDeleteRefreshes = 0;
int gCamRefreshes = 0;
// Keeps the operation numbers and not just a count, so the deletion test can check which tile was
// invalidated.
std::vector<int16_t> gTilesInvalidated;
int32_t gVetoAnswer = 0;

// The callback is a plain function with no state of its own, so its answer comes from a global
// that the test changes between calls. With 1 the deletion is refused; with 0 it goes through.
int32_t AnswerDeleteEvent(int32_t, int64_t) { return gVetoAnswer; }

class ApiOpCreate : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    gRedoRefreshes = gDeleteRefreshes = gCamRefreshes = 0;
    gTilesInvalidated.clear();
    gVetoAnswer = 0;
    PaletteRefreshHooks p;
    p.updateRedoButton = [] { ++gRedoRefreshes; };
    SetPaletteRefreshHooks(p);
    ApiOpCreateHooks h;
    h.updateDeleteButton = [] { ++gDeleteRefreshes; };
    h.invalOpTile = [](int16_t op) { gTilesInvalidated.push_back(op); };
    h.updateCAMPaletteItems = [] { ++gCamRefreshes; };
    SetApiOpCreateHooks(h);
    // The switch is on for each test: an incomplete operation is then refused as a copy source.
    // Only the copy test turns it off.
    SetApiOnlyCompleteOps(true);
    InitProcessList();
  }
  // Undoes process-wide state even when a test stopped early: the empty hook sets drop the
  // counting lambdas, the delete callback is removed whether or not the test registered it, and
  // the switch returns to true after the copy test. The base class goes last, mirroring SetUp.
  void TearDown() override {
    SetPaletteRefreshHooks({});
    SetApiOpCreateHooks({});
    qv_ClearOpEventCallBack(32, AnswerDeleteEvent);
    SetApiOnlyCompleteOps(true);
    OpsTest::TearDown();
  }

  // A complete process 3 in the list, so that closing the list shows.
  static void ListProcess() {
    NewProcessSlot(3);
    SetProcessStatus(3, 2);
    // A failed ASSERT returns from this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(ListedStatus(3), 2);
  }
  // The list entry's own status bits (the process has no tool, which GetProcessStatus adds).
  static int32_t ListedStatus(int16_t n) { return GetProcessEntry(n) >> 14; }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
  // caller gets a default-constructed record, and the test is still marked failed.
  static OpRecord Record(int16_t op) {
    OpRecord r;
    EXPECT_TRUE(GetOpRecord(op, r));
    return r;
  }
  // Reads back the stored toolpath, which is found by the operation's data index and not by its
  // number. A path that cannot be opened and a path without elements both give an empty vector;
  // use HasToolpath where the difference matters.
  static std::vector<CFeature> Toolpath(int16_t op) {
    std::vector<CFeature> out;
    CPath path;
    if (!path.open_ex(kOpPathToolpath, GetOpDataIndex(op), false, 0, 0)) return out;
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i)
      if (path.get(i, f)) out.push_back(f);
    return out;
  }
  static bool HasToolpath(int16_t op) { return StoredPathExists(kOpPathToolpath, GetOpDataIndex(op)); }

  // Field bytes of an information record: offset, then the value's little-endian bytes.
  struct Field {
    int32_t offset;
    std::vector<uint8_t> bytes;
  };
  // The explicit template argument decides how many bytes are compared, so it must match the width
  // of the stored field. F<int32_t>(3109, 0) covers bytes 3109 to 3112, and the next field can
  // start at 3113.
  template <class T>
  static Field F(int32_t offset, T value) {
    Field f{offset, std::vector<uint8_t>(sizeof(T))};
    std::memcpy(f.bytes.data(), &value, sizeof(T));
    return f;
  }
  // Compares raw bytes, since many offsets are odd and could not be read through a typed pointer.
  // Doubles must therefore match bit for bit: -0.0 would not equal 0.0. A failure names the group
  // of fields and the offset.
  static void ExpectFields(const trOpInfo& info, const std::vector<Field>& fields, const char* what) {
    for (const Field& f : fields)
      EXPECT_EQ(std::vector<uint8_t>(info.bytes + f.offset, info.bytes + f.offset + f.bytes.size()), f.bytes)
          << what << " at " << f.offset;
  }
  static void ExpectPt(const TPt3d& got, const TPt3d& want) {
    EXPECT_DOUBLE_EQ(got.x, want.x);
    EXPECT_DOUBLE_EQ(got.y, want.y);
    EXPECT_DOUBLE_EQ(got.z, want.z);
  }
};

TEST_F(ApiOpCreate, ADrillOperationHasItsRecordFieldsAPointPerPointAndANewProcessGroup) {
  ListProcess();
  // Taken before the call, as the creator is expected to open another group and the old id could
  // not be read afterwards.
  const int16_t groupBefore = GetCurrentGroupId();
  const double points[] = {1, 2, 0, 3, 4, 0, 5, 6, -1};
  ASSERT_EQ(qv_CreateDrillOp(7, 3, -0.5, 3, points), 0);

  // The process list was closed: its process is gone and a new group was opened for the
  // operation.
  EXPECT_EQ(ListedStatus(3), 0);
  EXPECT_NE(GetCurrentGroupId(), groupBefore);
  EXPECT_EQ(GetOpStatus(7), 2);
  const OpRecord r = Record(7);
  EXPECT_EQ(r.get(OpHead::kTool), 3);
  EXPECT_EQ(r.get(OpHead::kProcessId), GetCurrentGroupId());
  EXPECT_EQ(r.get(OpHead::kCS), GetCurCS());
  EXPECT_EQ(r.get(OpHead::kWorkgroup), GetCurWG());
  EXPECT_EQ(r.info.machineType(), 0);
  EXPECT_EQ(r.info.kind(), 0);
  // The third argument, -0.5, is expected twice, at offsets 49 and 57.
  ExpectFields(r.info,
               {F<int32_t>(21, 0), F<double>(49, -0.5), F<double>(57, -0.5), F<double>(65, 1000.0),
                F<double>(402, 0.0), F<double>(410, 0.0), F<uint8_t>(418, 0), F<int32_t>(3109, 0),
                F<double>(3113, 0.0), F<double>(3121, 2.0), F<double>(3129, 100.0), F<double>(3137, 10.0),
                F<double>(3145, 1.0), F<double>(3153, 100.0), F<uint8_t>(3161, 1), F<int32_t>(3163, 1),
                F<double>(3167, 100.0), F<double>(3175, 0.0), F<int16_t>(3183, 0), F<uint8_t>(3358, 0)},
               "drill");
  const std::vector<CFeature> path = Toolpath(7);
  ASSERT_EQ(path.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(int32_t(path[i].type), kFeatPoint);
    // Each point keeps its own z: for i = 2 the values read are 5, 6 and -1, so the -0.5 of the
    // call does not replace the -1.
    ExpectPt(path[i].start(), {points[3 * i], points[3 * i + 1], points[3 * i + 2]});
  }
  // The actions palette followed: the regenerate item and the delete button.
  EXPECT_EQ(gRedoRefreshes, 1);
  EXPECT_EQ(gDeleteRefreshes, 1);
}

TEST_F(ApiOpCreate, MillOperationsWriteLinesAndRapidsByFlagOrToolAxisMoves) {
  const double three[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  const int32_t flags[] = {1, 0, 1};
  // Moves join neighbouring points, so three points give two elements. The alternating flags make
  // one a line and the other a rapid.
  ASSERT_EQ(qv_CreateMillOp(1, 2, -0.25, 3, three, flags), 0);
  std::vector<CFeature> path = Toolpath(1);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(int32_t(path[0].type), kFeatLine);
  EXPECT_EQ(int32_t(path[1].type), kFeatRapid);
  ExpectPt(path[0].start(), {0, 0, 0});
  ExpectPt(path[0].end(), {1, 0, 0});
  ExpectPt(path[1].end(), {1, 1, 0});
  const OpRecord r = Record(1);
  EXPECT_EQ(r.info.machineType(), 0);
  EXPECT_EQ(r.info.kind(), 4);
  // Read from the work piece instead of written as a number, because the field at offset 41
  // follows the part's set-up.
  const double wpZ = GetWPPartOffsetCoord(1, 2);
  std::vector<Field> mill = {F<int32_t>(9, 1),       F<int16_t>(13, 0),     F<uint8_t>(16, 0),
                             F<int64_t>(17, 0),      F<double>(41, wpZ),    F<double>(49, -0.25),
                             F<double>(57, -0.25),   F<double>(65, 3000.0), F<double>(73, 0.0),
                             F<double>(81, -0.25),   F<double>(97, -0.25),  F<double>(402, 0.0),
                             F<double>(410, 0.0),    F<uint8_t>(418, 0),    F<uint8_t>(421, 0),
                             F<double>(429, 1000.0), F<double>(437, 1000.0), F<uint8_t>(496, 0),
                             F<double>(498, 0.0),    F<int16_t>(508, 0),    F<double>(510, 0.0)};
  // The marker goes into a copy so that the plain list can serve again for the shape operation
  // below.
  std::vector<Field> withMarker = mill;
  withMarker.push_back(F<int32_t>(3300, 0));
  ExpectFields(r.info, withMarker, "mill");

  // A negative count: six doubles a point, one LINE XYZIJK with both axes.
  const double axes[] = {0, 0, 1, 0, 0, 1, 2, 0, 1, 0.6, 0, 0.8};
  // Two points of six doubles use all 12 values: position first, then tool axis. No flags are
  // needed in this form, so null is accepted.
  ASSERT_EQ(qv_CreateMillOp(2, 2, -0.25, -2, axes, nullptr), 0);
  path = Toolpath(2);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(int32_t(path[0].type), kFeatLineIJK);
  ExpectPt(path[0].start(), {0, 0, 1});
  ExpectPt(path[0].end(), {2, 0, 1});
  EXPECT_NEAR(path[0].start_ijk().z, 1.0, 1e-6);
  EXPECT_NEAR(path[0].end_ijk().x, 0.6, 1e-6);
  EXPECT_NEAR(path[0].end_ijk().z, 0.8, 1e-6);

  // One point: an operation with an empty toolpath.
  ASSERT_EQ(qv_CreateMillOp(3, 2, -0.25, 1, three, flags), 0);
  EXPECT_EQ(GetOpStatus(3), 2);
  EXPECT_TRUE(Toolpath(3).empty());

  // The shape creator writes the same mill fields, without the surface defaults' marker.
  const double shape[] = {0, 0, 0, 2, 0, 1, 2, 2, 0, 0, 0, 0};
  ASSERT_EQ(qv_CreateShapeMillOp(4, 2, -0.3, 4, shape, -0.3), 0);
  // The indices are positions in the list above: 5, 6, 9 and 10 are offsets 49, 57, 81 and 97.
  // Inserting a field before them shifts these and breaks the check.
  mill[5] = F<double>(49, -0.3);
  mill[6] = F<double>(57, -0.3);
  mill[9] = F<double>(81, -0.3);
  mill[10] = F<double>(97, -0.3);
  ExpectFields(Record(4).info, mill, "shape mill");
  path = Toolpath(4);
  ASSERT_EQ(path.size(), 3u);
  // The bulge of a point shapes the move to the next one: only the second move is an arc, a
  // counter-clockwise half circle of radius 1 about (2, 1).
  EXPECT_EQ(int32_t(path[0].type), kFeatLine);
  EXPECT_EQ(int32_t(path[1].type), kFeatCircle);
  EXPECT_EQ(int32_t(path[2].type), kFeatLine);
  // The points carry no z, as their third value is the bulge; the -0.3 comes from the call.
  ExpectPt(path[1].start(), {2, 0, -0.3});
  ExpectPt(path[1].end(), {2, 2, -0.3});
  ExpectPt(path[2].end(), {0, 0, -0.3});
}

TEST_F(ApiOpCreate, LatheShapeAndUtilityOperationsCarryTheLatheFields) {
  const double shape[] = {0, 0, 0, 1, 1, 0};
  ASSERT_EQ(qv_CreateShapeLatheOp(5, 201, 9.0, 2, shape), 0);
  OpRecord r = Record(5);
  EXPECT_EQ(r.info.machineType(), 1);
  EXPECT_EQ(r.info.kind(), 0);
  const std::vector<Field> lathe = {F<uint8_t>(405, 0), F<int32_t>(406, 0), F<uint8_t>(426, 0), F<uint8_t>(435, 0)};
  ExpectFields(r.info, lathe, "lathe shape");
  ASSERT_EQ(Toolpath(5).size(), 1u);
  // The 9.0 passed to the creator must not show up as a height: the lathe shape lies at z 0.
  EXPECT_EQ(Toolpath(5)[0].start().z, 0.0);

  ASSERT_EQ(qv_CreateLUtilOp(6, 202, 77), 0);
  r = Record(6);
  EXPECT_EQ(r.info.machineType(), 1);
  EXPECT_EQ(r.info.kind(), 4);
  // The record's layout depends on the kind of operation. Offset 437 holds the 32-bit value 77
  // here, while the mill test expects a double there.
  ExpectFields(r.info, {F<uint8_t>(405, 0), F<int32_t>(406, 0), F<uint8_t>(426, 0), F<int32_t>(437, 77)}, "utility");
  EXPECT_FALSE(HasToolpath(6));  // a utility operation has no toolpath
}

TEST_F(ApiOpCreate, RefusedCreationsMakeNothingAndLeaveTheProcessListAlone) {
  MakeOp(4, Info(0, 1), 1);
  ListProcess();
  const int16_t group = GetCurrentGroupId();
  const double points[] = {0, 0, 0, 1, 1, 1};
  const int32_t flags[] = {1, 1};
  struct Case {
    const char* what;
    // One signature for all creators, so the table can hold captureless lambdas; each ignores the
    // parameters its call does not take.
    int32_t (*create)(int32_t op, const double* points, const int32_t* flags);
    int32_t op;
    // Replaces the points by null. The path mill case leaves it false because its lambda passes a
    // null path itself.
    bool nullData;
  } cases[] = {
      {"drill on a used number", [](int32_t op, const double* p, const int32_t*) { return qv_CreateDrillOp(op, 1, -1, 2, p); }, 4, false},
      {"drill on number 0", [](int32_t op, const double* p, const int32_t*) { return qv_CreateDrillOp(op, 1, -1, 2, p); }, 0, false},
      {"drill past 16000", [](int32_t op, const double* p, const int32_t*) { return qv_CreateDrillOp(op, 1, -1, 2, p); }, 16001, false},
      {"drill without points", [](int32_t op, const double* p, const int32_t*) { return qv_CreateDrillOp(op, 1, -1, 2, p); }, 8, true},
      {"mill without points", [](int32_t op, const double* p, const int32_t* f) { return qv_CreateMillOp(op, 1, -1, 2, p, f); }, 8, true},
      {"mill on a used number", [](int32_t op, const double* p, const int32_t* f) { return qv_CreateMillOp(op, 1, -1, 2, p, f); }, 4, false},
      {"shape mill without points", [](int32_t op, const double* p, const int32_t*) { return qv_CreateShapeMillOp(op, 1, -1, 2, p, 0); }, 8, true},
      {"lathe shape without points", [](int32_t op, const double* p, const int32_t*) { return qv_CreateShapeLatheOp(op, 1, -1, 2, p); }, 8, true},
      {"path mill without a path", [](int32_t op, const double*, const int32_t*) { return qv_CreatePathMillOp(op, 1, -1, nullptr); }, 8, false},
      {"utility past 16000", [](int32_t op, const double*, const int32_t*) { return qv_CreateLUtilOp(op, 1, 0); }, 16001, false},
  };
  // Nothing is reset between cases, so a side effect of one refusal would also show in those after
  // it. Group and list are the witnesses because a successful creation closes the list and opens a
  // new group.
  for (const Case& c : cases) {
    EXPECT_EQ(c.create(c.op, c.nullData ? nullptr : points, flags), -1) << c.what;
    EXPECT_EQ(GetCurrentGroupId(), group) << c.what;
    EXPECT_EQ(ListedStatus(3), 2) << c.what;
    // Number 8 is free and is the target of the missing-data cases, so a half-made operation would
    // be seen here.
    EXPECT_EQ(GetOpStatus(8), 0) << c.what;
  }
  EXPECT_EQ(Record(4).info.kind(), 1);  // the used number kept its operation
  EXPECT_EQ(gRedoRefreshes, 0);

  // An operation made with a tool that does not exist still holds its number.
  const double one[] = {0, 0, 0};
  ASSERT_EQ(qv_CreateDrillOp(9, 0, -1, 1, one), 0);
  const int16_t slot = GetOpDataIndex(9);
  EXPECT_EQ(qv_CreateDrillOp(9, 0, -1, 1, one), -1);
  EXPECT_EQ(qv_CreateMillOp(9, 0, -1, 0, nullptr, nullptr), -1);
  // The same slot shows that the refused calls did not delete the operation and make it anew.
  EXPECT_EQ(GetOpDataIndex(9), slot);
}

TEST_F(ApiOpCreate, ThePathMillOperationCopiesEveryElementOfThePath) {
  CPath source;
  ASSERT_TRUE(source.open(2, -1));
  source.append(MakeLineFeature({0, 0, 0}, {1, 0, 0}));
  // A quarter circle of radius 1 about (1, 1): both (1, 0) and (2, 1) are at distance 1 from the
  // centre.
  source.append(MakeArcFeature({1, 0, 0}, {2, 1, 0}, {1, 1, 0}, 1.0, 1));
  // The source is handed over while open and stays the test's own, which closes it at the end.
  ASSERT_EQ(qv_CreatePathMillOp(9, 2, -0.4, &source), 0);
  const std::vector<CFeature> path = Toolpath(9);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(int32_t(path[0].type), kFeatLine);
  EXPECT_EQ(int32_t(path[1].type), kFeatCircle);
  // The element keeps its z of 0; the -0.4 goes into the record only.
  ExpectPt(path[1].end(), {2, 1, 0});
  ExpectFields(Record(9).info, {F<double>(49, -0.4), F<double>(57, -0.4), F<int32_t>(3300, 0)}, "path mill");
  source.close();
}

TEST_F(ApiOpCreate, CopiesTakeTheSourceAndAFreshProcessGroup) {
  MakeOp(1, Info(0, 1, 3), 5, 40);
  WriteOpPath(1, {MakeLineFeature({0, 0, 0}, {3, 0, 0})});
  MakeOp(2, Info(0, 2, 9), 6, 41);
  // The target number is already in use, which a copy accepts, unlike the creators. Tool, record
  // and toolpath of operation 1 replace those of operation 2.
  ASSERT_EQ(qv_CopyOp(1, 2), 0);
  OpRecord copy = Record(2);
  EXPECT_EQ(copy.info.kind(), 1);
  EXPECT_EQ(copy.get(OpHead::kTool), 5);
  // Neither the source's group, 40, nor the target's former one, 41, may survive.
  EXPECT_NE(copy.get(OpHead::kProcessId), 40);
  EXPECT_NE(copy.get(OpHead::kProcessId), 41);
  ASSERT_EQ(Toolpath(2).size(), 1u);
  ExpectPt(Toolpath(2)[0].end(), {3, 0, 0});

  MakeOp(3, Info(0, 2, 9), 7, 42);
  ASSERT_EQ(qv_CloneOpInfo(1, 3), 0);
  const OpRecord clone = Record(3);
  trOpInfo source, cloned;
  GetOpInfo(&source, 1);
  GetOpInfo(&cloned, 3);
  EXPECT_EQ(std::memcmp(cloned.bytes, source.bytes, kOpInfoSize), 0);
  EXPECT_EQ(clone.get(OpHead::kTool), 7);  // only the information record travels
  EXPECT_NE(clone.get(OpHead::kProcessId), 42);

  // A missing or, under the switch, incomplete source is refused.
  MakeOp(5, Info(0, 1), 1, -1, 0, 1);
  EXPECT_EQ(qv_CopyOp(12, 2), -1);
  EXPECT_EQ(qv_CopyOp(5, 2), -1);
  // Cloning writes into an existing operation, so a missing target is refused just like a missing
  // source.
  EXPECT_EQ(qv_CloneOpInfo(1, 12), -1);
  SetApiOnlyCompleteOps(false);
  // With the switch off, the incomplete operation 5 that was refused above is accepted as a
  // source.
  EXPECT_EQ(qv_CloneOpInfo(5, 3), 0);
}

TEST_F(ApiOpCreate, APlugInsVetoKeepsAnOperationFromDeletion) {
  MakeOp(2, Info(0, 1), 1);
  ASSERT_EQ(qv_SetOpEventCallBack(32, AnswerDeleteEvent), 0);
  gVetoAnswer = 1;
  EXPECT_EQ(qv_DeleteOp(2), -1);
  EXPECT_EQ(GetOpStatus(2), 2);
  // A vetoed deletion must stop before the display is touched.
  EXPECT_TRUE(gTilesInvalidated.empty());
  gVetoAnswer = 0;
  EXPECT_EQ(qv_DeleteOp(2), 0);
  EXPECT_EQ(GetOpStatus(2), 0);
  // Counted over both calls: one entry, for the deletion that went through.
  EXPECT_EQ(gTilesInvalidated, std::vector<int16_t>{2});
  EXPECT_EQ(gCamRefreshes, 1);
  EXPECT_EQ(qv_DeleteOp(0), -1);
}

TEST_F(ApiOpCreate, TheRegionContainerAndThePathMarkerAreClearedOnCompleteOperationsOnly) {
  EXPECT_EQ(qv_ClearOpRegionContainer(0), -1);
  EXPECT_EQ(qv_ClearOpRegionContainer(-3), -1);
  // Must run before operation 6 is made: a free number gives -2, whereas a number below 1 gives
  // -1.
  EXPECT_EQ(qv_ClearOpRegionContainer(6), -2);
  MakeOp(6, Info(0, 1), 1);
  // A container holding something is left empty.
  const int16_t index = int16_t(OpSlotPathIndex(4, GetOpDataIndex(6)));
  {
    CPath held;
    ASSERT_TRUE(held.open_ex(4, index, false, 1, 0));
    held.append(MakeLineFeature({0, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(held.close());
  }
  // Makes sure there is something to clear; without it the check below could pass on a container
  // that never existed.
  ASSERT_TRUE(StoredPathExists(4, index));
  EXPECT_EQ(qv_ClearOpRegionContainer(6), 0);
  CPath after;
  // Both outcomes are accepted: the container is gone and does not open, or it opens with no
  // elements.
  if (after.open_ex(4, index, false, 0, 0)) EXPECT_EQ(after.count(), 0);

  // The marker at record byte 58.
  EXPECT_EQ(qv_ClearOpPathAttrs(9), -1);
  // Written straight into the slot's bytes, so that the clearing has a non-zero value to remove.
  WriteLE<int32_t>(OpSlotBytes(GetOpDataIndex(6)) + OpHead::kPathAttrMask.offset, 5);
  EXPECT_EQ(qv_ClearOpPathAttrs(6), 0);
  EXPECT_EQ(Record(6).get(OpHead::kPathAttrMask), 0);
}

TEST_F(ApiOpCreate, ResultListsAndCoolantPositions) {
  QV_OpNumberVec* ops = nullptr;
  QV_MatRemovedVec* regions = nullptr;
  ASSERT_EQ(qv_CreateMatRemovedOpVec(&ops), 0);
  ASSERT_NE(ops, nullptr);
  EXPECT_TRUE(ops->ops.empty());
  EXPECT_EQ(qv_DeleteMatRemovedOpVec(ops), 0);
  // Both operation lists share one type, so the variable is used again. After a delete it points
  // to a released list until the next create overwrites it; each list goes back through the delete
  // call that matches its creator.
  ASSERT_EQ(qv_CreatePredrillOpVec(&ops), 0);
  EXPECT_EQ(qv_DeletePredrillOpVec(ops), 0);
  ASSERT_EQ(qv_CreateMatRemovedVec(&regions), 0);
  EXPECT_EQ(qv_DeleteMatRemovedVec(regions), 0);
  EXPECT_EQ(qv_DeleteMatRemovedOpVec(nullptr), -1);
  EXPECT_EQ(qv_DeletePredrillOpVec(nullptr), -1);
  EXPECT_EQ(qv_DeleteMatRemovedVec(nullptr), -1);
  EXPECT_EQ(qv_CreateMatRemovedVec(nullptr), -1);
  // No machine coolants: an unknown code is the first position, a position names no code.
  EXPECT_EQ(qv_CoolFun2Men2(1234), 0);
  EXPECT_EQ(qv_CoolMen2Fun2(0), 0);
  EXPECT_EQ(qv_CoolMen2Fun2(-5), 0);
}

}  // namespace
