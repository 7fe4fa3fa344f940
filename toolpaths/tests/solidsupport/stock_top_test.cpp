// Passes limited by the stock top: the trim of one pass under a stock-top run in the pass's
// vertical plane (wholly under, partly under, twice under, a shorter run, vertical ends, either
// direction), its links, and whole levels linked over a stock-top path or without one. The
// expected spans are the crossings of the two profiles worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/stock_top.h"

namespace {

CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

struct XZ {
  double x, z;
};

void Polyline(CPath& p, const std::vector<XZ>& pts, double y) {
  for (size_t i = 1; i < pts.size(); ++i) p.append(Line({pts[i - 1].x, y, pts[i - 1].z}, {pts[i].x, y, pts[i].z}));
}

// One piece of cutting moves: its LINEs between links.
using Piece = std::vector<CFeature>;

class StockTop : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    saved_ = GetRetractSettings();
    SetGapTolerance(0.01);
    SetPathTolerance(0.01);
    SetShowPasses(0);
    SetRetractMode(1);
    SetClearanceZ(50);
    SetRetractHeights(20, 0);
    info_ = trOpInfo{};
    info_.setMachineType(0);
    info_.setKind(4);
    ASSERT_TRUE(out_.open(2, -1));
  }
  void TearDown() override {
    SetRetractSettings(saved_);
    out_.close();
  }
  std::vector<Piece> Pieces() {
    std::vector<Piece> v(1);
    int depth = 0;
    for (int32_t i = 0; i < out_.count(); ++i) {
      CFeature f;
      out_.get(i, f);
      if (f.type == kFeatCTool) {
        const int32_t c = f.u.ctool.code;
        if (c == ConnectStartCT || c == RetractStartCT) {
          if (depth++ == 0 && !v.back().empty()) v.emplace_back();
        }
        if (c == ConnectEndCT || c == RetractEndCT) --depth;
        continue;
      }
      if (depth == 0 && IsPathMotionType(f.type)) v.back().push_back(f);
    }
    if (v.back().empty()) v.pop_back();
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
  RetractSettings saved_;
  trOpInfo info_;
  CPath out_;
};

struct Span {
  double from, to;  // x at the piece's start and end, in the pass's direction
};

void ExpectSpans(const std::vector<Span>& want, const std::vector<Piece>& got, double y) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].front().start().x, want[i].from, 1e-9) << i;
    EXPECT_NEAR(got[i].back().end().x, want[i].to, 1e-9) << i;
    for (const CFeature& f : got[i]) {
      EXPECT_NEAR(f.start().y, y, 1e-12);
      EXPECT_NEAR(f.end().y, y, 1e-12);
    }
    for (size_t k = 1; k < got[i].size(); ++k) {
      EXPECT_NEAR(got[i][k].start().x, got[i][k - 1].end().x, 1e-9);
      EXPECT_NEAR(got[i][k].start().z, got[i][k - 1].end().z, 1e-9);
    }
  }
}

// The height of a polyline profile at x (linear between its points).
double HeightAt(const std::vector<XZ>& p, double x) {
  for (size_t i = 1; i < p.size(); ++i) {
    const double lo = std::min(p[i - 1].x, p[i].x), hi = std::max(p[i - 1].x, p[i].x);
    if (x >= lo && x <= hi && hi > lo) return p[i - 1].z + (p[i].z - p[i - 1].z) * (x - p[i - 1].x) / (p[i].x - p[i - 1].x);
  }
  return -1e300;
}

struct TrimCase {
  const char* name;
  std::vector<XZ> pass, stock;
  std::vector<Span> want;
};

