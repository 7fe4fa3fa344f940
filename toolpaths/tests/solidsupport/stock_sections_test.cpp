// Stock sections at depths from each description of the stock, at the same five depths, judged
// against the areas the stock's geometry gives (formula and Boost.Geometry); the box outline's
// walk; the union of touching section polygons; the point polygon and the plug-in outline.
#include "toolpaths/solidsupport/stock_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/geometry.hpp>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "document/op_info.h"
#include "exchange/stl/binary_stl.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/regions/boost_regions.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/profiles/solid_roles.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_slice.h"
#include "toolpaths/tests/adv3d/module/adv3d_script_client.h"
#include "solids/profiles/solid_profile_seam.h"
#include "toolpaths/solidsupport/stock_meshes.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "toolpaths/tests/solidsupport/admesh_report.h"
#include "toolpaths/tests/solidsupport/stock_depths.h"
#include "toolpaths/tests/solidsupport/stock_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace {

using stocktest::StockPartTest;

struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

struct TempSet {
  CRgnContainer* c = nullptr;
  TempSet() { OpenRgnPath(&c, 2, -1, 1, true); }
  ~TempSet() { CloseRgnPath(&c); }
};

double Area(CPathRgn& r) { return boost::geometry::area(boostrgn::ToBoost(r, 1e-4)); }

using stocktest::kDepths;

// The area of the set's region at each depth, 0 where there is none.
std::vector<double> AreasAt(CRgnContainer& set, const std::vector<double>& depths) {
  std::vector<double> out;
  for (const double d : depths) {
    CPathRgn* r = set.find_level(d);
    out.push_back(r ? std::fabs(Area(*r)) : 0.0);
  }
  return out;
}

void ExpectAreas(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "depth " << kDepths[i];
}

// The work piece's stock mesh written as STL and read back by admesh: the volume the description
// gives, within 0.5 %, and no facet to repair.
void ExpectStockStl(int32_t w, int16_t cs, const char* name, double volume) {
  SCOPED_TRACE(name);
  StockMesh mesh;
  BuildStockMesh(w, cs, mesh);
  const std::string file = ::testing::TempDir() + "/stock_" + name + ".stl";
  ASSERT_EQ(MeshToStlFile(mesh, cs, file.c_str(), nullptr), 0);
  stocktest::AdmeshReport r;
  ASSERT_TRUE(stocktest::RunAdmesh(file, r));
  EXPECT_NEAR(r.volume, volume, 0.005 * volume);
  stocktest::ExpectNoRepair(r);
  std::filesystem::remove(file);
}

class StockSections : public StockPartTest {
 protected:
  int16_t BaseCS() const { return WPStdCS(1, kStdXY); }
  trOpInfo info_{};
};

TEST_F(StockSections, TheBoxOutlineIsItsRectangleBelowTheTop) {
  StockBoxSection s(BaseCS(), true);
  TempPath at5;
  // The box is 100 x 40 from z -5 to 0.
  EXPECT_FALSE(s.write_level(0, at5.p));
  EXPECT_FALSE(s.write_level(3, at5.p));
  EXPECT_EQ(at5.p.count(), 0);
  ASSERT_TRUE(s.write_level(-2, at5.p));
  ASSERT_EQ(at5.p.count(), 4);
  CFeature f, g;
  CBox3d box;
  at5.p.bbox(box);
  EXPECT_NEAR(box.min.x, -20, 1e-12);
  EXPECT_NEAR(box.max.x, 80, 1e-12);
  EXPECT_NEAR(box.min.y, 10, 1e-12);
  EXPECT_NEAR(box.max.y, 50, 1e-12);
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(at5.p.get(i, f));
    ASSERT_TRUE(at5.p.get((i + 1) % 4, g));
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
    EXPECT_NEAR(f.start().z, -2, 1e-12);
    EXPECT_NEAR(f.end().x, g.start().x, 1e-12);
    EXPECT_NEAR(f.end().y, g.start().y, 1e-12);
  }
  // Down to -4 and back: the same outline as written at -2 directly.
  TempPath lower, again;
  ASSERT_TRUE(s.write_level(-4, lower.p));
  ASSERT_TRUE(s.write_level(-2, again.p));
  ASSERT_EQ(again.p.count(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    at5.p.get(i, f);
    again.p.get(i, g);
    EXPECT_EQ(f.start().x, g.start().x);
    EXPECT_EQ(f.start().y, g.start().y);
    EXPECT_EQ(f.end().x, g.end().x);
    EXPECT_EQ(f.end().y, g.end().y);
  }
}

