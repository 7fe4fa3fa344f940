// The Duz3 engine end to end on OpenCASCADE solids: a 60 x 40 x 10 mm block with a vertical hole
// and a boss as the part, a larger block as the stock (cut down to the reach of the part's faces),
// tessellated by the OpenCASCADE module.
// A mill contour process runs on them with flat, bull nose and ball tools, with given levels and
// with a part getter of the test's own. Oracles: Clipper's round offset of the section by the
// cutter's reach (the analytic tool-centre loops), and the radii the bodies were built with.
#include "toolpaths/tests/duz3/duz3_engine_support.h"
#include "toolpaths/tests/occt_bodies.h"

namespace {

using namespace duz3test;
using namespace zcuttest;

enum { kPartBody = 9, kStockBody = 10, kSheetBody = 11 };
constexpr double kTol = 0.01;
constexpr double kHoleX = 15, kBossX = 45, kAxisY = 20, kR = 5;

// The test's part getter: the given levels, each downward.
class GivenGetter : public CZGetter {
 public:
  GivenGetter(const std::vector<double>& zs, double nudge) : CZGetter(nudge) {
    for (size_t i = 0; i < zs.size(); ++i) {
      index_ = int32_t(i);
      levels_.push_back(std::make_shared<CDownStrategy>(this, zs[i], 6, 0));
    }
    index_ = -1;
  }
  int32_t First(double& z) override {
    if (onFirst) onFirst();
    return CZGetter::First(z);
  }
  std::function<void()> onFirst;
};

class Duz3Occt : public Duz3PartTest {
 public:
  void SetUp() override {
    Duz3PartTest::SetUp();
#ifdef KV_BI_MODULE
    BiDatabaseClose();  // the test kit's, which the part test opened
#endif
    OpenOcctBodies(&body_);
    if (IsSkipped() || HasFatalFailure()) return;
    SetModellerScale(false);  // a millimetre part over the module's metres
    NC_SetTolerances();
    part_ = {Body(kPartBody)};
    stock_ = {Body(kStockBody)};
  }
  void TearDown() override {
    selection_.reset();
    part_.clear();
    stock_.clear();
    if (body_) {
      BiDatabaseClose();
      BiFreeLibrary();
    }
    Duz3PartTest::TearDown();
  }
  SolidBodyRef Body(int kind) {
    const CBiId b = AddOcctBody(body_, kind);
    EXPECT_NE(uint64_t(b), 0u) << kind;
    return SolidBodyRef::OfBody(b);
  }
  static trOpInfo Info() {
    trOpInfo info = Duz3Info(-1);
    info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoCut::kOwnTolerance, kTol);
    return info;
  }
  OcctBodyMaker body_ = nullptr;
};

Poly Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
Poly Circle(double cx, double r, bool hole) {
  Poly p;
  const int n = 512;
  for (int i = 0; i < n; ++i) {
    const double a = (hole ? -2 : 2) * M_PI * i / n;
    p.push_back({cx + r * std::cos(a), kAxisY + r * std::sin(a)});
  }
  return p;
}

// The region's shapes against Clipper's round offset of the section by the reach: as many
// shapes as paths, each within 2 tol of its path (matched by area).
void ExpectOffsetOf(CPathRgn& region, const std::vector<Poly>& section, double reach) {
  const ClipperLib::Paths want = RoundOffset(section, reach, 0.1 * kTol);
  std::vector<Poly> got = RegionPolys(region, 0.1), exp;
  ASSERT_EQ(got.size(), want.size());
  for (const auto& p : want) exp.push_back(FromPath(p));
  auto byArea = [](const Poly& a, const Poly& b) { return std::fabs(SignedArea(a)) > std::fabs(SignedArea(b)); };
  std::sort(got.begin(), got.end(), byArea);
  std::sort(exp.begin(), exp.end(), byArea);
  // The writer orients the shapes by the region's direction: a hole runs against its outer
  // shape whichever way that is.
  const bool flip = (SignedArea(got[0]) > 0) != (SignedArea(exp[0]) > 0);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_LE(Hausdorff(got[i], exp[i]), 2 * kTol) << "shape " << i;
    EXPECT_EQ(SignedArea(got[i]) > 0, (SignedArea(exp[i]) > 0) != flip) << "shape " << i;
  }
}

