// The path copies of the point-grid road over paths written by hand, and the pass driver over
// faces whose passes are lines laid out by hand: a strip of faces side by side along x (face k
// from x = k to k + 1, pass i on y = i), faces apart, and one face with connect brackets. The
// order the driver visits faces in is read back from the lines it copied.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/memory.h"
#include "toolpaths/surfacepasses/grid_road.h"

namespace {

constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<uint8_t> kProject{3352};
constexpr OpInfoField<double> kClearance{57};
constexpr OpInfoField<double> kApproach{49};
constexpr OpInfoField<double> kTopZ{410};
constexpr double kTol = 0.001;

trOpInfo Info(bool zigZag, bool project) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(OpInfoField<uint8_t>{3175}, uint8_t(1));
  info.set(OpInfoField<double>{3268}, kTol);
  info.set(kZigZag, uint8_t(zigZag ? 1 : 0));
  info.set(kProject, uint8_t(project ? 1 : 0));
  info.set(kClearance, 5.0);
  info.set(kApproach, 0.0);
  info.set(kTopZ, 0.0);
  return info;
}

void Line(CPath& p, TPt3d a, TPt3d b, int32_t type = kFeatLine) {
  CFeature f;
  f.set_type(type);
  f.set_start(a), f.set_end(b);
  p.append(f);
}
void CTool(CPath& p, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{}, f);
  p.append(f);
}

std::string Codes(CPath& p) {
  std::string s;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    p.get(i, f);
    if (!s.empty()) s += ' ';
    s += f.type == kFeatCTool ? "C" + std::to_string(int(f.u.ctool.code))
                              : (f.type == kFeatRapid ? "R" : (f.type == kFeatLine ? "L" : "S"));
  }
  return s;
}

class GridCopies : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    ASSERT_TRUE(a_.open(2, -1));
    ASSERT_TRUE(b_.open(2, -1));
  }
  void TearDown() override {
    a_.close();
    b_.close();
    run_.Release();
    SetGridProjection(nullptr);
    PathDocFixture::TearDown();
  }
  CPath a_, b_;
  GridPassRun run_;
};

TEST_F(GridCopies, APathLinkJoinsWithinTheToleranceOrLiftsOver) {
  const trOpInfo info = Info(true, false);
  struct Case {
    TPt3d to;
    std::string codes;
  } cases[] = {
      {{1, 0, 0}, "L"},                    // the path's own end: nothing added
      {{1 + 1e-6, 0, 0}, "L L"},           // within the cut tolerance: one LINE
      {{3, 2, -1}, "L R R L"},             // up to the clearance, across, down
  };
  for (const Case& c : cases) {
    a_.clear();
    Line(a_, {0, 0, 0}, {1, 0, 0});
    AppendPathLink(a_, c.to, info);
    EXPECT_EQ(Codes(a_), c.codes);
    TPt3d end;
    ASSERT_TRUE(a_.last_point(&end, nullptr));
    EXPECT_NEAR((end - (c.codes == "L" ? TPt3d{1, 0, 0} : c.to)).length(), 0, 1e-12);
  }
  // The approach distance (offset 49 minus 410) gives a rapid down before the feed.
  trOpInfo approach = info;
  approach.set(kApproach, 0.5);
  a_.clear();
  Line(a_, {0, 0, 0}, {1, 0, 0});
  AppendPathLink(a_, {3, 2, -1}, approach);
  EXPECT_EQ(Codes(a_), "L R R R L");
  // An empty path gets nothing.
  b_.clear();
  AppendPathLink(b_, {3, 2, -1}, info);
  EXPECT_EQ(b_.count(), 0);
}