TEST_F(StockSections, ExpandBoxGrowsBySmallerWidth) {
  CBox3d box{{100, 40, 0}, {0, 0, -5}};
  ExpandBox(box, 0.1);
  EXPECT_DOUBLE_EQ(box.min.x, -4);
  EXPECT_DOUBLE_EQ(box.max.x, 104);
  EXPECT_DOUBLE_EQ(box.min.y, -4);
  EXPECT_DOUBLE_EQ(box.max.y, 44);
  CBox3d same{{100, 40, 0}, {0, 0, -5}};
  ExpandBox(same, 0);
  ExpandBox(same, -1);
  EXPECT_DOUBLE_EQ(same.max.x, 100);
}

TEST_F(StockSections, ABoxStockGivesItsRectangleAtEveryDepthBelowTheTop) {
  TempSet set;
  ASSERT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *set.c), 0);
  // Below the box all of it lies above the level: its whole outline.
  ExpectAreas(AreasAt(*set.c, kDepths), {0, 4000, 4000, 4000, 4000}, 1e-6);
}

TEST_F(StockSections, AnExtrudedStockWorkgroupGivesItsProfileBelowTheStockTop) {
  NewWG(1);
  FullCircle(30, 30, 10);
  TempSet set;
  ASSERT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *set.c), 0);
  const double a = M_PI * 100;
  // The profile at every depth below the top, down through the bottom as well.
  ExpectAreas(AreasAt(*set.c, kDepths), {0, a, a, a, a}, 0.01);
  StockMeshHolder mesh;
  BuildStockMesh(1, BaseCS(), mesh.mesh);
  EXPECT_NEAR(MeshVolume(mesh.mesh), a * 5, 0.005 * a * 5);
}

TEST_F(StockSections, ARevolvedStockWorkgroupGivesTheRingsOfItsTorus) {
  // A circle of radius 5 about (10, -3) turned about the base CS's Y axis; cut across that axis
  // (the ZX CS, whose Z is the base Y) at height h it is a ring of radii 10 +- s, s =
  // sqrt(25 - (h + 3)^2), of area 40 pi s.
  NewWG(1, 1, 2);
  FullCircle(10, -3, 5);
  // A machining tolerance of 0.02 keeps the wedges few (the sections unite one by one).
  constexpr double t = 0.02;
  SetPartMachiningPrefLoader([](PartMachiningPref& p) {
    p = DefaultPartMachiningPref();
    p.tolerance = t;
  });
  struct Restore {
    ~Restore() { SetPartMachiningPrefLoader(nullptr); }
  } restore;
  const int16_t across = WPStdCS(1, kStdZX);
  TempSet set;
  ASSERT_EQ(GetStockSlices(across, 0, info_, 1, kDepths, *set.c), 0);
  const std::vector<double> got = AreasAt(*set.c, kDepths);
  auto ring = [](double h) { return 40 * M_PI * std::sqrt(25 - (h + 3) * (h + 3)); };
  // The revolution's chords pull both radii in by up to t (2 pi 20 t of area); the profile's
  // chords narrow the ring by up to t r / s on each side (4 pi 10 t 5 / s, s at least 3).
  for (size_t i = 0; i < kDepths.size(); ++i) {
    const double s = std::sqrt(25 - (kDepths[i] + 3) * (kDepths[i] + 3));
    EXPECT_NEAR(got[i], ring(kDepths[i]), 40 * M_PI * t + 200 * M_PI * t / s) << kDepths[i];
    EXPECT_LT(got[i], ring(kDepths[i])) << kDepths[i];
  }
}

