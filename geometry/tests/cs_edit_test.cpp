/*
 * Runs the commands that edit, align, copy and save coordinate systems, and checks the resulting
 * axes, origins, names and undo pushes. Tests steer the code through file-level variables that the
 * hooks installed in SetUp read or count into. The usual path is to make a skew CS current, note
 * where some points lie in the part, run a command, and look at the CS that is current afterwards.
 * The part positions have to be noted first, because a command takes its points in the coordinates
 * of the CS it is about to change.
 */
#include "geometry/cs_edit.h"
#include "geometry/geo_services.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/toolbox_util.h"

#include <functional>
#include <map>

namespace {

using namespace cstest;

// Pushes counted by undo kind. Reading a kind with [] adds an entry of 0, so a check that a kind
// was not pushed uses count() instead.
std::map<int32_t, int> gUndoPushes;
// Handed out whole by the getCSPrefs hook. Byte 2 is the one the tests vary: when it is 1, a
// change to a CS that an operation uses goes to a copy.
uint8_t gPrefs[5];
int16_t gOpCS = 0;  // operation 1 uses this CS (0: no operation)
trMatrix gView;
bool gHasView = false;

// The hooks are lambdas without captures, so they share state with the test bodies through the
// variables above. SetUp resets that state, which keeps one test's view, operation or undo counts
// out of the next.
class CSEdit : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    gUndoPushes.clear();
    std::fill(std::begin(gPrefs), std::end(gPrefs), uint8_t(0));
    gOpCS = 0;
    gHasView = false;
    // Each set of service hooks is read, altered in a few members and put back, so the other hooks
    // that are in place after the base SetUp stay as they were.
    GeoServiceHooks geo = GetGeoServiceHooks();
    geo.pushUndoState = [](int32_t kind) { ++gUndoPushes[kind]; };
    SetGeoServiceHooks(geo);
    CSServiceHooks cs = GetCSServiceHooks();
    cs.getCSPrefs = [](uint8_t p[5]) { std::copy(gPrefs, gPrefs + 5, p); };
    // Operation 1 has status 1 only while gOpCS is set; other operation numbers report 0 and no
    // CS.
    cs.opStatus = [](int32_t op) { return op == 1 && gOpCS != 0 ? 1 : 0; };
    cs.opCS = [](int32_t op) { return op == 1 ? gOpCS : int16_t(0); };
    SetCSServiceHooks(cs);
    CSEditHooks edit;
    edit.viewMatrix = [](trMatrix* out) {
      // Without a view the output matrix is left untouched and the result is false, which is how
      // the tests play a missing geometry window.
      if (gHasView) *out = gView;
      return gHasView;
    };
    SetCSEditHooks(edit);
    LoadCSList();
  }
  void TearDown() override {
    // The hooks are global, so the default set goes back in; otherwise the view lambda of this
    // fixture would stay installed after the test.
    SetCSEditHooks(CSEditHooks{});
    CSTest::TearDown();
  }

  // A current CS on work piece 1 turned about a skew axis and moved.
  int16_t SkewCurrent(double degrees = 35) {
    // A skew axis and an origin off zero leave no CS axis parallel to a part axis, so mixing up
    // the two frames gives wrong numbers instead of passing by chance. Each call makes a further
    // CS, so loops that call this start every pass from an unedited one.
    TPt3d axis{1, -2, 3};
    axis.normalize();
    const int16_t n = NewCSFromMatrix(Rot(axis, degrees, {4, -3, 2}), 1, "Part");
    EXPECT_TRUE(SetCurCS(n, true));
    return n;
  }
};



// Where a point given in CS n lies in the part.
TPt3d InPart(int16_t n, TPt3d p) { return TransformPos(p, *GetCSMatrix(n)); }