struct ToolLevels {
  ToolCase tool;
  std::vector<double> zs;  // top down: above the block (the boss alone), then below its top
};
// A ball or bull meets the walls on its equator or torus: its contact height stays below the
// wall's top and, above the block, its tip above the block's top.
const ToolLevels kTools[] = {{kFlat, {18, 14, 11, 8, 5, 2}},
                             {kBull, {18, 14, 11, 8, 5, 2}},
                             {kBall, {16, 13, 10.5, 6, 4, 2}}};

// The stock goes on cut to the reach region around the part: the stock block's rectangle
// clipped to the region's one box, which must lie inside the stock so that the cut is seen.
Poly StockInReach(const BoxList& reached) {
  EXPECT_EQ(reached.count(), 1);
  if (reached.count() != 1) return Rect(-5, -5, 65, 45);
  const CBox3d& b = reached.boxes[0];
  EXPECT_GT(b.min.x, -5);
  EXPECT_LT(b.max.x, 65);
  EXPECT_GT(b.min.y, -5);
  EXPECT_LT(b.max.y, 45);
  return Rect(std::max(-5.0, b.min.x), std::max(-5.0, b.min.y), std::min(65.0, b.max.x), std::min(45.0, b.max.y));
}

void ExpectPartAndStock(ContourRegionSets& sets, const std::vector<double>& zs, double reach, const Poly& stock) {
  ASSERT_EQ(RgnContainerCount(sets[0]), int32_t(zs.size()));
  ASSERT_EQ(RgnContainerCount(sets[2]), int32_t(zs.size()));
  for (size_t k = 0; k < zs.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "level " << zs[k]);
    CPathRgn& part = *sets[0]->regions[k];
    EXPECT_NEAR(part.z(), zs[k], 1e-9);
    if (zs[k] < 10) ExpectOffsetOf(part, {Rect(0, 0, 60, 40), Circle(kHoleX, kR, true)}, reach);
    else ExpectOffsetOf(part, {Circle(kBossX, kR, false)}, reach);
    ExpectOffsetOf(*sets[2]->regions[k], {stock}, reach);
  }
}

TEST_F(Duz3Occt, GivenLevelsGiveTheToolCentreLoopsOfPartAndStockForEveryTool) {
  for (const ToolLevels& t : kTools) {
    SCOPED_TRACE(::testing::Message() << "tool " << t.tool.number);
    MakeProcess(1, Info(), t.tool.number);
    ContourRegionSets sets;
    RenewPathBuffers(sets, true, false, true, false, false);
    std::vector<double> levels = t.zs;
    std::vector<bool> flags;
    NC_LoopGroups groups;
    ASSERT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, true), 0);
    EXPECT_EQ(levels, t.zs);
    ASSERT_EQ(groups.size(), t.zs.size());
    for (size_t k = 0; k < groups.size(); ++k) {
      const double z = groups[k]->z;
      EXPECT_NEAR(z, t.zs[k], 1e-9);
      EXPECT_EQ(LiveLoops(groups[k].get()).size(), t.zs[k] < 10 ? 2u : 1u);
    }
    ExpectPartAndStock(sets, t.zs, t.tool.radius, StockInReach(reached_));
  }
}

// Computed levels from a part getter of the test's own: the same loops, and the getter's
// levels handed back.
TEST_F(Duz3Occt, ATestPartGetterGivesItsLevelsBackWithTheSameLoops) {
  const ToolLevels& t = kTools[0];
  SetFirstPartZGetterFactory([&t](int16_t, std::shared_ptr<CTessInfo>, double, const std::vector<double>&, bool,
                                  uint8_t) { return std::make_shared<GivenGetter>(t.zs, kTol); });
  MakeProcess(1, Info(), t.tool.number);
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, true, false, false);
  std::vector<double> levels;
  std::vector<bool> flags;
  NC_LoopGroups groups;
  ASSERT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, false), 0);
  EXPECT_EQ(levels, t.zs);
  EXPECT_EQ(groups.size(), t.zs.size());
  ExpectPartAndStock(sets, t.zs, t.tool.radius, StockInReach(reached_));
}

// The part getter is handed the selected upward flat faces' levels: the boss's top at 20 and the
// block's top at 10, highest first; the block's underside faces away and the hole has no floor.
TEST_F(Duz3Occt, ThePartGetterIsGivenTheLevelsOfTheSelectedUpwardFlatFaces) {
  std::vector<double> handed;
  SetFirstPartZGetterFactory([&handed](int16_t, std::shared_ptr<CTessInfo>, double, const std::vector<double>& flatZs,
                                       bool, uint8_t) {
    handed = flatZs;
    return std::make_shared<GivenGetter>(std::vector<double>{8}, kTol);
  });
  MakeProcess(1, Info(), kFlat.number);
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, true, false, false);
  std::vector<double> levels;
  std::vector<bool> flags;
  NC_LoopGroups groups;
  ASSERT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, false), 0);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_NEAR(handed[0], 20, 1e-6);
  EXPECT_NEAR(handed[1], 10, 1e-6);
}

