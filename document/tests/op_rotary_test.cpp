// The rotary block of records and the wrap answers built on it: the block's place by machine and
// kind, the positions it gives, and where a work piece's rotary axis lies against a CS, on a
// machine whose one work piece has an axis of a chosen direction (or none).
#include "document/op_rotary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/machine_cs.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geometry/machine_def_seam.h"
#include "document/processes.h"
#include "ops_fixture.h"
#include "platform/tests/scratch_res_file.h"
#include "services/res_access.h"
#include "services/log.h"

namespace {

using opstest::OpsTest;

bool gHasAxis = true;
TPt3d gAxisDir{1, 0, 0};
std::vector<std::string> gLog;

void Capture(bool, const std::string& line) { gLog.push_back(line); }

// Writes the block's fields at a place of the record.
void PutBlock(trOpInfo& info, int32_t at, int16_t flag, double start, int16_t count, double step) {
  info.set(OpInfoField<int16_t>{at}, flag);
  info.set(OpInfoField<double>{at + 2}, start);
  info.set(OpInfoField<int16_t>{at + 12}, count);
  info.set(OpInfoField<double>{at + 14}, step);
}

class RotaryQueries : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    gHasAxis = true;
    gAxisDir = {1, 0, 0};
    gLog.clear();
    KvSetLogSink(Capture);
    MachineDefHooks m;
    m.wpCount = [] { return int32_t(1); };
    m.machineHasRotaryAxis = [] { return gHasAxis; };
    m.wpAxisMap = [](int32_t wp, int32_t* first, int32_t* second) {
      *first = gHasAxis && wp == 1 ? 0 : -1;
      *second = -1;
      return wp == 1;
    };
    m.wpAxisDirection = [](int32_t wp, int32_t axis, TPt3d* d) {
      if (!gHasAxis || wp != 1 || axis != 0) return false;
      *d = gAxisDir;
      return true;
    };
    SetMachineDefHooks(m);
    InstallOpAccessHooks();
    LoadCSList();
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    SetOpWrapQueryHooks(OpWrapQueryHooks{});
    OpsTest::TearDown();
  }
  // A CS whose Z axis is the part's X axis (turned 90 degrees about Y).
  static int16_t SideCS() {
    trMatrix m{};
    m.cls = kMatOrient;
    m.m[0][0] = 0, m.m[0][1] = 0, m.m[0][2] = 1;
    m.m[1][0] = 0, m.m[1][1] = 1, m.m[1][2] = 0;
    m.m[2][0] = -1, m.m[2][1] = 0, m.m[2][2] = 0;
    return NewCSFromMatrix(m, 1, "Side");
  }
};

}  // namespace

TEST_F(RotaryQueries, TheBlockIsReadWhereTheRecordKeepsIt) {
  struct Case {
    int32_t machine, kind, place;
  };
  // Surfacing records are mill records of kind 4; a lathe record of kind 4 and a record of
  // kind 5 keep the block where the others do.
  const Case cases[] = {{0, 0, 426}, {0, 3, 426}, {0, 4, 496}, {0, 5, 426}, {1, 4, 426}, {1, 0, 426}};
  for (const Case& c : cases) {
    trOpInfo info = Info(c.machine, c.kind);
    PutBlock(info, c.place, 1, 12.5, 3, 45);
    const RotaryBlock b = GetInfoRotaryBlock(info);
    const std::string what = std::to_string(c.machine) + "/" + std::to_string(c.kind);
    EXPECT_EQ(b.flag & 0xFF, 1) << what;
    EXPECT_EQ(b.value1, 12.5) << what;
    EXPECT_EQ(GetRotaryPositionCount(b), 4) << what;
    EXPECT_EQ(GetRotaryStepAngle(b), 45) << what;
  }
  // Only the first byte of the flag is the wrapping flag; without a work-piece axis it reads off.
  trOpInfo info = Info(0, 1);
  PutBlock(info, 426, int16_t(0x0100), 0, 0, 0);
  EXPECT_EQ(GetInfoRotaryBlock(info).flag & 0xFF, 0);
  PutBlock(info, 426, 1, 0, 0, 0);
  gHasAxis = false;
  EXPECT_FALSE(HasWorkpieceAxis());
  EXPECT_EQ(GetInfoRotaryBlock(info).flag & 0xFF, 0);
}