TEST_F(CSEdit, CopiesCountTheirSuffixInsteadOfChainingIt) {
  const int16_t a = SkewCurrent();
  NewCSCopyOfCurrent();
  const int16_t b = GetCurCS();
  EXPECT_NE(b, a);
  EXPECT_EQ(GetCSNameString(b, true), "PartCopy (1)");
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(b), *GetCSMatrix(a)));
  EXPECT_EQ(GetCurCSListIndex(), CSNumberToListIndex(b));
  NewCSCopyOfCurrent();
  // The source is now named "PartCopy (1)", so its number goes up by one; chaining would have
  // given a second "Copy" word.
  EXPECT_EQ(GetCSNameString(GetCurCS(), true), "PartCopy (2)");

  // A four-digit number prefix is dropped the same way.
  AllocCSRecord(1000);
  // The record is allocated under a chosen number, listed and named by hand before it becomes
  // current, because numbers given out in turn would not reach four digits here.
  InsertCSInList(1000);
  SetCSName(1000, "PartCopy (9)");
  ASSERT_TRUE(SetCurCS(1000, true));
  NewCSCopyOfCurrent();
  EXPECT_EQ(GetCSNameString(GetCurCS(), true), "PartCopy (10)");
  // A name without digits after the word counts from 0.
  SetCSName(1000, "Side Copy (x");
  // Works on the name of CS 1000 itself and makes no new CS. The unfinished "(x" is replaced: no
  // digits count as 0, and one more gives "(1)".
  AppendCopySuffix(1000);
  EXPECT_EQ(GetCSNameString(1000, true), "Side Copy (1)");
}

TEST_F(CSEdit, CopyAndSwapMoveTheNameTextsBetweenBlocks) {
  const int16_t a = SkewCurrent();
  const int16_t b = NewCSFromMatrix(Rot({0, 0, 1}, 90, {1, 0, 0}), 2, "Other");
  // These are local copies of the records, so swapping their fields leaves the matrix in the
  // list's own record alone. That is why the matrix of CS a can still serve as the expected value
  // below.
  CSRec ra = *GetCSRec(a), rb = *GetCSRec(b);
  Handle blockA = ra.name, blockB = rb.name;
  SwapCSRecords(ra, rb);
  // The handle stays with its record and only the text inside the block changes. If the handles
  // were exchanged or copied instead, two records could end up owning one block.
  EXPECT_EQ(ra.name, blockA);
  EXPECT_EQ(std::string(*ra.name), "  3: Other");
  EXPECT_EQ(std::string(*rb.name), "  2: Part");
  EXPECT_EQ(ra.workPiece, 2);
  EXPECT_TRUE(EqualMatrix(rb.csToPart, *GetCSMatrix(a)));
  CopyCSRecord(rb, ra);
  EXPECT_EQ(ra.name, blockA);
  EXPECT_EQ(std::string(*ra.name), "  2: Part");
  EXPECT_EQ(ra.workPiece, 1);
  (void)blockB;
}

TEST_F(CSEdit, AxisAlongZIsRefusedAndChangesNothing) {
  const int16_t n = SkewCurrent();
  const trMatrix before = *GetCSMatrix(n);
  EXPECT_FALSE(AlignCSAxisToVector({0, 0, 2}, 0, n, false));
  // The direction need not be exactly along Z: a part of 1e-6 in the XY plane is still too little
  // to define an axis.
  EXPECT_FALSE(AlignCSAxisToVector({1e-6, 0, -1}, 1, n, true));
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(n), before));
}

