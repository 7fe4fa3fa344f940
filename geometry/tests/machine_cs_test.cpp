#include "geometry/tests/cs_fixture.h"

#include <memory>

namespace {

using namespace cstest;
using MachineCS = CSTest;

TEST_F(MachineCS, ThreeWorkPiecesGiveFifteenStandardCSs) {
  EnsureMachineCSs();
  EXPECT_EQ(GetMachineCSCount(), 15);
  EXPECT_EQ(WPStdCS(2, kStdXZ), -7);
  EXPECT_EQ(WPStdCS(32, kStdXYRev), -160);
  EXPECT_EQ(WPStdCS(33, kStdXY), 0);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(-7), *GetCSMatrix(-2)));
  EXPECT_EQ(GetCSWorkpiece(-7), 2);
  EXPECT_EQ(GetCSWorkpiece(-15), 3);
  EXPECT_EQ(MachineCSStdPosition(-7), kStdXZ);
  EXPECT_EQ(MachineCSStdPosition(-15), kStdXYRev);
  EXPECT_EQ(MachineCSStdPosition(-16), -1);
  EXPECT_EQ(MachineCSStdPosition(3), -1);
  // XZ maps CS (x, y, z) to part (x, -z, y).
  TPt3d p{1, 2, 3};
  TransformPos(p, *GetCSMatrix(-2));
  EXPECT_EQ(p, (TPt3d{1, -3, 2}));
  // Every standard matrix is stored with its inverse.
  for (int16_t n = -1; n >= -5; --n) {
    trMatrix m = *GetCSMatrix(n);
    ConcatMatrices(m, *GetCSInvMatrix(n));
    EXPECT_TRUE(EqualMatrix(m, trMatrix{})) << n;
  }
  // The standard CSs of two work pieces differ through the work pieces' placement only.
  double q[3] = {1, 2, 3};
  ASSERT_TRUE(TransformPosCS(q, -7, -2, false));
  M4 want = Mul(Inverse(ToM4(*GetCSMatrix(-2))), Inverse(ToM4(machine.placement[0])));
  want = Mul(Mul(want, ToM4(machine.placement[1])), ToM4(*GetCSMatrix(-7)));
  const auto w = Apply(want, {1, 2, 3});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], w[size_t(i)], 1e-9);
}

TEST_F(MachineCS, TemporaryCSNumbersAreRecycledAndDroppedOnRebuild) {
  SetMachine(2);
  BuildWPTable();
  const trMatrix m = Rot({0, 0, 1}, 10, {0, 0, 4});
  const int16_t t = AddTempCS(m, 2);
  EXPECT_EQ(t, -11);
  EXPECT_TRUE(IsTempMachineCS(t));
  EXPECT_EQ(GetCSWorkpiece(t), 2);
  const int16_t u = AddTempCS(m, 2);
  EXPECT_EQ(u, -12);
  EXPECT_TRUE(SameMachineCS(t, u));
  EXPECT_FALSE(SameMachineCS(t, -1));
  EXPECT_FALSE(SameMachineCS(-1, -6));  // standard CSs are not temporary
  EXPECT_TRUE(SameCoordSystem(t, u));   // two machine-side systems alike
  EXPECT_TRUE(SameCoordSystem(3, 3));
  EXPECT_FALSE(SameCoordSystem(3, 4));  // part CSs compare by number only
  EXPECT_FALSE(SameCoordSystem(t, -1));
  RemoveTempCS(t);
  EXPECT_FALSE(IsTempMachineCS(t));
  RemoveTempCS(-1);  // a standard CS is not removed
  EXPECT_EQ(GetMachineCSRec(-1)->kind, kMachineCSStd);
  EXPECT_EQ(AddTempCS(Rot({1, 0, 0}, 45, {}), 1), -11);
  // The recycled number answers with its new matrix, not a cached old one.
  double p[3] = {0, 1, 0};
  ASSERT_TRUE(TransformPosCS(p, -11, -1, true));
  EXPECT_NEAR(p[2], std::sqrt(0.5), 1e-12);
  BuildWPTable();
  EXPECT_FALSE(IsTempMachineCS(-11));
  EXPECT_FALSE(IsTempMachineCS(-12));
  EnsureMachineCSs();
  EXPECT_EQ(GetMachineCSArraySize(), 10);
}

