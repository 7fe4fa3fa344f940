// Cutter compensation through post programs: whether compensation is on for the working
// operation and on which side, the offset number and its forced and modal words, the shift at the
// operation's start, and the tool size those numbers use.
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "pathdata/steppers/stepper_events.h"
#include "post/engine/format_output.h"
#include "post/output/axis_output_info.h"
#include "post/tests/builtins/op_program_fixture.h"

namespace {

using namespace Korvanex::PostEngine;
using namespace op_program_test;

// An offset number in the format the offset label names.
std::string D(int32_t n) { return FormatIntByName(n, "D").str(); }

class CrcWords : public OpProgram {};

TEST_F(CrcWords, CompensationAndItsSideAreTheWorkingOperationsOwn) {
  struct Case {
    bool comp;
    uint8_t side;
    bool reversed;
    const char* on;     // boolean 29
    const char* left;   // 87
    const char* right;  // 462
    const char* none;   // 463
  };
  const Case cases[] = {
      {true, 0, false, "true", "true", "false", "false"},
      {true, 1, false, "true", "false", "true", "false"},
      {true, 0, true, "true", "false", "true", "false"},
      {true, 1, true, "true", "true", "false", "false"},
      // On the path, or switched off: no compensation and side 0.
      {true, 2, false, "false", "false", "false", "true"},
      {false, 0, false, "false", "false", "false", "true"},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    Contour(op, c.comp, c.side, 4);
    Posting(op, 0, op);
    PostCRCReverse = c.reversed;
    const std::string where = std::to_string(c.side) + (c.comp ? " on" : " off") + (c.reversed ? " reversed" : "");
    EXPECT_EQ(Answer(29), c.on) << where;
    EXPECT_EQ(Answer(87), c.left) << where;
    EXPECT_EQ(Answer(462), c.right) << where;
    EXPECT_EQ(Answer(463), c.none) << where;
    ++op;
  }
}

TEST_F(CrcWords, OnlyTheCurrentAndThePreviousOperationMayBeAsked) {
  Contour(1, true, 0, 4);
  Contour(2, false, 0, 4);
  Contour(3, true, 1, 4);
  // The loop stands on 2 after 1: the previous operation answers from its own setting.
  Posting(2, 1, 1);
  EXPECT_EQ(Direct(29), "true");
  EXPECT_EQ(Direct(87), "true");
  Posting(2, 1, 2);
  EXPECT_EQ(Direct(29), "false");
  Posting(2, 1, 3);
  const std::string error = "error: Trying to call CRC command other than current or previous op";
  EXPECT_EQ(Direct(29), error);
  EXPECT_EQ(Direct(87), error);
  EXPECT_EQ(Direct(462), error);
  // Side 0 asks no operation's compensation state, so it raises nothing.
  EXPECT_EQ(Direct(463), "false");
  // Inside a program the record loop makes the loop's operation the working one again.
  EXPECT_EQ(Answer(29), "false");
}

TEST_F(CrcWords, TheOffsetWordIsWrittenOnlyWithCompensationAndModallyOnlyWhenItChanges) {
  Contour(1, true, 0, 7);
  Contour(2, false, 0, 5);
  Contour(3, true, 1, 9);
  Posting(1, 0, 1);
  EXPECT_DOUBLE_EQ(NumberValue(5), 7.0);
  struct Case {
    int16_t op;
    std::vector<ProgCommand> program;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, {Cmd(347), Cmd(kEOL), Cmd(347), Cmd(kEOL)}, {D(7), D(7)}},
      {1, {Cmd(381), Cmd(kEOL), Cmd(381), Cmd(kEOL)}, {"D" + D(7)}},
      // Without compensation neither word is written.
      {2, {Cmd(347), Cmd(381), Cmd(kEOL)}, {}},
      {3, {Cmd(381), Cmd(kEOL)}, {"D" + D(9)}},
  };
  for (const Case& c : cases) {
    ResetCodeOutputState();
    Posting(c.op, 0, c.op);
    EXPECT_EQ(RunProgram(c.program), c.lines) << c.op << " " << c.program.front().command;
  }
}

TEST_F(CrcWords, InAFeatureLoopTheModalOffsetWordNeedsCompensationWrittenOnAndRepeatsOnRequest) {
  Contour(1, true, 0, 7);
  Posting(1, 0, 1);
  PostLoopKind = 6;
  struct Case {
    int32_t writtenSide;  // the compensation side last written
    bool repeat;          // commands 799 / 800
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, false, {}},
      {1, false, {"D" + D(7)}},
      {1, true, {"D" + D(7), "D" + D(7)}},
  };
  for (const Case& c : cases) {
    ResetCodeOutputState();
    CodeState().CrcSide = c.writtenSide;
    EXPECT_EQ(RunProgram({Cmd(c.repeat ? 799 : 800), Cmd(381), Cmd(kEOL), Cmd(381), Cmd(kEOL)}), c.lines)
        << c.writtenSide << " " << c.repeat;
  }
  PostLoopKind = 0;
}