TEST_F(StockSections, StoredRegionsGiveTheirSlabs) {
  // Regions at -1 (a 100 x 40 rectangle) and -3 (a 20 x 10 one); the stock top is 0.
  CRgnContainer* stored = nullptr;
  OpenRgnPath(&stored, 5, 0, 1, false);
  ASSERT_NE(stored, nullptr);
  CPathRgn upper(1, -1), lower(1, -3);
  upper.add_box_shape(CBox3d{{80, 50, -1}, {-20, 10, -1}}, 0, true);
  lower.add_box_shape(CBox3d{{10, 30, -3}, {-10, 20, -3}}, 0, true);
  RgnContainerAdd(stored, upper);
  RgnContainerAdd(stored, lower);
  CloseRgnPath(&stored);

  TempSet set;
  ASSERT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *set.c), 0);
  const std::vector<double> got = AreasAt(*set.c, kDepths);
  // Offset by twice the geometric tolerance: a thin band more than each rectangle.
  ExpectAreas(got, {0, 4000, 200, 200, 200}, 1);

  // Slabs: -1 up to the top (thickness 1), then -3 up to -1 (thickness 2).
  OpenRgnPath(&stored, 5, 0, 0, false);
  StockMeshHolder mesh;
  StoredRegionMesh(*stored, BaseCS(), 1, 0.001, mesh.mesh);
  CloseRgnPath(&stored);
  EXPECT_NEAR(MeshVolume(mesh.mesh), 4000 * 1 + 200 * 2, 1e-6);
  CBox3d b;
  ASSERT_TRUE(MeshBox(mesh.mesh, b));
  EXPECT_DOUBLE_EQ(b.min.z, -3);
  EXPECT_DOUBLE_EQ(b.max.z, 0);
}

// Each description of a mill stock as an STL file: the box, an extruded and a revolved stock
// workgroup, stored regions. Volumes by formula: 100 x 40 x 5; a circle of radius 10 over the
// stock's 5; the torus of a circle of radius 1 turned at 3 (2 pi^2 R r^2); slabs of 4000 x 1
// and 200 x 2.
TEST_F(StockSections, TheStockMeshOfEachDescriptionIsAClosedSTLBody) {
  if (!stocktest::AdmeshInstalled()) KV_SKIP_MISSING("admesh is not installed");
  ExpectStockStl(1, BaseCS(), "box", 20000);

  const int16_t extruded = NewWG(1);
  FullCircle(30, 30, 10);
  ResetWorkpiecePaths();
  ExpectStockStl(1, BaseCS(), "extruded", M_PI * 100 * 5);
  GetWGRec(extruded)->role = 0;

  NewWG(1, 1, 2);
  FullCircle(3, 0, 1);
  ResetWorkpiecePaths();
  ExpectStockStl(1, BaseCS(), "revolved", 2 * M_PI * M_PI * 3);

  for (int16_t i = GetWGListCount(); i >= 1; --i) GetWGRec(GetWGListEntry(i))->role = 0;
  ResetWorkpiecePaths();
  CRgnContainer* stored = nullptr;
  OpenRgnPath(&stored, 5, 0, 1, false);
  ASSERT_NE(stored, nullptr);
  CPathRgn upper(1, -1), lower(1, -3);
  upper.add_box_shape(CBox3d{{80, 50, -1}, {-20, 10, -1}}, 0, true);
  lower.add_box_shape(CBox3d{{10, 30, -3}, {-10, 20, -3}}, 0, true);
  RgnContainerAdd(stored, upper);
  RgnContainerAdd(stored, lower);
  CloseRgnPath(&stored);
  ExpectStockStl(1, BaseCS(), "regions", 4000 * 1 + 200 * 2);
}

