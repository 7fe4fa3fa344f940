// The import filter record in the defaults file, the shrinkage scale, and the placement of
// incoming geometry: which part CS and which workgroup receive a file's coordinate systems and
// layers, and the import matrix that takes each point there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/tests/partio/partio_fixture.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/exchange/import_filter.h"

namespace {

// Fixture that gives each test a new part and puts the module-wide import state (placement lists,
// shrinkage scale, shared filter) into a known condition. That state outlives a single test, so
// TearDown clears most of it again along with the layer name and the machine hooks.
class ImportFilterTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("import.ekvx"));
#ifdef KV_LANGUAGE_FILE
    // The name of a CS the import makes is a text of the language file.
    const int16_t keep = CurResFile();
    const int16_t lang = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang, 0) << KV_LANGUAGE_FILE;
    // Puts back the resource file that was current before the open, so the language file does not
    // stay the one that later lookups start from.
    UseResFile(keep);
    savedLang_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = lang;
    // Set only once the language file is in use. While it is still -1, TearDown neither closes a
    // file nor touches the string refnum.
    lang_ = lang;
#endif
    ClearImportPlacementLists();
    ResetImportScale();
    ImportPlacementFilter() = DefaultImportFilter();
  }
  void TearDown() override {
    ClearImportPlacementLists();
    ResetImportScale();
    SetImportLayerName("");
    // DefaultImportFilter and LoadImportFilter both consult these hooks, so a lathe hook left
    // installed would change the defaults the next SetUp reads.
    SetMachineDefHooks(MachineDefHooks{});
    parttest::PartFlowTest::TearDown();
    if (lang_ > 0) {
      CloseResFile(lang_);
      refnums.lumStrRefNum = savedLang_;
    }
  }
  int16_t lang_ = -1;
  int16_t savedLang_ = -1;

  // The X direction is only a hint when zAxis is tilted: with zAxis {1, 0, 0} and 0 degrees it
  // even coincides with Z, and MatrixFromAxes settles the final axes. Tests that use tilted frames
  // therefore compare whole matrices or placed points, not a particular X axis.
  static trMatrix Frame(double degreesAboutZ, TPt3d origin, TPt3d zAxis = {0, 0, 1}) {
    trMatrix m;
    const double a = degreesAboutZ * PI / 180.0;
    const TPt3d x{std::cos(a), std::sin(a), 0};
    MatrixFromAxes(m, zAxis, &x, &origin);
    return m;
  }
  // F := m with I the identity, as a reader does for a new coordinate context.
  static void DeclareFileCS(const trMatrix& m) {
    trMatrix pair[2];
    pair[0] = m;
    SetImportFileMatrix(pair);
  }
  // Takes the point by value because ImportTransformPos works in place. After DeclareFileCS and
  // this call the current CS and workgroup are settled, which is why the tests check them
  // afterwards.
  static TPt3d Placed(TPt3d p) {
    ImportTransformPos(p);
    return p;
  }
};