TEST_F(CrcWords, TheStartOffsetIsTheFirstMovesNormalOnTheToolsSideAsLongAsItsRadius) {
  // The operation starts along +X: left of it is +Y.
  CFeature first;
  first.set_type(kFeatLine);
  first.set_start(TPt3d{0, 0, 0});
  first.set_end(TPt3d{2, 0, 0});
  AxisStateRecord rec;
  rec.feat.feature = first;
  rec.axisValues = {{"X", 0.0}};  // a filled state: it is read, not computed
  SetStepState(28, rec);
  struct Case {
    uint8_t side;
    double x, y;
  };
  int16_t op = 1;
  for (const Case& c : {Case{0, 0.0, 0.25}, Case{1, 0.0, -0.25}}) {
    Contour(op, true, c.side, 1);
    Posting(op, 0, op);
    ++op;
    EXPECT_NEAR(NumberValue(63), c.x, 1e-12) << int(c.side);
    EXPECT_NEAR(NumberValue(64), c.y, 1e-12) << int(c.side);
  }
  // The tool numbers: the mill tool's radius and twice it; no tool gives 0.
  EXPECT_DOUBLE_EQ(NumberValue(351), 0.25);
  EXPECT_DOUBLE_EQ(NumberValue(3), 0.5);
  PostOpRecords()[OpInstID{2, 1}]->postOp->tool = 0;
  EXPECT_DOUBLE_EQ(NumberValue(3), 0.0);
  EXPECT_EQ(Answer(396), "false");
}

// The probe point set and the words written by the side-point commands.
struct SidePointScript {
  std::vector<TPt3d> points;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> writes;  // slot, state, force
};
SidePointScript g_side;

CFeature Move(int32_t type, TPt3d a, TPt3d b, bool cutting) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  if (cutting) f.set_nibble(5, 12, false);
  return f;
}

// Commands 429 and 430: the point at the tool radius beside the first cutting move's start or the
// last one's end, on the compensation side; 417: the point 0.05 past the last one's end, written
// as the stepped move's end. Rapid moves do not count as cutting moves.
TEST_F(CrcWords, SidePointsStandBesideTheFirstAndLastCuttingMoves) {
  g_side = SidePointScript{};
  PostFlowHooks hooks;
  hooks.EnterStepState = [](int32_t) {
    static const auto x = std::make_shared<CPostAxisOutputInfo>(), y = std::make_shared<CPostAxisOutputInfo>();
    PostInterpolationSet().SetSlot(0, x);
    PostInterpolationSet().SetSlot(1, y);
  };
  hooks.GetCurStepStateID = [](int32_t which) { return which == 0 ? (InPointLoop ? 20 : 17) : 16; };
  hooks.SetProbeStepPoint = [](double x, double y, double z) { g_side.points.push_back(TPt3d{x, y, z}); };
  hooks.OutputInterpAxis = [](int32_t slot, int32_t state, int32_t force) {
    g_side.writes.emplace_back(slot, state, force);
  };
  SetPostFlowHooks(hooks);
  struct Case {
    int32_t id;
    uint8_t side;
    TPt3d point;
    int32_t state;
  };
  const Case cases[] = {
      {429, 0, {0, 0.25, 0}, 20},  {429, 1, {0, -0.25, 0}, 20}, {430, 0, {1.75, 3, 0}, 20},
      {430, 1, {2.25, 3, 0}, 20},  {417, 0, {2, 3.05, 0}, 20},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    g_side = SidePointScript{};
    Contour(op, true, c.side, 1);
    WriteOpPath(op, {Move(kFeatRapid, {-1, -1, 1}, {0, 0, 0}, false), Move(kFeatLine, {0, 0, 0}, {2, 0, 0}, true),
                    Move(kFeatLine, {2, 0, 0}, {2, 3, 0}, true), Move(kFeatRapid, {2, 3, 0}, {5, 5, 1}, false)});
    Posting(op, 0, op);
    ++op;
    EXPECT_TRUE(RunProgram({Cmd(c.id)}).empty());
    ASSERT_EQ(g_side.points.size(), 1u) << c.id;
    EXPECT_NEAR(g_side.points[0].x, c.point.x, 1e-9) << c.id << " " << int(c.side);
    EXPECT_NEAR(g_side.points[0].y, c.point.y, 1e-9) << c.id << " " << int(c.side);
    EXPECT_NEAR(g_side.points[0].z, c.point.z, 1e-9) << c.id << " " << int(c.side);
    using W = std::vector<std::tuple<int32_t, int32_t, int32_t>>;
    EXPECT_EQ(g_side.writes, (W{{0, c.state, 1}, {1, c.state, 1}})) << c.id;
    EXPECT_FALSE(InPointLoop);
  }
  // The point lies a tool radius off in the path's own units, whatever the output units.
  g_side = SidePointScript{};
  PostRun().unitFactor = 25.4;
  Posting(1, 0, 1);
  EXPECT_TRUE(RunProgram({Cmd(429)}).empty());
  ASSERT_EQ(g_side.points.size(), 1u);
  EXPECT_NEAR(g_side.points[0].y, 0.25, 1e-9);
  EXPECT_NEAR(NumberValue(3), 0.5 * 25.4, 1e-9);
  PostRun().unitFactor = 1.0;
  // Without a cutting move nothing is placed or written.
  g_side = SidePointScript{};
  Contour(op, true, 0, 1);
  WriteOpPath(op, {Move(kFeatRapid, {0, 0, 0}, {2, 0, 0}, false)});
  Posting(op, 0, op);
  for (int32_t id : {417, 429, 430}) EXPECT_TRUE(RunProgram({Cmd(id)}).empty()) << id;
  EXPECT_TRUE(g_side.points.empty());
  EXPECT_TRUE(g_side.writes.empty());
  SetPostFlowHooks(PostFlowHooks{});
  PostInterpolationSet().Reset();
}

}  // namespace
