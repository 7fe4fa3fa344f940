// The gear palette made from the program's resources and the tooth it builds in a workgroup of
// the tests: the standard values and the pitch fields against their formulas, the flank against
// the involute of the base circle, one connected chain from the right root point to the next
// tooth's, the tooth symmetric about the Y axis, the rotate command's stored values, and the
// refusals of a pitch of 0 and of a negative root circle.
#include "ui/dialogs/gear_dialog.h"

#include <cmath>
#include <cstring>
#include <set>

#include "document/defaults/dlog_records.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/toolbox_util.h"
#include "platform/window_slots.h"
#include "solids/transforms/transform_hooks.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::gUndoKinds;
using smalldlg::SmallDialogsTest;

constexpr double kPi = 3.14159265358979323846;

double Real(const std::vector<uint8_t>& b, size_t at) {
  double v = 0;
  if (b.size() >= at + 8) std::memcpy(&v, b.data() + at, 8);
  return v;
}

TEST(GearFormulas, StandardValuesByStandardAndMode) {
  struct Case {
    int32_t standard, mode;
    double a, b, f;
  };
  const Case cases[] = {
      {0, 0, 0.25, 1.157 / 4, (1.157 / 4 - 0.25) * 4 / 3}, {1, 0, 0.25, 1.25 / 4, (1.25 / 4 - 0.25) * 1.5},
      {2, 0, 0.25, 1.2 / 4 + 0.002, (1.2 / 4 + 0.002 - 0.25) * 1.5}, {3, 0, 0.25, 1.25 / 4, (1.25 / 4 - 0.25) * 1.5},
      {4, 0, 0.25, 0.25, 0}, {0, 1, 0.25, 0.25, 0}, {2, 1, 0.25, 0.25, 0},
  };
  for (const Case& c : cases) {
    GearStandardValues v;
    ASSERT_TRUE(StandardGearValues(c.standard, c.mode, 4, &v));
    EXPECT_NEAR(v.addendum, c.a, 1e-12) << c.standard << " " << c.mode;
    EXPECT_NEAR(v.dedendum, c.b, 1e-12) << c.standard << " " << c.mode;
    EXPECT_NEAR(v.rootFillet, c.f, 1e-12) << c.standard << " " << c.mode;
  }
  EXPECT_NEAR((1.157 / 4 - 0.25) * 4 / 3, 0.052333, 1e-6);
  GearStandardValues v;
  EXPECT_FALSE(StandardGearValues(0, 0, 0, &v));
  EXPECT_FALSE(StandardGearValues(0, 0, -4, &v));
}

TEST(GearFormulas, CopiesOfTheRotateCommand) {
  struct Case {
    double teeth;
    int32_t copies;
  };
  const Case cases[] = {{12, 11}, {12.5, 11}, {12.99999, 12}, {12.0001, 11}, {30, 29}, {7.3, 6}};
  for (const Case& c : cases) EXPECT_EQ(GearCopies(360.0 / c.teeth), c.copies) << c.teeth;
}

