#pragma once
// A part for the contour tests: coordinate systems and wireframe geometry, the operation table
// and the process list, the geometry selection, a tool of known radius through the operation
// services, and readers of the toolpaths made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/shape_test_support.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "services/run_mode.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_ops.h"

namespace contourtest {

namespace OC = OpInfoContour;

inline double& ToolRadius() {
  static double r = 3.0;
  return r;
}

// The part of the hole tests (geometry, operation table, process list, selection), with paths
// in the operation's coordinate system and a tool of radius ToolRadius().
class ContourPartTest : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    SetCurPathCS(0);  // paths in the operation's CS: the two systems are the same
    qvi_SetSilent(1);
    ToolRadius() = 3.0;
    OpServiceHooks tools;
    tools.getMTlRad = [](int32_t) { return ToolRadius(); };
    tools.getMTlRadAtZero = [](int32_t) { return ToolRadius(); };
    tools.getMTlCornerRad = [](int32_t) { return 0.0; };
    SetOpServiceHooks(tools);
    ClearOpCreators();
    GetContourServiceCalls() = ContourServiceCalls{};
    PocketEngineHooks::Get().leadSettings = nullptr;
  }
  void TearDown() override {
    PocketEngineHooks::Get().leadSettings = nullptr;
    GetContourServiceCalls() = ContourServiceCalls{};
    ClearOpCreators();
    SetOpServiceHooks(OpServiceHooks{});
    HolePartTest::TearDown();
  }

  // A plain contour record: top 0, bottom -2, cuts of 1 (two of them, repeated by the depth
  // step), cut on the left, allowance 0.5, no XY passes, one direction.
  static trOpInfo ContourInfo() {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(1);
    info.set(OC::kClearanceHeight, 5.0);
    info.set(OC::kRetractHeight, 1.0);
    info.set(OC::kZTop, 0.0);
    info.set(OC::kZBottom, -2.0);
    info.set(OC::kCutDepth, 1.0);
    info.set(OC::kDepthStep, 1.0);
    info.set(OC::kDepthCuts, uint16_t(2));
    info.set(OC::kSeveralDepths, uint8_t(1));
    info.set(OC::kOneDirection, uint8_t(1));
    info.set(OC::kXYOffset, 0.5);
    info.set(OC::kXYPasses, int16_t(0));
    info.set(OC::kXYPassStep, 1.0);
    info.set(OpInfoCommon::kTolerance, 0.001);
    return info;
  }

  // The closed rectangle (x0, y0)-(x1, y1) of four lines, counter-clockwise from (x0, y0).
  std::vector<GeoRef> Rectangle(double x0, double y0, double x1, double y1, double z = 0) {
    const GeoRef a = Point({x0, y0, z}), b = Point({x1, y0, z}), c = Point({x1, y1, z}),
                 d = Point({x0, y1, z});
    return {Line(a, b), Line(b, c), Line(c, d), Line(d, a)};
  }

  using HolePartTest::OpPath;
  static std::vector<CFeature> OpPath(int16_t op) { return HolePartTest::OpPath(op, 0); }
  static std::vector<int16_t> ExistingOps() {
    std::vector<int16_t> ops;
    for (int16_t op = 1; op <= 60; ++op)
      if (GetOpStoredStatus(op) != 0) ops.push_back(op);
    return ops;
  }
};

// The CTOOL codes of a path in order (motion elements left out).
inline std::vector<int32_t> Codes(const std::vector<CFeature>& path) {
  std::vector<int32_t> out;
  for (const CFeature& f : path)
    if (f.type == kFeatCTool) out.push_back(int32_t(f.u.ctool.code));
  return out;
}
inline bool IsMove(const CFeature& f) { return f.type == kFeatLine || f.type == kFeatCircle; }

// The cutting moves of a toolpath: motion between the compensation marker and CRCOffCT.
inline std::vector<CFeature> CuttingMoves(const std::vector<CFeature>& path) {
  std::vector<CFeature> out;
  bool cutting = false;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool) {
      const int32_t c = f.u.ctool.code;
      if (c == CRCOnCT || c == CRCRevCT) cutting = true;
      if (c == CRCOffCT) cutting = false;
      continue;
    }
    if (cutting && IsMove(f)) out.push_back(f);
  }
  return out;
}

// Calls visit with points along the move from its start to its end, no further apart along it
// than step: a gouge between a move's ends is met, not only at them.
template <class Visit>
void WalkAlong(const CFeature& f, double step, Visit&& visit) {
  const int n = std::max(1, int(std::ceil(f.length() / step)));
  for (int k = 0; k <= n; ++k) {
    TPt3d p;
    f.eval(double(k) / n, &p, nullptr);
    visit(p);
  }
}

// Distance from p to segment ab in XY.
inline double SegmentDistance(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace contourtest
