// Rapid move times: the slowest axis sets the time; machine-axis rapids correct for the tool
// point's travel round a turning head; displacements in a work piece's own axes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "toolpaths/lathetime/rapid_time.h"

namespace {

using MachTree::NodeID;
using MachTree::NodePtr;

constexpr double kPi = 3.14159265358979323846;

CFeature Rapid(TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(kFeatRapid);
  f.set_start(s);
  f.set_end(e);
  return f;
}

// A RAPID XYZABC with its rotary values and end mask.
CFeature AxesRapid(TPt3d s, TPt3d e, TPt3d r0, TPt3d r1, int32_t mask) {
  CFeature f;
  f.set_type(kFeatRapidABC);
  f.set_start(s);
  f.set_end(e);
  f.new_custom(kXYZABCBlockSize);
  const double v[6] = {r0.x, r0.y, r0.z, r1.x, r1.y, r1.z};
  for (int i = 0; i < 6; ++i) lecodec::PutF64(f.custom() + 8 * i, v[i]);
  lecodec::PutI32(f.custom() + 48, mask);
  lecodec::PutI32(f.custom() + 52, mask);
  return f;
}

RapidRates Rates(std::vector<double> r) {
  RapidRates out;
  for (size_t i = 0; i < r.size() && i < 6; ++i) out.rate[i] = r[i];
  return out;
}

TEST(RapidTime, TheSlowestAxisSetsTheTime) {
  struct Case {
    const char* name;
    TPt3d d;
    std::vector<double> rates;
    double want;
  } cases[] = {
      {"along X", {3, 0, 0}, {100, 0, 50}, 0.03},
      {"backwards along X", {-3, 0, 0}, {100, 0, 50}, 0.03},
      {"Z is slower", {3, 0, 4}, {100, 10, 50}, 0.08},
      {"a Y move with no Y rate adds nothing", {1, 7, 0}, {100, 0, 50}, 0.01},
      {"negative rates skip their axis", {0, 2, 1}, {100, -5, 50}, 0.02},
      {"all rates 0", {3, 4, 5}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CFeature f = Rapid({1, 1, 1}, TPt3d{1, 1, 1} + c.d);
    EXPECT_NEAR(RapidMoveTime(f, 0, Rates(c.rates), nullptr), c.want, 1e-15);
    EXPECT_NEAR(RapidLinearTime(f, 0, Rates(c.rates)), c.want, 1e-15);
  }
  EXPECT_FALSE(AnyLinearRate(Rates({0, -1, 0, 10, 10, 10})));
  EXPECT_TRUE(AnyLinearRate(Rates({0, 0, 1e-9})));
}

// A B head on Z carrying tool 5 ten below it; a C table under the part.
struct HeadMachine {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  std::shared_ptr<MachTree::LinearAxisNode> z = Axis<MachTree::LinearAxisNode>(root, "Z", 0, {0, 0, 1}, 2, 400);
  NodePtr tg = Datum(z, {NodeID::TurretGroup, 1, 0}, {0, 0, 0});
  std::shared_ptr<MachTree::RotaryAxisNode> b = Axis<MachTree::RotaryAxisNode>(tg, "B", 1, {0, 1, 0}, 1, 3600);
  NodePtr tool = Datum(b, {NodeID::Tool, 5, 0}, {0, 0, -10});
  std::shared_ptr<MachTree::LinearAxisNode> x = Axis<MachTree::LinearAxisNode>(root, "X", 2, {1, 0, 0}, 0, 500);
  std::shared_ptr<MachTree::RotaryAxisNode> c = Axis<MachTree::RotaryAxisNode>(x, "C", 3, {0, 0, 1}, 2, 7200);
  NodePtr part = Datum(c, {NodeID::Part, 1, 0}, {0, 0, 0});
  InterpNodes ctx;

  HeadMachine() {
    ctx.tool = tool;
    ctx.workpiece = part;
    BuildFlowInterpSet(tool, part, nullptr, ctx.set);
  }
  template <class T>
  static std::shared_ptr<T> Axis(const NodePtr& parent, const char* name, int32_t def, const TPt3d& dir, int32_t k,
                                 double rapid) {
    auto n = std::make_shared<T>(name, "", NodeID{NodeID::Axis, def, 0});
    n->direction = dir;
    n->axis = k;
    n->max_feed = rapid;
    MachTree::AddChild(parent, n);
    return n;
  }
  static NodePtr Datum(const NodePtr& parent, const NodeID& id, const TPt3d& move) {
    trMatrix m;
    TranslationMatrix(m, move);
    auto n = std::make_shared<MachTree::DatumNode>("D", "", id, m);
    MachTree::AddChild(parent, n);
    return n;
  }
};

class RapidAxes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetStepperServices();
    StepperServices s;
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    SetStepperServices(s);
  }
  void TearDown() override { SetStepperServices(saved_); }
  StepperServices saved_;
};

