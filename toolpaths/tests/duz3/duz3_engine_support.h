#pragma once
// A part for the Duz3 engine's runs: the process list with one contour process, tools by number
// (1 flat, 2 bull nose, 3 ball; 9 of radius 0), the test-kit modeller, and doubles of the face
// information services that give the engine its bodies (the part bodies' faces all selected,
// each face's box grown by the reach as a reach region). The engine's surroundings (caches,
// offscreen flag, timing) are watched so that every run can be checked for what it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/opcreate/debug_switches.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/user_abort.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/sel_code_cache.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/duz3/duz3_driver.h"
#include "toolpaths/duz3/duz3_fields.h"
#include "toolpaths/duz3/duz3_services.h"
#include "toolpaths/duz3/tess_set.h"
#include "toolpaths/nckernel/nc_stop_poll.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace duz3test {

struct ToolCase {
  int16_t number;
  double radius, corner;
};
// Millimetres: a flat end, a bull nose and a ball end of radius 3.
inline constexpr ToolCase kFlat{1, 3, 0}, kBull{2, 3, 1}, kBall{3, 3, 3}, kNoTool{9, 0, 0};

inline bool& Offscreen() {
  static bool on = true;
  return on;
}

// The current face selection over solids of the part's table: each body given becomes a solid
// with its first face selected. The selection is emptied and the table let go at the end.
class BodySelection {
 public:
  BodySelection() {
    EXPECT_TRUE(LoadSolidTable());
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().ClearHighlightFlag();  // no display to keep in step
  }
  ~BodySelection() {
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().SetHighlightFlag();
    DisposeSolidTable();
  }
  BodySelection(const BodySelection&) = delete;
  BodySelection& operator=(const BodySelection&) = delete;
  int32_t Select(CBiId body) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = 1;
    const int32_t solid = AddSolidToList(r, "selected");
    EXPECT_GT(solid, 0);
    const CBiFace f = CBiBody(body).first_topology().first_face();
    EXPECT_TRUE(f.is());
    GetSolidSelectList().Add(solid, f.entity(), kSolidListFace, false);
    return solid;
  }
  static void Drop(int32_t solid) { GetSolidSelectList().RemoveBody(solid, false); }
};

// A sheet of the test kit: one flat square face of two triangles, open all round.
inline CBiId MeshSheet(double size) {
  bi::MeshBodySpec s;
  s.points = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
  s.triangles = {{0, 1, 2}, {0, 2, 3}};
  const CBiVector up{0, 0, 1};
  s.normals = {{up, up, up}, {up, up, up}};
  s.triangleFace = {0, 0};
  s.faces = {bi::MeshFaceSpec{}};
  std::string why;
  const CBiId b = bi::MakeMeshBody(s, &why);
  EXPECT_NE(uint64_t(b), 0u) << why;
  return b;
}

class Duz3PartTest : public holetest::HolePartTest {
 public:
  void SetUp() override {
    HolePartTest::SetUp();
    qvi_SetSilent(1);
    OpServiceHooks tools;
    tools.getMTlRad = [](int32_t t) { return Tool(t).radius; };
    tools.getMTlRadAtZero = [](int32_t t) { return Tool(t).radius; };
    tools.getMTlCornerRad = [](int32_t t) { return Tool(t).corner; };
    SetOpServiceHooks(tools);
    savedInches_ = PartUnitsInches();
    SetPartUnits(false);
    savedSwitches_ = GetDebugSwitches();
    GetDebugSwitches() = DebugSwitches{};
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    NC_SetTolerances();
    savedBodies_ = Duz3BodyHooks::Get();
    Duz3BodyHooks::Get() = Duz3BodyHooks{};
    InstallBodyDoubles();
    savedServices_ = Duz3ServiceHooks::Get();
    Duz3ServiceHooks::Get() = Duz3ServiceHooks{};
    Duz3ServiceHooks::Get().isGeoOffscreen = [] { return Offscreen(); };
    Duz3ServiceHooks::Get().useGeoOffscreen = [](bool on) { Offscreen() = on; };
    Offscreen() = true;
    savedFactory_ = SetFirstPartZGetterFactory({});
    savedInterrupt_ = SetInterruptMode(0);
    FlushEvents(everyEvent, 0);
    NC_ResetStopPoll();
    InstallRegionEngineHooks();
  }
  void TearDown() override {
    selection_.reset();
    RegionEngineHooks::Get().offsetRegion = nullptr;
    RegionEngineHooks::Get().cleanLoopPath = nullptr;
    FlushEvents(everyEvent, 0);
    SetInterruptMode(savedInterrupt_);
    NC_ResetStopPoll();
    SetFirstPartZGetterFactory(savedFactory_);
    Duz3ServiceHooks::Get() = savedServices_;
    Duz3BodyHooks::Get() = savedBodies_;
    BiDatabaseClose();
    GetDebugSwitches() = savedSwitches_;
    ResetModellerScale();
    SetPartUnits(savedInches_);
    NC_SetTolerances();
    SetOpServiceHooks(OpServiceHooks{});
    HolePartTest::TearDown();
  }