class GearDialog : public SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks th = savedToolkit_;
    th.closeWindowByNumber = [](int16_t n) {
      if (CDlog* d = DialogObjectOf(n)) delete d;
    };
    SetToolkitHooks(th);
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(kGearWindow)) {
      delete d;
      SetSlot(kGearWindow, nullptr, nullptr);
    }
    SetToolkitHooks(savedToolkit_);
    SmallDialogsTest::TearDown();
  }

  static TPt3d PointAt(const GeoRef& p) {
    trPoint r{};
    EXPECT_TRUE(GetPointRecord(p.slot, false, r));
    return TPt3d{r.x, r.y, r.z};
  }
  // The chain walked through the joins from the right root point: every entity joined at both
  // ends, each end point naming the entities on either side; the walk must reach the next
  // tooth's root point.
  static std::vector<GeoRef> Walk(const GearTooth& t) {
    std::vector<GeoRef> entities;
    GeoRef point = t.chainStart, entity = kNoGeoRef;
    for (int guard = 0; guard < 40 && point != t.chainEnd; ++guard) {
      trPoint p{};
      if (!GetPointRecord(point.slot, false, p)) {
        ADD_FAILURE() << "no point " << point.slot;
        break;
      }
      const GeoRef onward = (p.ref1 != entity && p.ref1.type != kGeoNone) ? p.ref1 : p.ref2;
      if (onward == entity || onward.type == kGeoNone) {
        ADD_FAILURE() << "the chain stops at point " << point.slot;
        break;
      }
      entities.push_back(onward);
      const GeoRef e1 = GetGeoConnect(onward, 1), e2 = GetGeoConnect(onward, 2);
      EXPECT_EQ(e1.type, kGeoPoint);
      EXPECT_EQ(e2.type, kGeoPoint);
      EXPECT_TRUE(e1 == point || e2 == point) << "entity joined back to its point";
      entity = onward;
      point = e1 == point ? e2 : e1;
    }
    EXPECT_EQ(point, t.chainEnd);
    return entities;
  }
  static Geom::Spline CurveOf(const GeoRef& c) {
    Geom::Spline s;
    GetCurveSpline(GetCurWG(), c.slot, s, GetCurCS(), false);
    return s;
  }
  static GearRecord Defaults() { return GearRecord{}; }
  ToolkitHooks savedToolkit_;
};

TEST_F(GearDialog, OpensWithTheDefaultsAndItsStandardValues) {
  ToggleGearDialog();
  auto* d = dynamic_cast<CGear*>(DialogObjectOf(kGearWindow));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDefaultItem(), 1);
  EXPECT_NEAR(GetItemReal(kGearWindow, 35), 12, 1e-9);
  EXPECT_NEAR(GetItemReal(kGearWindow, 29), kPi / 4, 1e-5);
  EXPECT_NEAR(GetItemReal(kGearWindow, 41), kPi / 8, 1e-5);
  EXPECT_NEAR(GetItemReal(kGearWindow, 32), 3, 1e-12);
  EXPECT_FALSE(TKIsItemVisible(kGearWindow, 7));  // not the custom standard
  EXPECT_EQ(Text(kGearWindow, 2), LocalText(kGearTextList, 1));
  EXPECT_EQ(d->GetItemPictID(9, 1), 109);
  EXPECT_EQ(d->GetItemPictID(9, 0), 9);
  Hit(kGearWindow, 23);
  EXPECT_NEAR(GetItemReal(kGearWindow, 12), 0.25, 1e-5);
  EXPECT_NEAR(GetItemReal(kGearWindow, 15), 0.28925, 1e-5);
  EXPECT_NEAR(GetItemReal(kGearWindow, 21), 0.052333, 1e-5);
  EXPECT_NEAR(d->Record().rootFillet, (1.157 / 4 - 0.25) * 4 / 3, 1e-12);
}

TEST_F(GearDialog, PitchFieldsFollowEachOther) {
  ToggleGearDialog();
  struct Case {
    int16_t item;
    const char* typed;
    double P, circular, D, teeth;
  };
  const Case cases[] = {
      {26, "8", 8, kPi / 8, 3, 24},
      {29, "0.5", kPi / 0.5, 0.5, 3, 3 * kPi / 0.5},
      {32, "2", kPi / 0.5, 0.5, 2, 2 * kPi / 0.5},
      {26, "10", 10, kPi / 10, 2, 20},
      {35, "25", 10, kPi / 10, 2.5, 25},
  };
  for (const Case& c : cases) {
    TKSetItemText(kGearWindow, c.item, c.typed);
    Hit(kGearWindow, c.item);
    EXPECT_NEAR(GetItemReal(kGearWindow, 26), c.P, 1e-4) << c.item << " " << c.typed;
    EXPECT_NEAR(GetItemReal(kGearWindow, 29), c.circular, 1e-4) << c.item << " " << c.typed;
    EXPECT_NEAR(GetItemReal(kGearWindow, 32), c.D, 1e-4) << c.item << " " << c.typed;
    EXPECT_NEAR(GetItemReal(kGearWindow, 35), c.teeth, 1e-3) << c.item << " " << c.typed;
  }
  auto* d = dynamic_cast<CGear*>(DialogObjectOf(kGearWindow));
  EXPECT_NEAR(d->Record().pitchRadius, 1.25, 1e-9);
  EXPECT_NEAR(d->Record().thickness, kPi / 20, 1e-9);
  // The mode switch shows the diameters and back.
  Hit(kGearWindow, 23);
  Hit(kGearWindow, 59);
  EXPECT_NEAR(GetItemReal(kGearWindow, 12), 2.5 + 2 * 0.1, 1e-5);
  EXPECT_NEAR(GetItemReal(kGearWindow, 15), 2.5 - 2 * (0.1157), 1e-5);
  EXPECT_FALSE(TKIsItemVisible(kGearWindow, 5));
  Hit(kGearWindow, 58);
  EXPECT_NEAR(GetItemReal(kGearWindow, 12), 0.1, 1e-5);
  EXPECT_NEAR(GetItemReal(kGearWindow, 15), 0.1157, 1e-5);
}

