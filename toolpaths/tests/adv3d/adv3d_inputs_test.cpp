// The input bodies of a batch on small solids of the test kit, and request 27 writing them: the
// part, second and stock files, the flat levels, and one OpenCASCADE block. Oracles: the faces
// picked and the bodies' face counts, the blocks' closed-form volumes and heights, and admesh
// reading every file written.
#include "toolpaths/adv3d/adv3d_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"
#include "solids/bi/kernel.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_stl.h"
#include "toolpaths/tests/adv3d/admesh_judge.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr double in = 0.0254;

// A tetrahedron of four faces (metres).
bi::MeshBodySpec Tetra(double x0) {
  bi::MeshBodySpec s;
  s.points = {{x0, 0, 0}, {x0 + 0.01, 0, 0}, {x0, 0.01, 0}, {x0, 0, 0.01}};
  s.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  for (int f = 0; f < 4; ++f) {
    const auto& t = s.triangles[size_t(f)];
    const CBiVector n = ((s.points[size_t(t[1])] - s.points[size_t(t[0])]) * (s.points[size_t(t[2])] - s.points[size_t(t[0])]));
    const CBiUnitVector u(n);
    s.normals.push_back({u, u, u});
    s.triangleFace.push_back(f);
    s.faces.push_back(bi::MeshFaceSpec{});
  }
  return s;
}

uint32_t CountOf(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  unsigned char b[84] = {};
  const size_t got = std::fread(b, 1, 84, f);
  std::fclose(f);
  return got == 84 ? uint32_t(b[80]) | uint32_t(b[81]) << 8 | uint32_t(b[82]) << 16 | uint32_t(b[83]) << 24 : 0;
}

// Triangles of the face's own facet strips: n - 2 a strip.
uint32_t StripTriangles(const CBiFace& f) {
  SBiFacetStrip* strips = nullptr;
  const int n = f.polygons(&strips);
  uint32_t t = 0;
  for (int i = 0; i < n && strips; ++i) t += strips[i].n > 2 ? uint32_t(strips[i].n - 2) : 0;
  return t;
}

class Adv3DInputs : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    GetSolidSelectList().Clear(false);
    savedCS_ = GetCurOpCS();
    SetCurOpCS(1);
    // An inch part: its own record answers the units while it is open.
    rPart.info.units = 1;
    SetPartUnits(true);
    ASSERT_TRUE(PartUnitsInches());
    SetModellerScale(true);
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-inputs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
  }
  void TearDown() override {
    bi::SetTestKitFacetBlocks(false);
    ClearAdv3DRegistry();
    SetCurOpCS(savedCS_);
    GetSolidSelectList().Clear(false);
    SolidTableTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // A block solid of the type with corners in inches, in CS cs.
  static int32_t Block(int32_t type, CBiPoint lo, CBiPoint hi, int16_t cs = 1) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({lo.x * in, lo.y * in, lo.z * in}, {hi.x * in, hi.y * in, hi.z * in}));
    r.cs = cs;
    const int32_t s = AddSolidToList(r, "b");
    SetSolidType(s, type);
    return s;
  }
  static int32_t Solid(CBiId body, int32_t type) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = 1;
    const int32_t s = AddSolidToList(r, "m");
    SetSolidType(s, type);
    return s;
  }
  static std::vector<CBiFace> Faces(int32_t s) {
    std::vector<CBiFace> out;
    for (CBiTopology t = CBiBody(GetSolidBiId(s)).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
    return out;
  }
  // The face whose box is flat in z at the body's top (or bottom).
  static CBiFace FlatFace(int32_t s, bool top) {
    const CBiBody b(GetSolidBiId(s));
    const CBiBBox box = b.precise_bbox();
    for (const CBiFace& f : Faces(s)) {
      const CBiBBox fb = f.precise_bbox();
      if (std::fabs(fb.maxpnt.z - fb.minpnt.z) > 1e-12) continue;
      if (std::fabs(fb.maxpnt.z - (top ? box.maxpnt.z : box.minpnt.z)) < 1e-12) return f;
    }
    return CBiFace();
  }
  static void Pick(int32_t s, const CBiFace& f, int32_t mark) {
    GetSolidSelectList().AddWithValue(s, f.entity(), kSolidListFace, mark, false);
  }
  Adv3DStlRecord Record(int16_t key, const std::string& folder, uint8_t stockFlag) {
    Adv3DStlRecord r{};
    r.key = key;
    r.tolerance = 0.001;
    r.stockFlag = stockFlag;
    const std::string names[3] = {"part.stl", "all.stl", "stock.stl"};
    for (int i = 0; i < 3; ++i) std::snprintf(r.path[i], sizeof r.path[i], "%s%s", folder.c_str(), names[i].c_str());
    return r;
  }
  std::string dir_;
  uint16_t savedCS_ = 1;
};