TEST_F(RapidAxes, TurningTheHeadCarriesTheToolPointOnlyBeyondTheAngleTolerance) {
  HeadMachine m;
  const RapidRates linearOnly = Rates({1, 1, 1});
  struct Case {
    double turn;  // degrees of B
    double want;  // minutes
  } cases[] = {
      {0, 0},
      {1e-5, 0},                                       // within 2.6e-7 radian: no correction
      {1e-4, 10 * std::sin(1e-4 * kPi / 180)},         // the tool point swings with the head
      {90, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    const CFeature f = AxesRapid({2, 0, 3}, {2, 0, 3}, {0, 0, 0}, {0, c.turn, 0}, 0);
    EXPECT_NEAR(RapidMoveTime(f, 0, linearOnly, &m.ctx), c.want, 1e-3 * c.want + 1e-15);
    EXPECT_EQ(m.b->state(), 0);  // the head is put back
  }
  // Without a machine nothing is corrected.
  EXPECT_EQ(RapidAxesTime(AxesRapid({2, 0, 3}, {2, 0, 3}, {0, 0, 0}, {0, 90, 0}, 0), linearOnly, nullptr), 0);
}

TEST_F(RapidAxes, RotaryAxesAddTheirOwnTimeAndMaskedAxesNone) {
  HeadMachine m;
  const RapidRates rates = Rates({100, 100, 50, 0, 360, 720});
  // The rotary axes do not move: the linear axes alone, uncorrected.
  EXPECT_NEAR(RapidAxesTime(AxesRapid({0, 0, 0}, {10, 0, 20}, {0, 30, 0}, {0, 30, 0}, 0), rates, &m.ctx), 0.4, 1e-12);
  // B turns 720 degrees at 360 a minute without a wrap; C 10 degrees.
  EXPECT_NEAR(RapidAxesTime(AxesRapid({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, 0), rates, &m.ctx), 10.0 / 720,
              1e-12);
  EXPECT_NEAR(RapidAxesTime(AxesRapid({0, 0, 0}, {0, 0, 0}, {0, -360, 0}, {0, 360, 0}, 0), rates, &m.ctx), 2.0,
              1e-9);
  // Masked axes (Z, bit 2; the second rotary, bit 4) take no time.
  EXPECT_NEAR(RapidAxesTime(AxesRapid({0, 0, 0}, {10, 0, 20}, {0, 0, 0}, {0, 0, 0}, 4), rates, nullptr), 0.1, 1e-12);
  EXPECT_NEAR(RapidAxesTime(AxesRapid({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 720, 0}, 16), Rates({0, 0, 0, 0, 360, 0}),
                            nullptr),
              0, 1e-12);
}

TEST_F(RapidAxes, RatesComeFromTheFlowsInterpolationSet) {
  HeadMachine m;
  RapidRates r = Rates({9, 9, 9, 9, 9, 9});
  FillRapidRates(m.ctx.set, r);
  // X and Z linear, B and C rotary; no Y axis and no A axis.
  EXPECT_EQ(r.rate[0], 500);
  EXPECT_EQ(r.rate[1], 0);
  EXPECT_EQ(r.rate[2], 400);
  EXPECT_EQ(r.rate[3], 0);
  EXPECT_EQ(r.rate[4], 3600);
  EXPECT_EQ(r.rate[5], 7200);
  FillRapidRates(InterpSet{}, r);
  for (double v : r.rate) EXPECT_EQ(v, 0);
}

// Two work pieces placed at different turns about Z.
std::vector<trMatrix> gPlace, gPlaceInv;
bool WpIn(int32_t wp) { return wp >= 1 && wp <= 2; }
const trMatrix* Place(int32_t wp) { return WpIn(wp) ? &gPlace[size_t(wp - 1)] : nullptr; }
const trMatrix* PlaceInv(int32_t wp) { return WpIn(wp) ? &gPlaceInv[size_t(wp - 1)] : nullptr; }

TEST(RapidTimeCS, AMoveInAnotherWorkPieceIsMeasuredAlongItsOwnBaseAxes) {
  gPlace.assign(2, trMatrix{});
  gPlaceInv.assign(2, trMatrix{});
  for (int w = 0; w < 2; ++w) {
    RotationMatrix(gPlace[size_t(w)], {0, 0, 1}, std::sin((30 + 60 * w) * kPi / 180), std::cos((30 + 60 * w) * kPi / 180));
    gPlaceInv[size_t(w)] = gPlace[size_t(w)];
    InvertMatrix(gPlaceInv[size_t(w)]);
  }
  const MachineDefHooks saved = GetMachineDefHooks();
  MachineDefHooks h;
  h.wpCount = [] { return 2; };
  h.wpExists = WpIn;
  h.placementMatrix = Place;
  h.placementInvMatrix = PlaceInv;
  h.frameMatrix = Place;
  h.frameInvMatrix = PlaceInv;
  SetMachineDefHooks(h);
  ClearCSMatrixCache();
  MarkMachineCSsStale();
  EnsureMachineCSs();

  const RapidRates rates = Rates({100, 10, 50});
  // A system of work piece 2 turned a quarter about Z: its X runs along the work piece's Y.
  trMatrix quarter;
  RotationMatrix(quarter, {0, 0, 1}, 1, 0);
  const int16_t cs = AddTempCS(quarter, 2);
  ASSERT_LT(cs, 0);
  EXPECT_EQ(GetCSWorkpiece(cs), 2);
  EXPECT_NEAR(RapidLinearTime(Rapid({0, 0, 0}, {2, 0, 0}), cs, rates), 0.2, 1e-12);
  // Work piece 2's own XY system: no turn at all, whatever the placements.
  EXPECT_NEAR(RapidLinearTime(Rapid({0, 0, 0}, {2, 0, 0}), WPStdCS(2, kStdXY), rates), 0.02, 1e-12);
  // Its XZ system: the path's Y is the work piece's Z.
  EXPECT_NEAR(RapidLinearTime(Rapid({0, 0, 0}, {0, 1, 0}), WPStdCS(2, kStdXZ), rates), 0.02, 1e-12);

  RemoveTempCS(cs);
  SetMachineDefHooks(saved);
  ClearCSMatrixCache();
  MarkMachineCSsStale();
}

}  // namespace