TEST_F(CSEdit, ElementaryChangesPlaceTheAxesAsAsked) {
  const int16_t n = SkewCurrent();
  // Z onto a direction of the old CS, with the sign nearer the old Z.
  const TPt3d target = InPart(n, {1, 1, -1}) - InPart(n, {});
  // Taken before the first change, since the same local coordinates name another place in the part
  // once the CS has turned. The later directions are likewise converted just before the call that
  // uses them.
  const TPt3d origin = InPart(n, {});
  // The direction has -1 along the old Z, so its opposite is the nearer one and the expected Z is
  // the negated target.
  EXPECT_TRUE(AlignCSZToVector({1, 1, -1}, n));
  TPt3d want = -target;
  want.normalize();
  ExpectNear(Column(*GetCSMatrix(n), 2), want);
  ExpectNear(InPart(n, {}), origin);
  ExpectSoundCS(n);

  // X along a plan direction; Y along a direction that would turn it more than 90 degrees
  // takes the opposite sign.
  const TPt3d dirX = InPart(n, {3, 4, 0}) - origin;
  // The 7 along Z is dropped and leaves (3, 4, 0) of length 5, hence the factor 0.2 for the unit
  // vector.
  EXPECT_TRUE(AlignCSAxisToVector({3, 4, 7}, 0, n, false));
  ExpectNear(Column(*GetCSMatrix(n), 0), dirX * 0.2);
  const TPt3d dirY = InPart(n, {1, -1, 0}) - origin;
  // (1, -1, 0) has -1 along the old Y, so Y goes to (-1, 1, 0) divided by the square root of 2, a
  // turn of 45 degrees instead of 135.
  EXPECT_TRUE(AlignCSAxisToVector({1, -1, 0}, 1, n, false));
  ExpectNear(Column(*GetCSMatrix(n), 1), dirY * (-1 / std::sqrt(2.0)));
  ExpectSoundCS(n);

  // The given point becomes the origin; the flip reverses X and Z and keeps Y.
  const TPt3d p = InPart(n, {2, -5, 1});
  MoveCSOriginTo({2, -5, 1}, n);
  ExpectNear(InPart(n, {}), p);
  const trMatrix before = *GetCSMatrix(n);
  FlipCS(n);
  ExpectNear(Column(*GetCSMatrix(n), 0), -Column(before, 0));
  ExpectNear(Column(*GetCSMatrix(n), 1), Column(before, 1));
  ExpectNear(Column(*GetCSMatrix(n), 2), -Column(before, 2));
  ExpectSoundCS(n);
}

TEST_F(CSEdit, EveryCommandKeepsTheMatrixOrthonormal) {
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"origin", [] { SetCSOriginByValue({1.5, -2, 0.25}, false, 1); }},
      {"axis", [] { SetCSAxisByPoints({0, 0, 0}, {1, 2, 0.5}, 1, false, false, 1); }},
      {"axis through", [] { SetCSAxisByPoints({1, 1, 0}, {3, 2, 0}, 0, true, false, 1); }},
      {"plane", [] { SetCSByPoints(3, {0, 0, 0}, {1, 0, 1}, {0, 1, 2}, false, false, 1); }},
      {"z axis", [] { SetCSByPoints(2, {1, 2, 3}, {2, 1, 5}, {}, true, false, 1); }},
      {"rotate", [] { RotateCSAboutLine({1, 2, 3}, {1, 1, 1}, 37, false, 1); }},
      {"xz plane", [] { SetCSStdPlane(kCSStdPlaneXZ, false); }},
      {"yz plane", [] { SetCSStdPlane(kCSStdPlaneYZ, false); }},
      {"flip", [] { FlipCurCS(false); }},
  };
  const int16_t n = SkewCurrent();
  for (const auto& [name, run] : commands) {
    SCOPED_TRACE(name);
    // Repeating each command on its own result lets errors that build up from one edit to the next
    // show in the check.
    for (int i = 0; i < 3; ++i) run();
    EXPECT_EQ(GetCurCS(), n);
    ExpectSoundCS(n);
  }
  // Nine commands run three times each, with one push per run. No operation uses the CS, so every
  // run edits it in place and no copy is pushed.
  EXPECT_EQ(gUndoPushes[kUndoCSChange], 27);
  EXPECT_EQ(gUndoPushes.count(kUndoCSCopy), 0u);
}

