// Surface passes of kind 0 end to end on OpenCASCADE, cut by the drop-cutter module of the
// program folder: a block with a spherical dome, ball passes along X, slab levels from above the
// dome, and the same inside a circular boundary. Oracles: the exact sphere and plane (how deep the
// ball reaches into them; the ball's exact tip height tells the moves over the dome); the slabs'
// own planes; the circle; and the same part in millimetres, which must give the same toolpath
// scaled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/chain_passes.h"
#include "toolpaths/solidsupport/pass_levels.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/section_crossings.h"
#include "toolpaths/solidsupport/surface_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/surface_passes.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr double kInch = 0.0254;
constexpr double kDome = 0.5;  // inches, centred at the origin on the block's top (z 0)
constexpr double kBall = 0.125;
constexpr double kTol = 0.001;
constexpr double kStep = 0.1;
constexpr double kTop = 0.6, kDepth = 0.25;  // slab levels 0.4, 0.2, 0 (three of 0.2)

constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<int32_t> kSurfaceKind{425};
constexpr OpInfoField<double> kDepthStep{3244};
constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<uint8_t> kZigZagFlag{489};
constexpr OpInfoField<int32_t> kLinkType{3360};

// The ball's tip over the part: on the dome, on the block's top, or rolling over its top edge
// just outside it (the floor at -0.5 beyond that).
double TipHeight(double x, double y) {
  const double rho = std::hypot(x, y), R = kDome + kBall;
  const double dome = rho < R ? std::sqrt(R * R - rho * rho) - kBall : -1e9;
  const double d = std::hypot(std::max(std::fabs(x) - 1.5, 0.0), std::max(std::fabs(y) - 1.5, 0.0));
  const double block = d < kBall ? std::sqrt(kBall * kBall - d * d) - kBall : -0.5;
  return std::max(dome, block);
}

// How deep the ball with its tip at p reaches into the part, measured along the surface normal
// (the cut tolerance bounds this distance; on the dome's steep foot a small normal error is a
// large vertical one): into the dome's upper half and into the block's top.
double Penetration(const TPt3d& tip) {
  const TPt3d c{tip.x, tip.y, tip.z + kBall};
  double d = 0;
  if (c.z >= 0) d = std::max(d, kDome + kBall - std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z));
  if (std::fabs(c.x) <= 1.5 && std::fabs(c.y) <= 1.5) d = std::max(d, kBall - c.z);
  return d;
}

// The cosine of the slope where the ball, dropped to its exact tip height at (x, y), touches the
// part: the upward part of the contact normal. A ball that reaches at most t into the part along
// that normal lies at most t / cos below its exact drop height.
double ContactCos(double x, double y) {
  const double h = TipHeight(x, y), cz = h + kBall;
  const double rho = std::hypot(x, y), R = kDome + kBall;
  const double dome = rho < R ? std::sqrt(R * R - rho * rho) - kBall : -1e9;
  if (dome >= h - 1e-12) return cz / R;
  const double d = std::hypot(std::max(std::fabs(x) - 1.5, 0.0), std::max(std::fabs(y) - 1.5, 0.0));
  if (d == 0) return 1;
  return d < kBall ? cz / kBall : 1;
}

struct Cut {
  TPt3d a, b;
};

// The cutting LINEs of a path: what lies outside entry, link and retract regions.
std::vector<Cut> Cuts(CPath& p) {
  std::vector<Cut> v;
  int depth = 0;
  for (int32_t i = 0; i < p.count(); ++i) {
    CFeature f;
    p.get(i, f);
    if (f.type == kFeatCTool) {
      const int32_t c = f.u.ctool.code;
      if (c == ConnectStartCT || c == RetractStartCT || c == StartEntryCT) ++depth;
      if (c == ConnectEndCT || c == RetractEndCT || c == EndEntryCT) depth = std::max(0, depth - 1);
      continue;
    }
    if (depth == 0 && f.type == kFeatLine) v.push_back({f.start(), f.end()});
  }
  return v;
}

class SurfaceKind0Occt : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    BiFreeLibrary();
    ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    ResetPathTables();
    inches_ = PartUnitsInches();
    SetCurOpCS(0);
    saved_ = GetRetractSettings();
    ready_ = true;
    ASSERT_TRUE(LoadToolpathCoreIn(KV_PROGRAM_FOLDER));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
    ASSERT_EQ(InitCutBuffers(), 0);
    SetEntryMovesOn(false);
    SurfacePassOptions o;
    o.alternate = true;
    SetSurfacePassOptions(o);
