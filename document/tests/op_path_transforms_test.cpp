// Reversing, level-wise reversing and scaling an operation's stored toolpath.
#include "document/op_path_transforms.h"
#include "document/op_setters.h"
#include "document/op_utools.h"
#include "document/tests/undo/undo_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/tests/readers_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using readtest::Arc;
using readtest::Line;
using readtest::Move;
CFeature Rapid(TPt3d a, TPt3d b) { return Move(kFeatRapid, a, b); }
CFeature CT(int32_t code) { return readtest::Control(code); }

std::string Num(double v) {
  std::ostringstream s;
  // Negative zero and noise below 1e-9 print as a plain 0, and the rest is rounded to six
  // decimals, so that 19.99999999 reads as 20 and the paths can be compared as text.
  s << (std::fabs(v) < 1e-9 ? 0.0 : std::round(v * 1e6) / 1e6);
  return s.str();
}
std::string Pt(const TPt3d& p) { return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")"; }

// "CT16", "RAPID (1,0,10)-(1,0,0)", "LINE ...", "ARC r=... (..)-(..)".
std::string Text(const CFeature& f) {
  switch (f.type) {
    case kFeatCTool: return "CT" + std::to_string(f.u.ctool.code);
    case kFeatLine: return "LINE " + Pt(f.start()) + "-" + Pt(f.end());
    case kFeatRapid: return "RAPID " + Pt(f.start()) + "-" + Pt(f.end());
    case kFeatCircle:
      return "ARC r=" + Num(f.u.std_feat.feat_type.acircle.radius) + " " + Pt(f.start()) + "-" +
             Pt(f.end());
    default: return "TYPE" + std::to_string(f.type) + " " + Pt(f.start()) + "-" + Pt(f.end());
  }
}

std::vector<std::string> Texts(CPath& p) {
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(Text(f));
  return out;
}

// The hook and the tests share these globals; SetUp clears them so that counts do not carry over
// from one test to the next.
int gModuleCalls[8] = {};
int gLastHanded = 0;
int gShowing = 0;

// The tests store a short toolpath, transform it and compare the result as lines of text. The undo
// fixture underneath supplies the operation table and the undo steps, while the hook set here
// stands in for the utility module and records what it is asked.
class OpPathTransforms : public undotest::UndoOpsTest {
 protected:
  void SetUp() override {
    UndoOpsTest::SetUp();
    for (int& c : gModuleCalls) c = 0;
    gLastHanded = 0;
    gShowing = 0;
    OpPathTransformHooks hooks;
    hooks.utilityModule = [](int32_t code, int32_t value) {
      // The range check protects the array of eight counters; a code outside it is still answered
      // with 0.
      if (code >= 0 && code < 8) ++gModuleCalls[code];
      if (code == 0) gLastHanded = value;
      return code == 5 ? gShowing : 0;
    };
    SetOpPathTransformHooks(hooks);
  }
  void TearDown() override {
    SetOpPathTransformHooks({});
    UndoOpsTest::TearDown();
  }

  // A mill contour operation on the right of its path (side 1) with the toolpath given.
  void MakePathOp(int16_t op, const std::vector<CFeature>& path, int32_t kind = 1) {
    trOpInfo info = Info(0, kind);
    // The modification bits start empty, so a reversed, reordered or scaled bit found later was
    // set by the test.
    info.set(OpInfoMill::ModBitsField(info), uint8_t(0));
    info.set(OpInfoCommon::kToolSide, uint8_t(1));
    info.set(OpInfoCommon::kClearance1, 10.0);
    info.set(OpInfoCommon::kTolerance, 0.001);
    // The operation has to exist before its path is written, because the path is found through the
    // operation's data index.
    MakeOp(op, info, 1);
    WriteOpPath(op, path);
  }

  static std::vector<std::string> OpPath(int16_t op, int16_t kind = 0) {
    // The data index is looked up on each call, so the text follows the operation when a change or
    // an undo moves it to another slot.
    CPath p;
    if (!p.open_ex(kind, int16_t(OpSlotPathIndex(kind, GetOpDataIndex(op))), false, 0, 0))
      return {"<none>"};
    std::vector<std::string> t = Texts(p);
    p.close();
    return t;
  }
  // Reverses a loose path without storing it. The settings come from operation 1, which must
  // therefore exist; its reversed bit decides whether a start code is written.
  static std::vector<std::string> Reversed(const std::vector<CFeature>& source) {
    CPath src, dst;
    src.open(2, -1);
    dst.open(2, -1);
    for (const CFeature& f : source) src.append(f);
    ReversePathInto(1, src, dst, false);
    std::vector<std::string> t = Texts(dst);
    src.close();
    dst.close();
    return t;
  }
  static uint8_t Side(int16_t op) {
    trOpInfo info;
    GetOpInfo(&info, op);
    return info.get(OpInfoCommon::kToolSide);
  }
};