TEST_F(CSEdit, XYPlaneOnACSInThatPlaneTurnsItAQuarterTurn) {
  struct Case {
    const char* name;
    trMatrix start;
  };
  const Case cases[] = {{"upright", Rot({0, 0, 1}, 0, {1, 2, 3})},
                        {"upside down", Rot({1, 0, 0}, 180, {1, 2, 3})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t n = NewCSFromMatrix(c.start, 1, "Flat");
    ASSERT_TRUE(SetCurCS(n, true));
    const int16_t xy = WPStdCS(1, kStdXY);
    TPt3d x0{1, 0, 0};
    TransformVecCS(x0, n, xy);
    const double z0 = [&] { TPt3d z{0, 0, 1}; return TransformVecCS(z, n, xy).z; }();
    for (int turn = 1; turn <= 2; ++turn) {
      // The CS already lies in the plane, so the command turns it about its own Z by 90 degrees
      // each time: X is square to its first direction after one turn and opposite to it after two.
      SetCSStdPlane(kCSStdPlaneXY, false);
      TPt3d x{1, 0, 0}, z{0, 0, 1};
      TransformVecCS(x, n, xy);
      TransformVecCS(z, n, xy);
      EXPECT_NEAR(z.z, z0, 1e-9) << "the plane and its side stay";
      EXPECT_NEAR(Dot(x, x0), turn == 1 ? 0.0 : -1.0, 1e-9);
      ExpectSoundCS(n);
    }
  }
}

TEST_F(CSEdit, StandardPlanesFollowTheWorkPiece) {
  // Each axis lands on the plane's axis with the sign nearer its old direction.
  const int16_t n = SkewCurrent();
  const int16_t xy = WPStdCS(1, kStdXY);
  TPt3d z0{0, 0, 1};
  TransformVecCS(z0, n, xy);
  SetCSStdPlane(kCSStdPlaneYZ, false);
  TPt3d z{0, 0, 1}, x{1, 0, 0};
  TransformVecCS(z, n, xy);
  // Z may land on either direction of the plane's normal; the sign of its old component along that
  // normal decides which.
  ExpectNear(z, {z0.x > 0 ? 1.0 : -1.0, 0, 0});
  TransformVecCS(x, n, xy);
  EXPECT_NEAR(std::fabs(x.y), 1, 1e-9);
  SetCSStdPlane(kCSStdPlaneXZ, false);
  z = {0, 0, 1};
  x = {1, 0, 0};
  TransformVecCS(z, n, xy);
  TransformVecCS(x, n, xy);
  // Square to the old Z, the target keeps its own sign.
  ExpectNear(z, {0, -1, 0});
  EXPECT_NEAR(std::fabs(x.x), 1, 1e-9);
}

TEST_F(CSEdit, AxisThroughTheCurrentDirectionReversesXAndY) {
  for (const double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign);
    const int16_t n = SkewCurrent();
    const trMatrix before = *GetCSMatrix(n);
    // Both signs name the line X already lies on, so choosing the nearer sign would change
    // nothing. The command makes a half turn about Z instead, whichever way the points run.
    SetCSAxisByPoints({0, 0, 0}, {2 * sign, 0, 0}, 0, false, false, 1);
    ExpectNear(Column(*GetCSMatrix(n), 0), -Column(before, 0));
    ExpectNear(Column(*GetCSMatrix(n), 1), -Column(before, 1));
    ExpectNear(Column(*GetCSMatrix(n), 2), Column(before, 2));
  }
}

TEST_F(CSEdit, AxisThroughPointsPutsTheOriginOnTheLine) {
  const int16_t n = SkewCurrent();
  const TPt3d a = InPart(n, {1, 3, 0}), b = InPart(n, {4, 5, 0});
  SetCSAxisByPoints({1, 3, 0}, {4, 5, 0}, 0, true, false, 1);
  // Both points lie on the new X axis, on its positive side in order.
  TPt3d pa = a, pb = b;
  TransformPos(pa, *GetCSInvMatrix(n));
  TransformPos(pb, *GetCSInvMatrix(n));
  EXPECT_NEAR(pa.y, 0, 1e-9);
  EXPECT_NEAR(pb.y, 0, 1e-9);
  EXPECT_NEAR(pa.z, 0, 1e-9);
  EXPECT_GT(pb.x, pa.x);
  // The points differ by (3, 2, 0), so their distance along the new X is the square root of 9 + 4.
  EXPECT_NEAR(pb.x - pa.x, std::sqrt(13.0), 1e-9);
  // A vertical direction has no plan direction: a beep and nothing else.
  const int32_t beeps = GetSysBeepCount();
  const trMatrix before = *GetCSMatrix(n);
  SetCSAxisByPoints({0, 0, 0}, {0, 0, 1}, 0, true, false, 1);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(n), before));
}