TEST_F(GearDialog, DefaultToothIsOneSymmetricInvoluteChain) {
  gUndoKinds.clear();
  GearTooth t;
  ASSERT_TRUE(CreateGearTooth(Defaults(), &t));
  EXPECT_EQ(gUndoKinds, std::vector<int32_t>{10});
  const double r = 1.5, rb = r * std::cos(14.5 * kPi / 180), ro = 1.75, rr = 1.5 - 0.28925;
  ASSERT_NE(t.rightRadial.type, kGeoNone) << "the base circle lies outside the root circle";
  const std::vector<GeoRef> chain = Walk(t);
  // Right radial, right flank, tip, left flank, left radial, root arc.
  ASSERT_EQ(chain.size(), 6u);
  EXPECT_EQ(chain[0], t.rightRadial);
  EXPECT_EQ(chain[1], t.rightFlank);
  EXPECT_EQ(chain[2], t.tip);
  EXPECT_EQ(chain[3], t.leftFlank);
  EXPECT_EQ(chain[4], t.leftRadial);
  EXPECT_EQ(chain[5], t.rootArc);
  // The flank is the involute of the base circle: a point at radius rho lies at the polar angle
  // of the involute there plus the one turn of the whole flank.
  const Geom::Spline right = CurveOf(t.rightFlank), left = CurveOf(t.leftFlank);
  const TPt3d s = right.eval(0), e = right.eval(1);
  EXPECT_NEAR(std::hypot(s.x, s.y), rb, 1e-6);
  EXPECT_NEAR(std::hypot(e.x, e.y), ro, 1e-6);
  auto involuteAngle = [rb](double rho) {
    const double tt = std::sqrt(std::max(0.0, (rho / rb) * (rho / rb) - 1));
    return std::atan2(rb * (std::sin(tt) - tt * std::cos(tt)), rb * (std::cos(tt) + tt * std::sin(tt)));
  };
  // The pitch point of the right flank lies half the tooth's angular thickness right of +Y.
  const double thickness = kPi / 8, halfAngle = thickness / (2 * r);
  const double turn = (kPi / 2 - halfAngle) - involuteAngle(r);
  for (int i = 0; i <= 40; ++i) {
    const TPt3d p = right.eval(i / 40.0);
    const double rho = std::hypot(p.x, p.y);
    EXPECT_NEAR(std::atan2(p.y, p.x), turn + involuteAngle(rho), 2e-4) << "at radius " << rho;
    const TPt3d q = left.eval(i / 40.0);
    EXPECT_NEAR(q.x, -p.x, 1e-9);
    EXPECT_NEAR(q.y, p.y, 1e-9);
  }
  // The tooth's end points: the right root point on the root circle, the next one the same
  // turned by the angular pitch of 30 degrees.
  const TPt3d a = PointAt(t.chainStart), b = PointAt(t.chainEnd);
  EXPECT_NEAR(std::hypot(a.x, a.y), rr, 1e-9);
  EXPECT_NEAR(b.x, a.x * std::cos(kPi / 6) - a.y * std::sin(kPi / 6), 1e-9);
  EXPECT_NEAR(b.y, a.x * std::sin(kPi / 6) + a.y * std::cos(kPi / 6), 1e-9);
  EXPECT_GT(a.x, 0);
  EXPECT_NEAR(t.angularPitch, 30, 1e-12);
  EXPECT_EQ(t.copies, 11);
  // The rotate command's stored values: angle 30 about the origin, 11 copies.
  const std::vector<uint8_t> rotate = GetDlogRecord(34), dup = GetDlogRecord(31);
  EXPECT_NEAR(Real(rotate, 28), 30, 1e-12);
  EXPECT_NEAR(Real(rotate, 0), 0, 1e-12);
  EXPECT_NEAR(Real(rotate, 8), 0, 1e-12);
  EXPECT_NEAR(Real(dup, 0), 11, 1e-12);
  // Turned copies close the gear: copy k's end is copy k + 1's start, the twelfth back at 0.
  const double angleOfStart = std::atan2(a.y, a.x), angleOfEnd = std::atan2(b.y, b.x);
  EXPECT_NEAR(std::remainder(angleOfStart + 12 * (angleOfEnd - angleOfStart), 2 * kPi),
              std::remainder(angleOfStart, 2 * kPi), 1e-9);
  // The whole chain is the selection the rotate command copies.
  for (const GeoRef& g : chain) EXPECT_TRUE(GetGeoSelectList().Contains(g));
}