TEST_F(StockSections, TouchingSectionPolygonsAreUnitedIntoOneShape) {
  // An L profile is two prisms; every section of them is one shape of the L's area.
  StockMeshHolder mesh;
  TempPath ell;
  const std::vector<TPt3d> pts{{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
  for (size_t i = 0; i < pts.size(); ++i) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(pts[i]);
    f.set_end(pts[(i + 1) % pts.size()]);
    ell.p.append(f);
  }
  ExtrudeProfileMesh(ell.p, -3, 0.001, mesh.mesh);
  TempSet set;
  MeshSlices(mesh.mesh, 1, {-1, -2, -5}, *set.c);
  for (const double d : {-1.0, -2.0}) {
    CPathRgn* r = set.c->find_level(d);
    ASSERT_NE(r, nullptr) << d;
    EXPECT_EQ(r->shape_count(), 1) << d;
    EXPECT_NEAR(std::fabs(Area(*r)), 6, 1e-6) << d;
  }
  // Below the mesh the lowest section repeats.
  CPathRgn* below = set.c->find_level(-5);
  ASSERT_NE(below, nullptr);
  EXPECT_NEAR(std::fabs(Area(*below)), 6, 1e-6);
}

TEST_F(StockSections, APointPolygonOfTheBoxHasFourCornersInCycleOrder) {
  std::vector<TPt3d> pts;
  ASSERT_EQ(StockSectionPolygon(1, BaseCS(), -2, pts, 0), 4);
  double area = 0;
  for (size_t i = 0; i < 4; ++i) area += pts[i].x * pts[(i + 1) % 4].y - pts[(i + 1) % 4].x * pts[i].y;
  EXPECT_NEAR(std::fabs(area) / 2, 4000, 1e-6);
  EXPECT_EQ(StockSectionPolygon(1, BaseCS(), 1, pts, 0), 0);
}

// The geometry window's solid profile is the stock's outline at the depth it asks for.
TEST_F(StockSections, TheSolidProfileIsTheStockOutlineAtTheDepth) {
  struct Restore {
    SolidProfileHooks saved = GetSolidProfileHooks();
    ~Restore() { SetSolidProfileHooks(saved); }
  } restore;
  SetSolidProfileHooks({});
  std::vector<TPt3d> pts{{1, 2, 3}};
  EXPECT_EQ(ComputeSolidProfile(1, BaseCS(), -2, &pts), 0);  // nothing installed: no profile
  EXPECT_TRUE(pts.empty());
  InstallStockProfile();
  // The 100 x 40 box from (-20, 10) at every depth from its top (the depth the CS profile asks
  // for) down to its bottom, nothing above its top.
  for (const double depth : {0.0, -0.5, -2.0, -4.9}) {
    SCOPED_TRACE(depth);
    ASSERT_EQ(ComputeSolidProfile(1, BaseCS(), depth, &pts), 4);
    double area = 0;
    for (size_t i = 0; i < 4; ++i) {
      area += pts[i].x * pts[(i + 1) % 4].y - pts[(i + 1) % 4].x * pts[i].y;
      EXPECT_NEAR(pts[i].z, depth, 1e-9);
      EXPECT_TRUE(std::fabs(pts[i].x + 20) < 1e-9 || std::fabs(pts[i].x - 80) < 1e-9) << pts[i].x;
      EXPECT_TRUE(std::fabs(pts[i].y - 10) < 1e-9 || std::fabs(pts[i].y - 50) < 1e-9) << pts[i].y;
    }
    EXPECT_NEAR(std::fabs(area) / 2, 4000, 1e-6);
  }
  EXPECT_EQ(ComputeSolidProfile(1, BaseCS(), 1, &pts), 0);
  EXPECT_TRUE(pts.empty());
}

TEST_F(StockSections, ThePluginOutlineNeedsAWorkPiece) {
  TempPath p;
  EXPECT_FALSE(GetWPStockPath(0, BaseCS(), p.p));
  EXPECT_EQ(p.p.count(), 0);
  EXPECT_FALSE(GetWPStockPath(2, BaseCS(), p.p));
  ASSERT_TRUE(GetWPStockPath(1, BaseCS(), p.p));
  CBox3d b;
  p.p.bbox(b);
  EXPECT_NEAR(b.min.x, -20, 1e-9);
  EXPECT_NEAR(b.max.y, 50, 1e-9);
}

// A faceted stock solid of the work piece, whose sections come from the engine's slice run: the
// scripted test engine streams what each test gives it. The other descriptions of the stock are
// the fixture's box and what each test adds.
class FacetStockSections : public StockSections {
 protected:
  void SetUp() override {
    StockSections::SetUp();
    if (HasFatalFailure()) return;
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    modeller_ = true;
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(LoadSolidTable());
    savedOpCS_ = GetCurOpCS();
    SetCurOpCS(uint16_t(BaseCS()));
    bi::SetTestKitFacetBlocks(true);
    // The solid lies in the part's CS 1, on the work piece.
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}));
    bi::SetTestKitFacetBlocks(false);
    solid_ = AddSolidToList(r, "stock");
    ASSERT_GT(solid_, 0);
    SetSolidType(solid_, 1);
    ASSERT_TRUE(IsFacetSolid(solid_));
    std::vector<int32_t> stock;
    GetStockSolids(stock, true);
    ASSERT_EQ(stock, std::vector<int32_t>{solid_});
    UnloadAdv3DModule();
    engine_ = std::make_unique<adv3dscript::ScriptedEngine>(KV_ADV3D_ENGINE_DIR);
    ASSERT_TRUE(engine_->ok()) << dlerror();
    ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
    ASSERT_TRUE(IsAdv3DModuleLoaded());
  }
  void TearDown() override {
    UnloadAdv3DModule();
    engine_.reset();
    if (modeller_) {
      DisposeSolidTable();
      BiDatabaseClose();
      SetCurOpCS(savedOpCS_);
    }
    StockSections::TearDown();
  }
  // The engine's run: streams a 1 x 1 square at depth -3 (a depth the tests never ask for), in
  // millimetres, then answers status.
  void EngineAnswers(int32_t status) {
    const double mm = PartUnitsInches() ? 25.4 : 1.0;
    const double z = -3 * mm;
    const double corners[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    moves_.clear();
    moves_.push_back(Adv3DMove{0, 0, z, 0, {}});
    for (const auto& c : corners) moves_.push_back(Adv3DMove{c[0] * mm, c[1] * mm, z, 2, {}});
    moves_.push_back(Adv3DMove{0, 0, z + 5, 0, {}});
    std::vector<Adv3DScriptStep> steps{{kAdv3DToolpathStart, &header_, 1, nullptr}};
    for (Adv3DMove& m : moves_) steps.push_back({kAdv3DLine, &m, 1, nullptr});
    steps.push_back({kAdv3DToolpathEnd, nullptr, 1, nullptr});
    engine_->set(kAdv3DGenerate, steps.data(), int32_t(steps.size()), status);
  }
  int32_t Runs() const {
    const std::vector<int32_t> c = engine_->Commands();
    return int32_t(std::count(c.begin(), c.end(), int32_t(kAdv3DGenerate)));
  }
  bool modeller_ = false;
  int32_t solid_ = 0;
  uint16_t savedOpCS_ = 0;
  std::unique_ptr<adv3dscript::ScriptedEngine> engine_;
  Adv3DToolpathHeader header_{};
  std::vector<Adv3DMove> moves_;
};

