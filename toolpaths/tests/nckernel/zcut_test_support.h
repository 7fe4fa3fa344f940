#pragma once
// What the Z-cut tests share: a fresh test-kit modeller with metric tolerances, mesh bodies
// prepared for a cutter, loops flattened to polygons, and Clipper as the outside judge of a
// level's contour (the round offset of the body's section by the cutter's reach).
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/opcreate/debug_switches.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/kernel.h"
#include "solids/bi/testkit/mesh_body.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "toolpaths/duz3/loop_output.h"
#include "toolpaths/nckernel/nc_loop_group.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace zcuttest {

struct XY {
  double x, y;
};
using Poly = std::vector<XY>;

inline constexpr double kClipScale = 1e6;

class ZCutFixture : public edgetest::KitModellerTest {
 protected:
  void SetUp() override {
    saved_ = GetDebugSwitches();
    GetDebugSwitches() = DebugSwitches{};
    savedInches_ = PartUnitsInches();
    SetPartUnits(false);
    ASSERT_NO_FATAL_FAILURE(KitModellerTest::SetUp());
    NC_SetTolerances();
  }
  void TearDown() override {
    tess_.reset();
    GetDebugSwitches() = saved_;
    ResetModellerScale();
    SetPartUnits(savedInches_);
    NC_SetTolerances();
    KitModellerTest::TearDown();
  }
  static void Switches(const char* path) {
    DebugSwitches r;
    ScanDebugPath(r, path);
    GetDebugSwitches() = r;
  }
  // The body made and prepared for the cutter: false (with a failure) when any step refuses.
  NC_Tess* Prepare(const bi::MeshBodySpec& spec, const std::shared_ptr<NC_Tool>& tool, double floorZ, double tol) {
    std::string why;
    const CBiId b = bi::MakeMeshBody(spec, &why);
    EXPECT_NE(uint64_t(b), 0u) << why;
    if (uint64_t(b) == 0) return nullptr;
    tool_ = tool;
    const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(b, 0);
    tess_ = std::make_unique<NC_Tess>();
    EXPECT_EQ(NC_Tess_Create(tess_.get(), floorZ, faces.data(), int32_t(faces.size()), tool.get(), tol), 0);
    EXPECT_EQ(NC_Tess_Prepare(tess_.get()), 0);
    return tess_.get();
  }
  DebugSwitches saved_;
  bool savedInches_ = false;
  std::shared_ptr<NC_Tool> tool_;
  std::unique_ptr<NC_Tess> tess_;
};

inline std::shared_ptr<NC_Tool> Cutter(int kind, double radius, double corner, double offset) {
  std::shared_ptr<NC_Tool> t;
  if (kind == 1) t = std::make_shared<NC_Tool_BALL>();
  else if (kind == 2) t = std::make_shared<NC_Tool_BULL>();
  else t = std::make_shared<NC_Tool_FLAT>();
  const double axis[3] = {0, 0, 1};
  EXPECT_EQ(t->Init(axis, {offset, 2 * radius, radius, corner}), 0);
  return t;
}

// The loop as a polygon: lines by their ends, arcs cut into chords of sag at most tol.
inline Poly Flatten(const NC_Loop* l, double tol) {
  Poly out;
  for (int32_t i = 0; i < l->count; ++i) {
    const NC_Feature* f = &l->features[i];
    const TPt3d s = NC_Feature_Start(f);
    out.push_back({s.x, s.y});
    if (!NC_Feature_IsArc(f)) continue;
    const double r = NC_Feature_Radius(f), len = NC_Feature_GetLength(f);
    const double step = r > tol ? 2 * r * std::acos(1 - tol / r) : len;
    const int n = std::max(1, int(std::ceil(len / step)));
    for (int k = 1; k < n; ++k) {
      const TPt3d p = NC_Feature_PointAt(f, len * k / n);
      out.push_back({p.x, p.y});
    }
  }
  return out;
}

inline ClipperLib::Path ToPath(const Poly& p) {
  ClipperLib::Path path;
  for (const XY& q : p) path.push_back({ClipperLib::cInt(std::llround(q.x * kClipScale)), ClipperLib::cInt(std::llround(q.y * kClipScale))});
  return path;
}
inline Poly FromPath(const ClipperLib::Path& p) {
  Poly out;
  for (const auto& q : p) out.push_back({double(q.X) / kClipScale, double(q.Y) / kClipScale});
  return out;
}