// The left flank and the next tooth's root point are made by the program's transforms of the
// selection: the transform step tells each entity's attributes how it moved, which shows that
// the mirror and the rotate ran on copies and left the right side where it was.
struct Moved {
  GeoRef ref;
  int32_t code;
  trMatrix m;
};
std::vector<Moved> gMoved;

TEST_F(GearDialog, LeftFlankIsMirroredAndNextRootPointTurnedByTheTransforms) {
  const TransformHooks saved = GetTransformHooks();
  TransformHooks h = saved;
  h.transformAttributes = [](const GeoRef& ref, int32_t code, const trMatrix& m) {
    gMoved.push_back({ref, code, m});
  };
  SetTransformHooks(h);
  gMoved.clear();
  GearTooth t;
  const bool made = CreateGearTooth(Defaults(), &t);
  SetTransformHooks(saved);
  ASSERT_TRUE(made);
  auto apply = [](const trMatrix& m, const TPt3d& p) {
    return TPt3d{m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                 m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                 m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
  };
  std::set<std::pair<int32_t, int32_t>> mirrored, turned;
  for (const Moved& mv : gMoved) {
    const TPt3d q = apply(mv.m, TPt3d{0.3, 0.7, 0.2});
    if (mv.code == 2) {
      mirrored.insert({mv.ref.type, mv.ref.slot});
      EXPECT_NEAR(q.x, -0.3, 1e-12);  // about the Y axis through the origin
      EXPECT_NEAR(q.y, 0.7, 1e-12);
      EXPECT_NEAR(q.z, 0.2, 1e-12);
    } else if (mv.code == 1) {
      turned.insert({mv.ref.type, mv.ref.slot});
      // 30 degrees counter-clockwise about the origin, by hand.
      EXPECT_NEAR(q.x, 0.3 * std::cos(kPi / 6) - 0.7 * std::sin(kPi / 6), 1e-12);
      EXPECT_NEAR(q.y, 0.3 * std::sin(kPi / 6) + 0.7 * std::cos(kPi / 6), 1e-12);
      EXPECT_NEAR(q.z, 0.2, 1e-12);
    } else {
      ADD_FAILURE() << "transform code " << mv.code;
    }
  }
  const GeoRef l1 = GetGeoConnect(t.leftFlank, 1), l2 = GetGeoConnect(t.leftFlank, 2);
  const std::set<std::pair<int32_t, int32_t>> leftSide = {
      {t.leftFlank.type, t.leftFlank.slot}, {l1.type, l1.slot}, {l2.type, l2.slot}};
  EXPECT_EQ(mirrored, leftSide);
  EXPECT_EQ(turned, (std::set<std::pair<int32_t, int32_t>>{{t.chainEnd.type, t.chainEnd.slot}}));
  // The right flank stayed the involute it was drawn as: its mirror image is the left flank.
  const Geom::Spline right = CurveOf(t.rightFlank), left = CurveOf(t.leftFlank);
  for (int i = 0; i <= 10; ++i) {
    const TPt3d p = right.eval(i / 10.0), q = left.eval(i / 10.0);
    EXPECT_NEAR(q.x, -p.x, 1e-9);
    EXPECT_NEAR(q.y, p.y, 1e-9);
  }
  EXPECT_GT(right.eval(0).x, 0);
}

TEST_F(GearDialog, OutsideDiameterModeMakesTheSameTooth) {
  GearTooth t0, t1;
  ASSERT_TRUE(CreateGearTooth(Defaults(), &t0));
  GearRecord m1 = Defaults();
  m1.mode = 1;
  m1.addendum = 3.5;                // outside diameter
  m1.dedendum = 3 - 2 * 0.28925;    // root diameter
  ASSERT_TRUE(CreateGearTooth(m1, &t1));
  const Geom::Spline a = CurveOf(t0.rightFlank), b = CurveOf(t1.rightFlank);
  for (int i = 0; i <= 10; ++i) {
    const TPt3d p = a.eval(i / 10.0), q = b.eval(i / 10.0);
    EXPECT_NEAR(p.x, q.x, 1e-9);
    EXPECT_NEAR(p.y, q.y, 1e-9);
  }
  const TPt3d s0 = PointAt(t0.chainStart), s1 = PointAt(t1.chainStart);
  EXPECT_NEAR(s0.x, s1.x, 1e-9);
  EXPECT_NEAR(s0.y, s1.y, 1e-9);
}

TEST_F(GearDialog, RootCircleOutsideTheBaseCircleStartsTheFlankOnIt) {
  GearRecord rec = Defaults();
  rec.dedendum = 0.02;  // root radius 1.48 > base radius 1.452
  GearTooth t;
  ASSERT_TRUE(CreateGearTooth(rec, &t));
  EXPECT_EQ(t.rightRadial.type, kGeoNone);
  EXPECT_EQ(t.leftRadial.type, kGeoNone);
  const std::vector<GeoRef> chain = Walk(t);
  ASSERT_EQ(chain.size(), 4u);  // right flank, tip, left flank, root arc
  const Geom::Spline right = CurveOf(t.rightFlank);
  const TPt3d s = right.eval(0);
  EXPECT_NEAR(std::hypot(s.x, s.y), 1.48, 1e-6);
  const TPt3d a = PointAt(t.chainStart);
  EXPECT_NEAR(a.x, s.x, 1e-9);
  EXPECT_NEAR(a.y, s.y, 1e-9);
}

TEST_F(GearDialog, TipAndRootRadiiKeepOneChain) {
  GearRecord rec = Defaults();
  rec.tipRadius = 0.02;
  rec.rootFillet = 0.05;
  GearTooth t;
  ASSERT_TRUE(CreateGearTooth(rec, &t));
  const std::vector<GeoRef> chain = Walk(t);
  // Two root fillets and two tip fillets join the six entities of the plain tooth.
  ASSERT_EQ(chain.size(), 10u);
  int rootArcs = 0, tipArcs = 0;
  for (const GeoRef& g : chain) {
    if (g.type != kGeoCircle || g == t.tip || g == t.rootArc) continue;
    trCircle c{};
    ASSERT_TRUE(GetCircleRecord(g.slot, false, c));
    const double fromOrigin = std::hypot(c.centre[0], c.centre[1]);
    if (std::fabs(c.radius - 0.05) < 1e-9) {
      // Touches the root circle from outside.
      EXPECT_NEAR(fromOrigin, 1.5 - 0.28925 + 0.05, 1e-9);
      ++rootArcs;
    } else {
      EXPECT_NEAR(c.radius, 0.02, 1e-9);
      // Touches the outside circle from inside.
      EXPECT_NEAR(fromOrigin, 1.75 - 0.02, 1e-9);
      ++tipArcs;
    }
  }
  EXPECT_EQ(rootArcs, 2);
  EXPECT_EQ(tipArcs, 2);
  // Chain order: root fillet, radial, flank, tip fillet, tip, and the same mirrored, root arc.
  EXPECT_EQ(chain[1], t.rightRadial);
  EXPECT_EQ(chain[2], t.rightFlank);
  EXPECT_EQ(chain[4], t.tip);
  EXPECT_EQ(chain[6], t.leftFlank);
  EXPECT_EQ(chain[9], t.rootArc);
  // The flank ends where the tip fillet touches it: inside the outside circle. The curve is read
  // within its parameter range, as it is drawn and chained.
  Geom::Spline right;
  GetCurveSpline(GetCurWG(), t.rightFlank.slot, right, GetCurCS(), true);
  const double r0 = std::hypot(right.eval(0).x, right.eval(0).y), r1 = std::hypot(right.eval(1).x, right.eval(1).y);
  EXPECT_LT(std::max(r0, r1), 1.75 - 1e-4);
  EXPECT_GT(std::max(r0, r1), 1.75 - 0.02);
}

TEST_F(GearDialog, BadPitchOrRootBeepOrAlertAndMakeNothing) {
  struct Case {
    const char* what;
    double pitch, radius, dedendum;
    bool beep;
  };
  const Case cases[] = {
      {"pitch 0", 0, 1.5, 0.28925, true},
      {"pitch radius 0", 4, 0, 0.28925, true},
      {"negative pitch", -4, 1.5, 0.28925, true},
      {"root below zero", 4, 1.5, 1.6, false},
  };
  const std::vector<uint8_t> rotateBefore = GetDlogRecord(34), dupBefore = GetDlogRecord(31);
  for (const Case& c : cases) {
    GearRecord rec = Defaults();
    rec.pitch = c.pitch;
    rec.pitchRadius = c.radius;
    rec.dedendum = c.dedendum;
    gUndoKinds.clear();
    OSKClearMessageBoxLog();
    const int32_t beeps = GetSysBeepCount();
    const int32_t points = GetWGRec(GetCurWG()) ? GetWGRec(GetCurWG())->pointCount : 0;
    EXPECT_FALSE(CreateGearTooth(rec, nullptr)) << c.what;
    EXPECT_EQ(GetSysBeepCount() > beeps, c.beep) << c.what;
    EXPECT_TRUE(gUndoKinds.empty()) << c.what;
    EXPECT_EQ(GetWGRec(GetCurWG()) ? GetWGRec(GetCurWG())->pointCount : 0, points) << c.what;
  }
  EXPECT_EQ(GetDlogRecord(34), rotateBefore);
  EXPECT_EQ(GetDlogRecord(31), dupBefore);
  // The palette's item 23 with a pitch of 0 beeps and changes nothing.
  ToggleGearDialog();
  TKSetItemText(kGearWindow, 26, "0");
  Hit(kGearWindow, 26);
  const double before = GetItemReal(kGearWindow, 12);
  const int32_t beeps = GetSysBeepCount();
  Hit(kGearWindow, 23);
  EXPECT_GT(GetSysBeepCount(), beeps);
  EXPECT_EQ(GetItemReal(kGearWindow, 12), before);
}

TEST_F(GearDialog, ValuesAreKeptInTheDefaultsRecord) {
  ToggleGearDialog();
  TKSetItemText(kGearWindow, 26, "6");
  Hit(kGearWindow, 26);
  TKSetItemText(kGearWindow, 18, "0.01");
  Hit(kGearWindow, 18);
  ToggleGearDialog();  // closes
  EXPECT_EQ(DialogObjectOf(kGearWindow), nullptr);
  ToggleGearDialog();
  auto* d = dynamic_cast<CGear*>(DialogObjectOf(kGearWindow));
  ASSERT_NE(d, nullptr);
  EXPECT_NEAR(d->Record().pitch, 6, 1e-12);
  EXPECT_NEAR(d->Record().tipRadius, 0.01, 1e-12);
  EXPECT_NEAR(GetItemReal(kGearWindow, 35), 18, 1e-9);
}

}  // namespace
#include "pathdata/constructions/corner_constructions.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_spline.h"
#include "geometry/coord_systems.h"

