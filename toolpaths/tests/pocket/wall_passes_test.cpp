// Wall pass entries, exits and depths on a square region of one level. The records use entry kind
// 2 (no lead pieces) unless a case says otherwise, so only the codes and depths are seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/wall_passes.h"

using namespace OpInfoPocket;

namespace {

using graphfix::Line;

// "L" for a motion feature, the code number for a control feature.
std::vector<std::string> Codes(CPath& p) {
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    p.get(i, f);
    if (f.type == kFeatCTool) out.push_back(std::to_string(f.u.ctool.code));
    else if (IsMoveElemKind(f.type)) out.push_back("L");
  }
  return out;
}

int Count(const std::vector<std::string>& codes, const std::string& c) {
  int n = 0;
  for (const std::string& s : codes) n += s == c;
  return n;
}

class WallPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = 0;
    const TPt3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int k = 0; k < 4; ++k) set_.path.append(Line(c[k], c[(k + 1) % 4]));
    s.last = 3;
    set_.close_level();
    info_.set(kDirectionSetting, int32_t(2));
    info_.set(kActualDepthStep, 1.0);
    info_.set(kNumCuts, uint16_t(1));
  }
  void TearDown() override {
    for (trEntryHole& r : passes_)
      if (r.path.is_open()) r.path.close();
    passes_.clear();
    set_.clear();
    ResetPathTables();
  }
  CPath& Build() {
    BuildRegionWallPass(0, set_, 0, 3, nullptr, 0, -1, passes_, info_, 0, 0);
    EXPECT_EQ(passes_.size(), 1u);
    EXPECT_EQ(set_.shape(0).pass_record, 0);
    return passes_.back().path;
  }
  // For every compensation-on code, the code and where the motion after it heads: "+x" for the
  // square run forwards, "+y" reversed, with the z it runs at.
  std::vector<std::string> Depths(CPath& p) {
    std::vector<std::string> out;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i) {
      p.get(i, f);
      if (f.type != kFeatCTool || (f.u.ctool.code != CRCOnCT && f.u.ctool.code != 12)) continue;
      const int32_t code = f.u.ctool.code;
      for (int32_t j = i + 1; j < p.count(); ++j) {
        p.get(j, f);
        if (!IsMoveElemKind(f.type)) continue;
        const TPt3d d{f.end().x - f.start().x, f.end().y - f.start().y, 0};
        out.push_back(std::to_string(code) + (d.x > 0 ? " +x " : d.y > 0 ? " +y " : " ? ") +
                      std::to_string(int(std::lround(f.start().z))));
        break;
      }
    }
    return out;
  }
  trPockShapes set_;
  trOpInfo info_{};
  trPassList passes_;
};

TEST_F(WallPasses, ExitCodesAroundThePieces) {
  struct Case {
    const char* what;
    bool x1, x2, x3;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"no piece", false, false, false, {"13"}},
      {"only the first", true, false, false, {"20", "L", "13", "21"}},
      {"the first two", true, true, false, {"20", "L", "13", "L", "21"}},
      {"all three", true, true, true, {"20", "L", "L", "13", "L", "21"}},
  };
  for (const Case& c : cases) {
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    CFeature pieces[3];
    const bool present[3] = {c.x1, c.x2, c.x3};
    for (int k = 0; k < 3; ++k)
      if (present[k]) pieces[k] = Line({double(k), 0, 0}, {double(k) + 1, 0, 0});
    WriteExitPieces(pieces, out);
    EXPECT_EQ(Codes(out), c.codes) << c.what;
    out.close();
  }
}

TEST_F(WallPasses, EntryWithoutLeadPiecesEndsWithTheCompensationCode) {
  for (const bool reversed : {false, true}) {
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    WritePassEntry(info_, 0, 0, 2, set_.path, out, reversed);
    const std::vector<std::string> codes = Codes(out);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), reversed ? "12" : "11");
    EXPECT_EQ(Count(codes, "11") + Count(codes, "12"), 1);
    // No approach moves: the entry feed pair is closed and no entry marks are written.
    if (Count(codes, "L") == 0) EXPECT_EQ(codes, (std::vector<std::string>{"16", reversed ? "12" : "11"}));
    out.close();
  }
  CPath empty, out;
  ASSERT_TRUE(empty.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  WritePassEntry(info_, 0, 0, 2, empty, out, false);
  WritePassExit(info_, 2, empty, out);
  EXPECT_EQ(out.count(), 0);
  empty.close();
  out.close();
}

TEST_F(WallPasses, OneDepthInStepModeHasOneEntryAndOneExit) {
  CPath& r = Build();
  const std::vector<std::string> codes = Codes(r);
  EXPECT_EQ(Count(codes, "11") + Count(codes, "12"), 1);
  EXPECT_EQ(Count(codes, "13"), 1);
  EXPECT_EQ(Count(codes, "L"), 4);
  EXPECT_EQ(Depths(r), (std::vector<std::string>{"11 +x 0"}));
}

TEST_F(WallPasses, ThreeDepthsInStepModeAlternateTheirDirection) {
  info_.set(kNumCuts, uint16_t(3));
  CPath& r = Build();
  EXPECT_EQ(Depths(r), (std::vector<std::string>{"11 +x 0", "12 +y -1", "11 +x -2"}));
  const std::vector<std::string> codes = Codes(r);
  EXPECT_EQ(Count(codes, "25"), 2);  // a level jump to each lower depth
  EXPECT_EQ(Count(codes, "13"), 3);  // the first two depths and the whole pass are left
  EXPECT_EQ(info_.get(kMultiDepthDone), 0);
}

TEST_F(WallPasses, RampModeOneDirectionContinuousCutsTheDepthsWithoutJumps) {
  info_.set(kNumCuts, uint16_t(3));
  info_.set(kRampBetweenDepths, uint8_t(1));
  info_.set(kOneDirection, uint8_t(1));
  set_.shape(0).continuous_cut = 1;
  CPath& r = Build();
  const std::vector<std::string> codes = Codes(r);
  EXPECT_EQ(Count(codes, "25"), 0);
  EXPECT_EQ(Count(codes, "11") + Count(codes, "12"), 1);
  EXPECT_EQ(Count(codes, "13"), 1);
  // Three ramped depths and the flat pass at the bottom.
  EXPECT_EQ(Count(codes, "L"), 16);
  EXPECT_EQ(info_.get(kMultiDepthDone), 1);
}

TEST_F(WallPasses, SpringPassesAtTheFinalDepth) {
  info_.set(kNumCuts, uint16_t(2));
  info_.set(kRampBetweenDepths, uint8_t(1));
  info_.set(kOneDirection, uint8_t(1));
  info_.set(kSpringPasses, int16_t(2));
  set_.shape(0).continuous_cut = 1;
  const std::vector<std::string> codes = Codes(Build());
  EXPECT_EQ(Count(codes, "41"), 2);
  EXPECT_EQ(Count(codes, "42"), 2);
}

}  // namespace