void ExpectNear(const TPt3d& a, const TPt3d& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// ---- The record ---------------------------------------------------------------------------

TEST_F(ImportFilterTest, MissingOrShortRecordGivesTheDefaults) {
  ImportFilter f;
  // A value other than the default 2, so the check below shows that the load overwrote the struct
  // although no record exists.
  f.EndPointMode = 7;
  LoadImportFilter(f);
  EXPECT_EQ(f.LayersToWorkgroups, 1);
  EXPECT_EQ(f.MatchByPlane, 0);
  EXPECT_EQ(f.UseBaseCS, 0);
  EXPECT_EQ(f.ImportPoints, 0);
  EXPECT_EQ(f.ImportLines, 1);
  EXPECT_EQ(f.EndPointMode, 2);
  EXPECT_EQ(f.SameZOnly, 1);
  EXPECT_EQ(f.SecondPassAnyZ, 1);
  EXPECT_DOUBLE_EQ(f.JoinTolerance, xAccuracy);
  EXPECT_DOUBLE_EQ(f.apiDouble46, 0.005);

  // A record of the wrong size is not read.
  Handle shortRec = NewHandleClear(10);
  AddDefaultResCk(shortRec, FourCC("filt"), 0, "Import Filter");
  LoadImportFilter(f);
  EXPECT_EQ(f.EndPointMode, 2);
  EXPECT_EQ(f.LayersToWorkgroups, 1);
  // Saving replaces it with a full record.
  f.EndPointMode = 1;
  SaveImportFilter(f);
  ImportFilter back;
  LoadImportFilter(back);
  EXPECT_EQ(back.EndPointMode, 1);
}

TEST_F(ImportFilterTest, SavedRecordHasItsFieldsAtTheirOffsetsAndReloads) {
  ImportFilter f = DefaultImportFilter();
  f.MatchByPlane = 1;
  f.ImportAnnotation = 1;
  // Four different bytes show the byte order: the low byte 0x04 must land at offset 17 and the
  // high byte 0x01 at offset 20, so the field is little-endian and unaligned.
  f.apiValue17 = 0x01020304;
  f.WriteErrorLog = 0;
  f.SameZPlane = 2;
  f.EndPointMode = 1;
  f.UseJoinTolerance = 1;
  f.JoinTolerance = 0.25;
  f.ShrinkagePercent = -1.5;
  SaveImportFilter(f);

  Handle h = GetDefaultRes(FourCC("filt"), 0);
  ASSERT_TRUE(h && *h);
  ASSERT_EQ(GetHandleSize(h), Size(kImportFilterSize));
  const uint8_t* b = reinterpret_cast<const uint8_t*>(*h);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[14], 1);
  EXPECT_EQ(b[17], 0x04);
  EXPECT_EQ(b[20], 0x01);
  EXPECT_EQ(b[22], 0);
  EXPECT_EQ(b[28], 2);
  EXPECT_EQ(b[32], 1);
  EXPECT_EQ(b[37], 1);
  // The doubles follow one another without padding at 38, 46 and 54, eight bytes apart, so they
  // are read bytewise and not through a struct.
  EXPECT_EQ(GetLEDouble(b + 38), 0.25);
  EXPECT_EQ(GetLEDouble(b + 46), 0.005);
  EXPECT_EQ(GetLEDouble(b + 54), -1.5);

  ImportFilter back;
  LoadImportFilter(back);
  EXPECT_EQ(back.WriteErrorLog, 1);  // forced on every load
  // Undoes the forced value so that the comparison below covers all the other encoded fields.
  back.WriteErrorLog = 0;
  uint8_t want[kImportFilterSize], got[kImportFilterSize];
  // Comparing the encoded forms keeps struct padding, whose bytes are unspecified, out of the
  // result.
  EncodeImportFilter(f, want);
  EncodeImportFilter(back, got);
  EXPECT_EQ(0, std::memcmp(want, got, kImportFilterSize));
}

TEST_F(ImportFilterTest, PlainLatheForcesBaseCS) {
  ImportFilter f = DefaultImportFilter();
  f.UseBaseCS = 0;
  // The stored record says 0, so a 1 after loading comes from the machine check and not from the
  // file.
  SaveImportFilter(f);
  struct Case {
    bool lathe, live;
    uint8_t useBaseCS;
  } cases[] = {{false, false, 0}, {true, true, 0}, {true, false, 1}};
  for (const Case& c : cases) {
    // Static so that the captureless lambdas below can read them; they are assigned anew in each
    // round.
    static bool lathe, live;
    lathe = c.lathe;
    live = c.live;
    MachineDefHooks hooks;
    hooks.isLathePart = [] { return lathe; };
    hooks.hasLiveTooling = [] { return live; };
    SetMachineDefHooks(hooks);
    ImportFilter back;
    LoadImportFilter(back);
    EXPECT_EQ(back.UseBaseCS, c.useBaseCS) << c.lathe << c.live;
    EXPECT_EQ(DefaultImportFilter().UseBaseCS, c.useBaseCS);
  }
}

// ---- Shrinkage ----------------------------------------------------------------------------