#endif
  }
  void TearDown() override {
    if (!ready_) return;
    SetRangedFaceCuts(true);
    SetSurfacePassOptions(SurfacePassOptions{});
    FreeCutBuffers();
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    SetRetractSettings(saved_);
    SetPartUnits(inches_);
    BiDatabaseClose();
    BiFreeLibrary();
  }

  // The block [-1.5, 1.5]^2 x [-1, 0] with the dome on it, in metres.
  CBiId Part() {
    const CBiId block = BiPrimitiveBlock(CBiPoint{-1.5 * kInch, -1.5 * kInch, -1 * kInch}, CBiPoint{1.5 * kInch, 1.5 * kInch, 0});
    const CBiId dome = BiPrimitiveSphere(CBiPoint{0, 0, 0}, kDome * kInch);
    return BiBoolean(block, dome, kBiUnion);
  }

  // One run of the kind-0 road in part units of s per inch: tessellate, plan, cut (or drive the
  // boundary's section passes), then the slab levels. The level path is returned in `levels`.
  void Run(double s, const std::vector<TPt3d>* boundary, CPath& levels) {
    SetPartUnits(s == 1);
    const CBiId part = Part();
    ASSERT_NE(uint64_t(part), 0u);
    CBiBody body(part);
    SurfaceModel model;
    for (int i = 0; i < body.n_faces(); ++i) {
      FaceEntry e;
      e.face = body.face_n(i).entity();
      e.faceClass = 1;
      e.isSolidBody = 1;
      e.minX = e.minY = (-1.5 - kBall) * s;
      e.maxX = e.maxY = (1.5 + kBall) * s;
      model.partList.Append(e);
    }
    SurfaceParams& params = CurrentSurfaceParams();
    InitVSJob(params);
    params.toolShape = 0;
    params.toolRadius = params.cornerRadius = kBall * s;
    params.passSpacing = kStep * s;
    params.cutAngle = 0;
    params.driveTolerance = params.stockTolerance = params.fixtureTolerance = params.checkTolerance = kTol * s;
    params.floorLevel = 0;  // the block's top: beyond its edge the ball stays on the floor
    params.mode = 3;
    params.limitToBox = 0;
    params.extendByBox = 1;
    params.boxMinX = params.boxMinY = -1.5 * s;
    params.boxMaxX = params.boxMaxY = 1.5 * s;
    SetPathTolerance(kTol * s);
    SetGapTolerance(kTol * s);
    SetSurfaceMode(3);
    SetShowPasses(0);
    SetImmediateLinks(1);
    SetRetractMode(1);
    SetClearanceZ(2 * s);
    SetRetractHeights(1 * s, 0);
    SetSurfaceLinkHeight(1 * s);
    SetSurfaceStartHeight(1.5 * s);
    TessellationSet tessel(model.partList.count);
    ASSERT_EQ(TesselateSurfaceFaces(params, model, tessel, kInch / s, s / kInch, 0.9, false, nullptr, nullptr, nullptr),
              0);
    OffsetSurfaceFaces(params, model, tessel);
    VSPlaneList planes;
    PlanCutPlanes(params, model, planes, tessel);
    ASSERT_GT(planes.size(), 20u);
    planes_ = planes;

    info_ = trOpInfo{};
    info_.setMachineType(0);
    info_.setKind(4);
    info_.set(kSurfaceKind, 0);
    info_.set(kTopZ, kTop * s);
    info_.set(kFloorZ, 0.0);
    info_.set(kDepthStep, kDepth * s);
    info_.set(kRetractLevel, 1 * s);
    if (linksOverFaces_) {
      info_.set(kZigZagFlag, uint8_t(1));
      info_.set(kLinkType, int32_t(2));
    }

    CPath passes;
    ASSERT_TRUE(passes.open(2, -1));
    if (!boundary) {
      VSPathSet set;
      InitVSPathSet(&set, 1, kTol * s, 0);
      ASSERT_EQ(RunCutPlanes(params, model, &set, tessel, planes, 0, 0, nullptr, nullptr, nullptr), 0);
      WritePasses(&set, passes, info_, 1, params.cornerRadius);
      FreeVSPathSet(&set);
    } else {
      BoundaryChain chain;
      chain.count = int32_t(boundary->size());
      chain.points = static_cast<BoundaryPoint*>(std::malloc(sizeof(BoundaryPoint) * boundary->size()));
      for (size_t i = 0; i < boundary->size(); ++i)
        chain.points[i] = {int32_t(i), (*boundary)[i].x * s, (*boundary)[i].y * s, params.floorLevel};
      PassChainList scan;
      CPath source;
      ASSERT_TRUE(source.open(2, -1));
      const TPt3d u{0, 1, 0};  // cut angle 0: section lines along X, offsets along Y
      ASSERT_EQ(ChainSectionPasses(1, &chain, {0, 0, 0}, u, planes, scan, source, true), 0);
      ChainPassContext ctx{&source, &passes, 1, 0};
      ASSERT_EQ(RunChainPasses(scan, tessel, params, model, ctx, info_, 1), 0);
      std::free(chain.points);
    }
    ASSERT_GT(passes.count(), 0);
    AppendCToolMarker(levels, EndEntryCT);
    ASSERT_EQ(CutLevelsSlab(passes, nullptr, levels, info_, 1), 0);
    passes.close();
  }

  bool inches_ = false, ready_ = false, linksOverFaces_ = false;
  RetractSettings saved_;
  trOpInfo info_;
  VSPlaneList planes_;
};