TEST_F(Adv3DInputs, TwoPartBodiesListTheirFacesBodyByBodyAndAFacetBodyOnlyItself) {
  const int32_t block = Block(0, {0, 0, 0}, {1, 1, 1});
  const int32_t tetra = Solid(bi::MakeMeshBody(Tetra(0.1)), 0);
  bi::SetTestKitFacetBlocks(true);
  const int32_t facet = Block(0, {5, 0, 0}, {6, 1, 1});
  bi::SetTestKitFacetBlocks(false);
  const int32_t stock = Block(1, {-1, -1, -1}, {2, 2, 2});
  ASSERT_TRUE(CBiBody(GetSolidBiId(facet)).is_facet_body());
  const CBiFace top = FlatFace(block, true);
  const CBiFace tetraFace = Faces(tetra)[2];
  Pick(block, top, 0);
  Pick(block, FlatFace(block, false), 1);  // a fixture-marked face of a part body: not machined
  Pick(tetra, tetraFace, 0);
  Pick(facet, Faces(facet)[0], 0);
  Pick(stock, Faces(stock)[0], 2);

  CAdv3DInputGeomMgr m;
  EXPECT_EQ(m.Build(), 0);
  EXPECT_TRUE(m.inch_);
  EXPECT_EQ(m.cs_, 1);
  ASSERT_EQ(m.solid_part_bodies_.size(), 2u);
  EXPECT_EQ(m.solid_part_bodies_[0].id(), GetSolidBiId(block));
  EXPECT_EQ(m.solid_part_bodies_[1].id(), GetSolidBiId(tetra));
  EXPECT_EQ(m.part_body_tags_,
            (std::vector<int32_t>{int32_t(CBiBody(GetSolidBiId(block)).first_topology().entity()),
                                  int32_t(CBiBody(GetSolidBiId(tetra)).first_topology().entity())}));
  EXPECT_EQ(m.part_faces_.size(), 10u);
  EXPECT_EQ(m.face_matrix_indices_, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(m.machined_faces_, (std::vector<int32_t>{int32_t(top.entity()), int32_t(tetraFace.entity())}));
  EXPECT_EQ(m.part_matrices_.size(), 2u);
  EXPECT_EQ(m.part_body_cs_, (std::vector<int16_t>{1, 1}));
  ASSERT_EQ(m.facet_part_bodies_.size(), 1u);
  EXPECT_EQ(m.facet_part_bodies_[0].id(), GetSolidBiId(facet));
  EXPECT_EQ(m.facet_part_matrices_.size(), 1u);
  for (int32_t tag : m.part_faces_)
    EXPECT_NE(CBiFace(UBiEntity(tag)).body_id(), GetSolidBiId(facet)) << "a facet body lists no faces";
  // In an inch part the matrix takes the modeller's metres to inches.
  TPt3d p{in, 0, 0};
  TransformPos(p, m.part_matrices_[0]);
  EXPECT_NEAR(p.x, 1, 1e-12);
  // The stock solid's faces, all six, with its own matrix.
  ASSERT_EQ(m.solid_stock_bodies_.size(), 1u);
  EXPECT_EQ(m.stock_faces_.size(), 6u);
  EXPECT_EQ(m.stock_face_matrix_indices_, std::vector<int32_t>(6, 0));
  EXPECT_EQ(m.stock_matrices_.size(), 1u);
}

TEST_F(Adv3DInputs, WithoutASelectionThePartListsStayEmptyAndTheStockIsTheWorkPieces) {
  // A machine of one work piece whose stock is a cylinder, its stock box set in its base.
  const CMachDef saved = the_machine_def;
  CMachDef d;
  CWPDef w(1);
  w.set_parent("");
  w.set_stock_type(1);
  d.add_component(w);
  SetCurrentMachineDef(d);
  BuildWPTableNow();
  const int32_t wp = GetCurOpCSWP();
  ASSERT_GT(wp, 0);
  const CBox3d stockBox{{40, 30, 20}, {-40, -30, 0}};
  ASSERT_TRUE(SetWPStockBox(wp, 0, stockBox));
  SetWPInitialStock(wp, true);
  CAdv3DInputGeomMgr m;
  EXPECT_EQ(m.Build(), 0);
  EXPECT_TRUE(m.part_body_tags_.empty());
  EXPECT_TRUE(m.part_faces_.empty());
  EXPECT_TRUE(m.machined_faces_.empty());
  EXPECT_TRUE(m.facet_part_bodies_.empty());
  EXPECT_TRUE(m.solid_stock_bodies_.empty());
  EXPECT_EQ(m.stock_type_, 1);
  // The box and the matrix together put the stock where the work piece holds it in the
  // operation CS.
  TPt3d hi = m.stock_box_.max, lo = m.stock_box_.min;
  TransformPos(hi, m.stock_matrix_);
  TransformPos(lo, m.stock_matrix_);
  CBox3d inOp;
  ASSERT_TRUE(GetWPStockBox(wp, int16_t(GetCurOpCS()), inOp));
  EXPECT_NEAR(std::max(hi.x, lo.x), inOp.max.x, 1e-9);
  EXPECT_NEAR(std::min(hi.z, lo.z), inOp.min.z, 1e-9);
  EXPECT_NEAR(std::fabs(hi.y - lo.y), 60, 1e-9);
  SetCurrentMachineDef(saved);
  BuildWPTableNow();
}

TEST_F(Adv3DInputs, RequestTwentySevenWritesThePartTheSecondFileAndTheStock) {
  KV_REQUIRE_ADMESH();
  const int32_t block = Block(0, {0, 0, 0}, {1, 2, 3});
  bi::SetTestKitFacetBlocks(true);
  const int32_t facet = Block(0, {5, 0, 0}, {6, 1, 1});
  bi::SetTestKitFacetBlocks(false);
  const int32_t stock = Block(1, {-1, -1, -1}, {2, 3, 4});
  Pick(block, FlatFace(block, true), 0);
  Pick(facet, Faces(facet)[0], 0);
  Pick(stock, Faces(stock)[0], 2);
  auto m = std::make_shared<CAdv3DInputGeomMgr>();
  ASSERT_EQ(m->Build(), 0);
  SetGeomMgr(7, m);
  Adv3DStlRecord r = Record(7, dir_, 1);
  ASSERT_EQ(Adv3DHostCallback(kAdv3DStlExport, &r, nullptr), 1);
  const double mm3 = 25.4 * 25.4 * 25.4;
  // Every face of the block in the second file: the closed block in millimetres.
  adv3dtest::ExpectAdmeshAccepts(r.path[1], long(CountOf(r.path[1])), 6 * mm3);
  // The stock block likewise.
  adv3dtest::ExpectAdmeshAccepts(r.path[2], long(CountOf(r.path[2])), 3 * 4 * 5 * mm3);
  // The part file: the machined top (open), then the whole facet block, as many triangles as
  // their strips hold.
  uint32_t facetBlock = 0;
  for (const CBiFace& f : Faces(facet)) facetBlock += StripTriangles(f);
  ASSERT_GT(facetBlock, 0u);
  EXPECT_EQ(CountOf(r.path[0]), StripTriangles(FlatFace(block, true)) + facetBlock);
  const adv3dtest::AdmeshReport part = adv3dtest::RunAdmesh(r.path[0]);
  EXPECT_EQ(part.facets, long(CountOf(r.path[0]))) << part.text;
  // Only the machined face stays selected in the part body.
  int selected = 0;
  for (const CBiFace& f : Faces(block)) selected += f.selected() != 0;
  EXPECT_EQ(selected, 1);
}

TEST_F(Adv3DInputs, RequestTwentySevenAnswersForWhatItCouldWrite) {
  // No manager: 0 and nothing written.
  Adv3DStlRecord none = Record(9, dir_, 1);
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStlExport, &none, nullptr), 0);
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStlExport, nullptr, nullptr), 0);
  for (const char* p : none.path) EXPECT_FALSE(std::filesystem::exists(p)) << p;

  // No part bodies at all: false, but the stock (from the work piece's box) is still written.
  auto empty = std::make_shared<CAdv3DInputGeomMgr>();
  empty->stock_box_ = CBox3d{{4, 3, 2}, {0, 0, 0}};
  SetGeomMgr(3, empty);
  Adv3DStlRecord r = Record(3, dir_, 1);
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStlExport, &r, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(r.path[0]));
  EXPECT_EQ(CountOf(r.path[2]), 12u);
  // The stock-model flag clear and no stock bodies: no stock file.
  std::filesystem::remove(r.path[2]);
  r.stockFlag = 0;
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStlExport, &r, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(r.path[2]));

  // A part whose files lie in a folder that cannot be written: 0, and no file anywhere.
  const int32_t block = Block(0, {0, 0, 0}, {1, 1, 1});
  Pick(block, FlatFace(block, true), 0);
  auto m = std::make_shared<CAdv3DInputGeomMgr>();
  ASSERT_EQ(m->Build(), 0);
  SetGeomMgr(4, m);
  const std::string missing = dir_ + "missing/";
  Adv3DStlRecord bad = Record(4, missing, 1);
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStlExport, &bad, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(missing));
  // The same part into a folder that takes it: 1.
  Adv3DStlRecord good = Record(4, dir_, 1);
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStlExport, &good, nullptr), 1);
  EXPECT_GT(CountOf(good.path[0]), 0u);
  // Only the stock file cannot be written: the request still fails.
  Adv3DStlRecord stockMissing = Record(4, dir_, 1);
  std::snprintf(stockMissing.path[2], sizeof stockMissing.path[2], "%sstock.stl", missing.c_str());
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStlExport, &stockMissing, nullptr), 0);
}