namespace {

// The corner fillet of the program at the sharp tip corners, where a flank (a curve) meets the
// tip arc. Checked against the involute's own geometry: the fillet touches the tip circle from
// inside (its centre ro - R from the axis, the touch point on the ray through it), and its touch
// point on the flank lies on a normal of the involute, which is a tangent of the base circle.
TEST_F(GearDialog, CornerFilletRoundsAFlankIntoTheTipArc) {
  const double rb = 1.5 * std::cos(14.5 * kPi / 180), ro = 1.75, R = 0.02;
  GearTooth t;
  ASSERT_TRUE(CreateGearTooth(Defaults(), &t));
  const size_t before = Walk(t).size();
  for (const int end : {1, 2}) {
    SCOPED_TRACE(end);
    const GeoRef corner = GetGeoConnect(t.tip, end);
    ASSERT_EQ(corner.type, kGeoPoint);
    ASSERT_TRUE(FilletCorner(corner, R, false));
    EXPECT_FALSE(IsValidGeo(corner));
    // The tip now ends at the fillet's point, whose other entity is the fillet arc.
    const GeoRef onTip = GetGeoConnect(t.tip, end);
    trPoint p2{};
    ASSERT_TRUE(GetPointRecord(onTip.slot, false, p2));
    const GeoRef fillet = p2.ref1 == t.tip ? p2.ref2 : p2.ref1;
    ASSERT_EQ(fillet.type, kGeoCircle);
    trCircle f{};
    ASSERT_TRUE(GetCircleRecord(fillet.slot, false, f));
    EXPECT_NEAR(f.radius, R, 1e-9);
    const double cx = f.centre[0], cy = f.centre[1];
    EXPECT_NEAR(std::hypot(cx, cy), ro - R, 1e-5);
    EXPECT_NEAR(std::hypot(p2.x, p2.y), ro, 1e-5);
    EXPECT_NEAR((p2.x * cy - p2.y * cx), 0, 1e-5) << "the tip touch point lies on the ray through the centre";
    // The flank's touch point: the fillet's other point.
    const GeoRef other = GetGeoConnect(fillet, 1) == onTip ? GetGeoConnect(fillet, 2) : GetGeoConnect(fillet, 1);
    trPoint p1{};
    ASSERT_TRUE(GetPointRecord(other.slot, false, p1));
    EXPECT_NEAR(std::hypot(p1.x - cx, p1.y - cy), R, 1e-5);
    EXPECT_LT(std::hypot(p1.x, p1.y), ro);
    // Tangent to the flank as drawn: over the whole untrimmed flank, sampled densely, the
    // nearest approach to the centre is R, reached at the touch point (a crossing would come
    // nearer). The flank interpolates the involute, so its normal there passes within the fit's
    // own error of the base circle.
    const GeoRef flank = end == 1 ? t.rightFlank : t.leftFlank;
    Geom::Spline whole;
    GetGeoAsSpline(flank, GetCurCS(), true, whole);
    ASSERT_TRUE(whole.valid());
    double nearest = 1e9;
    TPt3d at{};
    for (int i = 0; i <= 40000; ++i) {
      const TPt3d q = whole.eval(i / 40000.0);
      const double d = std::hypot(q.x - cx, q.y - cy);
      if (d < nearest) nearest = d, at = q;
    }
    EXPECT_NEAR(nearest, R, 1e-6);
    EXPECT_NEAR(std::hypot(at.x - p1.x, at.y - p1.y), 0, 1e-3);
    const double lx = cx - p1.x, ly = cy - p1.y;
    EXPECT_NEAR(std::fabs(p1.x * ly - p1.y * lx) / std::hypot(lx, ly), rb, 1e-3)
        << "the normal through the flank point is near a tangent of the base circle";
  }
  EXPECT_EQ(Walk(t).size(), before + 2) << "still one chain, with the two fillets in it";
}

}  // namespace
