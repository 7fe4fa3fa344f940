// Operations made from stacked slice shapes by a creator run through the creation run.
#include "creation_fixture.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/shapeorder/slice_ops.h"
#include "pathdata/tests/shapeorder/shape_order_support.h"

namespace {

using namespace opcreatetest;

// The creator is registered as a plain function, so it reaches the fixture's nodes through this
// pointer. SetUp points it at nodes_ before any run, and TearDown clears it.
ContourSliceNodes* gNodes = nullptr;
bool gByGroup = false;

// Both ways of splitting fill the same slot list, which is turned into operation numbers once,
// after the last process. Processes whose status is not 2 are passed over.
void SliceCreator(std::vector<int16_t>& newOps) {
  std::vector<int16_t> slots;
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    if (gByGroup) gNodes->SplitContourOpsByGroup(p, slots);
    else gNodes->SplitContourOpsByNode(p, slots);
  }
  OpSlotsToOpList(slots, newOps);
}

class SliceOps : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    // xAccuracy is global, so the old value is kept here and put back by TearDown; otherwise later
    // tests would run with this one.
    saved_accuracy_ = xAccuracy;
    xAccuracy = 0.001;
    gPollAbort = 0;
    InstallOpAccessHooks();
    for (int16_t c = 0; c <= 12; ++c) SetOpCreator(c, SliceCreator);
    gNodes = &nodes_;
    // Levels lie at z 0, -1 and -2. Holding each region by pointer keeps its address fixed while
    // the vector grows, which matters because a ShapeID stores that address.
    for (int k = 0; k < 3; ++k) levels_.push_back(std::make_unique<CPathRgn>(1, -double(k)));
  }
  void TearDown() override {
    gNodes = nullptr;
    levels_.clear();
    gPollAbort = 1;
    xAccuracy = saved_accuracy_;
    SetOpAccessHooks(OpAccessHooks{});
    CreationTest::TearDown();
  }
  // A closed square shape on level k; its id.
  ShapeID AddSquare(int k, double x, double y, double s) {
    CPathRgn& r = *levels_[size_t(k)];
    r.ensure_path();
    r.begin_shape(true, true);
    for (const CFeature& f : ordertest::Square(x, y, s, -double(k))) r.add(f);
    r.end_shape();
    // The shape just ended is the last one in its region, so its index is the count less one.
    return ShapeID{&r, r.shape_count() - 1};
  }
  int32_t AddNode(ShapeID id) {
    // Callers get an index, which stays good when later nodes are appended.
    nodes_.nodes.push_back(SliceNode{0, id, {}, {}, {}, {}});
    return int32_t(nodes_.nodes.size() - 1);
  }
  // Each link is stored at both ends. Setting only one would leave the lower node unaware of what
  // hangs over it.
  void Link(int32_t upper, int32_t lower) {
    nodes_.nodes[size_t(upper)].below.insert(lower);
    nodes_.nodes[size_t(lower)].above.insert(upper);
  }
  // The new operations' shapes by centre x, in operation order.
  std::vector<std::vector<double>> RunAndRead(bool by_group) {
    // The mode has to be set before the run, because SliceCreator reads it while the operations
    // are being made.
    gByGroup = by_group;
    MakeProcess(1);
    CreateOpsForProcessGroup();
    std::vector<std::vector<double>> out;
    for (int16_t op : ExistingOps()) {
      CPath p;
      EXPECT_TRUE(p.open(0, GetOpDataIndex(op)));
      const ordertest::WrittenPath w = ordertest::ReadWritten(p);
      CFeature first;
      p.get(0, first);
      EXPECT_EQ(int32_t(first.type), int32_t(kFeatCTool));
      EXPECT_EQ(int32_t(first.u.ctool.code), EndEntryCT);
      const size_t n = w.codes.size();
      EXPECT_GE(n, 2u);
      // EXPECT_GE does not stop the test, so this check keeps end() - 2 from reaching before the
      // start of a short list.
      if (n >= 2) {
        EXPECT_EQ(std::vector<int32_t>(w.codes.end() - 2, w.codes.end()),
                  (std::vector<int32_t>{RetractJmpStart, EndJump}));
      }
      EXPECT_TRUE(w.pairs_ok);
      std::vector<double> xs;
      // Rounding to hundredths lets the centres be compared exactly with values such as 2.5.
      for (const auto& s : w.shapes) xs.push_back(std::round(s.centre().x * 100) / 100);
      out.push_back(xs);
      p.close();
    }
    return out;
  }

  ContourSliceNodes nodes_;
  std::vector<std::unique_ptr<CPathRgn>> levels_;
  double saved_accuracy_ = 0.001;
};