// Clipper's round offset of the polygons by d, arcs flattened within tol.
inline ClipperLib::Paths RoundOffset(const std::vector<Poly>& polys, double d, double tol) {
  ClipperLib::ClipperOffset co(2, tol * kClipScale);
  for (const Poly& p : polys) co.AddPath(ToPath(p), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  co.Execute(out, d * kClipScale);
  return out;
}

inline double SegDist(const XY& p, const XY& a, const XY& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}
// The distance from p to the polygon, or any value at most floor once it is known to be at
// most floor (the Hausdorff search needs no more).
inline double ToPolygon(const XY& p, const Poly& q, double floor = 0) {
  double best = 1e300;
  for (size_t i = 0; i < q.size() && best > floor; ++i) best = std::min(best, SegDist(p, q[i], q[(i + 1) % q.size()]));
  return best;
}
// The Hausdorff distance of two closed polygons, measured from the vertices of each.
inline double Hausdorff(const Poly& a, const Poly& b) {
  double h = 0;
  for (const XY& p : a) h = std::max(h, ToPolygon(p, b, h));
  for (const XY& p : b) h = std::max(h, ToPolygon(p, a, h));
  return h;
}
inline double SignedArea(const Poly& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const XY &u = p[i], &v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// A mesh under construction: points, triangles with their corner normals, faces.
struct MeshBuilder {
  bi::MeshBodySpec s;
  int Point(double x, double y, double z) {
    s.points.push_back({x, y, z});
    return int(s.points.size()) - 1;
  }
  int Face(int kind = bi::kPlaneSurface) {
    bi::MeshFaceSpec f;
    f.surface.kind = kind;
    s.faces.push_back(f);
    return int(s.faces.size()) - 1;
  }
  void Tri(int a, int b, int c, const CBiVector& na, const CBiVector& nb, const CBiVector& nc, int face) {
    s.triangles.push_back({a, b, c});
    s.normals.push_back({na, nb, nc});
    s.triangleFace.push_back(face);
  }
  void Flat(int a, int b, int c, int face) {
    const CBiPoint &pa = s.points[size_t(a)], &pb = s.points[size_t(b)], &pc = s.points[size_t(c)];
    const CBiUnitVector n((pb - pa) * (pc - pa));
    Tri(a, b, c, n, n, n, face);
  }
};

// The polygon's corners as points at z 0, for the kit's prism.
inline std::vector<CBiPoint> OnPlane(const Poly& poly) {
  std::vector<CBiPoint> out;
  for (const XY& p : poly) out.push_back({p.x, p.y, 0});
  return out;
}

// A block with a vertical hole: the outer n-gon of radius ro (planar sides), the hole a circle
// of radius r (one cylindrical face, n facets around), both about (cx, cy), from z0 to z1.
inline bi::MeshBodySpec HoledBlock(double cx, double cy, double ro, double r, int n, double z0, double z1) {
  MeshBuilder b;
  const int bottom = b.Face(), top = b.Face(), wall = b.Face(bi::kConeSurface);
  bi::NeutralSurface& cyl = b.s.faces[size_t(wall)].surface;
  cyl.origin = {cx, cy, z0};
  cyl.axis = {0, 0, 1};
  cyl.ref = {1, 0, 0};
  cyl.r1 = r;
  cyl.angle = 0;
  b.s.faces[size_t(wall)].radius = -r;
  std::vector<int> ol, oh, hl, hh;
  std::vector<CBiVector> in;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, c = std::cos(a), s = std::sin(a);
    ol.push_back(b.Point(cx + ro * c, cy + ro * s, z0)), oh.push_back(b.Point(cx + ro * c, cy + ro * s, z1));
    hl.push_back(b.Point(cx + r * c, cy + r * s, z0)), hh.push_back(b.Point(cx + r * c, cy + r * s, z1));
    in.push_back({-c, -s, 0});
  }
  for (int i = 0; i < n; ++i) {
    const size_t u = size_t(i), v = size_t((i + 1) % n);
    b.Flat(oh[u], oh[v], hh[v], top), b.Flat(oh[u], hh[v], hh[u], top);
    b.Flat(hl[v], ol[v], ol[u], bottom), b.Flat(hl[u], hl[v], ol[u], bottom);
    const int side = b.Face();
    b.Flat(ol[u], ol[v], oh[v], side), b.Flat(ol[u], oh[v], oh[u], side);
    b.Tri(hl[u], hh[u], hh[v], in[u], in[u], in[v], wall), b.Tri(hl[u], hh[v], hl[v], in[u], in[v], in[v], wall);
  }
  return b.s;
}

// The mesh with its triangles listed face by face, as a modeller's tessellation lists them.
inline bi::MeshBodySpec GroupedByFace(const bi::MeshBodySpec& in) {
  std::vector<size_t> order(in.triangles.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return in.triangleFace[a] < in.triangleFace[b]; });
  bi::MeshBodySpec out = in;
  for (size_t i = 0; i < order.size(); ++i) {
    out.triangles[i] = in.triangles[order[i]];
    out.normals[i] = in.normals[order[i]];
    out.triangleFace[i] = in.triangleFace[order[i]];
  }
  return out;
}

// The live loops of the group with features.
inline std::vector<const NC_Loop*> LiveLoops(const NC_LoopGroup* g) {
  std::vector<const NC_Loop*> out;
  for (int32_t i = 0; i < g->count; ++i)
    if (!g->loops[i].removed && g->loops[i].count > 0) out.push_back(&g->loops[i]);
  return out;
}

// The levels written as path regions: one region per level.
inline void ExpectOneRegionPerLevel(const NC_LoopGroups& levels) {
  CRgnContainer* set = nullptr;
  AppendLoopGroups(levels, 1, &set);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(RgnContainerCount(set), int32_t(levels.size()));
  CloseRgnPath(&set);
}

}  // namespace zcuttest