TEST_F(Adv3DInputs, OnlyAMachinedTopGivesAFlatHeightInTheOperationCS) {
  // A block 1 high in a CS moved 2 up: its top lies at 3 in CS 1.
  trMatrix up;
  TranslationMatrix(up, {0, 0, 2});
  ClassifyMatrix(up);
  const int16_t cs = NewCSFromMatrix(up, 1, "up");
  ASSERT_GT(cs, 1);
  const int32_t a = Block(0, {0, 0, 0}, {1, 1, 1}, cs);
  const int32_t b = Block(0, {3, 0, 0}, {4, 1, 0.5});
  Pick(a, FlatFace(a, true), 0);
  Pick(a, FlatFace(a, false), 0);
  for (const CBiFace& f : Faces(a))
    if (f.entity() != FlatFace(a, true).entity() && f.entity() != FlatFace(a, false).entity()) {
      Pick(a, f, 0);  // one wall
      break;
    }
  Pick(b, FlatFace(b, false), 0);  // b's top is not machined: nothing of b counts
  CAdv3DInputGeomMgr m;
  ASSERT_EQ(m.Build(), 0);
  CollectFlatFaceLevels(m);
  ASSERT_EQ(m.flat_heights_.size(), 1u);
  EXPECT_NEAR(*m.flat_heights_.begin(), 3, 1e-9);
  // Seen from the moved CS itself the same top lies at 1.
  SetCurOpCS(uint16_t(cs));
  CAdv3DInputGeomMgr own;
  ASSERT_EQ(own.Build(), 0);
  CollectFlatFaceLevels(own);
  ASSERT_EQ(own.flat_heights_.size(), 1u);
  EXPECT_NEAR(*own.flat_heights_.begin(), 1, 1e-9);
}

