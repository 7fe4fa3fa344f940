/*
 * Checks the smallest pieces a lathe finish pass is written with: the buffer that writes moves and
 * can record them as cut, the tables behind the ID/OD code, the finish clearance, the boundary
 * test on a feature and the order of the exit leads. The ID/OD helpers and the clearance work from
 * shared settings, so a test sets those before it calls them. Path tests write through a buffer
 * inside an inner block and read the path only after it. By then the buffer has been destroyed and
 * can hold no move back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/plane_geom.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

using lathetest::L;
using finishtest::Codes;

class FinishBufferTest : public finishtest::FinishTest {};

TEST_F(FinishBufferTest, RecordingBufferWritesWhatThePlainBufferWritesAndRecordsIt) {
  const std::vector<CFeature> moves = {L({0, 0, 0}, {1, 0, 0}), L({1, 0, 0}, {2, 0, 0}),
                                       L({2, 0, 0}, {2, 1, 0})};
  CPath plain, recorded;
  ASSERT_TRUE(plain.open(2, -1));
  ASSERT_TRUE(recorded.open(2, -1));
  {
    CFinPathBuffer b(&plain, false);
    for (const CFeature& f : moves) b.add(f);
  }
  EXPECT_TRUE(drawn_.empty());
  EXPECT_FALSE(LatheStock().cut_path.is_open());

  BeginStockCut();
  {
    CFinPathBuffer b(&recorded, true);
    for (const CFeature& f : moves) b.add(f);
    // A feature of type nothing is passed straight to the recorder while the stock cut is open, so
    // the counts compared below would give it away if it were kept.
    CFeature nothing;
    nothing.set_type(kFeatNothing);
    RecordFinishFeature(nothing);  // never recorded nor drawn
  }
  ASSERT_EQ(plain.count(), recorded.count());
  ASSERT_EQ(plain.count(), 2);  // the two collinear moves merge
  CFeature a, b;
  for (int32_t i = 0; i < plain.count(); ++i) {
    ASSERT_TRUE(plain.get(i, a));
    ASSERT_TRUE(recorded.get(i, b));
    EXPECT_EQ(int32_t(a.type), int32_t(b.type));
    EXPECT_TRUE(SamePoint3d(a.end(), b.end()));
  }
  // What reached the stock and the window is what was written, colour 1.
  ASSERT_TRUE(LatheStock().cut_path.is_open());
  EXPECT_EQ(LatheStock().cut_path.count(), recorded.count());
  ASSERT_EQ(drawn_.size(), size_t(recorded.count()));
  for (const auto& d : drawn_) EXPECT_EQ(d.colour, 1);
  EXPECT_TRUE(SamePoint3d(drawn_.back().f.end(), TPt3d{2, 1, 0}));
  EndStockCut(false, true);
}

TEST_F(FinishBufferTest, IdOdCodeTable) {
  struct Case {
    int32_t q;
    int32_t axis;
    double side;
    bool cross, sideFlag;
  };
  // Axis 0 is x and 1 is y, and side is the sign of the approach direction along that axis. Code
  // 3, for example, is approached from +x and code 1 from -y.
  const Case cases[] = {{0, 1, 1, true, true},   {1, 1, -1, true, false}, {2, 1, -1, false, false},
                        {3, 0, 1, false, true},  {4, 0, -1, true, false}, {7, 1, -1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(IdOdAxis(c.q), c.axis);
    EXPECT_EQ(IdOdSide(c.q), c.side);
    // IdOdFlags takes no code and neither do the offset calls below, so the shared code must be
    // set before any of them.
    LatheFinish().idod = c.q;
    bool cross, side;
    IdOdFlags(cross, side);
    EXPECT_EQ(cross, c.cross);
    EXPECT_EQ(side, c.sideFlag);
    // Code 7 is checked for its axis, side and flags only.
    if (c.q <= 4) {
      // On the ID/OD axis a positive distance goes towards the approach side.
      TPt3d p{10, 20, 0};
      // For code 1 this moves y from 20 to 18, since the side is -1; for code 3 it moves x from 10
      // to 12.
      const double v = OffsetAlongIdOdAxis(1, p, 2.0, true);
      const double before = c.axis == 0 ? 10 : 20;
      EXPECT_DOUBLE_EQ(v, before + 2.0 * c.side);
      EXPECT_DOUBLE_EQ(AxisCoord(p, c.axis), v);
      // The cross axis is the other one; without write back the point stays.
      TPt3d r{10, 20, 0};
      // The cross flag alone picks the sign here: code 1 has it set and gives x 11, code 3 has it
      // clear and gives y 19.
      const double w = OffsetAlongIdOdAxis(0, r, 1.0, false);
      EXPECT_DOUBLE_EQ(w, (c.axis == 0 ? 20 : 10) + (c.cross ? 1.0 : -1.0));
      EXPECT_TRUE(SamePoint3d(r, TPt3d{10, 20, 0}));
      SetIdOdAxisCoord(0, r, -5);
      EXPECT_DOUBLE_EQ(AxisCoord(r, 1 - c.axis), -5);
      // The box edge on the approach side.
      CBox3d box{{4, 6, 0}, {-1, -2, 0}};
      const double edge = c.side > 0 ? AxisCoord(box.max, c.axis) : AxisCoord(box.min, c.axis);
      EXPECT_DOUBLE_EQ(BoxIdOdLimit(c.q, box), edge);
      SetBoxIdOdLimit(c.q, 99, box);
      EXPECT_DOUBLE_EQ(BoxIdOdLimit(c.q, box), 99);
    }
  }
}

TEST_F(FinishBufferTest, FinishClearanceFollowsThePartUnits) {
  SetPartUnits(true);
  // Each unit has its own round value rather than a conversion of the other: 0.008 times 25.4
  // would be 0.2032.
  EXPECT_DOUBLE_EQ(FinishClearance(), 0.008);
  SetPartUnits(false);
  EXPECT_DOUBLE_EQ(FinishClearance(), 0.2);
}

TEST_F(FinishBufferTest, BoundaryFeaturesByMoveClass) {
  struct Case {
    int nibble;
    bool boundary;
  };
  // Class 9 carries the bits of both 1 and 8, while 2 and 4 show that a nonzero class is not
  // enough.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{8, true}, Case{9, true},
                       Case{4, false}}) {
    CFeature f = L({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(f.set_nibble(0, c.nibble, false));
    EXPECT_EQ(IsFinishBoundaryFeature(f), c.boundary) << c.nibble;
  }
  CFeature ctl;
  MakeCToolFeature(StrokeStartCT, TPt3d{0, 0, 0}, ctl);
  EXPECT_FALSE(IsFinishBoundaryFeature(ctl));
}

TEST_F(FinishBufferTest, ExitLeadOrder) {
  // All three leads are straight moves, the arc included, so each reads as -kFeatLine below and it
  // is the place of CRCOffCT that tells the cases apart. They run in different directions, so none
  // can merge with the next as a collinear move.
  const CFeature arc = L({0, 0, 0}, {1, 1, 0});
  const CFeature line = L({1, 1, 0}, {1, 3, 0});
  const CFeature ext = L({1, 3, 0}, {5, 3, 0});
  struct Case {
    bool arc, line, ext;
    std::vector<int32_t> want;  // CTOOL code, or -type for a move
  };
  // Compensation goes off just before the last lead present: after arc and line when there is an
  // extension, but before the line when the line is alone. With no leads the code is still
  // written.
  const Case cases[] = {
      {false, false, false, {CRCOffCT}},
      {true, true, true, {-kFeatLine, -kFeatLine, CRCOffCT, -kFeatLine}},
      {false, true, false, {CRCOffCT, -kFeatLine}},
      {true, false, true, {-kFeatLine, CRCOffCT, -kFeatLine}},
      {false, true, true, {-kFeatLine, CRCOffCT, -kFeatLine}},
  };
  for (const Case& c : cases) {
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    {
      PathBuffer b(&out, PathBufParams(1, 1, 1, xAccuracy, 1e-5));
      WriteExitLeads(b, c.arc ? &arc : nullptr, c.line ? &line : nullptr, c.ext ? &ext : nullptr);
    }
    EXPECT_EQ(Codes(out), c.want);
  }
}

}  // namespace
