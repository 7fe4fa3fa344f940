// Depth levels of surface passes: the level count and step, the three level strategies over a
// small pass path with entry markers (15, 16) and a link region (35, 36), how a LINE starting on
// the level is classed, and the lowering of the retract height per level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/pass_levels.h"
#include "toolpaths/solidsupport/pass_links.h"

namespace {

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<double> kDriveAllowance{445};
constexpr OpInfoField<double> kDepthStep{3244};

CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

struct Seg {
  TPt3d a, b;
};

class PassLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    saved_ = GetRetractSettings();
    SetGapTolerance(0.01);  // gap tolerance 0.0001
    SetShowPasses(0);
    SetRetractMode(1);
    SetClearanceZ(50);
    SetRetractHeights(20, 0);
    info_ = trOpInfo{};
    info_.setMachineType(0);
    info_.setKind(4);
    info_.set(kTopZ, 10.0);
    info_.set(kFloorZ, 0.0);
    info_.set(kDepthStep, 5.0);
    info_.set(kRetractLevel, 20.0);
    ASSERT_TRUE(passes_.open(2, -1));
    ASSERT_TRUE(out_.open(2, -1));
  }
  void TearDown() override {
    SetRetractSettings(saved_);
    passes_.close();
    out_.close();
  }
  // Two passes along X at y 0 and y 2 over a V from z 10 down to 0 and back, the first after an
  // entry move (15, LINE, 16), a link region (35, LINE, 36) between them.
  void VPasses() {
    AppendCToolMarker(passes_, StartEntryCT);
    passes_.append(Line({0, 0, 20}, {0, 0, 10}));
    AppendCToolMarker(passes_, EndEntryCT);
    passes_.append(Line({0, 0, 10}, {4, 0, 0}));
    passes_.append(Line({4, 0, 0}, {8, 0, 10}));
    AppendCToolMarker(passes_, ConnectStartCT);
    passes_.append(Line({8, 0, 10}, {8, 2, 10}));
    AppendCToolMarker(passes_, ConnectEndCT);
    passes_.append(Line({8, 2, 10}, {4, 2, 0}));
    passes_.append(Line({4, 2, 0}, {0, 2, 10}));
  }
  // The cutting LINEs of out: what lies outside link (35-36) and retract (48-49) regions.
  std::vector<Seg> Cuts() {
    std::vector<Seg> v;
    int depth = 0;
    for (int32_t i = 0; i < out_.count(); ++i) {
      CFeature f;
      out_.get(i, f);
      if (f.type == kFeatCTool) {
        const int32_t c = f.u.ctool.code;
        if (c == ConnectStartCT || c == RetractStartCT) ++depth;
        if (c == ConnectEndCT || c == RetractEndCT) --depth;
        continue;
      }
      if (depth == 0 && f.type == kFeatLine) v.push_back({f.start(), f.end()});
    }
    return v;
  }
  int32_t Count(int32_t code) {
    int32_t n = 0;
    for (int32_t i = 0; i < out_.count(); ++i) {
      CFeature f;
      out_.get(i, f);
      n += f.type == kFeatCTool && f.u.ctool.code == code;
    }
    return n;
  }
  // Markers of the code outside the link and retract regions.
  int32_t CountOutsideLinks(int32_t code) {
    int32_t n = 0, depth = 0;
    for (int32_t i = 0; i < out_.count(); ++i) {
      CFeature f;
      out_.get(i, f);
      if (f.type != kFeatCTool) continue;
      const int32_t c = f.u.ctool.code;
      if (c == ConnectStartCT || c == RetractStartCT) ++depth;
      if (c == ConnectEndCT || c == RetractEndCT) --depth;
      n += depth == 0 && c == code;
    }
    return n;
  }
  RetractSettings saved_;
  trOpInfo info_;
  CPath passes_, out_;
};

void ExpectSegs(const std::vector<Seg>& want, const std::vector<Seg>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    for (int k = 0; k < 2; ++k) {
      const TPt3d w = k ? want[i].b : want[i].a, g = k ? got[i].b : got[i].a;
      EXPECT_NEAR(w.x, g.x, 1e-9) << i << " end " << k;
      EXPECT_NEAR(w.y, g.y, 1e-9) << i << " end " << k;
      EXPECT_NEAR(w.z, g.z, 1e-9) << i << " end " << k;
    }
  }
}

// ---- Count and step ----

struct CountCase {
  const char* name;
  double top, floor, allowance, depth, lowest;
  int32_t count;
  double step;
};

