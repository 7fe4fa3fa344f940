// A whole advanced pocket from the process list to its stored toolpath: a 30 x 20 rectangle with
// two rectangular islands, every region method Offset. The toolpath's feed moves keep the tool
// inside the boundary and off the islands, clear everything the tool can reach, follow each other
// without gaps, and the stored toolpath comes back the same after the part is saved and opened.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/boost_areas.h"
#include "toolpaths/tests/pocket/engine_env.h"
#include "toolpaths/tests/pocket/feature_makers.h"

namespace {

using namespace pockettest;

constexpr double kR = PocketEngineEnv::kToolRadius;
constexpr double kTol = 0.001;
constexpr double kCutZ = -0.5;
constexpr int16_t kTool = 3;
constexpr double kStep = 1.2;

struct Rect {
  double x, y, w, h;
};

// The outer rectangle first, then the islands; each counter-clockwise at height 0.
class RectItems : public CProcGeo {
 public:
  std::vector<Rect> rects;
  int32_t GetCount() const override { return int32_t(rects.size()); }
  CPath& GetPath(int32_t i, CPath& out) override {
    const TPt3d* c = nullptr;
    TPt3d corners[4];
    Corners(rects[size_t(i)], corners);
    c = corners;
    for (int k = 0; k < 4; ++k) out.append(LineSegment(c[k], c[(k + 1) % 4]));
    return out;
  }
  bool GetStartPt(int32_t i, TPt3d& p) override {
    TPt3d corners[4];
    Corners(rects[size_t(i)], corners);
    p = corners[0];
    return true;
  }
  static void Corners(const Rect& r, TPt3d (&c)[4]) {
    c[0] = {r.x, r.y, 0};
    c[1] = {r.x + r.w, r.y, 0};
    c[2] = {r.x + r.w, r.y + r.h, 0};
    c[3] = {r.x, r.y + r.h, 0};
  }
};

std::shared_ptr<RectItems> gItems;

void ItemsBuilder(int16_t, std::shared_ptr<CProcGeo>& primary, std::shared_ptr<CProcGeo>&) { primary = gItems; }

Ring RingOf(const Rect& r) {
  Ring ring;
  for (const auto& [x, y] : {std::pair{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y},
                             {r.x, r.y}})
    bg::append(ring, Pt(x, y));
  return ring;
}

// The pocket as an area: the outer rectangle less the islands.
Area PocketArea(const std::vector<Rect>& rects) {
  Poly p;
  p.outer() = RingOf(rects[0]);
  for (size_t i = 1; i < rects.size(); ++i) {
    Ring hole = RingOf(rects[i]);
    bg::reverse(hole);
    p.inners().push_back(hole);
  }
  bg::correct(p);
  Area a;
  a.push_back(p);
  return a;
}

bool IsFeedMove(const CFeature& f) { return f.type == kFeatLine || f.type == kFeatCircle; }

bool AtCutDepth(const CFeature& f) {
  return std::fabs(f.start().z - kCutZ) < kTol && std::fabs(f.end().z - kCutZ) < kTol;
}

class PocketOperation : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    qvi_SetSilent(1);
    PocketLinkSeams::Get() = {};
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, true);
    qvi_SetSilent(1);
    // The process's tool: a flat end mill of radius R.
    tooltest::Place<tooltest::FlatEndMill>(kTool)->SetRad(kR);
    env_ = std::make_unique<PocketEngineEnv>();
    // The full radius down to the tip (the environment puts the hooks back).
    OpServiceHooks ops = GetOpServiceHooks();
    ops.getMTlRadAtZero = [](int32_t) { return kR; };
    SetOpServiceHooks(ops);
    gItems = std::make_shared<RectItems>();
    gItems->rects = {{0, 0, 30, 20}, {5, 6, 6, 8}, {18, 5, 5, 5}};
    saved_builder_ = SetProcessGeometryBuilder(ItemsBuilder);
    ClearOpCreators();
    InstallPocketOpCreator();
  }
  void TearDown() override {
    ClearOpCreators();
    SetProcessGeometryBuilder(saved_builder_);
    gItems.reset();
    env_.reset();
    PocketLinkSeams::Get() = {};
    tooltest::EndToolEnv();
    HolePartTest::TearDown();
  }
  // An advanced offset pocket 0.5 deep in one cut, every region method Offset, stepover 1.2.
  static trOpInfo AdvancedPocket() {
    trOpInfo info = MillInfo(2);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, kCutZ);
    info.set(OpInfoPocket::kActualDepthStep, 0.5);
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    info.set(OpInfoPocket::kOneDirection, uint8_t(1));
    info.set(OpInfoPocket::kStepOver, kStep);
    info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
    for (auto field : {OpInfoPocket::kPocketMethod, OpInfoPocket::kBossMethod, OpInfoPocket::kFillMethod,
                       OpInfoPocket::kVoidMethod})
      info.set(field, int32_t(0));
    return info;
  }
  void SaveAndReopen() {
    ASSERT_TRUE(SaveOpList());
    SavePathTables();
    DisposeOpList();
    ResetPathTables();
    ClosePartFile();
    OpenPart();
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
  }

  std::unique_ptr<PocketEngineEnv> env_;
  ProcessGeometryBuilder saved_builder_ = nullptr;
};