const TPt3d P(double x, double y, double z) { return TPt3d{x, y, z}; }

// The source is read from its end and each move is turned round. In the case of the paired codes,
// 32 comes out as 15 and 15 as 32, 16 as 34, 21 as 22 and 20 as 23, while 48 and 49 disappear and
// 7 stays as it is. The leading 16 is the new start code and has no counterpart in that source. In
// the first case the plunge at the start of the source would become a closing retract, and it is
// not written.
TEST_F(OpPathTransforms, ReversingRebuildsPlungesAndRetractsForTheNewDirection) {
  MakePathOp(1, {});
  struct Case {
    const char* what;
    std::vector<CFeature> source;
    std::vector<std::string> expected;
  } cases[] = {
      {"trailing vertical moves stay pending",
       {Rapid(P(0, 0, 10), P(0, 0, 0.1)), Line(P(0, 0, 0.1), P(0, 0, 0)),
        Line(P(0, 0, 0), P(5, 0, 0)), Rapid(P(5, 0, 0), P(5, 0, 10))},
       {"CT16", "RAPID (5,0,10)-(5,0,0)", "LINE (5,0,0)-(0,0,0)"}},
      {"a retract becomes a rapid descent and a plunge",
       {Line(P(0, 0, 0), P(5, 0, 0)), Line(P(5, 0, 0), P(5, 0, 0.1)),
        Rapid(P(5, 0, 0.1), P(5, 0, 10)), Rapid(P(5, 0, 10), P(9, 0, 10))},
       {"CT16", "RAPID (9,0,10)-(5,0,10)", "RAPID (5,0,10)-(5,0,0.1)", "LINE (5,0,0.1)-(5,0,0)",
        "CT49", "LINE (5,0,0)-(0,0,0)"}},
      {"a plunge becomes a retract mark and a rapid",
       {Rapid(P(0, 0, 10), P(2, 0, 10)), Line(P(2, 0, 10), P(2, 0, 0)),
        Line(P(2, 0, 0), P(6, 0, 0)), Line(P(6, 0, 0), P(6, 3, 0))},
       {"CT16", "LINE (6,3,0)-(6,0,0)", "LINE (6,0,0)-(2,0,0)", "CT48", "RAPID (2,0,0)-(2,0,10)",
        "RAPID (2,0,10)-(0,0,10)"}},
      {"paired codes exchanged, markers of the old direction dropped",
       {CT(15), CT(16), CT(20), CT(21), CT(48), CT(49), CT(7), Line(P(0, 0, 0), P(1, 0, 0)),
        CT(32)},
       {"CT16", "CT15", "LINE (1,0,0)-(0,0,0)", "CT7", "CT22", "CT23", "CT34", "CT32"}},
      {"a last code 16 needs no start code",
       {Line(P(0, 0, 0), P(1, 0, 0)), CT(16)}, {"CT34", "LINE (1,0,0)-(0,0,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Reversed(c.source), c.expected);
  }
}

// The same line without the bit would come out with code 16 in front, as the cases above show.
TEST_F(OpPathTransforms, AnOperationReversedEarlierGetsNoStartCode) {
  MakePathOp(1, {});
  SetOpInfoBit(1, OpInfoMill::kModReversed);
  EXPECT_EQ(Reversed({Line(P(0, 0, 0), P(1, 0, 0))}),
            (std::vector<std::string>{"LINE (1,0,0)-(0,0,0)"}));
}

TEST_F(OpPathTransforms, ReversingTwiceRestoresTheSideAndClearsTheBit) {
  const std::vector<CFeature> path = {Line(P(0, 0, 0), P(4, 0, 0)), Line(P(4, 0, 0), P(4, 4, 0))};
  MakePathOp(1, path);
  WriteOpPath(1, path);
  // Closes the setup as a state of its own, so that the undo below takes back the reversal and not
  // the making of the operation.
  CommitUndoStates();
  const std::vector<std::string> before = OpPath(1);
  const int16_t slot = GetOpDataIndex(1);

  EXPECT_TRUE(ReverseOpTileCommand(1));
  EXPECT_TRUE(TestOpInfoBit(1, OpInfoMill::kModReversed));
  EXPECT_EQ(Side(1), 0);
  EXPECT_NE(GetOpDataIndex(1), slot);  // the old slot stays for undo
  EXPECT_EQ(OpPath(1), (std::vector<std::string>{"CT16", "LINE (4,4,0)-(4,0,0)",
                                                 "LINE (4,0,0)-(0,0,0)"}));
  // Undo has to bring back three things together: the path, the reversed bit and the tool side.
  UndoLastStep();
  EXPECT_EQ(OpPath(1), before);
  EXPECT_FALSE(TestOpInfoBit(1, OpInfoMill::kModReversed));
  EXPECT_EQ(Side(1), 1);

  // Redo puts the first reversal back, so the next command meets an operation that is already
  // reversed.
  RedoNextStep();
  EXPECT_TRUE(ReverseOpTileCommand(1));
  EXPECT_FALSE(TestOpInfoBit(1, OpInfoMill::kModReversed));
  EXPECT_EQ(Side(1), 1);
  // Reversed while reversed: no new start code, the old one comes last as its pair, and the
  // lines run their first way again.
  EXPECT_EQ(OpPath(1), (std::vector<std::string>{"LINE (0,0,0)-(4,0,0)", "LINE (4,0,0)-(4,4,0)",
                                                 "CT34"}));
}

// The levels keep their order, z 0 before z -1, and only the direction within each one changes.
// The first level now ends at x 0 and the second begins at x 4, so the link between codes 25 and
// 24 is built anew: up at x 0, across at the old height of 10 and down at x 4. Each level gets its
// own code 16.
TEST_F(OpPathTransforms, LevelsAreReversedOneByOneAndLinkedAgain) {
  // Two levels (z 0 then z -1), each a line, joined by a link that changes level.
  MakePathOp(1, {Line(P(0, 0, 0), P(4, 0, 0)), CT(25), Rapid(P(4, 0, 0), P(4, 0, 10)),
                 Rapid(P(4, 0, 10), P(0, 0, 10)), Line(P(0, 0, 10), P(0, 0, -1)), CT(24),
                 Line(P(0, 0, -1), P(4, 0, -1))});
  CommitUndoStates();
  EXPECT_TRUE(ReverseOpByLevelTileCommand(1));
  EXPECT_TRUE(TestOpInfoBit(1, OpInfoMill::kModReordered));
  EXPECT_EQ(Side(1), 0);
  EXPECT_EQ(OpPath(1), (std::vector<std::string>{
                           "CT16", "LINE (4,0,0)-(0,0,0)",
                           "CT25", "RAPID (0,0,0)-(0,0,10)", "RAPID (0,0,10)-(4,0,10)",
                           "LINE (4,0,10)-(4,0,-1)", "CT24",
                           "CT16", "LINE (4,0,-1)-(0,0,-1)"}));
}

TEST_F(OpPathTransforms, ReversingDropsTheUtilityToolsAndScalingSelectedOpsRebuildsThem) {
  // Static, so that the lambdas can reach it without a capture; it is cleared because it would
  // outlive a repeated run of the test.
  static std::vector<std::string> calls;
  calls.clear();
  UToolServiceHooks hooks;
  hooks.resetOpUTools = [](int16_t op, bool keep) {
    calls.push_back("reset " + std::to_string(op) + (keep ? " keep" : " drop"));
  };
  hooks.checkOpUTools = [](int16_t op) { calls.push_back("check " + std::to_string(op)); };
  SetUToolServiceHooks(hooks);
  MakePathOp(1, {Line(P(0, 0, 0), P(1, 0, 0))});
  ReverseOpPath(1);
  // Flag value 2 selects the tile. ScaleSelectedOps goes by the selection, whereas ReverseOpPath
  // above is given its operation number.
  SetOpTileFlags(1, 2);
  ScaleSelectedOps(OpScaleRequest{1, 10, 0, 0, 0});
  SetUToolServiceHooks({});
  EXPECT_EQ(calls, (std::vector<std::string>{"reset 1 drop", "reset 1 keep", "check 1"}));
}

// Kind 0 is refused before anything is altered, which the unchanged side shows. Operation 2 was
// never made, so the plain reverse has nothing to work on.
TEST_F(OpPathTransforms, LevelWiseReverseIsOnlyForMillContoursAndPockets) {
  MakePathOp(1, {Line(P(0, 0, 0), P(4, 0, 0))}, 0);
  EXPECT_FALSE(ReverseOpByLevelTileCommand(1));
  EXPECT_EQ(Side(1), 1);
  EXPECT_FALSE(ReverseOpTileCommand(2));  // no such operation
}

// A negative percentage p gives 1 + p/100, so -10 becomes 0.9; a positive one gives 1 / (1 -
// p/100), so 10 becomes 1/0.9 and 50 becomes 2. At 100 the divisor would be zero, and values very
// close to it are refused as well: 99.99 still passes with 10000, 99.996 does not.
TEST_F(OpPathTransforms, ScaleFactorsFromPercentages) {
  struct Case {
    double percent;
    bool kept;
    double factor;
  } cases[] = {{-10, true, 0.9}, {10, true, 1 / 0.9}, {0, true, 1}, {100, false, 0},
               {99.996, false, 0}, {99.99, true, 10000}};
  for (const Case& c : cases) {
    double f = -1;
    EXPECT_EQ(ScaleFactorOf(c.percent, &f), c.kept) << c.percent;
    if (c.kept) EXPECT_NEAR(f, c.factor, 1e-6) << c.percent;
  }
}

// Outside a link all three axes double. Between code 25 and code 24 only X and Y do, so the rapid
// at z 1 stays at 1 while its end goes from (20,10) to (40,20). After code 24 heights scale again,
// and the line from 1 to -2 runs from 2 to -4.
TEST_F(OpPathTransforms, AUniformScaleKeepsArcsAndClearanceHeightsInLinks) {
  MakePathOp(1, {Rapid(P(10, 0, 5), P(10, 0, 0)), Arc(P(0, 0, 0), 10, 0, 90, 1),
                 CT(25), Rapid(P(0, 10, 0), P(0, 10, 1)), Rapid(P(0, 10, 1), P(20, 10, 1)),
                 CT(24), Line(P(20, 10, 1), P(20, 10, -2))});
  OpScaleRequest r;
  r.mode = 1;
  r.uniform = 50;  // factor 2
  SetOpTileFlags(1, 2);
  ScaleSelectedOps(r);
  EXPECT_TRUE(TestOpInfoBit(1, OpInfoMill::kModScaled));
  EXPECT_EQ(OpPath(1), (std::vector<std::string>{
                           "RAPID (20,0,10)-(20,0,0)", "ARC r=20 (20,0,0)-(0,20,0)", "CT25",
                           "RAPID (0,20,0)-(0,20,1)", "RAPID (0,20,1)-(40,20,1)",
                           "CT24", "LINE (40,20,2)-(40,20,-4)"}));
}

// Variant 0 gives the uniform mode 1 and variant 1 the per-axis mode 2. The first value is stored
// as the uniform percentage in both, though mode 2 scales by the three axis values.
TEST_F(OpPathTransforms, ThePlugInScaleBuildsItsRequestFromTheValues) {
  const double v[3] = {10, 20, 30};
  const OpScaleRequest one = ScaleRequestFromValues(0, v);
  EXPECT_EQ(one.mode, 1);
  EXPECT_EQ(one.uniform, 10);
  const OpScaleRequest axes = ScaleRequestFromValues(1, v);
  EXPECT_EQ(axes.mode, 2);
  EXPECT_EQ(axes.uniform, 10);
  EXPECT_EQ(axes.x, 10);
  EXPECT_EQ(axes.y, 20);
  EXPECT_EQ(axes.z, 30);

  MakePathOp(1, {Line(P(1, 0, 1), P(2, 0, 1))});
  SetOpTileFlags(1, 2);
  // The factors are 0.5, 0.5 and 1, so x runs from 0.5 to 1 and the height of 1 is kept.
  const double half[3] = {-50, -50, 0};
  EXPECT_EQ(qvi_DoOpScaleToolPath(1, half), 0);
  EXPECT_EQ(OpPath(1), (std::vector<std::string>{"LINE (0.5,0,1)-(1,0,1)"}));
  EXPECT_TRUE(TestOpInfoBit(1, OpInfoMill::kModScaled));
}

// A request is taken as a whole or not at all: with Y at 100 % the valid 10 % for X is not applied
// either. Modes 0 and 7 are ignored whatever percentages come with them.
TEST_F(OpPathTransforms, ScaleRequestsThatChangeNothing) {
  const std::vector<CFeature> path = {Line(P(1, 1, 1), P(2, 2, 2))};
  struct Case {
    const char* what;
    OpScaleRequest request;
  } cases[] = {{"mode 0", {0, 20, 0, 0, 0}},
               {"unknown mode", {7, 20, 20, 20, 20}},
               {"100 %", {1, 100, 0, 0, 0}},
               {"one axis at 100 %", {2, 0, 10, 100, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakePathOp(1, path);
    const int16_t slot = GetOpDataIndex(1);
    ScaleOpPath(1, c.request);
    EXPECT_EQ(GetOpDataIndex(1), slot);
    EXPECT_EQ(OpPath(1), (std::vector<std::string>{"LINE (1,1,1)-(2,2,2)"}));
  }
}

// A circle stays a circle only while X and Y share a factor; Z may differ, since this arc lies in
// the XY plane. With X 2 and Y 1 the quarter of radius 10 becomes part of an ellipse from (20,0)
// to (0,10), which is written as short lines.
TEST_F(OpPathTransforms, APerAxisScaleKeepsArcsInXYAndSegmentsTheRestWhenUneven) {
  MakePathOp(1, {Arc(P(0, 0, 0), 10, 0, 90, 1)});
  OpScaleRequest even{2, 0, 50, 50, 0};  // X and Y factor 2, Z 1
  ScaleOpPath(1, even);
  EXPECT_EQ(OpPath(1), (std::vector<std::string>{"ARC r=20 (20,0,0)-(0,20,0)"}));

  MakePathOp(2, {Arc(P(0, 0, 0), 10, 0, 90, 1)});
  OpScaleRequest uneven{2, 0, 50, 0, 0};  // X 2, Y 1: an ellipse of lines
  ScaleOpPath(2, uneven);
  const std::vector<std::string> t = OpPath(2);
  // Stops the test on a short result, because front() and back() below need a path that is not
  // empty.
  ASSERT_GT(t.size(), 4u);
  for (const std::string& s : t) EXPECT_EQ(s.rfind("LINE", 0), 0u) << s;
  // Only the outer ends are compared, so the test does not depend on how many segments the ellipse
  // is cut into.
  EXPECT_EQ(t.front().substr(0, 15), "LINE (20,0,0)-(");
  EXPECT_EQ(t.back().substr(t.back().size() - 9), "-(0,10,0)") << t.back();
}

TEST_F(OpPathTransforms, ReversingSelectedOpsHandsTheModuleTheFirstOne) {
  for (int16_t op = 1; op <= 3; ++op) MakePathOp(op, {Line(P(0, 0, 0), P(1, 0, 0))});
  CommitUndoStates();
  qvi_SetSilent(1);
  // The hook now answers code 5 with 1.
  gShowing = 1;
  SetOpTileFlags(2, 2);
  SetOpTileFlags(3, 2);
  ReverseSelectedOps(1);
  EXPECT_EQ(Side(1), 1);
  EXPECT_EQ(Side(2), 0);
  EXPECT_EQ(Side(3), 0);
  EXPECT_EQ(gLastHanded, 2);
  EXPECT_GE(gModuleCalls[2], 1);

  // Nothing reversed (variant 2 on drilling operations): nothing handed.
  for (int16_t op = 4; op <= 5; ++op) MakePathOp(op, {Line(P(0, 0, 0), P(1, 0, 0))}, 0);
  // Operations 2 and 3 are deselected, which leaves 4 as the only candidate for the second half.
  SetOpTileFlags(2, 0);
  SetOpTileFlags(3, 0);
  SetOpTileFlags(4, 2);
  gLastHanded = 0;
  // The first half has already counted a call with code 0, so the counter must start again for the
  // zero below to mean anything.
  gModuleCalls[0] = 0;
  ReverseSelectedOps(2);
  EXPECT_EQ(gModuleCalls[0], 0);
  qvi_SetSilent(0);
}

}  // namespace
