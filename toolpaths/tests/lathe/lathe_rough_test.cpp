/*
 * Runs lathe roughing on a small stepped shaft and checks the moves it writes, either as text from
 * Describe or by measuring them against the finished part. Some tests go through CalcLatheRough as
 * a whole; others drive single stages, such as choosing the work frame, flushing buffered moves to
 * the outputs and the pinch-turn adjustment. Tests steer the roughing by changing fields of the
 * fixture's record info_ before a run. The pinch-turn switch, the clearance settings and the
 * machining defaults live outside the fixture, so whatever a test changes there has to be put
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/lathe_clearance_settings.h"
#include "document/op_queries.h"
#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/lathe/pinch_turn.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {
using roughtest::AddBoundary;
using roughtest::Describe;
using V = std::vector<std::string>;

// Adds path helpers to the roughing fixture and switches pinch turning off after each test, so a
// test that ends early cannot leave it on for the next one.
class LatheRoughTest : public roughtest::RoughTest {
 protected:
  void TearDown() override {
    qvi_SetLRoughPinchTurnPlugin(0);
    RoughTest::TearDown();
  }
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. Paths come back
  // open, and the test closes them with Close.
  std::vector<CPath> Outputs(size_t n) {
    std::vector<CPath> out(n);
    for (CPath& p : out) EXPECT_TRUE(p.open(2, -1));
    return out;
  }
  static void Close(std::vector<CPath>& out) {
    for (CPath& p : out) p.close();
  }
};

CFeature Mv(int32_t type, TPt3d a, TPt3d b) {
  CFeature f = readtest::Move(type, a, b);
  f.init_attributes();
  return f;
}

// The stepped shaft in part coordinates of an outside roughing: the material between the
// profile (0.8 up to x -1, 0.5 after it) and the bar (radius 1, x -3 to 0).
void SteppedShaft(CPathRgn& r) {
  // The boundary starts at (-3, 0.8) and closes there. The flag is false on the three profile
  // edges and true on the three edges that run along the bar and its ends.
  AddBoundary(r, {-3, 0.8, 0}, {{{-1, 0.8, 0}, false}, {{-1, 0.5, 0}, false}, {{0, 0.5, 0}, false},
                                {{0, 1, 0}, true}, {{-3, 1, 0}, true}, {{-3, 0.8, 0}, true}});
}

// True when p lies in the finished part under the stepped shaft's profile, deeper than t.
bool InShaft(const TPt3d& p, double t) {
  // One box for each diameter, shrunk by t so that points on the profile itself do not count. With
  // t = 1e-6, (-2, 0.7) is inside and (-2, 0.8) is not.
  if (p.x > -3 + t && p.x < -1 - t && p.y < 0.8 - t) return true;
  return p.x > -1 + t && p.x < -t && p.y < 0.5 - t;
}

// Every motion element, sampled, stays out of the part.
void ExpectNoGouge(CPath& path, bool (*inPart)(const TPt3d&, double)) {
  // Looks at the points of the path itself, not at the area the insert's nose sweeps around them.
  // Tool controls and other elements without motion are skipped.
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsPathMotionType(f.type)) continue;
    // 21 points per element, both ends included.
    for (int k = 0; k <= 20; ++k) {
      const TPt3d p = f.point_at(k / 20.0);
      EXPECT_FALSE(inPart(p, 1e-6)) << "element " << i << " at " << p.x << "," << p.y;
    }
  }
}

// Strokes open and close in turn, and the path ends outside one.
void ExpectBalancedStrokes(CPath& path) {
  // The flag is set to what each control says even after a failure, so one missing control is not
  // reported again at every later stroke.
  bool open = false;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || f.type != kFeatCTool) continue;
    const int32_t code = f.u.ctool.code;
    if (code == StrokeStartCT) {
      EXPECT_FALSE(open) << i;
      open = true;
    } else if (code == StrokeEndCT) {
      EXPECT_TRUE(open) << i;
      open = false;
    }
  }
  EXPECT_FALSE(open);
}

// The horizontal feeds longer than 0.01: (y, direction of x) in path order.
std::vector<std::pair<double, int>> LevelCuts(CPath& path) {
  std::vector<std::pair<double, int>> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || f.type != kFeatLine) continue;
    const TPt3d a = f.start(), b = f.end();
    // Leaves out slanted lines and short links between levels; rapids and arcs are already gone by
    // the type test.
    if (std::fabs(a.y - b.y) > 1e-9 || std::fabs(a.x - b.x) < 0.01) continue;
    out.emplace_back(a.y, b.x > a.x ? 1 : -1);
  }
  return out;
}

TEST_F(LatheRoughTest, TheFrameFollowsTheIdOdCodeOrThePlungeAngle) {
  struct Case {
    int32_t kind;
    int32_t idod;
    double plunge;
    bool ok;
    double angle;
    bool offAxis;
  };
  // Kinds 0 and 3 take the angle from the ID/OD code and refuse 5 and -1. Kinds 1 and 7 expect 270
  // minus the plunge angle: 314.6 gives -44.6 and 180 gives 90. Kind 2 is accepted at angle 0 even
  // with code 9. The off-axis flag changes between 314.6 and 314.4.
  const Case cases[] = {
      {0, 0, 0, true, 0, false},      {0, 1, 0, true, 180, false},   {0, 2, 0, true, 180, false},
      {0, 3, 0, true, 90, false},     {0, 4, 0, true, -90, false},   {3, 3, 0, true, 90, false},
      {0, 5, 0, false, 0, false},     {3, -1, 0, false, 0, false},   {1, 0, 270, true, 0, false},
      {1, 0, 314.6, true, -44.6, false}, {1, 0, 314.4, true, -44.4, true},
      {7, 0, 180, true, 90, false},   {2, 9, 0, true, 0, false},
  };
  for (const Case& c : cases) {
    info_.set(OpInfoField<int32_t>{483}, c.kind);
    info_.set(OpInfoField<int32_t>{113}, c.idod);
    info_.set(OpInfoField<double>{774}, c.plunge);
    RoughRun run;
    EXPECT_EQ(SetRoughFrame(run, info_), c.ok) << c.kind << " " << c.idod << " " << c.plunge;
    // For a refused code just the return value is checked, since there is no expected frame to
    // compare.
    if (!c.ok) continue;
    // The turned unit X vector is (cos a, sin a), so checking both parts settles the sign of the
    // angle too: 90 and -90 differ in y.
    TPt3d x{1, 0, 0};
    TransformPos(x, run.frame);
    const double a = c.angle * 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(x.x, std::cos(a), 1e-12) << c.kind << " " << c.idod << " " << c.plunge;
    EXPECT_NEAR(x.y, std::sin(a), 1e-12) << c.kind << " " << c.idod << " " << c.plunge;
    EXPECT_EQ(run.off_axis, c.offAxis) << c.plunge;
  }
}

TEST_F(LatheRoughTest, EmptyRegionsAndAnUnknownIdOdCodeWriteNothing) {
  CPathRgn shaft(1, 0), empty(1, 0);
  SteppedShaft(shaft);
  std::vector<CPath> out = Outputs(1);
  // Each region is left empty in turn. All the runs write to the same output, so one check after
  // the pair covers both.
  CalcLatheRough(empty, shaft, int16_t(tool_), 0, &info_, out);
  CalcLatheRough(shaft, empty, int16_t(tool_), 0, &info_, out);
  EXPECT_TRUE(out[0].has_no_moves(true));
  info_.set(OpInfoField<int32_t>{113}, 6);
  CalcLatheRough(shaft, shaft, int16_t(tool_), 0, &info_, out);
  EXPECT_TRUE(out[0].has_no_moves(true));
  // The same record with a known code roughs the shaft.
  info_.set(OpInfoField<int32_t>{113}, 0);
  // Guards the checks above: it shows that the shaft and record do produce moves once the code is
  // valid.
  CalcLatheRough(shaft, shaft, int16_t(tool_), 0, &info_, out);
  EXPECT_FALSE(out[0].has_no_moves(false));
  Close(out);
}

TEST_F(LatheRoughTest, AStepIsRoughedLevelByLevelWithoutTouchingThePart) {
  CPathRgn shaft(1, 0);
  SteppedShaft(shaft);
  const double t2 = 2 * UnitTolerance();
  struct Case {
    int32_t mode;
    int32_t side;
    std::vector<double> ys;  // the heights of the horizontal feeds, from the top
  };
  // Towards +X the levels that meet the step's top are moved down by two tolerances and the
  // step's top and the floor are followed along the profile; towards -X the levels meet the step's
  // top and the floor as they are.
  const std::vector<double> plus = {0.9, 0.8, 0.8 - t2, 0.7 - t2, 0.6 - t2, 0.5};
  const std::vector<double> minus = {0.9, 0.8, 0.7, 0.6, 0.5};
  // Mode 0 cuts in one direction, mode 2 alternates, and side 1 reverses the feed towards -X.
  for (const Case& c : {Case{0, 0, plus}, Case{2, 0, plus}, Case{0, 1, minus}}) {
    info_.set(OpInfoField<int32_t>{439}, c.mode);
    std::vector<CPath> out = Outputs(1);
    CalcLatheRough(shaft, shaft, int16_t(tool_), c.side, &info_, out);
    ExpectNoGouge(out[0], &InShaft);
    ExpectBalancedStrokes(out[0]);
    const auto cuts = LevelCuts(out[0]);
    const std::vector<double>& ys = c.ys;
    std::vector<double> got;
    for (const auto& cut : cuts) {
      // Several feeds can share a height, so each is kept once. A new height may lie at most 0.001
      // above the one found before it, which leaves room for a small rise such as from 0.8 - t2
      // back to 0.8 while still demanding that the cuts work downwards.
      bool seen = false;
      for (double y : got) seen = seen || std::fabs(y - cut.first) < 1e-9;
      if (!seen) {
        if (!got.empty()) EXPECT_LT(cut.first, got.back() + 0.001) << c.mode << " " << c.side;
        got.push_back(cut.first);
      }
    }
    // Following the profile can bring a height slightly out of turn, so the list is sorted from
    // the top to match ys.
    std::sort(got.begin(), got.end(), std::greater<double>());
    ASSERT_EQ(got.size(), ys.size()) << c.mode << " " << c.side;
    for (size_t k = 0; k < ys.size(); ++k) EXPECT_NEAR(got[k], ys[k], 1e-9) << k;
    const int forward = c.side == 0 ? 1 : -1;
    EXPECT_EQ(cuts.front().second, forward) << c.mode;
    if (c.mode == 2) {
      // Alternation: the second level runs back.
      EXPECT_EQ(cuts[1].second, -forward);
    } else {
      for (const auto& cut : cuts) EXPECT_EQ(cut.second, forward) << cut.first;
    }
    Close(out);
  }
}

TEST_F(LatheRoughTest, AnInsideRecordRoughsTheRotatedShaftTheSameWay) {
  // The ID/OD code 1 turns the work frame by 180 degrees: the shaft turned by 180 degrees is
  // roughed by the same moves, turned back.
  CPathRgn shaft(1, 0);
  SteppedShaft(shaft);
  // The reference run comes first because the record is changed to code 1 further down.
  std::vector<CPath> outside = Outputs(1);
  CalcLatheRough(shaft, shaft, int16_t(tool_), 0, &info_, outside);

  // Sine 0 and cosine -1 make a half turn. It is its own inverse, so the same matrix turns the
  // region here and the finished moves back below.
  trMatrix half;
  RotationMatrix(half, 0.0, -1.0);
  CPathRgn turned = shaft.transformed_copy(half);
  info_.set(OpInfoField<int32_t>{113}, 1);
  std::vector<CPath> inside = Outputs(1);
  CalcLatheRough(turned, turned, int16_t(tool_), 0, &info_, inside);
  CPath back;
  ASSERT_TRUE(back.open(2, -1));
  inside[0].copy_transformed_to(back, half);
  EXPECT_EQ(Describe(back), Describe(outside[0]));
  back.close();
  Close(outside);
  Close(inside);
}

TEST_F(LatheRoughTest, OffAxisRapidsAreWrittenAsFeedsAtRapidSpeed) {
  info_.set(OpInfoField<int32_t>{483}, 1);
  info_.set(OpInfoField<double>{774}, 270.0);
  RoughRun run;
  run.info = &info_;
  std::vector<CPath> out = Outputs(1);
  run.outputs = &out;
  MakeRoughOutputs(run, 1);
  for (bool off : {false, true}) {
    // With a plunge angle of 270 the frame is unrotated, so coordinates come out as they went in.
    // SetRoughFrame also sets off_axis, which is why the loop overrides the flag after this call
    // and not before.
    ASSERT_TRUE(SetRoughFrame(run, info_));
    run.off_axis = off;
    CRoughBuf& buf = run.outs[0]->buffer;
    buf.add(Mv(kFeatLine, {0, 0, 0}, {1, 0, 0}));
    buf.add(Mv(kFeatRapid, {1, 0, 0}, {1, 1, 0}));
    buf.add(Mv(kFeatRapid, {1, 1, 0}, {2, 1, 0}));
    buf.add(Mv(kFeatLine, {2, 1, 0}, {2, 0, 0}));
    buf.add(Mv(kFeatRapid, {2, 0, 0}, {2, 2, 0}));
    out[0].clear();
    FlushRoughOutputs(run, false, nullptr);
    const V plain = {"L 0,0>1,0", "R 1,0>1,1", "R 1,1>2,1", "L 2,1>2,0", "R 2,0>2,2"};
    // The feed goes up to 1e+06 before a run of rapids and back to 1 after it. The two rapids in a
    // row share one such pair, and the rapid that ends the path still gets its closing F1.
    const V converted = {"L 0,0>1,0", "F1e+06",    "L 1,0>1,1", "L 1,1>2,1", "F1",
                         "L 2,1>2,0", "F1e+06",    "L 2,0>2,2", "F1"};
    EXPECT_EQ(Describe(out[0]), off ? converted : plain);
    // The buffer starts empty again.
    EXPECT_EQ(run.outs[0]->buffer.owned_path().count(), 0);
  }
  // Drops the run's buffers while the paths they were made for are still open.
  run.outs.clear();
  Close(out);
}

TEST_F(LatheRoughTest, EachOutputReceivesTheMovesOfItsOwnBuffer) {
  RoughRun run;
  run.info = &info_;
  std::vector<CPath> out = Outputs(2);
  run.outputs = &out;
  MakeRoughOutputs(run, 2);
  // No record sets the frame in this test, so it is made the identity and the moves keep their
  // coordinates.
  GetIdentityMatrix(run.frame);
  run.outs[0]->buffer.add(Mv(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  run.outs[1]->buffer.add(Mv(kFeatLine, {0, 1, 0}, {1, 1, 0}));
  FlushRoughOutputs(run, false, nullptr);
  EXPECT_EQ(Describe(out[0]), (V{"L 0,0>1,0"}));
  EXPECT_EQ(Describe(out[1]), (V{"L 0,1>1,1"}));
  // A second flush joins the new moves to what each output holds.
  run.outs[1]->buffer.keep_leading_rapids = true;
  // This rapid is the first move in its buffer, hence the flag set just before it.
  run.outs[1]->buffer.add(Mv(kFeatRapid, {1, 1, 0}, {1, 2, 0}));
  FlushRoughOutputs(run, false, nullptr);
  // Nothing was added to the first buffer since the last flush, so its output must neither grow
  // nor repeat its move.
  EXPECT_EQ(Describe(out[0]), (V{"L 0,0>1,0"}));
  EXPECT_EQ(Describe(out[1]), (V{"L 0,1>1,1", "R 1,1>1,2"}));
  run.outs.clear();
  Close(out);
}

TEST_F(LatheRoughTest, PinchTurnFeedsOutBeforeTheLastStroke) {
  CPathRgn clearance(1, 0);
  lathetest::AddRect(clearance, -3, 0, 0, 1);
  // Writes three elements per stroke: start, one feed, end. Stroke k lies at y = 0.8 - 0.2k, so
  // two strokes run at 0.8 and 0.6. Clearing first lets the same path serve each round.
  auto build = [](CPath& p, int strokes) {
    p.clear();
    for (int k = 0; k < strokes; ++k) {
      const double y = 0.8 - 0.2 * k;
      p.append(readtest::Control(StrokeStartCT));
      p.append(Mv(kFeatLine, {-0.5, y, 0}, {-2.5, y, 0}));
      p.append(readtest::Control(StrokeEndCT));
    }
  };
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  // Switched off, or with one stroke: nothing changes.
  for (int on : {0, 1}) {
    qvi_SetLRoughPinchTurnPlugin(on);
    // Each round has one reason to leave the path alone: two strokes with the switch off, then a
    // single stroke with it on.
    build(path, on ? 1 : 2);
    const V before = Describe(path);
    PinchTurnAdjust(path, tool_, false, info_, clearance);
    EXPECT_EQ(Describe(path), before) << on;
  }
  qvi_SetLRoughPinchTurnPlugin(1);
  build(path, 2);
  PinchTurnAdjust(path, tool_, false, info_, clearance);
  const V got = Describe(path);
  // The feed-out comes right after the first stroke's end, the last stroke follows unchanged.
  ASSERT_GE(got.size(), 9u);
  // Elements 0 to 2 are the first stroke. Then come the fast feed, at least one move and the
  // return to F1, and the last stroke fills the final three places: 3 + 3 + 3 gives the minimum of
  // 9. The move at index 4 is not compared.
  EXPECT_EQ(got[2], "E");
  EXPECT_EQ(got[3], "F1e+06");
  EXPECT_EQ(got[5], "F1");
  EXPECT_EQ(V(got.end() - 3, got.end()), (V{"S", "L -0.5,0.6>-2.5,0.6", "E"}));
  path.close();
}

TEST_F(LatheRoughTest, ARoughingRunClearsThePinchTurnSwitch) {
  CPathRgn shaft(1, 0), empty(1, 0);
  SteppedShaft(shaft);
  std::vector<CPath> out = Outputs(1);
  qvi_SetLRoughPinchTurnPlugin(1);
  CalcLatheRough(shaft, shaft, int16_t(tool_), 0, &info_, out);
  // The switch lasts for one run, so whoever wants pinch turning has to set it again before the
  // next.
  EXPECT_FALSE(LRoughPinchTurnOn());
  Close(out);
}

// A named function because the defaults query is installed as a function pointer; passing null
// removes it.
PartMachiningDefaults AutoClearanceOn() {
  PartMachiningDefaults d;
  d.autoClearanceOption = true;
  return d;
}

TEST_F(LatheRoughTest, WithAutomaticClearancesTheLastPassFeedsOutOfTheClearanceRegion) {
  CPathRgn shaft(1, 0), bar(1, 0);
  SteppedShaft(shaft);
  lathetest::AddRect(bar, -3, 0, 0, 1);
  SetLatheStockToolRgn(0, 2, false, bar);
  const LatheClearanceSettings saved = GetLatheClearanceSettings();
  SetLatheClearanceSettings({true, 0.05});
  info_.set(OpInfoField<uint8_t>{436}, uint8_t(1));
  // The round without automatic clearances comes first and shows that the path does not end in F1
  // by itself.
  for (bool on : {false, true}) {
    SetPartMachiningDefaultsQuery(on ? &AutoClearanceOn : nullptr);
    std::vector<CPath> out = Outputs(1);
    CalcLatheRough(shaft, shaft, 0, 0, &info_, out);
    const V d = Describe(out[0]);
    ASSERT_GE(d.size(), 3u);
    if (on) {
      // From the last point, inside the bar, out through its boundary grown by 0.05.
      EXPECT_EQ(d[d.size() - 3], "F1e+06");
      EXPECT_EQ(d.back(), "F1");
      CFeature f;
      // The last element is the change back to F1, so the feed-out move is the one before it.
      ASSERT_TRUE(out[0].get(out[0].count() - 2, f));
      const TPt3d e = f.end();
      // The bar spans x -3 to 0 and y 0 to 1. Grown by 0.05, its limits are x -3.05 and 0.05 and y
      // 1.05, and passing one of them is enough.
      EXPECT_TRUE(e.x > 0.05 - 1e-9 || e.y > 1.05 - 1e-9 || e.x < -3.05 + 1e-9)
          << e.x << "," << e.y;
    } else {
      EXPECT_NE(d.back(), "F1");
    }
    Close(out);
  }
  SetPartMachiningDefaultsQuery(nullptr);
  SetLatheClearanceSettings(saved);
}

}  // namespace