TEST_F(MachineCS, AHeldTemporaryCSGoesStaleOnRebuildAndItsReleaseSparesTheNumbersNewOwner) {
  SetMachine(2);
  BuildWPTable();
  const trMatrix m = Rot({0, 0, 1}, 10, {0, 0, 4});
  TempCSRef held;
  MakeTempCSRef(held, 2, m);
  ASSERT_EQ(held.cs, -11);
  EXPECT_TRUE(IsTempCSRefLive(held));
  BuildWPTable();  // the machine's work-piece table changed: every temporary CS is dropped
  EXPECT_FALSE(IsTempCSRefLive(held)) << "stale before the array is built again";
  EXPECT_FALSE(IsTempMachineCS(-11));
  EXPECT_FALSE(IsTempCSRefLive(held));
  // Another owner gets the same number; the old holder's release must leave it alone.
  TempCSRef other;
  MakeTempCSRef(other, 1, Rot({1, 0, 0}, 45, {}));
  ASSERT_EQ(other.cs, -11);
  held = TempCSRef{};
  EXPECT_TRUE(IsTempMachineCS(-11));
  EXPECT_TRUE(IsTempCSRefLive(other));
  EXPECT_EQ(GetCSWorkpiece(-11), 1);
  other = TempCSRef{};
  EXPECT_FALSE(IsTempMachineCS(-11)) << "a live holder still frees its slot";
}

TEST_F(MachineCS, CopiesOfAHolderShareTheTemporaryCSUntilTheLastGoes) {
  SetMachine(2);
  BuildWPTable();
  auto first = std::make_unique<TempCSRef>();
  MakeTempCSRef(*first, 2, Rot({0, 0, 1}, 10, {0, 0, 4}));
  const int16_t n = first->cs;
  ASSERT_LT(n, 0);
  ASSERT_TRUE(first->ref);
  EXPECT_EQ(first->ref->cs(), n);
  auto copy = std::make_unique<TempCSRef>(*first);
  first.reset();
  EXPECT_TRUE(IsTempMachineCS(n)) << "the copy still holds it";
  EXPECT_TRUE(IsTempCSRefLive(*copy));
  copy.reset();
  EXPECT_FALSE(IsTempMachineCS(n));
}

TEST_F(MachineCS, ResettingAHolderTakesTheNewReferenceAndReleasesTheOld) {
  SetMachine(2);
  BuildWPTable();
  TempCSRef holder;
  MakeTempCSRef(holder, 1, Rot({1, 0, 0}, 20, {}));
  const int16_t old = holder.cs;
  const int16_t next = AddTempCS(Rot({0, 1, 0}, 20, {}), 2);
  ResetTempCSRef(holder, new TempCS::CCSRef(next));
  EXPECT_FALSE(IsTempMachineCS(old));
  EXPECT_EQ(holder.cs, next);
  EXPECT_TRUE(IsTempCSRefLive(holder));
  ResetTempCSRef(holder, nullptr);
  EXPECT_FALSE(IsTempMachineCS(next));
  EXPECT_FALSE(holder.ref);
}

TEST_F(MachineCS, AReferenceToAPartOrStandardCSReleasesNothing) {
  SetMachine(2);
  BuildWPTable();
  EnsureMachineCSs();
  const int16_t temp = AddTempCS(Rot({0, 0, 1}, 5, {}), 1);
  for (int16_t n : {int16_t(0), int16_t(3)}) {
    { TempCS::CCSRef ref(n); }
    EXPECT_TRUE(IsTempMachineCS(temp)) << n;
    EXPECT_EQ(GetMachineCSRec(-1)->kind, kMachineCSStd) << n;
  }
  { TempCS::CCSRef ref(temp); }
  EXPECT_FALSE(IsTempMachineCS(temp));
}