TEST_F(StockTop, APassKeepsExactlyItsStretchesUnderTheStock) {
  const std::vector<XZ> flat{{0, 0}, {10, 0}};
  const std::vector<XZ> hump{{0, 0}, {5, 2}, {10, 0}};
  const std::vector<TrimCase> cases{
      {"wholly under", flat, {{-1, 5}, {11, 5}}, {{0, 10}}},
      {"partly under", flat, {{0, -1}, {10, 3}}, {{2.5, 10}}},
      {"twice under", flat, {{0, 1}, {3, 1}, {4, -1}, {6, -1}, {7, 1}, {10, 1}}, {{0, 3.5}, {6.5, 10}}},
      {"shorter run", flat, {{2, 5}, {8, 5}}, {{2, 8}}},
      {"above the stock", flat, {{0, -1}, {10, -1}}, {}},
      {"hump through a flat top", hump, {{-1, 1}, {11, 1}}, {{0, 2.5}, {7.5, 10}}},
      {"reversed pass", {{10, 0}, {0, 0}}, {{0, -1}, {10, 3}}, {{10, 2.5}}},
      {"reversed run", flat, {{10, 3}, {0, -1}}, {{2.5, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out_.clear();
    CPath pass, run;
    ASSERT_TRUE(pass.open(2, -1));
    ASSERT_TRUE(run.open(2, -1));
    Polyline(pass, c.pass, 3);
    Polyline(run, c.stock, 3);
    bool full = false;
    ASSERT_EQ(TrimPassToStock(pass, run, out_, info_, 0, full), 0);
    const std::vector<Piece> pieces = Pieces();
    ExpectSpans(c.want, pieces, 3);
    // Every kept point lies under the stock top.
    for (const Piece& p : pieces)
      for (const CFeature& f : p)
        for (const TPt3d& q : {f.start(), f.end()}) EXPECT_LE(q.z, HeightAt(c.stock, q.x) + 1e-9);
    // Two pieces of one pass are linked by a retract, not by a cut.
    EXPECT_EQ(Count(RetractStartCT), int32_t(c.want.empty() ? 0 : c.want.size() - 1));
    pass.close();
    run.close();
  }
}

TEST_F(StockTop, VerticalEndsAreCutWhereTheyMeetTheStockTop) {
  CPath pass, run;
  ASSERT_TRUE(pass.open(2, -1));
  ASSERT_TRUE(run.open(2, -1));
  Polyline(pass, {{0, 5}, {0, 0}, {10, 0}, {10, 5}}, 0);
  Polyline(run, {{-1, 2}, {11, 2}}, 0);
  bool full = false;
  ASSERT_EQ(TrimPassToStock(pass, run, out_, info_, 0, full), 0);
  const std::vector<Piece> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].size(), 3u);
  EXPECT_NEAR(pieces[0].front().start().z, 2, 1e-9);
  EXPECT_NEAR(pieces[0].front().start().x, 0, 1e-12);
  EXPECT_NEAR(pieces[0].back().end().z, 2, 1e-9);
  EXPECT_NEAR(pieces[0].back().end().x, 10, 1e-12);
  pass.close();
  run.close();
}

TEST_F(StockTop, TheFirstPieceOfALaterRunGetsTheFullLink) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full link" : "plain link");
    out_.clear();
    out_.append(Line({-5, 8, 0}, {0, 8, 0}));
    CPath pass, run;
    ASSERT_TRUE(pass.open(2, -1));
    ASSERT_TRUE(run.open(2, -1));
    Polyline(pass, {{0, 0}, {10, 0}}, 0);
    Polyline(run, {{0, 1}, {10, 1}}, 0);
    bool flag = full;
    ASSERT_EQ(TrimPassToStock(pass, run, out_, info_, 0, flag), 0);
    EXPECT_FALSE(flag);  // cleared once the piece is written
    EXPECT_EQ(Count(ConnectStartCT), full ? 1 : 0);
    EXPECT_EQ(Count(RetractStartCT), 1);
    pass.close();
    run.close();
  }
}