  static ToolCase Tool(int32_t n) {
    for (const ToolCase& t : {kFlat, kBull, kBall})
      if (t.number == n) return t;
    return kNoTool;
  }

  static void Switches(const char* path) {
    DebugSwitches r;
    ScanDebugPath(r, path);
    GetDebugSwitches() = r;
  }

  // A mill contour record in millimetres: tolerance 0.01, floor at bottom -1.
  static trOpInfo Duz3Info(double bottom = -1) {
    trOpInfo info = MillInfo(1, 50, 10);
    info.set(OpInfoCommon::kTolerance, 0.01);
    info.set(OpInfoContour::kZBottom, bottom);
    info.set(OpInfoContour::kZTop, 30.0);
    return info;
  }

  // The doubles of the face information: the bodies the test names, every part face selected,
  // the reach regions the faces' boxes grown by the reach.
  void InstallBodyDoubles() {
    auto& h = Duz3BodyHooks::Get();
    h.collectBodies = [this](std::vector<SolidBodyRef>& p, std::vector<SolidBodyRef>& s) {
      ++collected_;
      p = part_;
      s = stock_;
    };
    h.prepareBodies = [](const std::vector<SolidBodyRef>& part, const std::vector<SolidBodyRef>&) {
      for (const SolidBodyRef& r : part)
        for (CBiTopology t = CBiBody(r.body()).first_topology(); t.is(); t = t.next())
          for (CBiFace f = t.first_face(); f.is(); f = f.next()) f.select();
    };
    h.reachRegions = [this](const std::vector<SolidBodyRef>& part, double reach, BoxList& regions) {
      struct Keep {
        BoxList& from;
        BoxList& to;
        ~Keep() { to = from; }
      } keep{regions, reached_};
      if (farRegions_) {
        regions.MergeBox(CBox3d{{1010, 1010, 0}, {1000, 1000, 0}});
        return;
      }
      for (const SolidBodyRef& r : part)
        for (CBiTopology t = CBiBody(r.body()).first_topology(); t.is(); t = t.next())
          for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
            if (!f.selected()) continue;
            // In part units in the operation CS, as the body boxes they are tested against.
            CBox3d b;
            GetFacePreciseBox(f, r.cs(), int16_t(GetCurOpCS()), b);
            b.min = {b.min.x - reach, b.min.y - reach, b.min.z - reach};
            b.max = {b.max.x + reach, b.max.y + reach, b.max.z + reach};
            regions.MergeBox(b);
          }
    };
  }

  // A body of the modeller as a reference of the part or of the stock.
  static SolidBodyRef MeshRef(const bi::MeshBodySpec& s) {
    std::string why;
    const CBiId b = bi::MakeMeshBody(s, &why);
    EXPECT_NE(uint64_t(b), 0u) << why;
    return SolidBodyRef::OfBody(b);
  }

  std::vector<SolidBodyRef> part_, stock_;
  std::unique_ptr<BodySelection> selection_;
  bool farRegions_ = false;
  BoxList reached_;  // the reach regions of the last collection
  int collected_ = 0;

 private:
  bool savedInches_ = false;
  DebugSwitches savedSwitches_;
  Duz3BodyHooks savedBodies_;
  Duz3ServiceHooks savedServices_;
  FirstPartZGetterFactory savedFactory_;
  int32_t savedInterrupt_ = 0;
};

// The polygons of a region's shapes, arcs cut into chords of at most step.
using zcuttest::Poly;
using zcuttest::XY;
inline std::vector<Poly> RegionPolys(CPathRgn& region, double step) {
  std::vector<Poly> out;
  for (int32_t s = 0; s < region.shape_count(); ++s) {
    CPathShapeReader r(region, s);
    Poly p;
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) {
      r.current(f);
      if (f.type == kFeatLine) {
        const TPt3d a = f.start();
        p.push_back({a.x, a.y});
        continue;
      }
      const int n = std::max(1, int(std::ceil(f.length() / step)));
      for (int k = 0; k < n; ++k) {
        TPt3d q{}, tan{};
        f.eval(double(k) / n, &q, &tan);
        p.push_back({q.x, q.y});
      }
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace duz3test