TEST_F(SliceOps, ByNodeGivesOneOperationPerNodeWithItsInnerShapes) {
  const int32_t a = AddNode(AddSquare(0, 0, 0, 10));
  const ShapeID hole = AddSquare(0, 2, 2, 2);
  nodes_.nodes[size_t(a)].inner.push_back(SliceNode{0, hole, {}, {}, {}, {}});
  nodes_.nodes[size_t(a)].inner_used = {0, 5};  // 5 is past the inner list: ignored
  AddNode(AddSquare(0, 20, 0, 4));
  // A square's centre is its corner plus half its side: 0 + 5 = 5, the hole 2 + 1 = 3, and the
  // separate node 20 + 2 = 22. The hole follows its outer shape within one operation.
  EXPECT_EQ(RunAndRead(false), (std::vector<std::vector<double>>{{5, 3}, {22}}));
  EXPECT_TRUE(nodes_.nodes[0].inner[0].visited);
}

TEST_F(SliceOps, ByGroupAStackIsOneOperation) {
  const int32_t a = AddNode(AddSquare(0, 0, 0, 4));
  const int32_t b = AddNode(AddSquare(1, 0.5, 0.5, 4));
  const int32_t c = AddNode(AddSquare(2, 1, 1, 4));
  Link(a, b);
  Link(b, c);
  EXPECT_EQ(RunAndRead(true), (std::vector<std::vector<double>>{{2, 2.5, 3}}));
}

// A and B both over C: A's group is cut before C, which also hangs under B, not taken yet.
TEST_F(SliceOps, ByGroupCutsBeforeANodeHungUnderAnotherNode) {
  const int32_t a = AddNode(AddSquare(0, 0, 0, 4));
  const int32_t b = AddNode(AddSquare(0, 20, 0, 4));
  const int32_t c = AddNode(AddSquare(1, 1, 1, 4));
  Link(a, c);
  Link(b, c);
  // C, centred at 3, becomes an operation of its own and comes before B at 22.
  EXPECT_EQ(RunAndRead(true), (std::vector<std::vector<double>>{{2}, {3}, {22}}));
}

TEST_F(SliceOps, LeadingOpenShapesAreWrittenAsTheyAreAndTheClosedOnesAligned) {
  CPathRgn& top = *levels_[0];
  top.ensure_path();
  top.begin_shape(false, true);
  for (const CFeature& f : ordertest::OpenPass(30, 0, 0)) top.add(f);
  top.end_shape();
  // Index 0 holds because the open pass is added to level 0 before any square; the square of the
  // next node becomes shape 1 there.
  const int32_t open = AddNode(ShapeID{&top, 0});
  const int32_t a = AddNode(AddSquare(0, 0, 0, 4));
  const int32_t b = AddNode(AddSquare(1, 0.5, 0.5, 3));
  Link(open, a);
  Link(a, b);
  gByGroup = true;
  MakeProcess(1);
  CreateOpsForProcessGroup();
  const std::vector<int16_t> ops = ExistingOps();
  ASSERT_EQ(ops.size(), 1u);
  CPath p;
  ASSERT_TRUE(p.open(0, GetOpDataIndex(ops[0])));
  const ordertest::WrittenPath w = ordertest::ReadWritten(p);
  p.close();
  ASSERT_EQ(w.shapes.size(), 3u);
  EXPECT_EQ(w.shapes[0].code, NextShapeJmpStart);
  readtest::ExpectPt(w.shapes[0].elements.front().start(), {30, 0, 0});
  EXPECT_EQ(w.shapes[1].code, NextShapeJmpStart);
  EXPECT_EQ(w.shapes[2].code, NextLevJmpStart);
  // The lower square spans 0.5 to 3.5 inside the upper one's 0 to 4, so their sides are 0.5 apart.
  // An end at (4, 2) would need a start at (3.5, 2), while going corner to corner would give about
  // 0.71.
  const TPt3d end = w.shapes[1].elements.back().end();
  const TPt3d start = w.shapes[2].elements.front().start();
  EXPECT_NEAR(std::hypot(end.x - start.x, end.y - start.y), 0.5, 1e-6);
}

}  // namespace