// The engine's loops stand when it answers 0; any failure (the user's stop it reports, memory,
// no material, a host without the engine) falls back to the stock box, and what the failed run
// streamed is not kept.
TEST_F(FacetStockSections, AFailedSliceRunFallsBackToTheBox) {
  struct Case {
    int32_t engine;
    bool box;
  };
  const Case cases[] = {{0, false}, {-5256, true}, {0xFFFF, true}, {-5262, true}, {-5255, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    EngineAnswers(c.engine);
    const int32_t before = Runs();
    TempSet set;
    EXPECT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *set.c), 0);
    EXPECT_EQ(Runs(), before + 1);
    ExpectAreas(AreasAt(*set.c, kDepths), c.box ? std::vector<double>{0, 4000, 4000, 4000, 4000}
                                                : std::vector<double>(5, 0.0),
                1e-6);
    CPathRgn* square = set.c->find_level(-3);
    if (c.box) {
      EXPECT_EQ(square, nullptr);
    } else {
      ASSERT_NE(square, nullptr);
      EXPECT_NEAR(std::fabs(Area(*square)), 1, 1e-9);
    }
  }
  // Without the module there is no run at all: the box answers.
  UnloadAdv3DModule();
  EngineAnswers(0);
  const int32_t before = Runs();
  TempSet set;
  EXPECT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *set.c), 0);
  EXPECT_EQ(Runs(), before);
  ExpectAreas(AreasAt(*set.c, kDepths), {0, 4000, 4000, 4000, 4000}, 1e-6);
}