TEST_F(GridCopies, TheLastLineIsFoundFromTheEnd) {
  int32_t at = -7;
  Line(a_, {0, 0, 5}, {1, 0, 5}, kFeatRapid);
  Line(a_, {1, 0, 5}, {1, 0, 0}, kFeatRapid);
  EXPECT_FALSE(FindLastLine(a_, at));
  EXPECT_EQ(at, -7);
  Line(a_, {1, 0, 0}, {2, 0, 0});
  Line(a_, {2, 0, 0}, {3, 0, 0}, kFeatLineIJK);
  Line(a_, {3, 0, 0}, {3, 0, 5}, kFeatRapid);
  ASSERT_TRUE(FindLastLine(a_, at));
  EXPECT_EQ(at, 2);
}

TEST_F(GridCopies, CopiesAsLinesTurnToolAxisLinesIntoLines) {
  Line(a_, {0, 0, 0}, {1, 0, 0}, kFeatLineIJK);
  Line(a_, {1, 0, 0}, {1, 1, 0}, kFeatLineIJK);
  Line(a_, {1, 1, 0}, {1, 1, 5}, kFeatRapid);
  CopyPathAsLines(a_, b_);
  EXPECT_EQ(Codes(b_), "L L R");
  CFeature f;
  b_.get(1, f);
  EXPECT_EQ(f.start(), (TPt3d{1, 0, 0}));
  EXPECT_EQ(f.end(), (TPt3d{1, 1, 0}));
}

TEST_F(GridCopies, APassPathWithoutConnectsIsCopiedWithItsStartsSnapped) {
  const trOpInfo info = Info(true, false);
  CTool(a_, OneSurfsStartCT);
  Line(a_, {0, 0, 0}, {1, 0, 0}, kFeatLineIJK);
  Line(a_, {1, 0, 1e-7}, {2, 0, 0}, kFeatLineIJK);  // starts a little off the end before
  ASSERT_TRUE(run_.Begin(1));
  CopyPassPathWithConnects(run_, a_, b_, info);
  EXPECT_EQ(Codes(b_), "C28 S S");
  CFeature f;
  b_.get(2, f);
  EXPECT_EQ(f.start(), (TPt3d{1, 0, 0}));
  // A piece that is open (it ends away from its start) keeps its bracket and the lift in it.
  a_.clear(), b_.clear();
  Line(a_, {0, 0, 0}, {1, 0, 0}, kFeatLineIJK);
  CTool(a_, ConnectStartCT);
  CTool(a_, RetractStartCT);
  Line(a_, {1, 0, 0}, {1, 0, 5}, kFeatRapid);
  Line(a_, {1, 0, 5}, {1, 1, 5}, kFeatRapid);
  Line(a_, {1, 1, 5}, {1, 1, 0});
  CTool(a_, RetractEndCT);
  CTool(a_, ConnectEndCT);
  Line(a_, {1, 1, 0}, {0, 1, 0}, kFeatLineIJK);
  CopyPassPathWithConnects(run_, a_, b_, info);
  EXPECT_EQ(Codes(b_), Codes(a_));
  // A closed piece: its connect bracket is dropped (the way on is walked along the surface,
  // here a face of no loops, so nothing is walked) and copying goes on after it.
  a_.clear(), b_.clear();
  Line(a_, {0, 0, 0}, {1, 0, 0}, kFeatLineIJK);
  Line(a_, {1, 0, 0}, {0, 0, 0}, kFeatLineIJK);
  CTool(a_, ConnectStartCT);
  Line(a_, {0, 0, 0}, {0, 0, 5}, kFeatRapid);
  CTool(a_, ConnectEndCT);
  Line(a_, {0, 1, 0}, {1, 1, 0}, kFeatLineIJK);
  CopyPassPathWithConnects(run_, a_, b_, info);
  EXPECT_EQ(Codes(b_), "S S C36 S");
}

// ---- The driver ---------------------------------------------------------------------------------

std::vector<std::pair<int, int>> g_order;  // (face, pass) of each cutting line the projection saw
int16_t g_status = 0;