TEST(ImportShrinkage, PercentToScale) {
  // A positive percentage p gives 1 / (1 - p/100), so 2 gives 1 / 0.98; a negative one gives 1 +
  // p/100, so -50 gives 0.5. Values very near zero, and those from just below 100 upward, leave
  // the scale inactive and the factor at 1.
  struct Case {
    double percent;
    bool active;
    double factor;
  } cases[] = {
      {0, false, 1},          {4e-5, false, 1},           {2, true, 1 / 0.98},
      {-2, true, 0.98},       {99.999, false, 1},         {100, false, 1},
      {150, false, 1},        {-50, true, 0.5},
  };
  for (const Case& c : cases) {
    bool active = false;
    TPt3d scale{1, 1, 1};
    ShrinkageToScale(c.percent, active, scale);
    EXPECT_EQ(active, c.active) << c.percent;
    EXPECT_DOUBLE_EQ(scale.x, c.factor) << c.percent;
    EXPECT_DOUBLE_EQ(scale.z, c.factor) << c.percent;
  }
  // An active scale compounds.
  bool active = true;
  // Each factor is multiplied by 0.98 and not replaced: 2 becomes 1.96, 3 becomes 2.94 and 4
  // becomes 3.92.
  TPt3d scale{2, 3, 4};
  ShrinkageToScale(-2, active, scale);
  ExpectNear(scale, {1.96, 2.94, 3.92});
}

TEST_F(ImportFilterTest, ShrinkageScalesPointsAndTranslations) {
  ImportScale& s = ImportShrinkageScale();
  ShrinkageToScale(2, s.active, s.factors);
  trMatrix shift;
  TranslationMatrix(shift, {1, 2, 3});
  trMatrix rotation = Frame(90, {0, 0, 0});
  // Only the translation column is scaled. The rotation has no translation, so it must come out
  // unchanged; scaling its axes would apply the shrinkage twice, once here and once to the points.
  ScaleMatrixForImport(shift, false);
  ScaleMatrixForImport(rotation, false);
  EXPECT_DOUBLE_EQ(shift.m[1][3], 2 / 0.98);
  EXPECT_TRUE(EqualMatrix(rotation, Frame(90, {0, 0, 0})));
  // The flag true applies the inverse scale, taking the Z translation from 3 / 0.98 back to 3.
  ScaleMatrixForImport(shift, true);
  EXPECT_DOUBLE_EQ(shift.m[2][3], 3);

  // With the file CS the current one, a point is only scaled.
  ResetImportMatrices();
  // Resetting the matrices leaves the shrinkage in force: 0.98 / 0.98 is 1, -0.49 / 0.98 is -0.5
  // and 9.8 / 0.98 is 10.
  ExpectNear(Placed({0.98, -0.49, 9.8}), {1, -0.5, 10});
}

// ---- Coordinate systems -------------------------------------------------------------------

TEST_F(ImportFilterTest, ExactMatchMakesAnExistingCSCurrent) {
  const int16_t base = GetCurCS();
  const trMatrix tilted = Frame(0, {5, 0, 0}, {1, 0, 0});
  const int16_t side = NewCSFromMatrix(tilted, GetCSWorkpiece(base), "side");
  ASSERT_GT(side, 0);
  // Creating a CS must not make it current, or the later check that the import switched to it
  // would prove nothing.
  ASSERT_EQ(GetCurCS(), base);
  const int16_t count = GetCSListCount();

  ImportPlacementFilter().MatchByPlane = 0;
  ResetImportMatrices();
  DeclareFileCS(tilted);
  // The matched CS has the file's own frame, so file coordinates are already local to it and pass
  // through unchanged.
  ExpectNear(Placed({1, 2, 3}), {1, 2, 3});
  EXPECT_EQ(GetCurCS(), side);
  EXPECT_EQ(GetCSListCount(), count);
  // The list holds only systems the import made itself; a matched one is not entered.
  EXPECT_TRUE(ImportCSList().empty());
}