TEST_F(PassLevels, CountFromTheFloorStepFromTheLowestPoint) {
  const std::vector<CountCase> cases{
      {"even", 10, 0, 0, 3, 0, 4, 2.5},
      {"floor above the passes", 10, 6, 0, 1, 0, 4, 2.5},
      {"allowance raises the floor", 10, 5, 1, 1, 0, 4, 2.5},
      {"exact multiple", 10, 0, 0, 2.5, 0, 4, 2.5},
      {"top below the passes", -1, -5, 0, 3, 0, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    p.append(Line({0, 0, c.lowest + 3}, {1, 0, c.lowest}));
    p.append(Line({1, 0, c.lowest}, {2, 0, c.lowest + 1}));
    info_.set(kTopZ, c.top);
    info_.set(kFloorZ, c.floor);
    info_.set(kDriveAllowance, c.allowance);
    info_.set(kDepthStep, c.depth);
    double lowest = 99, step = 99;
    int32_t count = -1;
    GetLevelCount(info_, &lowest, &count, &step, p);
    EXPECT_EQ(count, c.count);
    EXPECT_DOUBLE_EQ(step, c.step);
    EXPECT_DOUBLE_EQ(lowest, c.lowest);
    GetLevelCount(info_, nullptr, nullptr, nullptr, p);  // any out may be absent
    p.close();
  }
}

TEST_F(PassLevels, OneLevelHandsThePassesOverWhole) {
  VPasses();
  info_.set(kTopZ, -1.0);  // below the lowest pass point: one level at the lowest point
  ASSERT_EQ(CutLevelsSlab(passes_, nullptr, out_, info_, 0), 0);
  ASSERT_EQ(out_.count(), passes_.count());
  for (int32_t i = 0; i < out_.count(); ++i) {
    CFeature a, b;
    passes_.get(i, a);
    out_.get(i, b);
    EXPECT_EQ(+a.type, +b.type);
    if (a.type == kFeatLine) {
      EXPECT_EQ(a.start().z, b.start().z);
      EXPECT_EQ(a.end().x, b.end().x);
    }
  }
}

// ---- The three strategies ----

TEST_F(PassLevels, SlabsClipUnderTheLevelAboveAndFlattenOntoTheirOwn) {
  VPasses();
  ASSERT_EQ(CutLevelsSlab(passes_, nullptr, out_, info_, 0), 0);
  ExpectSegs({// level 1, between 10 and 5: the V flattened at 5
              {{0, 0, 10}, {2, 0, 5}}, {{2, 0, 5}, {4, 0, 5}}, {{4, 0, 5}, {6, 0, 5}}, {{6, 0, 5}, {8, 0, 10}},
              {{8, 2, 10}, {6, 2, 5}}, {{6, 2, 5}, {4, 2, 5}}, {{4, 2, 5}, {2, 2, 5}}, {{2, 2, 5}, {0, 2, 10}},
              // level 2, between 5 and 0: what lies under 5
              {{2, 0, 5}, {4, 0, 0}}, {{4, 0, 0}, {6, 0, 5}}, {{6, 2, 5}, {4, 2, 0}}, {{4, 2, 0}, {2, 2, 5}}},
             Cuts());
  // Entry markers never reach the levels; each dropped link region is rebuilt once per level.
  EXPECT_EQ(CountOutsideLinks(StartEntryCT), 0);
  EXPECT_EQ(CountOutsideLinks(EndEntryCT), 0);
  EXPECT_EQ(Count(ConnectStartCT), 2);
  for (const Seg& s : Cuts()) {
    EXPECT_LE(std::max(s.a.z, s.b.z), 10 + 1e-9);
    EXPECT_GE(std::min(s.a.z, s.b.z), -1e-9);
  }
  // The retract height came down one step per level, the increment stays 0.
  EXPECT_DOUBLE_EQ(GetMinRetract(), 20 - 2 * 5);
  EXPECT_DOUBLE_EQ(GetRetractIncrement(), 0);
}

TEST_F(PassLevels, RaisedCopiesKeepTheirShapeUnderTheTop) {
  VPasses();
  ASSERT_EQ(CutLevelsOffset(passes_, nullptr, out_, info_, 0), 0);
  ExpectSegs({// level 1: raised by 5, cut at the top
              {{2, 0, 10}, {4, 0, 5}}, {{4, 0, 5}, {6, 0, 10}}, {{6, 2, 10}, {4, 2, 5}}, {{4, 2, 5}, {2, 2, 10}},
              // level 2, the last: the passes themselves under the top
              {{0, 0, 10}, {4, 0, 0}}, {{4, 0, 0}, {8, 0, 10}}, {{8, 2, 10}, {4, 2, 0}}, {{4, 2, 0}, {0, 2, 10}}},
             Cuts());
  EXPECT_DOUBLE_EQ(GetMinRetract(), 20 - 2 * 5);
  EXPECT_DOUBLE_EQ(GetRetractIncrement(), 20 - 10 + 5);
}

TEST_F(PassLevels, BlendingKeepsTheTopAndPutsTheLowestPointOnTheLevel) {
  VPasses();
  info_.set(kDepthStep, 10.0 / 3 - 1e-9);  // 4 levels of 2.5
  ASSERT_EQ(CutLevelsBlend(passes_, nullptr, out_, info_, 0), 0);
  const std::vector<Seg> cuts = Cuts();
  // Four copies of the four pass LINEs (the entry LINE is a motion too, blended as well).
  ASSERT_EQ(cuts.size(), 4u * 5u);
  for (int level = 0; level < 4; ++level) {
    const double z = 10 - 2.5 * (level + 1);
    double lowest = 1e9;
    for (int k = 0; k < 5; ++k) {
      const Seg& s = cuts[size_t(level * 5 + k)];
      lowest = std::min({lowest, s.a.z, s.b.z});
      // Points at the top stay there: every pass starts or ends at z 10.
      if (k == 1) EXPECT_DOUBLE_EQ(s.a.z, 10);
      if (k == 4) EXPECT_DOUBLE_EQ(s.b.z, 10);
    }
    EXPECT_NEAR(lowest, z, 1e-12) << level;
  }
  EXPECT_EQ(Count(ConnectStartCT), 4);
}

// ---- Classing at the level ----

struct ClassCase {
  const char* name;
  Seg line;
  std::vector<Seg> kept;
};

TEST_F(PassLevels, ALineStartingOnTheLevelGoesByItsDirection) {
  const std::vector<ClassCase> cases{
      {"rising from the level", {{0, 0, 5}, {4, 0, 9}}, {}},
      {"rising from just under", {{0, 0, 5 - 5e-11}, {4, 0, 9}}, {}},
      {"falling from the level", {{0, 0, 5}, {4, 0, 1}}, {{{0, 0, 5}, {4, 0, 1}}}},
      {"falling from just over", {{0, 0, 5 + 5e-11}, {4, 0, 1}}, {{{0, 0, 5 + 5e-11}, {4, 0, 1}}}},
      {"crossing upward", {{0, 0, 3}, {4, 0, 7}}, {{{0, 0, 3}, {2, 0, 5}}}},
      {"crossing downward", {{0, 0, 7}, {4, 0, 3}}, {{{2, 0, 5}, {4, 0, 3}}}},
      {"wholly above", {{0, 0, 6}, {4, 0, 9}}, {}},
      {"on the level", {{0, 0, 5}, {4, 0, 5}}, {{{0, 0, 5}, {4, 0, 5}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPath in, out;
    ASSERT_TRUE(in.open(2, -1));
    ASSERT_TRUE(out.open(2, -1));
    in.append(Line(c.line.a, c.line.b));
    ASSERT_EQ(ClipPassesBelow(0, 5, in, out, true, info_, 0), 0);
    std::vector<Seg> got;
    for (int32_t i = 0; i < out.count(); ++i) {
      CFeature f;
      out.get(i, f);
      got.push_back({f.start(), f.end()});
    }
    ExpectSegs(c.kept, got);
    in.close();
    out.close();
  }
}

TEST_F(PassLevels, ALevelBelowFlattensAndAboveStays) {
  CPath in;
  ASSERT_TRUE(in.open(2, -1));
  in.append(Line({0, 0, 8}, {4, 0, 2}));  // crosses 5 at x 2
  in.append(Line({4, 0, 2}, {6, 0, 1}));  // wholly below
  in.append(Line({6, 0, 6}, {8, 0, 9}));  // wholly above
  AppendCToolMarker(in, NextPassStart);    // other markers stay
  RaiseToLevel(5, in, out_);
  in.close();
  ASSERT_EQ(out_.count(), 5);
  std::vector<Seg> got;
  for (int32_t i = 0; i < 4; ++i) {
    CFeature f;
    out_.get(i, f);
    got.push_back({f.start(), f.end()});
  }
  ExpectSegs({{{0, 0, 8}, {2, 0, 5}}, {{2, 0, 5}, {4, 0, 5}}, {{4, 0, 5}, {6, 0, 5}}, {{6, 0, 6}, {8, 0, 9}}}, got);
  CFeature m;
  out_.get(4, m);
  EXPECT_EQ(+m.type, kFeatCTool);
  EXPECT_EQ(+m.u.ctool.code, NextPassStart);
}

TEST_F(PassLevels, AGapWithinTheGapToleranceIsBridgedByAStraightLine) {
  // Two pieces of one pass, cut apart by a hump over the limit: the gap is tiny in X and Y, so
  // the clip joins them with a feed line instead of a retract.
  CPath in;
  ASSERT_TRUE(in.open(2, -1));
  in.append(Line({0, 0, 4}, {1, 0, 4}));
  in.append(Line({1, 0, 4}, {1.00002, 0, 6}));
  in.append(Line({1.00002, 0, 6}, {1.00004, 0, 4}));
  in.append(Line({1.00004, 0, 4}, {2, 0, 4}));
  ASSERT_EQ(ClipPassesBelow(0, 5, in, out_, true, info_, 0), 0);
  in.close();
  EXPECT_EQ(Count(RetractStartCT), 0);
  const auto cuts = Cuts();
  ASSERT_FALSE(cuts.empty());
  for (size_t i = 1; i < cuts.size(); ++i) {
    EXPECT_NEAR(cuts[i].a.x, cuts[i - 1].b.x, 1e-12);
    EXPECT_NEAR(cuts[i].a.z, cuts[i - 1].b.z, 1e-12);
  }
  EXPECT_NEAR(cuts.back().b.x, 2, 1e-12);
}

}  // namespace