// The fall-back reaches every description of the stock in its order: stored regions, then an
// extruded stock workgroup. The areas are the descriptions' own (the stored rectangles offset by
// twice the geometric tolerance, a circle of radius 10).
TEST_F(FacetStockSections, AFailedSliceFallsBackToTheStockPathOrWorkgroup) {
  EngineAnswers(-5262);
  {
    CRgnContainer* stored = nullptr;
    OpenRgnPath(&stored, 5, 0, 1, false);
    ASSERT_NE(stored, nullptr);
    CPathRgn upper(1, -1), lower(1, -3);
    upper.add_box_shape(CBox3d{{80, 50, -1}, {-20, 10, -1}}, 0, true);
    lower.add_box_shape(CBox3d{{10, 30, -3}, {-10, 20, -3}}, 0, true);
    RgnContainerAdd(stored, upper);
    RgnContainerAdd(stored, lower);
    CloseRgnPath(&stored);
    TempSet set;
    ASSERT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *set.c), 0);
    ExpectAreas(AreasAt(*set.c, kDepths), {0, 4000, 200, 200, 200}, 1);
  }
  ResetWorkpiecePaths();
  NewWG(1);
  FullCircle(30, 30, 10);
  TempSet set;
  ASSERT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *set.c), 0);
  const double a = M_PI * 100;
  ExpectAreas(AreasAt(*set.c, kDepths), {0, a, a, a, a}, 0.01);
  EXPECT_EQ(set.c->find_level(-3), nullptr);
}

// With nothing to fall back to (the work piece's box has no size) no stock section can be made.
TEST_F(FacetStockSections, NoSectionAtAllIsReportedAsSuch) {
  EngineAnswers(-5262);
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{0, 0, 0}, {0, 0, 0}}));
  TempSet set;
  EXPECT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *set.c), -5271);
  EXPECT_EQ(RgnContainerCount(set.c), 0);
}

// The engine's request for the solid's STL file: the job's solid, its facets taken into the job's
// CS, in millimetres. Every corner written lies in the solid's box in that CS (the modeller's own
// box, times 25.4 in an inch part), and the corners reach the box's faces.
TEST_F(FacetStockSections, TheSolidsFileIsItsFacetsInTheJobsCSInMillimetres) {
  const std::string file = ::testing::TempDir() + "/slice_stock.stl";
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch);
    const bool saved = PartUnitsInches();
    SetPartUnits(inch);
    std::filesystem::remove(file);
    Adv3DStlRecord r{};
    r.key = 32767;
    std::strncpy(r.path[0], file.c_str(), sizeof r.path[0] - 1);
    Adv3DSliceJob job;
    job.solid = solid_;
    job.cs = BaseCS();
    job.info = &info_;
    Adv3DRunRecord run;
    EXPECT_EQ(job.HandleRequest(kAdv3DStlExport, &r, &run), 1);
    CBox3d box;
    GetSolidPreciseBox(solid_, BaseCS(), box);
    SetPartUnits(saved);
    ASSERT_GT(box.max.x - box.min.x, 1e-3);
    ASSERT_GT(box.max.z - box.min.z, 1e-3);
    const double mm = inch ? 25.4 : 1.0;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 84u);
    uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    ASSERT_GT(count, 0u);
    ASSERT_EQ(bytes.size(), 84 + 50 * size_t(count));
    CBox3d seen{{-1e300, -1e300, -1e300}, {1e300, 1e300, 1e300}};
    for (uint32_t t = 0; t < count; ++t)
      for (int k = 1; k < 4; ++k) {
        float v[3];
        std::memcpy(v, bytes.data() + 84 + 50 * t + 12 * k, 12);
        seen.max.x = std::max(seen.max.x, double(v[0]));
        seen.max.y = std::max(seen.max.y, double(v[1]));
        seen.max.z = std::max(seen.max.z, double(v[2]));
        seen.min.x = std::min(seen.min.x, double(v[0]));
        seen.min.y = std::min(seen.min.y, double(v[1]));
        seen.min.z = std::min(seen.min.z, double(v[2]));
      }
    const double tol = 1e-3 * mm * (box.max.x - box.min.x);
    EXPECT_NEAR(seen.min.x, box.min.x * mm, tol);
    EXPECT_NEAR(seen.max.x, box.max.x * mm, tol);
    EXPECT_NEAR(seen.min.y, box.min.y * mm, tol);
    EXPECT_NEAR(seen.max.y, box.max.y * mm, tol);
    EXPECT_NEAR(seen.min.z, box.min.z * mm, tol);
    EXPECT_NEAR(seen.max.z, box.max.z * mm, tol);
  }
  std::filesystem::remove(file);
}