TEST_F(CSEdit, ThreePointsGiveOneLevelAndTheLevelFlagPutsItAtZero) {
  const TPt3d p[3] = {{1, 2, 0.5}, {4, 1, 2}, {0, 5, -1}};
  for (const bool level : {false, true}) {
    SCOPED_TRACE(level);
    const int16_t n = SkewCurrent();
    TPt3d inPart[3];
    for (int i = 0; i < 3; ++i) inPart[i] = InPart(n, p[i]);
    SetCSByPoints(3, p[0], p[1], p[2], level, false, 1);
    double z[3];
    // TransformPos changes its argument as well as returning it, so inPart holds CS coordinates
    // after this.
    for (int i = 0; i < 3; ++i) z[i] = TransformPos(inPart[i], *GetCSInvMatrix(n)).z;
    EXPECT_NEAR(z[1], z[0], 1e-9);
    EXPECT_NEAR(z[2], z[0], 1e-9);
    if (level) {
      EXPECT_NEAR(z[0], 0, 1e-9);
    }
    ExpectSoundCS(n);
  }
}

TEST_F(CSEdit, RotationTurnsAboutTheLineByTheAngle) {
  const int16_t n = SkewCurrent();
  const TPt3d q{1, 1, 0};
  const TPt3d onLine = InPart(n, q + TPt3d{0, 0, 5});
  const TPt3d origin = InPart(n, {});
  RotateCSAboutLine(q, {0, 0, 1}, 90, false, 1);
  // A point on the turning axis keeps its local coordinates and its place in the part, so the same
  // local point is compared before and after.
  ExpectNear(InPart(n, q + TPt3d{0, 0, 5}), onLine);
  // The CS turned a quarter turn counter-clockwise about q: the old origin, at (-1, -1) from
  // q before, is at (-1, 1) from q now.
  ExpectNear(InPart(n, {0, 2, 0}), origin);
}

TEST_F(CSEdit, RepeatedCopiesEachCarryOneMoreTurn) {
  const int16_t n = SkewCurrent();
  const trMatrix start = *GetCSMatrix(n);
  RotateCSAboutLine({}, {0, 0, 1}, 30, true, 3);
  // The three copies are entries 2, 3 and 4, after the two entries already in the list.
  EXPECT_EQ(GetCSListCount(), 5);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(n), start));
  EXPECT_EQ(gUndoPushes[kUndoCSCopy], 1);
  const TPt3d x0 = Column(start, 0);
  int16_t prev = n;
  for (int k = 1; k <= 3; ++k) {
    const int16_t c = GetCSListEntry(int16_t(1 + k));
    EXPECT_NE(c, prev);
    // Each copy starts from the one before, so the angles to the first X are 30, 60 and 90
    // degrees, with cosines of about 0.866, 0.5 and 0.
    EXPECT_NEAR(Dot(Column(*GetCSMatrix(c), 0), x0), std::cos(30.0 * k * PI / 180), 1e-9) << k;
    ExpectSoundCS(c);
    prev = c;
  }
  EXPECT_EQ(GetCurCS(), prev);
}