int16_t Capture(CPath& passes, const trOpInfo&, int16_t, const std::set<uint32_t>&, bool (*)(), void (*)(double),
                void (*)()) {
  g_order.clear();
  CFeature f;
  for (int32_t i = 0; i < passes.count(); ++i) {
    passes.get(i, f);
    if (f.type != kFeatLine && f.type != kFeatLineIJK) continue;
    const TPt3d a = f.start(), b = f.end();
    if (std::fabs(a.y - b.y) > 1e-9 || std::fabs(a.x - b.x) < 0.5) continue;  // a link
    g_order.push_back({int(std::floor(std::min(a.x, b.x) + 1e-9)), int(std::lround(a.y))});
  }
  return g_status;
}

class GridDriver : public GridCopies {
 protected:
  // faces faces side by side, each with passes lines, every other one run backwards when
  // zigZag; gap > 0 moves every face that far apart. Passes are joined by lifts inside connect
  // brackets, as the walks write them.
  void Strip(int faces, int passes, bool zigZag, double gap = 0) {
    ASSERT_TRUE(run_.Begin(faces));
    const trOpInfo info = Info(zigZag, false);
    for (int k = 0; k < faces; ++k) {
      WriteGridMarker(run_, OneSurfsStartCT);
      for (int i = 0; i < passes; ++i) {
        const double x0 = k * (1 + gap);
        const bool back = zigZag && i % 2 == 1;
        const TPt3d a{back ? x0 + 1 : x0, double(i), 0}, b{back ? x0 : x0 + 1, double(i), 0};
        if (i > 0) {
          WriteGridMarker(run_, ConnectStartCT, 1, 0, 0, 0);
          AppendPathLink(run_.passPath, a, info);
          WriteGridMarker(run_, ConnectEndCT);
        }
        Line(run_.passPath, a, b, kFeatLineIJK);
      }
      GridFaceRec r;
      run_.Face(k, r);
      HLock(r.passes);
      reinterpret_cast<GridPassRec*>(*r.passes)[r.passCount].last = run_.passPath.count() - 1;
      HUnlock(r.passes);
    }
  }
};