TEST_F(PocketOperation, TheToolpathClearsThePocketAndSurvivesReopening) {
  MakeProcess(1, AdvancedPocket(), kTool);
  std::vector<int16_t> ops;
  Pocketing::CreatePocketOps(ops);
  ASSERT_EQ(ops.size(), 1u);
  const std::vector<CFeature> path = OpPath(ops[0], 0);
  ASSERT_FALSE(path.empty());

  const Area pocket = PocketArea(gItems->rects);
  // Where a tool of radius R can reach at all: the pocket shrunk by R and grown back.
  const Area reachable = Buffer(Buffer(pocket, -kR), kR);
  const Area centres = Buffer(pocket, -(kR - kTol));
  Area swept;
  bool have = false;
  TPt3d last{};
  int feed = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const CFeature& f = path[i];
    if (!IsPathMotionType(f.type)) continue;
    if (have) {  // consecutive moves join
      EXPECT_NEAR(f.start().x, last.x, kTol) << i;
      EXPECT_NEAR(f.start().y, last.y, kTol) << i;
      EXPECT_NEAR(f.start().z, last.z, kTol) << i;
    }
    have = true;
    last = f.end();
    if (!IsFeedMove(f) || !AtCutDepth(f)) continue;
    ++feed;
    pockettest::Line line;
    for (int k = 0; k <= 32; ++k) {
      const TPt3d q = f.point_at(k / 32.0);
      bg::append(line, Pt(q.x, q.y));
    }
    // The tool centre stays R from every wall: the move lies in the pocket shrunk by R.
    EXPECT_TRUE(bg::within(line, centres)) << "feature " << i << " type " << int32_t(f.type) << " from "
                                           << f.start().x << "," << f.start().y << " to " << f.end().x << ","
                                           << f.end().y;
    Area grown = Buffer(line, kR), merged;
    bg::union_(swept, grown, merged);
    swept.swap(merged);
  }
  ASSERT_GT(feed, 0);
  // Nothing is cut outside the pocket, and what the tool can reach is cleared.
  Area outside, left;
  bg::difference(swept, pocket, outside);
  bg::difference(reachable, swept, left);
  EXPECT_LT(bg::area(outside), 1e-3);
  // Only slivers are left where the rings round the islands meet: nothing wider than a twentieth
  // of the stepover.
  EXPECT_LT(bg::area(Buffer(left, -0.05 * kStep)), 1e-9);
  EXPECT_LT(bg::area(left), 1e-3 * bg::area(reachable));

  ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
  const std::vector<CFeature> again = OpPath(ops[0], 0);
  ASSERT_EQ(again.size(), path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(int32_t(again[i].type), int32_t(path[i].type)) << i;
    if (!IsPathMotionType(path[i].type)) continue;
    EXPECT_EQ(again[i].start().x, path[i].start().x) << i;
    EXPECT_EQ(again[i].end().y, path[i].end().y) << i;
    EXPECT_EQ(again[i].end().z, path[i].end().z) << i;
  }
}

}  // namespace
