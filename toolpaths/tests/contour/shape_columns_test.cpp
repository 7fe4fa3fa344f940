// Contour shapes written column by column when one operation per chain is asked for, and the
// toolpath cut into operations at its shape jumps.
#include <gtest/gtest.h>

#include "document/opcreate/creation_state.h"
#include "toolpaths/contour/shape_columns.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

using namespace solidtest;

namespace {

class ShapeColumns : public SolidContourTest {
 protected:
  static std::vector<CFeature> Seq(std::initializer_list<std::vector<CFeature>> parts) {
    std::vector<CFeature> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  static std::vector<CFeature> M(int32_t code) { return {Marker(code), Marker(EndJump)}; }
  static trOpInfo PerChain(bool on) {
    trOpInfo info = SolidInfo();
    info.set(OC::kOpPerChain, uint8_t(on ? 1 : 0));
    return info;
  }
  // (x of the first move, z) of every shape written, in order: the first motion after each
  // EndJump.
  static std::vector<std::pair<double, double>> ShapeOrder(const std::vector<CFeature>& path) {
    std::vector<std::pair<double, double>> out;
    bool fresh = false;
    for (const CFeature& f : path) {
      if (f.type == kFeatCTool && f.u.ctool.code == EndJump) fresh = true;
      else if (IsReaderMotion(f) && fresh) {
        out.push_back({f.start().x, f.start().z});
        fresh = false;
      }
    }
    return out;
  }
};

TEST_F(ShapeColumns, WithoutOneOperationPerChainThePathIsLeftAlone) {
  const std::vector<CFeature> path = Seq({M(NextLevJmpStart), SquareFeatures(0, 0, 2, 0), M(NextLevJmpStart),
                                          SquareFeatures(20, 0, 2, 0), M(NextShapeJmpStart)});
  const int16_t op = MakeOp(PerChain(false));
  WriteOpPath(op, path);
  OrderContourShapes(op);
  EXPECT_EQ(Tokens(OpPath(op)), Tokens(path));
}

TEST_F(ShapeColumns, LevelsOfOneShapeOnlyGainTheLeadingAndClosingPairs) {
  const std::vector<CFeature> path = Seq({M(NextLevJmpStart), SquareFeatures(0, 0, 2, 0), M(NextLevJmpStart),
                                          SquareFeatures(0, 0, 2, -1), M(NextShapeJmpStart)});
  const int16_t op = MakeOp(PerChain(true));
  WriteOpPath(op, path);
  OrderContourShapes(op);
  std::vector<int32_t> want = {NextShapeJmpStart, EndJump};
  const std::vector<int32_t> body = Tokens(path);
  want.insert(want.end(), body.begin(), body.end());
  EXPECT_EQ(Tokens(OpPath(op)), want);
}

TEST_F(ShapeColumns, TwoIslandsAtEveryLevelAreCutColumnByColumn) {
  // Three levels, each with island A at x 0 and island B at x 20, written level by level.
  std::vector<CFeature> path;
  for (double z : {0.0, -1.0, -2.0}) {
    const std::vector<CFeature> m = M(NextLevJmpStart);
    path.insert(path.end(), m.begin(), m.end());
    for (double x : {0.0, 20.0}) {
      const std::vector<CFeature> s = SquareFeatures(x, 0, 2, z);
      path.insert(path.end(), s.begin(), s.end());
      if (x == 0.0) path.insert(path.end(), m.begin(), m.end());
    }
  }
  const std::vector<CFeature> close = M(NextShapeJmpStart);
  path.insert(path.end(), close.begin(), close.end());
  const int16_t op = MakeOp(PerChain(true));
  WriteOpPath(op, path);
  OrderContourShapes(op);
  const std::vector<CFeature> out = OpPath(op);
  EXPECT_EQ(ShapeOrder(out), (std::vector<std::pair<double, double>>{
                                 {0, 0}, {0, -1}, {0, -2}, {20, 0}, {20, -1}, {20, -2}}));
  // Every node behind its own NextLevJmpStart / EndJump pair, inside the leading and closing
  // pairs.
  // A shape jump between the two columns, so that they can be cut as operations of their own.
  std::vector<int32_t> want = {NextShapeJmpStart, EndJump};
  for (int i = 0; i < 6; ++i) {
    if (i == 3) {
      want.push_back(NextShapeJmpStart);
      want.push_back(EndJump);
    }
    want.push_back(NextLevJmpStart);
    want.push_back(EndJump);
  }
  want.push_back(NextShapeJmpStart);
  want.push_back(EndJump);
  EXPECT_EQ(JumpCodes(out), want);
}

TEST_F(ShapeColumns, SplittingMakesOneNewOperationPerShapeJump) {
  struct C {
    const char* name;
    int jumps;
  };
  for (const C& c : {C{"no jump", 0}, C{"two jumps", 2}}) {
    SCOPED_TRACE(c.name);
    std::vector<CFeature> path = SquareFeatures(0, 0, 2, 0);
    for (int j = 1; j <= c.jumps; ++j) {
      path.push_back(Marker(NextShapeJmpStart));
      path.push_back(LineF({2.0 + 10 * (j - 1), 0, 0}, {10.0 * j, 0, 0}));  // the jump's own move
      path.push_back(Marker(EndJump));
      const std::vector<CFeature> s = SquareFeatures(10.0 * j, 0, 2, 0);
      path.insert(path.end(), s.begin(), s.end());
    }
    const int16_t op = MakeOp(SolidInfo());
    WriteOpPath(op, path);
    std::vector<int16_t> created;
    SplitOpAtShapeJumps(op, 1, created);
    ASSERT_EQ(created.size(), size_t(c.jumps));
    std::vector<int16_t> ops = {op};
    std::vector<int16_t> more;
    OpSlotsToOpList(created, more);
    ops.insert(ops.end(), more.begin(), more.end());
    for (size_t i = 0; i < ops.size(); ++i) {
      const std::vector<CFeature> piece = OpPath(ops[i]);
      ASSERT_EQ(piece.size(), 4u);
      EXPECT_NEAR(piece.front().start().x, 10.0 * double(i), 1e-9);
    }
  }
}

}  // namespace