// CS c turned by x degrees about its Z, then a quarter turn about X, written out as 4x4s.
M4 RotatedCS(int16_t c, double x) {
  const double a = x * PI / 180;
  M4 rz{};
  rz[0] = {std::cos(a), -std::sin(a), 0, 0};
  rz[1] = {std::sin(a), std::cos(a), 0, 0};
  rz[2] = {0, 0, 1, 0};
  rz[3] = {0, 0, 0, 1};
  M4 rx{};
  rx[0] = {1, 0, 0, 0};
  rx[1] = {0, 0, -1, 0};
  rx[2] = {0, 1, 0, 0};
  rx[3] = {0, 0, 0, 1};
  return Mul(Mul(ToM4(*GetCSMatrix(c)), rz), rx);
}

TEST_F(MachineCS, ARotatedTemporaryCSTurnsAboutZThenAQuarterTurnAboutX) {
  SetMachine(2);
  BuildWPTable();
  EnsureMachineCSs();
  const int16_t c = WPStdCS(2, kStdXZ);
  for (double x : {0.0, 30.0, -135.0}) {
    TempCSRef held;
    MakeRotatedTempCSRef(held, c, x);
    ASSERT_TRUE(IsTempCSRefLive(held)) << x;
    EXPECT_EQ(GetCSWorkpiece(held.cs), 2);
    const M4 want = RotatedCS(c, x);
    const M4 got = ToM4(*GetCSMatrix(held.cs));
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(got[i][j], want[i][j], 1e-12) << x;
  }
}

TPt3d& RotaryAxis() {
  static TPt3d axis;
  return axis;
}

// About the work piece's rotary axis through its own origin: with angle 0 the CS's own matrix;
// an axis along -Z turns as one along +Z. In the XZ CS of the work piece its Z is the CS's Y.
TEST_F(MachineCS, ARotaryTemporaryCSTurnsAboutTheWorkPiecesRotaryAxis) {
  SetMachine(2);
  MachineDefHooks h = TestHooks();
  h.wpAxisMap = [](int32_t, int32_t* first, int32_t* second) {
    *first = 3;
    *second = -1;
    return true;
  };
  h.wpAxisDirection = [](int32_t, int32_t axis, TPt3d* d) {
    if (axis != 3) return false;
    *d = RotaryAxis();
    return true;
  };
  SetMachineDefHooks(h);
  BuildWPTable();
  EnsureMachineCSs();
  auto turn = [](int axis, double x) {
    const double c = std::cos(x * PI / 180), s = std::sin(x * PI / 180);
    M4 r{};
    for (size_t i = 0; i < 4; ++i) r[i][i] = 1;
    const size_t a = size_t(axis + 1) % 3, b = size_t(axis + 2) % 3;
    r[a][a] = c;
    r[a][b] = -s;
    r[b][a] = s;
    r[b][b] = c;
    return r;
  };
  struct Case {
    TPt3d axis;
    int16_t cs;
    double x;
    int csAxis;  // the rotary axis seen in the CS: 1 Y, 2 Z
  };
  const Case cases[] = {
      {{0, 0, 1}, WPStdCS(2, kStdXY), 0, 2},
      {{0, 0, 1}, WPStdCS(2, kStdXY), 40, 2},
      {{0, 0, -1}, WPStdCS(2, kStdXY), 40, 2},
      {{0, 0, -1}, WPStdCS(2, kStdXZ), 30, 1},
  };
  for (const Case& c : cases) {
    RotaryAxis() = c.axis;
    TempCSRef held;
    EXPECT_EQ(&MakeRotaryTempCS(held, c.cs, c.x), &held);
    ASSERT_TRUE(IsTempCSRefLive(held));
    EXPECT_EQ(GetCSWorkpiece(held.cs), 2);
    const M4 want = Mul(ToM4(*GetCSMatrix(c.cs)), turn(c.csAxis, c.x));
    const M4 got = ToM4(*GetCSMatrix(held.cs));
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(got[i][j], want[i][j], 1e-9) << c.cs << " " << c.x;
  }
}