TEST_F(RotaryQueries, PositionsAndTheirAngles) {
  struct Case {
    int16_t flag;
    int16_t count;
    int32_t positions;
    double angle2;  // of position 2
  };
  const Case cases[] = {
      {0, 0, 1, 70}, {1, 0, 1, 60}, {0, 4, 5, 70}, {1, 4, 5, 60},
      {0, -3, 1, 70},  // a damaged count: one position, said in the log
  };
  for (const Case& c : cases) {
    gLog.clear();
    RotaryBlock b{c.flag, 10, 0, c.count, 30};
    EXPECT_EQ(GetRotaryPositionCount(b), c.positions) << c.count;
    EXPECT_EQ(GetRotaryPositionAngle(b, 2), c.angle2) << c.flag;
    EXPECT_EQ(GetRotaryPositionAngle(b, 0), c.flag ? 0 : 10);
    EXPECT_EQ(gLog.size(), c.count < 0 ? 1u : 0u);
  }
}

TEST_F(RotaryQueries, TheWorkPieceAxisAgainstACoordinateSystem) {
  const int16_t side = SideCS();
  ASSERT_GT(side, 1);
  struct Case {
    bool axis;
    TPt3d dir;
    int16_t cs;
    bool inPlane, alongZ;
  };
  const Case cases[] = {
      {true, {1, 0, 0}, 1, true, false},    {true, {0, 0, 1}, 1, false, true},
      {true, {1, 0, 0}, side, false, true}, {true, {0, 1, 0}, side, true, false},
      {true, {0, 0.6, 0.8}, 1, false, false}, {false, {1, 0, 0}, 1, false, false},
      {false, {0, 0, 1}, 1, false, false},
  };
  for (const Case& c : cases) {
    gHasAxis = c.axis;
    gAxisDir = c.dir;
    EXPECT_EQ(WPAxisLiesInCSPlane(c.cs), c.inPlane) << c.dir.x << c.dir.y << c.dir.z << " cs " << c.cs;
    EXPECT_EQ(WPAxisLiesAlongCSZ(c.cs), c.alongZ) << c.dir.x << c.dir.y << c.dir.z << " cs " << c.cs;
  }
}

TEST_F(RotaryQueries, TheOperationQueriesAnswerFromTheBlock) {
  InstallRotaryQueries();
  trOpInfo wrapped = Info(0, 1);
  PutBlock(wrapped, 426, 1, 10, 2, 30);
  MakeOp(1, wrapped, 1);
  SetOpCS(1, 1);
  trOpInfo indexed = Info(0, 1);
  PutBlock(indexed, 426, 0, 10, 2, 30);
  MakeOp(2, indexed, 1);
  SetOpCS(2, 1);
  OpWrapInfo w;
  EXPECT_TRUE(GetOpWrapInfo(1, w));
  EXPECT_EQ(w.count, 3);
  EXPECT_EQ(w.angles, (std::vector<double>{0, 30, 60}));
  EXPECT_FALSE(GetOpWrapInfo(2, w));
  EXPECT_EQ(w.angles, (std::vector<double>{10, 40, 70}));
  // The axis along X lies in CS 1's plane: the wrapped operation interpolates cylindrically.
  EXPECT_TRUE(OpUsesCylInterp(1));
  EXPECT_FALSE(OpUsesPolarInterp(1));
  EXPECT_FALSE(OpUsesCylInterp(2));
  gAxisDir = {0, 0, 1};
  EXPECT_TRUE(OpUsesPolarInterp(1));
}