TEST_F(CSEdit, ChangeGoesToACopyWhenAnOperationUsesTheCS) {
  struct Case {
    uint8_t byte2;
    int16_t opUsesCurrent;
    bool copies;
  };
  // A copy needs both conditions: the preference byte set and an operation that uses the current
  // CS. Either one alone leaves the edit in place.
  const Case cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.byte2) << " " << c.opUsesCurrent);
    const int16_t n = SkewCurrent();
    gPrefs[2] = c.byte2;
    gOpCS = c.opUsesCurrent ? n : int16_t(0);
    gUndoPushes.clear();
    const trMatrix before = *GetCSMatrix(n);
    const TPt3d target = InPart(n, {3, 0, 1});
    SetCSOriginByValue({3, 0, 1}, false, 1);
    const int16_t changed = GetCurCS();
    EXPECT_EQ(changed != n, c.copies);
    // The old CS keeps its matrix exactly when the change went to a copy.
    EXPECT_EQ(EqualMatrix(*GetCSMatrix(n), before), c.copies);
    ExpectNear(InPart(changed, {}), target);
    EXPECT_EQ(gUndoPushes[c.copies ? kUndoCSCopy : kUndoCSChange], 1);
    gPrefs[2] = 0;
  }
}

TEST_F(CSEdit, ViewAlignmentPutsZTowardsTheViewer) {
  const int16_t n = SkewCurrent();
  const trMatrix before = *GetCSMatrix(n);
  EXPECT_FALSE(AlignCSToView(n)) << "no geometry window";
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(n), before));
  // A view whose X, Y and Z are the base CS's Y, Z and X.
  trMatrix viewToBase;
  const TPt3d cols[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (int c = 0; c < 3; ++c) {
    viewToBase.m[0][c] = cols[c].x;
    viewToBase.m[1][c] = cols[c].y;
    viewToBase.m[2][c] = cols[c].z;
  }
  ClassifyMatrix(viewToBase);
  gView = viewToBase;
  // The hook supplies the matrix from base to view, so the one built from the view's axes has to
  // be inverted first.
  InvertMatrix(gView);
  gHasView = true;
  EXPECT_TRUE(AlignCSToView(n));
  TPt3d z{0, 0, 1}, x{1, 0, 0};
  TransformVecCS(z, n, -1);
  TransformVecCS(x, n, -1);
  ExpectNear(z, cols[2]);
  // X keeps the sign nearer its old direction.
  EXPECT_NEAR(std::fabs(Dot(x, cols[0])), 1, 1e-9);
  trMatrix viewToCS;
  GetViewToCSMatrix(n, viewToCS);
  TPt3d inView{2, -1, 7}, inBase = inView;
  TransformPos(inBase, viewToBase);
  // Goes the long way, from view to base and then to the CS, to check the single matrix. From here
  // on inBase holds CS coordinates, despite its name.
  TransformPosCS(inBase, -1, n, true);
  ExpectNear(TransformPos(inView, viewToCS), inBase);
  ExpectSoundCS(n);
}

TEST_F(CSEdit, EditedCSsComeBackAfterSaveAndReopen) {
  const int16_t a = SkewCurrent();
  NewCSCopyOfCurrent();
  const int16_t b = GetCurCS();
  // The copy is current, so this turn and the later plane change act on b, while a only gets a new
  // name.
  RotateCSAboutLine({1, 0, 0}, {0, 1, 1}, 20, false, 1);
  SetCSName(a, "Renamed");
  const int16_t c = NewCSFromMatrix(Rot({0, 0, 1}, 45, {}), 2, "Gone");
  DeleteCSRecord(c);
  SetCSStdPlane(kCSStdPlaneXZ, false);
  // Expected values are copied out before saving, after the last edit, so the reopened records are
  // compared with the final state.
  const trMatrix ma = *GetCSMatrix(a), mb = *GetCSMatrix(b);
  const std::string nb = GetCSNameString(b, true);
  SaveAndReopen();
  EXPECT_TRUE(IsValidCS(a));
  EXPECT_TRUE(IsValidCS(b));
  EXPECT_FALSE(IsValidCS(c));
  EXPECT_EQ(GetCSNameString(a, true), "Renamed");
  EXPECT_EQ(GetCSNameString(b, true), nb);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(a), ma));
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(b), mb));
  ExpectSoundCS(b);
}

}  // namespace