TEST_F(ImportFilterTest, UnmatchedFileCSBecomesANewNamedCS) {
  const int16_t count = GetCSListCount();
  const trMatrix tilted = Frame(30, {1, 1, 1}, {0, 1, 1});
  for (uint8_t byPlane : {0, 1}) {
    SCOPED_TRACE(int(byPlane));
    ImportPlacementFilter().MatchByPlane = byPlane;
    ResetImportMatrices();
    DeclareFileCS(tilted);
    ExpectNear(Placed({1, 2, 3}), {1, 2, 3});
    // ResetImportMatrices does not empty this list, so the size is 1 in both rounds.
    ASSERT_EQ(ImportCSList().size(), 1u);
    const int16_t made = ImportCSList()[0];
    EXPECT_EQ(GetCurCS(), made);
    EXPECT_TRUE(EqualMatrix(*GetCSMatrix(made), tilted));
#ifdef KV_LANGUAGE_FILE
    EXPECT_EQ(GetCSNameString(made, true), "Imported CS");
#endif
    EXPECT_EQ(GetCSListCount(), count + 1);
    // The second round finds the CS the first one made.
  }
}

TEST_F(ImportFilterTest, RotationWithinThePlaneGoesIntoTheImportMatrix) {
  const int16_t cur = GetCurCS();
  const trMatrix curM = *GetCSMatrix(cur);
  const int16_t count = GetCSListCount();
  ImportPlacementFilter().MatchByPlane = 1;
  ResetImportMatrices();
  // The file's frame: the current CS turned 30 degrees about its Z and moved within its plane.
  trMatrix fileCS = curM;
  // The shift has no Z part and the turn is about Z, so the plane stays that of the current CS and
  // matching by plane succeeds.
  trMatrix turn = Frame(30, {4, -2, 0});
  ConcatMatrices(fileCS, turn);
  DeclareFileCS(fileCS);
  const TPt3d p{1, 2, 3};
  const double c = std::cos(PI / 6), s = std::sin(PI / 6);
  // The turn and shift that the plane match ignores must be applied to the points: (1, 2, 3)
  // becomes about (3.866, 0.232, 3).
  ExpectNear(Placed(p), {c * 1 - s * 2 + 4, s * 1 + c * 2 - 2, 3}, 1e-9);
  EXPECT_EQ(GetCurCS(), cur);
  EXPECT_EQ(GetCSListCount(), count);
  EXPECT_TRUE(ImportCSList().empty());
}

TEST_F(ImportFilterTest, BaseCSKeepsGeometryInPartCoordinates) {
  const int16_t cur = GetCurCS();
  const int16_t count = GetCSListCount();
  ImportFilter& f = ImportPlacementFilter();
  f.UseBaseCS = 1;
  // With folding on, points would be relative to a workgroup's frame and not to the part.
  f.FoldWorkgroupFrames = 0;
  ResetImportMatrices();
  DeclareFileCS(Frame(90, {1, 2, 3}));
  // The file's point (1, 0, 0) lies at origin + X axis turned to Y.
  ExpectNear(Placed({1, 0, 0}), {1, 3, 3}, 1e-12);
  EXPECT_EQ(GetCurCS(), cur);
  EXPECT_EQ(GetCSListCount(), count);
  // A second context: I restarts from the new file matrix.
  ResetImportCSMatrix();
  DeclareFileCS(Frame(0, {0, 0, 5}));
  // If the first context's 90 degree turn were still in the import matrix, this point would not
  // stay on X.
  ExpectNear(Placed({1, 0, 0}), {1, 0, 5}, 1e-12);
}

// ---- Workgroups ---------------------------------------------------------------------------