class LatheSections : public StockSections {
 protected:
  void SetUp() override {
    lathe_ = true;
    StockSections::SetUp();
    // A bar of radius 3 from z -40 to 2.
    ASSERT_TRUE(SetWPStockMax(1, 0, 3));
    ASSERT_TRUE(SetWPStockMin(1, 0, -3));
    ASSERT_TRUE(SetWPStockMin(1, 2, -40));
    ASSERT_TRUE(SetWPStockMax(1, 2, 2));
  }
};

TEST_F(LatheSections, PlanesAcrossTheSpindleGiveCirclesBelowTheEnd) {
  TempSet set;
  ASSERT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, {3, 2, -10, -39, -50}, *set.c), 0);
  const double a = M_PI * 9;
  const std::vector<double> got = AreasAt(*set.c, {3, 2, -10, -39, -50});
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], 0);
  // Boost's flattening of the circle (chord 1e-4) is the larger error.
  for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(got[i], a, 0.005) << i;
  // The shared depths all lie below the bar's end at 2.
  TempSet shared;
  ASSERT_EQ(GetStockSlices(BaseCS(), 0, info_, 1, kDepths, *shared.c), 0);
  for (const double g : AreasAt(*shared.c, kDepths)) EXPECT_NEAR(g, a, 0.005);
}

TEST_F(LatheSections, PlanesAlongTheSpindleNarrowAboveTheAxis) {
  // The XZ CS: its Z is the base CS's -Y, across the spindle.
  const int16_t cs = WPStdCS(1, kStdXZ);
  const std::vector<double> depths{4, 3, 2, 0, -2};
  TempSet set;
  ASSERT_EQ(GetStockSlices(cs, 0, info_, 1, depths, *set.c), 0);
  const std::vector<double> got = AreasAt(*set.c, depths);
  auto width = [](double v) { return v > 0 ? 2 * std::sqrt(9 - v * v) : 6.0; };
  // The axis lies at height 0 of that CS whatever its sign convention; the rectangles span the
  // bar's 42 along the spindle.
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 0);
  EXPECT_NEAR(got[2], 42 * width(2), 1e-6);
  EXPECT_NEAR(got[3], 42 * 6, 1e-6);
  EXPECT_NEAR(got[4], 42 * 6, 1e-6);
  // The shared depths: 1 above the axis, the others at or below it.
  TempSet shared;
  ASSERT_EQ(GetStockSlices(cs, 0, info_, 1, kDepths, *shared.c), 0);
  const std::vector<double> along = AreasAt(*shared.c, kDepths);
  for (size_t i = 0; i < kDepths.size(); ++i) EXPECT_NEAR(along[i], 42 * width(kDepths[i]), 1e-6) << kDepths[i];
}

// The bar as an STL file: a cylinder of radius 3 and length 42.
TEST_F(LatheSections, TheBarsMeshIsAClosedSTLBody) {
  if (!stocktest::AdmeshInstalled()) KV_SKIP_MISSING("admesh is not installed");
  ExpectStockStl(1, BaseCS(), "bar", M_PI * 9 * 42);
}

// A bar of no length is no stock: every lathe attempt declines, and no section could be made.
TEST_F(LatheSections, ABarWithoutLengthGivesNoSection) {
  ASSERT_TRUE(SetWPStockMin(1, 2, 2));
  for (const int16_t cs : {BaseCS(), WPStdCS(1, kStdXZ)}) {
    TempSet set;
    EXPECT_EQ(GetStockSlices(cs, 0, info_, 1, {-2, -10}, *set.c), -5271) << cs;
    EXPECT_EQ(RgnContainerCount(set.c), 0) << cs;
  }
}

}  // namespace