namespace {

bool gLathePart = false;

// String list 0 with each item saying its number, so that a plane name tells its item.
std::vector<uint8_t> NumberedList(int items) {
  std::vector<uint8_t> bytes{0, uint8_t(items)};
  for (int i = 1; i <= items; ++i) {
    const std::string t = "item " + std::to_string(i);
    bytes.push_back(uint8_t(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
  }
  return bytes;
}

}  // namespace

TEST_F(RotaryQueries, ThePlaneNameOfACoordinateSystem) {
  ScratchResFile strings;
  strings.Add("STR#", 0, NumberedList(30));
  const int16_t savedLanguage = refnums.lumStrRefNum;
  refnums.lumStrRefNum = strings.Ref();
  MachineDefHooks m = GetMachineDefHooks();
  m.isLathePart = [] { return gLathePart; };
  SetMachineDefHooks(m);
  const int16_t side = SideCS();
  struct Case {
    bool lathe, axis;
    TPt3d dir;
    int16_t cs;
    const char* name;
  } cases[] = {
      {false, true, {1, 0, 0}, 1, "item 18"},  {false, true, {0, 0, 1}, 1, "item 18"},
      {false, false, {1, 0, 0}, 1, "item 18"}, {true, true, {1, 0, 0}, 1, "item 20"},
      {true, true, {1, 0, 0}, side, "item 18"}, {true, true, {0, 0.6, 0.8}, 1, "item 3"},
      {true, false, {1, 0, 0}, 1, "item 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lathe " << c.lathe << " axis " << c.axis << " cs " << c.cs);
    gLathePart = c.lathe;
    gHasAxis = c.axis;
    gAxisDir = c.dir;
    EXPECT_EQ(GetCSPlaneName(c.cs), c.name);
  }
  refnums.lumStrRefNum = savedLanguage;
  gLathePart = false;
}

TEST_F(RotaryQueries, TheMachineQuestionsOfTheProcessDialogs) {
  struct Case {
    bool rotary, wpAxis;
    bool positioning, axisOption;
    int32_t threadTabs;
  } cases[] = {{true, true, true, true, 2}, {true, false, true, false, 2}, {false, false, false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotary " << c.rotary << " axis " << c.wpAxis);
    MachineDefHooks m = GetMachineDefHooks();
    static bool rotary;
    rotary = c.rotary;
    m.machineHasRotaryAxis = [] { return rotary; };
    SetMachineDefHooks(m);
    gHasAxis = c.wpAxis;
    EXPECT_EQ(HasRotaryPositioning(), c.positioning);
    EXPECT_EQ(UseMachineAxisOption(), c.axisOption);
    EXPECT_EQ(GetThreadTabCount(), c.threadTabs);
  }
  MakeOp(1, Info(1, 0), 1);
  MakeOp(2, Info(0, 0), 1);
  EXPECT_TRUE(IsLatheOp(1));
  EXPECT_FALSE(IsLatheOp(2));
  EXPECT_FALSE(IsLatheOp(3));  // no such operation
}

TEST_F(RotaryQueries, AProcessKeepsTheBlockWhereItsRecordKeepsIt) {
  InitProcessList();
  struct Case {
    int32_t machine, kind, place;
    bool logged;  // a kind without a defaults section
  } cases[] = {{0, 1, 426, false}, {0, 4, 496, false}, {1, 4, 426, false}, {0, 7, 426, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << "/" << c.kind);
    gLog.clear();
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessOpInfo(1, Info(c.machine, c.kind));
    SetProcessRotaryBlock(1, RotaryBlock{1, 15, 0, 5, 20});
    const trOpInfo stored = ProcessOpInfo(1);
    EXPECT_EQ(stored.get(OpInfoField<double>{c.place + 2}), 15);
    EXPECT_EQ(stored.get(OpInfoField<int16_t>{c.place + 12}), 5);
    EXPECT_EQ(stored.get(OpInfoField<double>{c.place + 14}), 20);
    const RotaryBlock back = GetProcessRotaryBlock(1);
    EXPECT_EQ(GetRotaryPositionCount(back), 6);
    EXPECT_EQ(GetRotaryPositionAngle(back, 1), 20);  // wrapping on: from 0
    bool saidSo = false;
    for (const std::string& l : gLog) saidSo |= l.find("no defaults") != std::string::npos;
    EXPECT_EQ(saidSo, c.logged);
  }
  DisposeProcessList();
}

TEST_F(RotaryQueries, TheTextOfARotaryPosition) {
  ScratchResFile strings;
  strings.Add("STR#", 25, NumberedList(20));
  strings.Add("STR#", 530, NumberedList(12));
  const int16_t savedLanguage = refnums.lumStrRefNum;
  refnums.lumStrRefNum = strings.Ref();
  struct Case {
    bool axis;
    TPt3d dir;
    double angle;
    const char* text;
  } cases[] = {
      {true, {1, 0, 0}, 30, "item 17item 1 30.0"},
      {true, {0, -1, 0}, 12.34, "item 17item 2 12.3"},
      {true, {0, 0.6, 0.8}, -45, "item 17item 3 -45.0"},
      {false, {1, 0, 0}, 0, "item 17 0.0"},
  };
  for (const Case& c : cases) {
    gHasAxis = c.axis;
    gAxisDir = c.dir;
    EXPECT_EQ(GetRotaryPositionText(c.angle), c.text);
  }
  refnums.lumStrRefNum = savedLanguage;
}

// The process dialogs name the axis as it runs in the CS they are read in: the part's X axis is
// the first label in the part's CS and the third in a CS whose Z lies along it.
TEST_F(RotaryQueries, TheAxisLabelIsTheOneOfTheCSItIsReadIn) {
  ScratchResFile strings;
  strings.Add("STR#", 530, NumberedList(12));
  const int16_t savedLanguage = refnums.lumStrRefNum;
  refnums.lumStrRefNum = strings.Ref();
  const int16_t side = SideCS();
  ASSERT_GT(side, 1);
  struct Case {
    bool axis;
    TPt3d dir;
    int16_t cs;
    const char* label;
  } cases[] = {
      {true, {1, 0, 0}, 1, "item 1"},    {true, {1, 0, 0}, side, "item 3"},
      {true, {0, 1, 0}, side, "item 2"}, {true, {0, 0.6, 0.8}, side, "item 1"},
      {true, {1, 0, 0}, 0, ""},          {false, {1, 0, 0}, side, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cs << " " << c.dir.x << "," << c.dir.y << "," << c.dir.z);
    gHasAxis = c.axis;
    gAxisDir = c.dir;
    EXPECT_EQ(RotaryAxisLabelOfCS(c.cs), c.label);
  }
  refnums.lumStrRefNum = savedLanguage;
}

// ---- The tool's axis kind, the CS a process works in and the wrap radius ------------------------

namespace {

int32_t gOrientation = 0;
double gZZ = 1;  // the Z-Z term of the tool's rotation into the work piece
bool gToolRotation = true;

}  // namespace

TEST_F(RotaryQueries, TheToolAxisKindFollowsItsOrientationAndWhereItPoints) {
  MachineDefHooks m = GetMachineDefHooks();
  m.toolOrientationKind = [](int32_t) { return gOrientation; };
  m.toolToWPMatrix = [](int32_t, int32_t, trMatrix* out) {
    GetIdentityMatrix(*out);
    out->m[2][2] = gZZ;
    return gToolRotation;
  };
  SetMachineDefHooks(m);
  struct Case {
    int32_t orientation;
    double zz;
    int32_t kind;
  } cases[] = {
      {0, 1, 3},           {0, -1, 4},          {2, 1, 4},  {2, -1, 3},
      {1, -1, 0},          {3, 1, 0},           {5, -1, 0},
      {0, -0.9999997, 3},  // not quite pointing down
      {0, -0.9999998, 4},  {2, -0.9999998, 3},
  };
  for (const Case& c : cases) {
    gOrientation = c.orientation;
    gZZ = c.zz;
    EXPECT_EQ(GetToolAxisKind(7), c.kind) << "orientation " << c.orientation << " zz " << c.zz;
  }
  // Without the tools' answers a tool has orientation kind 0 and the identity rotation.
  SetMachineDefHooks(MachineDefHooks{});
  EXPECT_EQ(GetToolAxisKind(7), 3);
}

namespace {

class WrapRadius : public RotaryQueries {
 protected:
  void SetUp() override {
    RotaryQueries::SetUp();
    InitProcessList();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    side_ = SideCS();
    ASSERT_GT(side_, 1);
    SetCurOpCS(uint16_t(side_));
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    // The axis along the part's Y lies in the side CS's plane (its Z is the part's X).
    gAxisDir = {0, 1, 0};
    MachineDefHooks m = GetMachineDefHooks();
    m.toolOrientationKind = [](int32_t) { return gOrientation; };
    m.toolToWPMatrix = [](int32_t, int32_t, trMatrix* out) {
      GetIdentityMatrix(*out);
      out->m[2][2] = gZZ;
      return true;
    };
    SetMachineDefHooks(m);
    gOrientation = 0;
    gZZ = -1;
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    SetCurOpCS(1);
    ReleaseWGTable();
    DisposeProcessList();
    RotaryQueries::TearDown();
  }
  int32_t Point(double x, double y, double z) {
    trPoint p{};
    p.x = x, p.y = y, p.z = z;
    p.cs = side_;
    p.attrSet = -1;
    return AddPointToWG(wg_, p);
  }
  int32_t Line(GeoRef atStart, GeoRef atEnd) {
    trLine l{};
    l.start[2] = 9;  // its own ends are not what the radius is taken at
    l.end[0] = 1, l.end[2] = 9;
    l.cs = side_;
    for (GeoRef& g : l.cref) g = kNoGeoRef;
    l.join1 = atStart;
    l.join2 = atEnd;
    l.joined = 1;
    l.attrSet = -1;
    return AddLineToWG(wg_, l);
  }
  int32_t Circle(double cz, GeoRef atStart) {
    trCircle c{};
    c.centre[0] = 0.5, c.centre[2] = cz;
    c.radius = 0.25;
    c.dir = 1;
    c.cs = side_;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    c.join1 = atStart;
    c.join2 = kNoGeoRef;
    c.attrSet = -1;
    return AddCircleToWG(wg_, c);
  }
  static void Select(int32_t slot, int32_t type) { GetGeoSelectList().Add(MakeGeoRef(slot, type), false); }

  int16_t wg_ = -1;
  int16_t side_ = 0;
};

}  // namespace

TEST_F(WrapRadius, TheRadiusIsTakenAtTheFirstUsableSelectedEntity) {
  // In the side CS, local Z runs along the part's X: a point's radius is its local Z, whatever
  // its local X and Y.
  EXPECT_DOUBLE_EQ(GetWrapRadius(nullptr), 0.0);  // nothing selected
  const TPt3d given{1, 2, 2.5};
  EXPECT_NEAR(GetWrapRadius(&given), 2.5, 1e-12);

  const int32_t p3 = Point(1, 0, 3), p4 = Point(0, -2, 4), p6 = Point(3, 3, 6);
  struct Case {
    const char* what;
    std::vector<GeoRef> selection;
    double radius;
  };
  const int32_t joinedAtStart = Line(MakeGeoRef(p3, kGeoPoint), MakeGeoRef(p4, kGeoPoint));
  const int32_t joinedAtEnd = Line(kNoGeoRef, MakeGeoRef(p4, kGeoPoint));
  const int32_t loose = Line(kNoGeoRef, kNoGeoRef);
  const int32_t freeCircle = Circle(1.5, kNoGeoRef);
  const int32_t joinedCircle = Circle(1.5, MakeGeoRef(p6, kGeoPoint));
  const Case cases[] = {
      {"a point", {MakeGeoRef(p6, kGeoPoint)}, 6},
      {"a line joined at its start", {MakeGeoRef(joinedAtStart, kGeoLine)}, 3},
      {"a line joined at its end only", {MakeGeoRef(joinedAtEnd, kGeoLine)}, 4},
      {"a circle joined nowhere: its centre", {MakeGeoRef(freeCircle, kGeoCircle)}, 1.5},
      {"a joined circle: its point", {MakeGeoRef(joinedCircle, kGeoCircle)}, 6},
      {"a loose line gives nothing: the next entity", {MakeGeoRef(loose, kGeoLine), MakeGeoRef(p4, kGeoPoint)}, 4},
      {"the first of two in selection order",
       {MakeGeoRef(p4, kGeoPoint), MakeGeoRef(p3, kGeoPoint)}, 4},
  };
  for (const Case& c : cases) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& r : c.selection) Select(r.slot, r.type);
    EXPECT_NEAR(GetWrapRadius(nullptr), c.radius, 1e-9) << c.what;
  }
}

TEST_F(WrapRadius, AnOperationRecordTakesTheAxisKindAndTheRadiusOnARotaryMachine) {
  const TPt3d at{0, 0, 2.5};
  struct Case {
    const char* what;
    bool rotary;
    int32_t machine, kind;
    bool wrapping;
    TPt3d axis;
    int32_t axisKind;  // at +113; -7 when untouched
    double radius;     // at +448; -7 when untouched
  } cases[] = {
      {"wrapped contour", true, 0, 1, true, {0, 1, 0}, 4, 2.5},
      {"indexed contour", true, 0, 1, false, {0, 1, 0}, 4, 0},
      {"wrapped, axis across the plane", true, 0, 2, true, {1, 0, 0}, 4, 0},
      {"wrapped surfacing keeps its radius", true, 0, 4, true, {0, 1, 0}, 4, -7},
      {"kind 5, wrapped", true, 0, 5, true, {0, 1, 0}, 4, 2.5},
      {"kind 5, not wrapped, keeps its radius", true, 0, 5, false, {0, 1, 0}, 4, -7},
      {"no rotary axis", false, 0, 1, true, {0, 1, 0}, -7, -7},
      {"a lathe record", true, 1, 1, true, {0, 1, 0}, -7, -7},
  };
  for (const Case& c : cases) {
    static bool rotary;
    rotary = c.rotary;
    MachineDefHooks m = GetMachineDefHooks();
    m.machineHasRotaryAxis = [] { return rotary; };
    SetMachineDefHooks(m);
    gAxisDir = c.axis;
    trOpInfo info = Info(c.machine, c.kind);
    info.set(OpInfoCommon::kInsideOutside, int32_t(-7));
    info.set(OpInfoMill::kCylInterpValue, -7.0);
    PutBlock(info, c.kind == 4 && c.machine == 0 ? 496 : 426, c.wrapping ? 1 : 0, 0, 0, 0);
    SetInfoWrapRadius(info, 3, &at);
    EXPECT_EQ(info.get(OpInfoCommon::kInsideOutside), c.axisKind) << c.what;
    EXPECT_NEAR(info.get(OpInfoMill::kCylInterpValue), c.radius, 1e-12) << c.what;
  }
}

TEST_F(WrapRadius, AProcessWorksInTheCSItsToolSuits) {
  // A part CS looking up from below, made on the work piece's reversed plane.
  BuildMachineCSs();
  const trMatrix flip = *GetCSMatrix(WPStdCS(1, kStdXYRev));
  ASSERT_LT(flip.m[2][2], -0.5);
  const int16_t below = NewCSFromMatrix(flip, 1, "Below");
  ASSERT_GT(below, side_);
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessOpInfo(1, Info(0, 1));
  struct Case {
    int32_t orientation;
    double zz;
    int16_t cs;
  } cases[] = {
      {0, 1, 1},          // axis kind 3: the work piece's own plane
      {0, -1, below},     // axis kind 4: its reversed plane
      {2, 1, below},      // kind 2 pointing up is kind 4
      {1, -1, 1},         // no axis kind: the first CS of a mill work piece
  };
  for (const Case& c : cases) {
    gOrientation = c.orientation;
    gZZ = c.zz;
    EXPECT_EQ(ChooseProcessCS(1), c.cs) << "orientation " << c.orientation << " zz " << c.zz;
  }
}