TEST_F(SurfaceKind0Occt, SlabsOverTheDomeNeverGougeAndStayInTheirSlabs) {
  CPath levels;
  ASSERT_TRUE(levels.open(2, -1));
  Run(1, nullptr, levels);
  const std::vector<Cut> cuts = Cuts(levels);
  ASSERT_GT(cuts.size(), 200u);
  // Three slabs of 0.2 from the top at 0.6 down to the lowest pass point at 0.
  const double bottoms[3] = {0.4, 0.2, 0.0};
  int slab = 0, overDome = 0;
  double worst = 0, worstAlong = 0;
  std::map<long, int> lastLevelLines;
  for (const Cut& c : cuts) {
    // Along the whole cut too, at points no farther apart than the tolerance.
    const int steps = std::max(1, int(std::ceil((c.b - c.a).length() / kTol)));
    for (int k = 0; k <= steps; ++k) {
      const double t = double(k) / steps;
      const TPt3d p{c.a.x + (c.b.x - c.a.x) * t, c.a.y + (c.b.y - c.a.y) * t, c.a.z + (c.b.z - c.a.z) * t};
      const bool end = k == 0 || k == steps;
      (end ? worst : worstAlong) = std::max(end ? worst : worstAlong, Penetration(p));
      if (end) overDome += TipHeight(p.x, p.y) > 0.1;
    }
    const double lo = std::min(c.a.z, c.b.z), hi = std::max(c.a.z, c.b.z);
    // Slabs come top first; each cut lies between its level and the one above.
    while (slab < 2 && lo < bottoms[slab] - kTol) ++slab;
    EXPECT_GE(lo, bottoms[slab] - kTol);
    EXPECT_LE(hi, bottoms[slab] + 0.2 + kTol);
    if (slab == 2) lastLevelLines[std::lround(c.a.y / kStep)] += 1;
  }
  EXPECT_EQ(slab, 2);
  EXPECT_LE(worst, kTol) << "the deepest reach of the ball into the part";  // no gouge
  // Between the cut points the engine's chords lie within its chordal tolerance (here the whole
  // tolerance) of its drop on the faces' tessellation, which lies within the tessellation's own
  // tolerance (0.9 of it) of the part: the two add up.
  RecordProperty("deepest_along_cuts_microinch", int(1e6 * worstAlong));
  EXPECT_LE(worstAlong, kTol + 0.9 * kTol) << "the deepest reach between cut points";
  // Measured vertically against the exact drop height: within the tolerance on the flats, and
  // where it goes beyond, never more than the normal bound seen along the vertical.
  double worstVertical = 0;
  int steepBeyond = 0;
  for (const Cut& c : cuts)
    for (const TPt3d& p : {c.a, c.b}) {
      const double below = TipHeight(p.x, p.y) - p.z, cosine = ContactCos(p.x, p.y);
      worstVertical = std::max(worstVertical, below);
      EXPECT_LE(below, kTol / std::max(cosine, 1e-3) + 1e-9) << p.x << ", " << p.y << ", " << p.z;
      steepBeyond += below > kTol;
    }
  RecordProperty("worst_vertical", std::to_string(worstVertical));
  RecordProperty("beyond_tolerance_vertically", steepBeyond);
  EXPECT_GT(overDome, 100);
  // The last level: neighbouring passes one stepover apart, each on its plane.
  ASSERT_GT(lastLevelLines.size(), 20u);
  for (const Cut& c : cuts) {
    if (std::max(c.a.z, c.b.z) > 0.2 + kTol) continue;
    double nearest = 1e9;
    for (double o : planes_) nearest = std::min(nearest, std::fabs(c.a.y - o));
    EXPECT_LT(nearest, 1e-9) << c.a.y;
  }
  for (size_t k = 1; k < planes_.size(); ++k) EXPECT_NEAR(planes_[k] - planes_[k - 1], kStep, 1e-9);
  levels.close();
}