// The same request on an OpenCASCADE block: the modeller's own tessellation at the tolerance.
class OcctAdv3DInputs : public Adv3DInputs {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    Adv3DInputs::SetUp();
    BiDatabaseClose();
    bi::Kernel* k = bi::CurrentKernel();
    if (!k || std::string(k->name()) != "OpenCASCADE") {
      BiFreeLibrary();
      ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
    }
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    Adv3DInputs::TearDown();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
  }
  bool started_ = false;
};

TEST_F(OcctAdv3DInputs, TheModellersTessellationOfABlockIsClosedAndWhole) {
  KV_REQUIRE_ADMESH();
  const int32_t block = Block(0, {0, 0, 0}, {1, 2, 3});
  Pick(block, FlatFace(block, true), 0);
  auto m = std::make_shared<CAdv3DInputGeomMgr>();
  ASSERT_EQ(m->Build(), 0);
  ASSERT_EQ(m->part_faces_.size(), 6u);
  SetGeomMgr(5, m);
  Adv3DStlRecord r = Record(5, dir_, 0);
  ASSERT_EQ(Adv3DHostCallback(kAdv3DStlExport, &r, nullptr), 1);
  const double mm3 = 25.4 * 25.4 * 25.4;
  adv3dtest::ExpectAdmeshAccepts(r.path[1], long(CountOf(r.path[1])), 6 * mm3);
  EXPECT_EQ(CountOf(r.path[0]), 2u) << "the machined top as two triangles";
  EXPECT_FALSE(std::filesystem::exists(r.path[2])) << "no stock asked for";
}

}  // namespace