TEST_F(StockTop, SameLineLooksOnlyAtTheXYLine) {
  struct Case {
    const char* name;
    CFeature a, b;
    bool same;
  };
  const std::vector<Case> cases{
      {"along", Line({0, 0, 0}, {1, 0, 0}), Line({4, 0, 3}, {6, 0, 1}), true},
      {"backwards", Line({0, 0, 0}, {1, 0, 0}), Line({6, 0, 3}, {-4, 0, 1}), true},
      {"next line", Line({0, 0, 0}, {1, 0, 0}), Line({4, 2, 3}, {6, 2, 1}), false},
      {"ends at the start", Line({2, 2, 0}, {3, 3, 0}), Line({0, 0, 0}, {2, 2, 0}), true},
      {"slanted", Line({0, 0, 0}, {1, 1, 0}), Line({5, 5, 0}, {9, 9.001, 0}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameLine(c.a, c.b), c.same) << c.name;
  CFeature marker;
  MakeCToolFeature(ConnectStartCT, {0, 0, 0}, marker);
  EXPECT_FALSE(SameLine(marker, cases[0].b));
}

// ---- Whole levels ----

class StockLevels : public StockTop {
 protected:
  void SetUp() override {
    StockTop::SetUp();
    ASSERT_TRUE(passes_.open(2, -1));
    ASSERT_TRUE(stock_.open(2, -1));
    // Pass A along +X at y 0, a link region, pass B back along -X at y 2, both at z 0.
    Polyline(passes_, {{0, 0}, {10, 0}}, 0);
    AppendCToolMarker(passes_, ConnectStartCT);
    passes_.append(Line({10, 0, 0}, {10, 2, 0}));
    AppendCToolMarker(passes_, ConnectEndCT);
    Polyline(passes_, {{10, 0}, {0, 0}}, 2);
  }
  void TearDown() override {
    passes_.close();
    stock_.close();
    StockTop::TearDown();
  }
  CPath passes_, stock_;
};

TEST_F(StockLevels, ALevelAboveTheStockTopWritesNothing) {
  Polyline(stock_, {{0, 3}, {10, 3}}, 0);
  Polyline(stock_, {{10, 3}, {0, 3}}, 2);
  ASSERT_EQ(LinkPasses(passes_, &stock_, out_, info_, 0, 5), 0);
  EXPECT_EQ(out_.count(), 0);
}

TEST_F(StockLevels, EachRunFindsItsPassAndKeepsWhatLiesUnderIt) {
  // Stock above level 0.5 over x 0..4 on line A and x 6..10 on line B (run reversed).
  Polyline(stock_, {{0, 1}, {4, 1}, {5, -1}}, 0);
  Polyline(stock_, {{10, 1}, {6, 1}, {5, -1}}, 2);
  ASSERT_EQ(LinkPasses(passes_, &stock_, out_, info_, 0, 0.5), 0);
  const std::vector<Piece> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  // Under the run from its start to where it drops through the level 0.5 (x 4.25 and 5.75):
  // what lies under the stock below the level is left to the next level.
  EXPECT_NEAR(pieces[0].front().start().x, 0, 1e-9);
  EXPECT_NEAR(pieces[0].back().end().x, 4.25, 1e-9);
  EXPECT_NEAR(pieces[0].front().start().y, 0, 1e-12);
  EXPECT_NEAR(pieces[1].front().start().x, 10, 1e-9);
  EXPECT_NEAR(pieces[1].back().end().x, 5.75, 1e-9);
  EXPECT_NEAR(pieces[1].front().start().y, 2, 1e-12);
  // The later run's first piece is joined by the full link.
  EXPECT_EQ(Count(ConnectStartCT), 1);
}

TEST_F(StockLevels, WithoutAStockTopThePassesGoOutWholeAfterOneLink) {
  out_.append(Line({0, 9, 0}, {0, 8, 0}));
  const int32_t before = out_.count();
  ASSERT_EQ(LinkPasses(passes_, nullptr, out_, info_, 0, 0), 0);
  EXPECT_EQ(Count(RetractStartCT), 1);
  // The passes follow the link unchanged, element for element.
  const int32_t n = passes_.count();
  ASSERT_GE(out_.count(), before + n);
  for (int32_t i = 0; i < n; ++i) {
    CFeature a, b;
    passes_.get(i, a);
    out_.get(out_.count() - n + i, b);
    EXPECT_EQ(+a.type, +b.type) << i;
    if (a.type == kFeatLine) {
      EXPECT_EQ(a.start().x, b.start().x);
      EXPECT_EQ(a.end().y, b.end().y);
    }
  }
}

}  // namespace