TEST_F(MachineCS, NoWorkPiecesNoMachineCSs) {
  SetMachine(0);
  BuildWPTable();
  EnsureMachineCSs();
  EXPECT_EQ(GetMachineCSCount(), 0);
  EXPECT_EQ(GetMachineCSRec(-1), nullptr);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(-1), trMatrix{}));
}

TEST_F(MachineCS, NeutralMachineHasOneWorkPieceWithIdentityMatrices) {
  SetMachineDefHooks(MachineDefHooks{});
  BuildWPTable();
  EXPECT_EQ(GetWPCount(), 1);
  EXPECT_TRUE(WPExists(1));
  EXPECT_FALSE(WPExists(2));
  EXPECT_TRUE(EqualMatrix(*GetWPFrameMatrix(1), trMatrix{}));
  EXPECT_FALSE(IsLatheWP(1));
  std::vector<RequiredCS> req;
  EXPECT_TRUE(GetWPRequiredCSs(1, req).empty());
  EnsureMachineCSs();
  EXPECT_EQ(GetMachineCSCount(), 5);
}

TEST_F(MachineCS, RequiredCSsAreNamedByTheirAxes) {
  RequiredCSDef custom;
  custom.isStd = false;
  custom.name = "Tombstone";
  custom.matrix = Rot({0, 0, 1}, 90, {1, 2, 3});
  machine.required[1] = {RequiredCSDef{}, RequiredCSDef{true, 1, "", {}},
                         RequiredCSDef{true, 3, "", {}}, custom};
  std::vector<RequiredCS> req;
  GetWPRequiredCSs(2, req);
  ASSERT_EQ(req.size(), 4u);
  EXPECT_EQ(req[0].name, "XY Plane");
  EXPECT_EQ(req[1].name, "ZX Plane");
  EXPECT_TRUE(EqualMatrix(req[1].matrix, *GetCSMatrix(-4)));
  EXPECT_EQ(req[2].name, "X'Y Plane (reversed)");
  EXPECT_EQ(req[3].name, "Tombstone");
  EXPECT_TRUE(EqualMatrix(req[3].matrix, custom.matrix));
  machine.hasDef[1] = false;
  EXPECT_TRUE(GetWPRequiredCSs(2, req).empty());
}

TEST_F(MachineCS, WhoMayModifyACS) {
  machine.required[0] = {RequiredCSDef{}};
  LoadCSList();
  // CS 1 is the part's first CS on the required XY orientation.
  EXPECT_FALSE(CanModifyCS(1));
  EXPECT_EQ(FindFirstProtectedCS(), 1);
  const int16_t user = NewCSFromMatrix(trMatrix{}, 1, "Mine");
  EXPECT_TRUE(CanModifyCS(user));
  EXPECT_FALSE(CanModifyCS(AddTempCS(trMatrix{}, 1)));
  // Once its matrix no longer matches a required CS the first CS may change.
  SetCSMatrix(1, Rot({0, 0, 1}, 5, {}));
  EXPECT_TRUE(CanModifyCS(1));
  SetCSMatrix(1, trMatrix{});
  // A work piece the machine no longer has makes it modifiable too.
  GetCSRec(1)->workPiece = 9;
  EXPECT_TRUE(CanModifyCS(1));
}