TEST_F(SurfaceKind0Occt, InsideACircularBoundaryEveryCutStaysInTheCircle) {
  std::vector<TPt3d> circle;
  const double r = 0.8;
  for (int i = 0; i <= 72; ++i) circle.push_back({r * std::cos(i * M_PI / 36), r * std::sin(i * M_PI / 36), 0});
  CPath levels;
  ASSERT_TRUE(levels.open(2, -1));
  Run(1, &circle, levels);
  const std::vector<Cut> cuts = Cuts(levels);
  ASSERT_GT(cuts.size(), 50u);
  for (const Cut& c : cuts)
    for (const TPt3d& p : {c.a, c.b}) {
      EXPECT_LE(std::hypot(p.x, p.y), r + kTol) << p.x << ", " << p.y;
      EXPECT_LE(Penetration(p), kTol) << p.x << ", " << p.y << ", " << p.z;
    }
  levels.close();
}

TEST_F(SurfaceKind0Occt, AMillimetrePartGivesTheSameToolpathScaled) {
  CPath inch, mm;
  ASSERT_TRUE(inch.open(2, -1));
  ASSERT_TRUE(mm.open(2, -1));
  Run(1, nullptr, inch);
  Run(25.4, nullptr, mm);
  const std::vector<Cut> a = Cuts(inch), b = Cuts(mm);
  ASSERT_GT(a.size(), 200u);
  // The modeller's faces are the same in metres, so the toolpaths agree within the cut
  // tolerance (a wrong tessellation scale is off by the unit ratio); the path writers may merge
  // a few segments differently, so every point of either path is looked for on the other.
  auto onPath = [](const TPt3d& p, const std::vector<Cut>& cuts, double scale) {
    double best = 1e300;
    for (const Cut& c : cuts) {
      const TPt3d s{c.a.x * scale, c.a.y * scale, c.a.z * scale}, e{c.b.x * scale, c.b.y * scale, c.b.z * scale};
      const TPt3d d{e.x - s.x, e.y - s.y, e.z - s.z};
      const double l2 = d.x * d.x + d.y * d.y + d.z * d.z;
      const double t = l2 > 0 ? std::clamp(((p.x - s.x) * d.x + (p.y - s.y) * d.y + (p.z - s.z) * d.z) / l2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(s.x + d.x * t - p.x, s.y + d.y * t - p.y, s.z + d.z * t - p.z));
    }
    return best;
  };
  EXPECT_LE(std::abs(int(a.size()) - int(b.size())), int(a.size()) / 100);
  double worst = 0;
  for (const Cut& c : a)
    for (const TPt3d& p : {c.a, c.b}) worst = std::max(worst, onPath(p, b, 1 / 25.4));
  for (const Cut& c : b)
    for (const TPt3d& p : {c.a, c.b}) worst = std::max(worst, onPath({p.x / 25.4, p.y / 25.4, p.z / 25.4}, a, 1));
  EXPECT_LT(worst, kTol);
  inch.close();
  mm.close();
}

// The passes and the links that ride the faces ask the module only for the stretch of line they
// keep. The same run asking for whole lines gives the same level path, element for element and
// bit for bit.
TEST_F(SurfaceKind0Occt, CutsAskedForTheirStretchGiveTheSameRunAsWholeLines) {
  linksOverFaces_ = true;
  CPath ranged, whole;
  ASSERT_TRUE(ranged.open(2, -1));
  ASSERT_TRUE(whole.open(2, -1));
  SetRangedFaceCuts(true);
  Run(1, nullptr, ranged);
  SetRangedFaceCuts(false);
  Run(1, nullptr, whole);
  SetRangedFaceCuts(true);
  ASSERT_EQ(ranged.count(), whole.count());
  // The links between passes run over the faces: a link bracket holds cutting lines.
  int depth = 0, linkLines = 0;
  for (int32_t i = 0; i < ranged.count(); ++i) {
    CFeature a, b;
    ranged.get_raw(i, a);
    whole.get_raw(i, b);
    const int32_t typeA = a.type, typeB = b.type;
    ASSERT_EQ(typeA, typeB) << i;
    const TPt3d as = a.start(), ae = a.end(), bs = b.start(), be = b.end();
    EXPECT_TRUE(as.x == bs.x && as.y == bs.y && as.z == bs.z && ae.x == be.x && ae.y == be.y && ae.z == be.z)
        << i << ": " << as.x << ", " << as.y << ", " << as.z << " -> " << ae.x << ", " << ae.y << ", " << ae.z;
    // Read out of the packed record before comparing.
    const int32_t attrA = a.u.std_feat.attr, attrB = b.u.std_feat.attr;
    EXPECT_EQ(attrA, attrB) << i;
    if (a.type == kFeatCTool) {
      const int32_t code = a.u.ctool.code;
      if (code == ConnectStartCT) ++depth;
      if (code == ConnectEndCT) --depth;
    } else if (depth > 0 && a.type == kFeatLine) {
      ++linkLines;
    }
  }
  EXPECT_GT(linkLines, 20);
  ranged.close();
  whole.close();
}

}  // namespace
