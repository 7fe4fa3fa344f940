#pragma once
// A millimetre part over OpenCASCADE for the shadow body and its clear regions: the stock box
// of the work piece (60 x 40, top at 0) through the hooks, the face mode switch, and parts made
// of blocks and round bosses; the areas of regions by Boost.Geometry.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/tests/readers_test_support.h"
#include "solids/bi/body_store.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/profiles/shadow_body.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {
namespace shadowtest {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;

inline const double kPi = std::acos(-1.0);
constexpr double kMm = 0.001;  // the part's millimetres in the modeller's metres

inline CBiId Block(double x0, double y0, double z0, double x1, double y1, double z1) {
  return BiPrimitiveBlock({x0 * kMm, y0 * kMm, z0 * kMm}, {x1 * kMm, y1 * kMm, z1 * kMm});
}
inline CBiId Cylinder(double x, double y, double z0, double h, double r) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({x * kMm, y * kMm, z0 * kMm}, CBiUnitVector(0, 0, 1), CBiVector(r * kMm, 0, 0), 1, 0,
                         2 * kPi) ||
      BiShapeEnd() || BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h * kMm), 0, 1);
}

// The area of a region seen from above: outer loops add, islands take away (Boost.Geometry's
// area of each loop flattened within a micrometre).
inline double RegionArea(CPathRgn& r, int* outers = nullptr, int* inners = nullptr) {
  double total = 0;
  if (outers) *outers = 0;
  if (inners) *inners = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const CPathShape& s = r.shapes()[size_t(i)];
    BPoly poly;
    for (const CFeature& f : readtest::PathElements(*r.path(), s.first, s.last)) {
      std::vector<ParamPoint> pts;
      if (!StepFeatureToPoints(f, 1e-3, pts)) continue;
      for (size_t k = 0; k + 1 < pts.size(); ++k) poly.outer().push_back(BPt(pts[k].pt.x, pts[k].pt.y));
    }
    bg::correct(poly);
    const double a = bg::area(poly);
    total += s.outer ? a : -a;
    if (s.outer && outers) ++*outers;
    if (!s.outer && inners) ++*inners;
  }
  return total;
}

// The live part geometry of a type, and what of it is new since `before`.
inline std::vector<GeoRef> LiveGeo(int32_t type) {
  std::vector<GeoRef> out;
  const int16_t wg = GetCurWG();
  for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s)
    if (IsGeoNotDeleted(wg, MakeGeoRef(s, type))) out.push_back(MakeGeoRef(s, type));
  return out;
}
inline std::vector<GeoRef> MadeSince(int32_t type, const std::vector<GeoRef>& before) {
  std::vector<GeoRef> out;
  for (const GeoRef& r : LiveGeo(type))
    if (std::find(before.begin(), before.end(), r) == before.end()) out.push_back(r);
  return out;
}

inline bool gFaceMode = true;
inline CBox3d gStockBox;
inline int gCallbacksSet = 0;

class OcctShadowBody : public SolidTableTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("shadow.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    started_ = true;
    gFaceMode = true;
    gCallbacksSet = 0;
    gStockBox = CBox3d{{60, 40, 0}, {0, 0, -20}};
    ShadowBodyHooks h;
    h.stockBox = [](int32_t, CBox3d& box) {
      box = gStockBox;
      return true;
    };
    h.faceMode = [] { return gFaceMode; };
    h.setCallbacks = [](bool on) { gCallbacksSet += on ? 1 : -1; };
    SetShadowBodyHooks(h);
    InstallShadowBodyListeners();
#endif
  }
  void TearDown() override {
    if (!started_) return;
    ClearShadowBody();
    SetShadowBodyHooks(ShadowBodyHooks{});
    SolidTableTest::TearDown();
    bi::InstallTestKit();
  }

  // A solid in CS 1 with one planar face of it in the solid face list (a plane is never split
  // by the imprint, so the clear region gets nothing from the solid itself).
  int32_t AddPart(CBiId body) {
    EXPECT_NE(uint64_t(body), 0u);
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(body);
    const int32_t s = AddSolidToList(r, "part");
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        const CBiBBox b = f.precise_bbox();
        if (std::fabs(b.maxpnt.z - b.minpnt.z) < 1e-9) {
          GetSolidSelectList().Add(s, f.entity(), kSolidListFace, false);
          return s;
        }
      }
    ADD_FAILURE() << "no planar face";
    return s;
  }
  // Two blocks of different heights side by side (one shadow, 30 x 30) and a round boss of
  // radius 4 beside them.
  int32_t AddSteppedPartWithBoss() {
    const CBiId steps = BiBoolean(Block(5, 5, -20, 20, 35, -5), Block(20, 5, -20, 35, 35, -10), 1);
    return AddPart(BiBoolean(steps, Cylinder(47, 20, -20, 12, 4), 1));
  }

  // The shadow face whose box in the shadow CS has the extents (within 1e-3 mm) and centre.
  static int32_t FaceNumber(double dx, double dy, double cx, double cy) {
    const CClearRgnMgr& m = ClearRgnMgr();
    for (const auto& [id, n] : m.faceIndex) {
      CBox3d b;
      GetFacePreciseBox(CBiFace(m.shadowBody, CBiId(id)), m.solidCS, m.shadowCS, b);
      if (std::fabs(b.max.x - b.min.x - dx) < 1e-3 && std::fabs(b.max.y - b.min.y - dy) < 1e-3 &&
          std::fabs((b.max.x + b.min.x) / 2 - cx) < 1e-3 && std::fabs((b.max.y + b.min.y) / 2 - cy) < 1e-3)
        return n;
    }
    return -1;
  }
  static uint64_t FaceId(int32_t n) { return ClearRgnMgr().faceNumber.at(n); }
  // OpenCASCADE's areas of the body's faces (BRepGProp), in mm², smallest first.
  static std::vector<double> AreasMm2(CBiId body) {
    std::vector<double> a;
#ifdef KV_BI_MODULE
    using AreasProc = int (*)(const bi::Shape*, double*, int);
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    if (!m) return a;
    const auto areas = reinterpret_cast<AreasProc>(dlsym(m, "BiTestOcctFaceAreas"));
    dlclose(m);
    const bi::Body* b = bi::TheStore().body(uint64_t(body));
    if (!areas || !b) return a;
    a.resize(32);
    const int n = areas(b->shape.get(), a.data(), int(a.size()));
    a.resize(size_t(std::max(n, 0)));
    for (double& v : a) v /= kMm * kMm;
    std::sort(a.begin(), a.end());
#endif
    return a;
  }
  static std::vector<int32_t> Numbers(const ShadowFaceSet& set) {
    std::vector<int32_t> out;
    for (uint64_t id : set) out.push_back(ClearRgnMgr().faceIndex.at(id));
    std::sort(out.begin(), out.end());
    return out;
  }
  bool started_ = false;
};

}  // namespace shadowtest
}  // namespace solidtest
