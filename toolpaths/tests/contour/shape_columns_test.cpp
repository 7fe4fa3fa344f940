// Contour shapes written column by column when one operation per chain is asked for, and the
// toolpath cut into operations at its shape jumps.
#include <gtest/gtest.h>

#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_state.h"
#include "geometry/machine_def_seam.h"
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

// The process's tool refused from the n-th new operation on: on a lathe work piece a utility
// insert cannot cut a mill process, so NewOpFromProcess makes nothing. Every hook comes back when
// the guard ends.
class RefuseNewOpsAfter {
 public:
  explicit RefuseNewOpsAfter(int n) {
    allowed_ = n;
    asked_ = 0;
    MachineDefHooks m = machine_;
    m.isLatheWP = [](int32_t) { return true; };
    SetMachineDefHooks(m);
    StepperServices st = steps_;
    st.GetToolType = [](int32_t) { return int32_t(1); };
    SetStepperServices(st);
    OpServiceHooks o = ops_;
    o.getLTlType = [](int32_t) { return ++asked_ > allowed_ ? int32_t(16) : int32_t(0); };
    SetOpServiceHooks(o);
  }
  ~RefuseNewOpsAfter() {
    SetOpServiceHooks(ops_);
    SetStepperServices(steps_);
    SetMachineDefHooks(machine_);
  }
  RefuseNewOpsAfter(const RefuseNewOpsAfter&) = delete;
  RefuseNewOpsAfter& operator=(const RefuseNewOpsAfter&) = delete;

 private:
  static inline int allowed_ = 0, asked_ = 0;
  const MachineDefHooks machine_ = GetMachineDefHooks();
  const StepperServices steps_ = GetStepperServices();
  const OpServiceHooks ops_ = GetOpServiceHooks();
};

int CountOps() {
  int n = 0;
  for (int16_t o = 1; o <= 200; ++o) n += GetOpStatus(o) != 0;
  return n;
}

// A path of three squares at x 0, 10 and 20 split where new operations can be made only up to a
// point: the pieces copied so far stay, the rest of the path is dropped, and only the operations
// really made are listed.
TEST_F(ShapeColumns, WhenNoNewOperationCanBeMadeTheRestOfThePathIsDropped) {
  struct C {
    const char* name;
    int made;  // new operations that can still be made
  };
  for (const C& c : {C{"none", 0}, C{"one of two", 1}}) {
    SCOPED_TRACE(c.name);
    std::vector<CFeature> path = SquareFeatures(0, 0, 2, 0);
    for (int j = 1; j <= 2; ++j) {
      path.push_back(Marker(NextShapeJmpStart));
      path.push_back(LineF({2.0 + 10 * (j - 1), 0, 0}, {10.0 * j, 0, 0}));
      path.push_back(Marker(EndJump));
      const std::vector<CFeature> sq = SquareFeatures(10.0 * j, 0, 2, 0);
      path.insert(path.end(), sq.begin(), sq.end());
    }
    const int16_t op = MakeOp(SolidInfo());
    WriteOpPath(op, path);
    std::vector<int16_t> created;
    const int before = CountOps();
    {
      RefuseNewOpsAfter refuse(c.made);
      SplitOpAtShapeJumps(op, 1, created);
    }
    ASSERT_EQ(created.size(), size_t(c.made));
    std::vector<int16_t> ops = {op};
    std::vector<int16_t> more;
    OpSlotsToOpList(created, more);
    ops.insert(ops.end(), more.begin(), more.end());
    ASSERT_EQ(ops.size(), size_t(c.made + 1));
    for (size_t i = 0; i < ops.size(); ++i) {
      const std::vector<CFeature> piece = OpPath(ops[i]);
      ASSERT_EQ(piece.size(), 4u) << i;
      EXPECT_NEAR(piece.front().start().x, 10.0 * double(i), 1e-9);
    }
    // Nothing of the square at x 20 is left anywhere: no operation beyond those listed was made.
    EXPECT_EQ(CountOps(), before + c.made);
    for (int16_t o : ops)
      for (const CFeature& f : OpPath(o)) EXPECT_LT(f.start().x, 10.0 * double(c.made) + 2 + 1e-9);
  }
}

}  // namespace