TEST_F(Duz3Occt, RunsThatCannotBeMadeOnTheSolidsReturnTheirStatus) {
  struct Case {
    const char* name;
    std::function<void(Duz3Occt&)> arrange;
    int16_t tool, status;
  } cases[] = {
      {"sheet body in the face selection",
       [](Duz3Occt& f) {
         f.selection_ = std::make_unique<BodySelection>();
         f.selection_->Select(f.part_[0].body());
         f.selection_->Select(f.Body(kSheetBody).body());
       },
       1, kDuz3SheetBody},
      {"no lump in reach", [](Duz3Occt& f) { f.farRegions_ = true; }, 1, kDuz3NoMaterial},
      {"no valid tool", [](Duz3Occt&) {}, kNoTool.number, kDuz3BadTool},
      {"stop in the part cut",
       [](Duz3Occt&) {
         SetInterruptMode(1);
         SetFirstPartZGetterFactory([](int16_t, std::shared_ptr<CTessInfo>, double, const std::vector<double>&, bool,
                                       uint8_t) {
           auto g = std::make_shared<GivenGetter>(std::vector<double>{8, 5, 2}, kTol);
           g->onFirst = [] {
             PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, ::Point{0, 0}, 0});
             NC_ResetStopPoll();
           };
           return g;
         });
       },
       1, kDuz3UserStop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    farRegions_ = false;
    c.arrange(*this);
    MakeProcess(1, Info(), c.tool);
    ContourRegionSets sets;
    RenewPathBuffers(sets, true, false, true, false, false);
    std::vector<double> levels;
    std::vector<bool> flags;
    NC_LoopGroups groups;
    EXPECT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, false), c.status);
    EXPECT_TRUE(RgnSetEmpty(sets[0]));
    EXPECT_TRUE(RgnSetEmpty(sets[2]));
    selection_.reset();
    SetFirstPartZGetterFactory({});
    FlushEvents(everyEvent, 0);
    SetInterruptMode(0);
  }
}


// The sections of one solid: the flat cutter's tool-centre loops offset back onto the solid,
// every motion of move class 1. Oracles: the cylinder's circle and the block's rectangle.
TEST_F(Duz3Occt, SolidOutlinesAreTheSectionsOfACylinderAndOfABlock) {
  struct Case {
    int kind;
    Poly section;
  } cases[] = {{1, {}}, {0, Rect(0, 0, 40, 30)}};
  Poly circle;
  for (int i = 0; i < 512; ++i) circle.push_back({10 * std::cos(2 * M_PI * i / 512), 10 * std::sin(2 * M_PI * i / 512)});
  cases[0].section = circle;
  const std::vector<double> levels = {15, 10, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const SolidBodyRef body = Body(c.kind);
    CRgnContainer* out = nullptr;
    OpenRgnPath(&out, 2, -1, 1, true);
    ASSERT_EQ(Duz3BodySections(body.body(), kFlat.number, Info(), 1, levels, &out), 0);
    ASSERT_EQ(RgnContainerCount(out), 3);
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(levels[k]);
      CPathRgn& r = *out->regions[k];
      EXPECT_NEAR(r.z(), levels[k], 1e-9);
      const std::vector<Poly> got = RegionPolys(r, 0.1);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_LE(Hausdorff(got[0], c.section), kTol);
      CPathShapeReader shape(r, 0);
      CFeature f;
      int motions = 0;
      for (shape.reset(); !shape.at_end(); shape.next()) {
        shape.current(f);
        if (!IsPathMotionType(f.type)) continue;
        ++motions;
        EXPECT_EQ(f.nibble(0), 1);
      }
      EXPECT_GT(motions, 0);
    }
    CloseRgnPath(&out);
  }
}

// No level: 0 at once, nothing made, for a solid that does not even exist.
TEST_F(Duz3Occt, SolidOutlinesOfNoLevelAreNothing) {
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  EXPECT_EQ(Duz3SolidOutline(12345, kFlat.number, Info(), 1, {}, &out), 0);
  EXPECT_TRUE(RgnContainerIsEmpty(out));
  EXPECT_EQ(Duz3SolidOutline(1, kNoTool.number, Info(), 1, {}, &out), 0);
  CloseRgnPath(&out);
}

}  // namespace