TEST_F(MachineCS, UsesAreCountedFromOperationsSolidsAndGeometry) {
  LoadCSList();
  ASSERT_TRUE(SetCurWG(GetWGListEntry(1)) || GetWGListCount() == 0);
  static int16_t opCSs[3] = {0, 2, 1};
  CSServiceHooks h = GetCSServiceHooks();
  h.opStatus = [](int32_t op) { return op <= 2 ? 1 : 0; };
  h.opCS = [](int32_t op) { return op <= 2 ? opCSs[op] : int16_t(0); };
  h.opEffectiveCS = [](int32_t op) { return op <= 2 ? opCSs[op] : int16_t(0); };
  SetCSServiceHooks(h);
  const int16_t two = NewCSFromMatrix(trMatrix{}, 1, "two");
  EXPECT_TRUE(IsCSUsed(two, true, false));
  EXPECT_FALSE(IsCSUsed(two, false, true));
  CountCSUses(two, true, true);
  EXPECT_EQ(GetCSRec(two)->useCount, 2);  // CS and effective CS of operation 1
  EXPECT_FALSE(IsCSUsed(0, true, true));
  const int16_t three = NewCSFromMatrix(trMatrix{}, 1, "three");
  EXPECT_FALSE(IsCSUsed(three, true, true));
}

// Changing the machine's required CS from XY to ZX purges the unused XY CS and creates a ZX CS;
// switching back restores what the user gave the XY CS.
TEST_F(MachineCS, ReconcilingFollowsTheMachinesRequiredCSs) {
  machine.required[0] = {RequiredCSDef{}};
  LoadCSList();
  // An unreferenced required CS is purged and made again: still CS 1 on XY.
  ReconcileCSsWithMachine();
  ASSERT_TRUE(IsValidCS(1));
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(1), trMatrix{}));
  EXPECT_EQ(GetCSNameString(1, true), "XY Plane");
  SetCSName(1, "Base");
  SetCSProfileDepth(1, 0.5);
  const int16_t user = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "Mine");
  SetCurCS(user, true);
  machine.required[0] = {RequiredCSDef{true, 1, "", {}}};
  BuildWPTable();
  ASSERT_TRUE(ReconcileCSsWithMachine());
  int16_t zx = 0;
  for (int16_t i = 0; i < GetCSListCount(); ++i) {
    const int16_t cs = GetCSListEntry(i);
    if (EqualMatrix(*GetCSMatrix(cs), *GetCSMatrix(-4))) zx = cs;
  }
  ASSERT_NE(zx, 0);
  EXPECT_EQ(GetCSRec(zx)->userCS, 0);
  EXPECT_EQ(GetCSNameString(zx, true), "ZX Plane");
  EXPECT_FALSE(CanModifyCS(zx));
  EXPECT_EQ(GetCurCS(), user);  // the current CS stays
  EXPECT_TRUE(IsValidCS(user));
  EXPECT_EQ(GetCurOpCS(), zx);  // the operation CS was the purged CS 1: the first protected
  EXPECT_EQ(GetCSListCount(), 2);

  machine.required[0] = {RequiredCSDef{}};
  BuildWPTable();
  ASSERT_TRUE(ReconcileCSsWithMachine());
  int16_t xy = 0;
  for (int16_t i = 0; i < GetCSListCount(); ++i) {
    const int16_t cs = GetCSListEntry(i);
    if (cs != user && EqualMatrix(*GetCSMatrix(cs), trMatrix{})) xy = cs;
  }
  ASSERT_NE(xy, 0);
  EXPECT_EQ(GetCSNameString(xy, true), "Base");
  EXPECT_EQ(GetCSProfileDepth(xy), 0.5);
  EXPECT_FALSE(IsValidCS(zx) && EqualMatrix(*GetCSMatrix(zx), *GetCSMatrix(-4)));
}

TEST_F(MachineCS, ProtectedCSBecomesCurrentWhenAskedFor) {
  machine.required[0] = {RequiredCSDef{}};
  LoadCSList();
  const int16_t user = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "Mine");
  SetCurCS(user, true);
  SelectProtectedCS();
  EXPECT_EQ(GetCurCS(), 1);
  EXPECT_EQ(GetCurCSListIndex(), 0);
}

}  // namespace