TEST_F(ImportFilterTest, OneWorkgroupPerLayerName) {
  // A workgroup of the part that bears a layer's name before the import is not reused.
  const int16_t before = NewWorkgroup(nullptr);
  SetWGName(before, "A", true);
  ImportFilter& f = ImportPlacementFilter();
  f.LayersToWorkgroups = 1;
  // Leaves the layer name as the only thing that selects a workgroup.
  f.WorkgroupPerCS = 0;
  ResetImportMatrices();
  std::vector<int16_t> current;
  for (const char* layer : {"A", "B", "A", "B", "C"}) {
    SetImportLayerName(layer);
    // Selects or creates the workgroup for the current layer name without any point having to be
    // placed.
    UpdateImportPlacement();
    current.push_back(GetCurWG());
    EXPECT_EQ(GetWGNameString(GetCurWG(), true, false), layer);
  }
  const std::vector<int16_t>& made = ImportWorkgroupList();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NE(made[0], before);
  EXPECT_EQ(current, (std::vector<int16_t>{made[0], made[1], made[0], made[1], made[2]}));
}

TEST_F(ImportFilterTest, WorkgroupPerFileCS) {
  struct Case {
    uint8_t byPlane;
    size_t workgroups;  // for F1, F1 turned in its plane, F2 (another plane), F1 again
  } cases[] = {{0, 3}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.byPlane));
    // Both cases run in the same part, so workgroups listed by the first would otherwise count in
    // the second.
    ClearImportPlacementLists();
    ImportFilter& f = ImportPlacementFilter();
    f.LayersToWorkgroups = 0;
    f.WorkgroupPerCS = 1;
    f.UseBaseCS = 1;  // keeps the CS list out of it
    f.MatchByPlane = c.byPlane;
    ResetImportMatrices();
    // The second frame is turned and shifted but keeps its origin at Z 1, in the plane of the
    // first. Exact matching thus sees three different frames, matching by plane two; the last
    // repeats the first and must reuse its workgroup.
    const trMatrix frames[] = {Frame(0, {0, 0, 1}), Frame(45, {3, 0, 1}),
                               Frame(0, {0, 0, 0}, {1, 0, 0}), Frame(0, {0, 0, 1})};
    std::vector<int16_t> current;
    for (const trMatrix& m : frames) {
      DeclareFileCS(m);
      UpdateImportPlacement();
      current.push_back(GetCurWG());
    }
    EXPECT_EQ(ImportWorkgroupList().size(), c.workgroups);
    EXPECT_EQ(current.front(), current.back());
    EXPECT_NE(current[0], current[2]);
    EXPECT_EQ(current[0] == current[1], c.byPlane == 1);
  }
}

TEST_F(ImportFilterTest, FoldedFramesAreRelativeToTheirWorkgroup) {
  ImportFilter& f = ImportPlacementFilter();
  f.LayersToWorkgroups = 0;
  f.WorkgroupPerCS = 1;
  f.UseBaseCS = 1;
  f.MatchByPlane = 1;
  f.FoldWorkgroupFrames = 1;
  ResetImportMatrices();
  DeclareFileCS(Frame(0, {10, 0, 2}));
  ExpectNear(Placed({1, 1, 0}), {1, 1, 0});  // the workgroup's own frame
  // A frame in the same plane, 2 further in X: same workgroup, offset by the difference.
  DeclareFileCS(Frame(0, {12, 0, 2}));
  // The origins differ by 12 - 10 = 2 in X, so 1 becomes 3. Unfolded, the point would be at (13,
  // 1, 2) in part coordinates.
  ExpectNear(Placed({1, 1, 0}), {3, 1, 0});
  EXPECT_EQ(ImportWorkgroupList().size(), 1u);
}

TEST_F(ImportFilterTest, NewWorkgroupSeedsTheReservations) {
  // Nonzero leftovers, as from an earlier workgroup, so that zeros afterwards show that creating a
  // workgroup reset all four counts.
  GetImportReservations() = ImportReservations{7, 7, 7, 7};
  ImportPlacementFilter().LayersToWorkgroups = 1;
  ResetImportMatrices();
  SetImportLayerName("fresh");
  UpdateImportPlacement();
  const ImportReservations& r = GetImportReservations();
  EXPECT_EQ(r.points, 0);
  EXPECT_EQ(r.lines, 0);
  EXPECT_EQ(r.arcs, 0);
  EXPECT_EQ(r.curves, 0);
}

}  // namespace