TEST_F(GridDriver, AStripIsMachinedPassByPassAcrossItsFaces) {
  SetGridProjection(&Capture);
  g_status = 0;
  using Order = std::vector<std::pair<int, int>>;
  struct Case {
    bool zigZag;
    int passes;
    Order order;
  } cases[] = {
      // Zig-zag: back and forth over the faces, the pass number growing at each end.
      {true, 3, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
      // Without it every pass starts again at face 0.
      {false, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    run_.Release();
    Strip(3, c.passes, c.zigZag);
    const trOpInfo info = Info(c.zigZag, true);
    ASSERT_TRUE(AreGridFacesConnected(run_, 3, 1e-10));
    ASSERT_FALSE(IsGridStripClosed(run_, 3, 1e-10));
    EXPECT_EQ(GridPassDriver(run_, 0, 3, info, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g_order, c.order) << c.zigZag;
  }
}

TEST_F(GridDriver, FacesApartAreMachinedOneAfterTheOther) {
  SetGridProjection(&Capture);
  g_status = 0;
  Strip(2, 2, true, 0.5);
  const trOpInfo info = Info(true, true);
  EXPECT_FALSE(AreGridFacesConnected(run_, 2, 1e-10));
  EXPECT_EQ(GridPassDriver(run_, 0, 2, info, nullptr, nullptr, nullptr), 0);
  // The pass path as written: face 0's passes, then face 1's (x 1.5 to 2.5 counts as face 1).
  const std::vector<std::pair<int, int>> want{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  EXPECT_EQ(g_order, want);
}

TEST_F(GridDriver, AFailedProjectionIsReturnedAndNothingIsStored) {
  SetGridProjection(&Capture);
  for (int16_t status : {int16_t(-5256), int16_t(-5265), int16_t(0)}) {
    run_.Release();
    g_status = status;
    Strip(1, 2, true);
    // An old path of the operation is not left behind either.
    {
      CPath old;
      ASSERT_TRUE(old.open_ex(0, 0, false, 1, 0));
      Line(old, {9, 9, 9}, {8, 8, 8});
      old.close();
    }
    const trOpInfo info = Info(true, true);
    EXPECT_EQ(GridPassDriver(run_, 0, 1, info, nullptr, nullptr, nullptr), status);
    CPath stored;
    const bool has = stored.open_ex(0, 0, false, 0, 0);
    if (status != 0) {
      EXPECT_TRUE(!has || stored.count() == 0) << status;
    } else {
      ASSERT_TRUE(has);
      // One face: the passes as written, through the connect copy (two lines, the bracket of
      // an open piece and the face marker).
      int lines = 0;
      CFeature f;
      for (int32_t i = 0; i < stored.count(); ++i)
        if (stored.get(i, f) && f.type == kFeatLineIJK && std::fabs(f.start().x - f.end().x) > 0.5) ++lines;
      EXPECT_EQ(lines, 2);
      EXPECT_EQ(g_order.size(), 2u);
    }
    if (has) stored.close();
  }
}

TEST_F(GridDriver, WithoutTheProjectionTheOperationHoldsLines) {
  Strip(3, 2, false);
  const trOpInfo info = Info(false, false);
  ASSERT_EQ(GridPassDriver(run_, 0, 3, info, nullptr, nullptr, nullptr), 0);
  CPath stored;
  ASSERT_TRUE(stored.open_ex(0, 0, false, 0, 0));
  int lines = 0, others = 0;
  CFeature f;
  for (int32_t i = 0; i < stored.count(); ++i) {
    stored.get(i, f);
    if (f.type == kFeatLine) ++lines;
    else if (f.type != kFeatRapid && f.type != kFeatCTool) ++others;
  }
  EXPECT_GT(lines, 0);
  EXPECT_EQ(others, 0);
  stored.close();
}

// A strip whose faces need larger scratch rows than the zone can give: the driver stops at the
// face it cannot size for with the shortage code, stores nothing, keeps no old path and gives
// back every block it took for its own paths; with the zone free again the same run machines the
// strip as before.
TEST_F(GridDriver, AShortageInsideTheStripStopsWithItsCodeAndHoldsNothing) {
  SetGridProjection(&Capture);
  g_status = 0;
  Strip(3, 2, true);
  for (int k = 1; k < 3; ++k) {
    GridFaceRec f;
    ASSERT_TRUE(run_.Face(k, f));
    f.desc.uPointCount = f.desc.vPointCount = 2000 * k;
    run_.PutFace(k, f);
  }
  const trOpInfo info = Info(true, true);
  SetApplLimit(1);
  if (Handle h = NewHandle(1 << 20)) DisposeHandle(h);
  SetApplLimit(0);
  {
    CPath old;
    ASSERT_TRUE(old.open_ex(0, 0, false, 1, 0));
    Line(old, {9, 9, 9}, {8, 8, 8});
    old.close();
  }
  int failures = 0;
  int16_t status = -1;
  for (Size spare = 0; spare <= Size(200000) && status != 0; spare += 4000) {
    g_order.clear();
    const Size before = ApplZoneUsed();
    SetApplLimit(int64_t(before + spare));
    status = GridPassDriver(run_, 0, 3, info, nullptr, nullptr, nullptr);
    SetApplLimit(0);
    if (status == 0) break;
    ++failures;
    EXPECT_EQ(status, kGridNoMemory) << spare;
    EXPECT_TRUE(g_order.empty()) << "the projection ran after a shortage, spare " << spare;
    CPath stored;
    if (stored.open_ex(0, 0, false, 0, 0)) {
      EXPECT_EQ(stored.count(), 0) << spare;
      stored.close();
    }
    // The scratch rows stay the run's (its release frees them); nothing else is kept.
    Size rows = 0;
    for (Handle h : run_.work) rows += h ? GetHandleSize(h) : 0;
    EXPECT_LE(ApplZoneUsed(), before + rows) << spare;
  }
  EXPECT_GT(failures, 0) << "no limit was tight enough to fail inside the strip";
  ASSERT_EQ(status, 0);
  const std::vector<std::pair<int, int>> want{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
  EXPECT_EQ(g_order, want);
}

}  // namespace
