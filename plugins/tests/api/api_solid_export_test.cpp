// Solid export and extraction through the exports, on the test kit's blocks: the body file read
// back by the modeller's own database import and measured against the block's volume by
// formula, the STL file read here and its triangle areas summed against the block's faces, and
// the extracted edge carried into the world frame by a quarter turn and a move worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "geometry/machine_cs.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/entity_access.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/table/solid_info.h"
#include "solids/bi/neutral.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/table_fixture.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

float F32(const std::string& b, size_t at) {
  uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = u << 8 | uint8_t(b[at + size_t(k)]);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

class ApiSolidExport : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    dir_ = ::testing::TempDir() + "api_solid_export_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    GetSolidSelectList().ClearQuiet();
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    bi::SetTestKitFacetBlocks(false);
    SolidTableTest::TearDown();
  }
  std::string dir_;
};

TEST_F(ApiSolidExport, TheSelectedSolidsBecomeABodyFileTheModellerReadsBack) {
  const int32_t s = AddBlock("blk");  // 1 x 2 x 3 inch
  OSKClearMessageBoxLog();
  const std::string none = dir_ + "none.kvbd";
  EXPECT_EQ(qv_ExportParasolidFile(none.c_str(), 0), -1) << "nothing selected";
  EXPECT_FALSE(Exists(none));
  GetSolidSelectList().AddBody(s, false);
  struct Case {
    const char* what;
    int32_t format, kind, code;
    bool written;
  } cases[] = {
      {"kind 0", 0, 0, 0, true},
      {"kind 1", 0, 1, 0, true},
      {"kind 2", 0, 2, -2, false},
      {"kind -1", 0, -1, -2, false},
      {"a schema this system cannot write", 120, 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "out.kvbd";
    std::remove(path.c_str());
    EXPECT_EQ(qv_ExportParasolidFileEx(path.c_str(), c.format, c.kind, 1), c.code);
    ASSERT_EQ(Exists(path), c.written);
    EXPECT_EQ(BiError(), 0) << "the modeller's error state is left clear";
    if (!c.written) continue;
    const std::string bytes = Slurp(path);
    const CBiIds ids = BiDatabaseImport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(ids.size(), 1u);
    double v = 0;
    CBiBody(ids[0]).mass_props(1e-6, nullptr, &v, nullptr, nullptr);
    EXPECT_NEAR(v, 6 * std::pow(0.0254, 3), 1e-12);
    BiBodyDestroy(ids[0]);
  }
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << "a plug-in's export never alerts: " << OSKMessageBoxLog().front().text;
  const std::string plain = dir_ + "plain.kvbd";
  EXPECT_EQ(qv_ExportParasolidFile(plain.c_str(), 0), 0);
  EXPECT_TRUE(Exists(plain));
}

TEST_F(ApiSolidExport, AFacetBodyIsWrittenAsANewStlFileWithItsHeader) {
  const int32_t brep = AddBlock("brep");
  bi::SetTestKitFacetBlocks(true);
  const int32_t mesh = AddBlock("mesh");  // 1 x 2 x 3 inch, an inch part
  bi::SetTestKitFacetBlocks(false);
  const std::string path = dir_ + "mesh.stl";
  struct Case {
    int32_t solid, code;
  } refused[] = {{0, -1}, {SolidCount() + 1, -1}, {brep, -2}};
  for (const Case& c : refused) {
    EXPECT_EQ(qv_FacetBodyToSTL(1, c.solid, path.c_str(), "x"), c.code) << c.solid;
    EXPECT_FALSE(Exists(path));
  }
  // A stale longer file is replaced, not added to.
  { std::ofstream(path, std::ios::binary) << std::string(5000, 'z'); }
  ASSERT_EQ(qv_FacetBodyToSTL(1, mesh, path.c_str(), "mesh"), 0);
  const std::string b = Slurp(path);
  ASSERT_GE(b.size(), 84u);
  const uint32_t n = uint32_t(uint8_t(b[80])) | uint32_t(uint8_t(b[81])) << 8 |
                     uint32_t(uint8_t(b[82])) << 16 | uint32_t(uint8_t(b[83])) << 24;
  EXPECT_GT(n, 0u);
  EXPECT_EQ(b.size(), 84u + 50u * n);
  EXPECT_EQ(b.substr(0, 4), "mesh");
  EXPECT_EQ(b.substr(4, 76), std::string(76, '\0'));
  double area = 0;
  for (uint32_t t = 0; t < n; ++t) {
    const size_t at = 84 + 50 * size_t(t) + 12;
    double p[3][3];
    for (int v = 0; v < 3; ++v)
      for (int k = 0; k < 3; ++k) p[v][k] = F32(b, at + size_t(12 * v + 4 * k));
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    area += 0.5 * std::hypot(u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]);
  }
  EXPECT_NEAR(area, 2 * (1 * 2 + 1 * 3 + 2 * 3), 1e-4) << "square inches";

  // The facet file entries read it back: as STL, not as a facet-body file.
  qv_FacetRep rep{};
  ASSERT_EQ(qv_FiletoFacetRep2(path.c_str(), &rep, 1), 0);
  EXPECT_EQ(uint32_t(rep.numFacets), n);
  ASSERT_EQ(uint32_t(rep.numVertices), 3 * n);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(rep.vertices[k], F32(b, 84 + 12 + 4 * size_t(k))) << k;
  EXPECT_EQ(qv_FreeFacetRep(&rep), 0);
  qv_FacetRep other{};
  EXPECT_EQ(qv_FiletoFacetRep2(path.c_str(), &other, 2), -1);
  EXPECT_EQ(other.vertices, nullptr);
  EXPECT_EQ(qv_FiletoFacetRep(path.c_str(), nullptr), -2);
  EXPECT_EQ(qv_FreeFacetRep(nullptr), -1);
}

// The one-solid selection writer hands a facet body to the facet-body writer whole: when the
// solid is not listed only the whole-solid mark writes it, and when it is listed its first face
// must carry the mark asked for.
TEST_F(ApiSolidExport, TheOneSolidWriterWritesAFacetBodyWholeByItsListEntry) {
  bi::SetTestKitFacetBlocks(true);
  const int32_t mesh = AddBlock("mesh");
  bi::SetTestKitFacetBlocks(false);
  const std::string whole = dir_ + "whole.stl", path = dir_ + "ex2.stl";
  ASSERT_EQ(qv_FacetBodyToSTL(0, mesh, whole.c_str(), "mesh"), 0);
  const std::string expected = Slurp(whole);
  ASSERT_GT(expected.size(), 84u);

  EXPECT_EQ(qv_SolidToSTLEx2(mesh, 0, 0, path.c_str(), "mesh", 0.01), -5) << "not listed, a face mark";
  EXPECT_FALSE(Exists(path));
  ASSERT_EQ(qv_SolidToSTLEx2(mesh, 100, 0, path.c_str(), "mesh", 0.01), 0);
  EXPECT_EQ(Slurp(path), expected);
  std::remove(path.c_str());

  const CBiFace face = CBiBody(GetSolidBiId(mesh)).first_topology().first_face();
  ASSERT_TRUE(face.is());
  GetSolidSelectList().AddWithValue(mesh, face.entity(), kSolidListFace, 7, false);
  struct Case {
    int32_t mark, code;
  } cases[] = {{5, -5}, {100, -5}, {7, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(qv_SolidToSTLEx2(mesh, c.mark, 0, path.c_str(), "mesh", 0.01), c.code) << c.mark;
    EXPECT_EQ(Exists(path), c.code == 0) << c.mark;
    if (c.code == 0) EXPECT_EQ(Slurp(path), expected);
  }
  GetSolidSelectList().ClearQuiet();
}

// A block in a CS turned a quarter about Z and moved by (1, 2, 3) part units.
class ApiSolidExtract : public ApiSolidExport {
 protected:
  void SetUp() override {
    ApiSolidExport::SetUp();
    trMatrix m;
    RotationMatrix(m, TPt3d{0, 0, 1}, 1, 0);
    TranslateMatrix(m, {1, 2, 3});
    cs_ = NewCSFromMatrix(m, 1, "Turned");
    ASSERT_GT(cs_, 0);
    solid_ = AddBlock("turned", cs_);
  }
  // A point of the solid's CS (metres) in the world frame (metres), by hand.
  static CBiPoint World(const CBiPoint& p) {
    const double u = ModellerToFactor();
    return {-p.y + 1 * u, p.x + 2 * u, p.z + 3 * u};
  }
  int16_t cs_ = 0;
  int32_t solid_ = 0;
};

TEST_F(ApiSolidExtract, AnEdgeCurveLiesThroughTheEdgesVerticesInTheWorldFrame) {
  const CBiBody body(GetSolidBiId(solid_));
  const CBiEdge e = body.edge_n(0);
  const int64_t whole = int64_t(uint64_t(e.id()));
  void* curve = reinterpret_cast<void*>(uintptr_t(1));
  // A reserved value is refused before the solid is looked at.
  EXPECT_EQ(qv_ExtractEdgeCurve(0, 0, &curve, 1), -99);
  EXPECT_EQ(qv_ExtractEdgeCurveLM(-5, 0, &curve, -1), -99);
  EXPECT_EQ(curve, reinterpret_cast<void*>(uintptr_t(1))) << "nothing written";
  const int32_t gone = AddBlock("gone");
  SetSolidStatus(gone, 3);
  struct Case {
    const char* what;
    int32_t solid;
    int64_t id;
    int32_t code;
  } cases[] = {
      {"solid 0", 0, whole, -1},
      {"deleted solid", gone, whole, -1},
      {"a face id", solid_, int64_t(uint64_t(body.face_n(0).id())), -2},
      {"id 0", solid_, 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    curve = reinterpret_cast<void*>(uintptr_t(1));
    EXPECT_EQ(qv_ExtractEdgeCurveLM(c.solid, c.id, &curve, 0), c.code);
    EXPECT_EQ(curve, nullptr);
  }
  ASSERT_EQ(qv_ExtractEdgeCurveLM(solid_, whole, &curve, 0), 0);
  ASSERT_NE(curve, nullptr);
  const CUiCurve& c = *static_cast<CUiCurve*>(curve);
  ASSERT_EQ(c.curve_type(), kUiLine);
  const CUiLine& line = static_cast<const CUiLine&>(c);
  const CBiPoint a = World(e.vertex_n(0).point()), b = World(e.vertex_n(1).point());
  const CBiVector d = line.vector * (1.0 / line.vector.length());
  for (const CBiPoint& p : {a, b}) {
    const CBiVector off{p.x - line.origin.x, p.y - line.origin.y, p.z - line.origin.z};
    EXPECT_NEAR((off * d).length(), 0, 1e-12) << "the vertex's image is on the line";
  }
  const CBiVector ab{b.x - a.x, b.y - a.y, b.z - a.z};
  EXPECT_NEAR((ab * d).length(), 0, 1e-12) << "the line runs along the turned edge";
  EXPECT_EQ(qv_DeleteCurve(curve), 0);
  // The packed form names the same edge.
  void* packed = nullptr;
  ASSERT_EQ(qv_ExtractEdgeCurve(solid_, PackBodyId(e.id()), &packed, 0), 0);
  EXPECT_EQ(static_cast<CUiCurve*>(packed)->curve_type(), kUiLine);
  qv_DeleteCurve(packed);
}

TEST_F(ApiSolidExtract, AFacesSurfaceAndBoundaryAndAnEdgeAsAFeature) {
  const CBiBody body(GetSolidBiId(solid_));
  CBiFace top;
  for (int i = 0; i < body.n_faces(); ++i) {
    const CBiBBox box = body.face_n(i).precise_bbox();
    if (std::fabs(box.minpnt.z - 3 * 0.0254) < 1e-9 && std::fabs(box.maxpnt.z - 3 * 0.0254) < 1e-9)
      top = body.face_n(i);
  }
  ASSERT_TRUE(top.is());
  const int64_t whole = int64_t(uint64_t(top.id()));
  void* surface = nullptr;
  void* region = nullptr;
  ASSERT_EQ(qv_ExtractFaceSurfLM(solid_, whole, &surface, &region), 0);
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(static_cast<CUiSurface*>(surface)->surface_type(), kUiPlane);
  const CUiPlane& plane = *static_cast<CUiPlane*>(surface);
  EXPECT_NEAR(std::fabs(plane.direction.z), 1, 1e-12);
  EXPECT_NEAR(plane.origin.z, World({0, 0, 3 * 0.0254}).z, 1e-12) << "the plane's height in the world";
  EXPECT_EQ(static_cast<CPathRgn*>(region)->shape_count(), 1);
  qv_DeleteSurf(surface);
  delete static_cast<CPathRgn*>(region);
  // Without a region the face needs none, and the packed form finds the same face.
  surface = nullptr;
  ASSERT_EQ(qv_ExtractFaceSurf(solid_, PackBodyId(top.id()), &surface, nullptr), 0);
  ASSERT_NE(surface, nullptr);
  qv_DeleteSurf(surface);
  const int64_t edge = int64_t(uint64_t(top.edge_n(0).id()));
  struct Case {
    int32_t solid;
    int64_t id, code;
  } refused[] = {{0, whole, -1}, {solid_, edge, -2}, {solid_, 0, -2}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.id);
    surface = region = reinterpret_cast<void*>(uintptr_t(1));
    EXPECT_EQ(qv_ExtractFaceSurfLM(c.solid, c.id, &surface, &region), c.code);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(region, nullptr);
  }

  // The edge as a feature: a line between the edge's vertices in the solid's CS, part units.
  API_Feature* f = reinterpret_cast<API_Feature*>(uintptr_t(1));
  EXPECT_EQ(qv_ExtractEdgeAsFeatureLM(0, edge, 0, &f), -1);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(qv_ExtractEdgeAsFeatureLM(solid_, whole, 0, &f), -2) << "a face is no edge";
  EXPECT_EQ(f, nullptr);
  ASSERT_EQ(qv_ExtractEdgeAsFeatureLM(solid_, edge, 0, &f), 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(int32_t(f->feat.type), kFeatLine);
  const double u = ModellerToFactor();
  const CBiEdge e = top.edge_n(0);
  const CBiPoint v0 = e.vertex_n(0).point(), v1 = e.vertex_n(1).point();
  const TPt3d s = f->feat.start(), t = f->feat.end();
  const double forward = std::hypot(s.x - v0.x / u, s.y - v0.y / u, s.z - v0.z / u) +
                         std::hypot(t.x - v1.x / u, t.y - v1.y / u, t.z - v1.z / u);
  const double backward = std::hypot(s.x - v1.x / u, s.y - v1.y / u, s.z - v1.z / u) +
                          std::hypot(t.x - v0.x / u, t.y - v0.y / u, t.z - v0.z / u);
  EXPECT_NEAR(std::min(forward, backward), 0, 1e-9);
  EXPECT_EQ(qv_DeleteFeat(f), 0);
}

// The face's failures each keep their own answer through the export: -3 for a facet face the
// modeller cannot extract, -4 for one whose surface the neutral objects cannot describe, -6 when
// a region is asked of a face without loops (a facet face on a plane, a sphere), which without
// the region gives its surface.
TEST_F(ApiSolidExport, AFacesFailuresKeepTheirOwnAnswers) {
  bi::MeshBodySpec spec = bi::MeshBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  ASSERT_GE(spec.faces.size(), 3u);
  for (bi::MeshFaceSpec& f : spec.faces) f.surface = bi::NeutralSurface{};
  spec.faces[1].surface.kind = 9;  // a blend
  spec.faces[2].surface.kind = bi::kPlaneSurface;
  spec.faces[2].surface.axis = {0, -1, 0};
  spec.faces[2].surface.ref = {1, 0, 0};
  SolidRec r;
  const uint64_t meshBody = uint64_t(bi::MakeMeshBody(spec));
  ASSERT_NE(meshBody, 0u);
  r.bodyId = meshBody;
  r.cs = 1;
  const int32_t mesh = AddSolidToList(r, "mesh");
  const uint64_t ballBody = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.01));
  ASSERT_NE(ballBody, 0u);
  r.bodyId = ballBody;
  const int32_t sphere = AddSolidToList(r, "sphere");
  const CBiBody m(GetSolidBiId(mesh)), ball(GetSolidBiId(sphere));
  struct Case {
    const char* what;
    int32_t solid;
    CBiId id;
    int32_t withRegion, without;
  };
  const Case cases[] = {
      {"no extraction", mesh, m.face_n(0).id(), -3, -3},
      {"no surface", mesh, m.face_n(1).id(), -4, -4},
      {"a facet plane without loops", mesh, m.face_n(2).id(), -6, 0},
      {"a sphere without loops", sphere, ball.face_n(0).id(), -6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* surface = reinterpret_cast<void*>(uintptr_t(1));
    void* region = reinterpret_cast<void*>(uintptr_t(1));
    EXPECT_EQ(qv_ExtractFaceSurfLM(c.solid, int64_t(uint64_t(c.id)), &surface, &region), c.withRegion);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(region, nullptr);
    surface = reinterpret_cast<void*>(uintptr_t(1));
    EXPECT_EQ(qv_ExtractFaceSurf(c.solid, PackBodyId(c.id), &surface, nullptr), c.without);
    if (c.without != 0) {
      EXPECT_EQ(surface, nullptr);
      continue;
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(qv_DeleteSurf(surface), 0);
  }
}

TEST_F(ApiSolidExport, AGenericImportNeedsAKnownExtension) {
  EXPECT_EQ(qv_GenericImportFile(nullptr), -2);
  EXPECT_EQ(qv_GenericImportFile(""), -2);
  const std::string path = dir_ + "data.nosuchkind";
  { std::ofstream(path) << "x"; }
  EXPECT_EQ(qv_GenericImportFile(path.c_str()), -2);
  EXPECT_EQ(SolidCount(), 0);
}

std::string PieceText() {
  Str255 s = {0};
  GetIndString(s, 41, 10);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST_F(ApiSolidExport, ExplodingAOneLumpSolidDeletesItAndYieldsOnePiece) {
  const int32_t s = AddBlock("one");
  GetSolidRecPtr(s)->multiRegion = 1;
  const CBiBBox before = CBiBody(GetSolidBiId(s)).precise_bbox();
  int32_t count = -1;
  int32_t ids[4] = {0, 0, 0, 0};
  ASSERT_EQ(qv_ExplodeSolid(s, &count, ids), 0);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(IsSolidLive(s)) << "the source is gone";
  ASSERT_GT(ids[0], 0);
  EXPECT_NE(ids[0], s);
  EXPECT_TRUE(IsSolidLive(ids[0]));
  EXPECT_EQ(ids[1], 0);
  const CBiBBox after = CBiBody(GetSolidBiId(ids[0])).precise_bbox();
  EXPECT_NEAR(after.maxpnt.x - after.minpnt.x, before.maxpnt.x - before.minpnt.x, 1e-12);
  EXPECT_NEAR(after.maxpnt.z - after.minpnt.z, before.maxpnt.z - before.minpnt.z, 1e-12);
  char name[256] = {0};
  EXPECT_EQ(std::string(GetSolidName(ids[0], name)), PieceText());
  EXPECT_EQ(GetSolidCS(ids[0]), GetSolidCS(s));
}

TEST_F(ApiSolidExport, AnExplodeThatCannotSplitLeavesTheSourceAlone) {
  const int32_t plain = AddBlock("plain");  // not marked as several regions
  bi::SetTestKitFacetBlocks(true);
  const int32_t mesh = AddBlock("mesh");
  bi::SetTestKitFacetBlocks(false);
  GetSolidRecPtr(mesh)->multiRegion = 1;
  const int32_t gone = AddBlock("gone");
  SetSolidStatus(gone, 3);
  struct Case {
    const char* what;
    int32_t solid, code;
  } cases[] = {
      {"one region", plain, -2},
      {"a facet body", mesh, -1},
      {"a deleted solid", gone, -1},
      {"solid 0", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t solids = SolidCount();
    int32_t count = -1;
    EXPECT_EQ(qv_ExplodeSolid(c.solid, &count, nullptr), c.code);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SolidCount(), solids);
    if (c.solid != gone && c.solid != 0) EXPECT_TRUE(IsSolidLive(c.solid));
  }
}

TEST_F(ApiSolidExport, TheDxfFileHoldsThePartsLineInTheUnitsAsked) {
  const std::string path = dir_ + "part.dxf";
  qv_DXFOptions bad{};
  bad.version = 2;
  EXPECT_EQ(qv_ExportDXFFile(path.c_str(), &bad), -1);
  EXPECT_FALSE(Exists(path));
  qv_DXFOptions o{};
  o.version = 1;
  for (int32_t& v : o.values) v = 1;
  o.usePartUnits = 1;
  EXPECT_EQ(qv_ExportDXFFile(path.c_str(), &o), -2) << "nothing in the part to write";
  EXPECT_FALSE(Exists(path));
  trLine l{};
  l.start[0] = 1, l.start[1] = 2, l.start[2] = 0;
  l.end[0] = 4, l.end[1] = 6, l.end[2] = 0;
  l.cs = 1;
  ASSERT_GT(CreateLine(GetCurWG(), l, false, false), 0);
  ASSERT_EQ(qv_ExportDXFFile(path.c_str(), &o), 0);
  const std::string text = Slurp(path);
  EXPECT_NE(text.find("LINE\r\n"), std::string::npos) << text.substr(0, 400);
  // The end's x read as DXF gives it: group 11 and its value on the next line.
  const size_t at = text.find("\r\n11\r\n");
  ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
  EXPECT_NEAR(std::stod(text.substr(at + 6)), 4.0, 1e-9);
  EXPECT_EQ(qv_ExportDXFFile(nullptr, &o), -2);
}

// A line written as DXF by name alone, by a relative path and by a full path, each read back by
// the program's DXF reader from where it must lie; the caller's current folder is kept.
TEST_F(ApiSolidExport, ABareDxfNameIsWrittenIntoTheProgramFolderAndTheCurrentFolderStays) {
  const std::string prog = dir_ + "prog/", work = dir_ + "work/";
  ASSERT_EQ(std::system(("mkdir -p '" + prog + "' '" + work + "sub' '" + dir_ + "full'").c_str()), 0);
  // What the test changes comes back however it ends.
  struct Restore {
    char folder[kZmkPathMax] = {};
    uint8_t open = rPart.open;
    ~Restore() {
      rPart.open = open;
      SetImportIntoNewPart(false);
      SetProgramFolder(nullptr);
      OSKSetCurrentDirectory(folder);
      QDShutdown();  // the reader's stop poll opened the screen port
    }
  } restore;
  ASSERT_TRUE(OSKGetCurrentDirectory(restore.folder, sizeof restore.folder));
  SetProgramFolder(prog.c_str());
  ASSERT_TRUE(OSKSetCurrentDirectory(work.c_str()));
  ClearImportPlacementLists();
  ResetImportScale();
  SetImportIntoNewPart(false);

  trLine l{};
  l.start[0] = 1, l.start[1] = 2, l.start[2] = 0;
  l.end[0] = 4, l.end[1] = 6, l.end[2] = 0;
  l.cs = 1;
  ASSERT_GT(CreateLine(GetCurWG(), l, false, false), 0);
  qv_DXFOptions o{};
  o.version = 1;
  for (int32_t& v : o.values) v = 1;
  o.usePartUnits = 1;
  struct Case {
    std::string given, lands, not_there;
  } cases[] = {
      {"bare.dxf", prog + "bare.dxf", work + "bare.dxf"},
      {"sub/rel.dxf", work + "sub/rel.dxf", work + "sub/sub/rel.dxf"},
      {dir_ + "full/abs.dxf", dir_ + "full/abs.dxf", prog + "abs.dxf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(qv_ExportDXFFile(c.given.c_str(), &o), 0);
    char now[kZmkPathMax];
    ASSERT_TRUE(OSKGetCurrentDirectory(now, sizeof now));
    EXPECT_EQ(std::string(now) + (std::string(now).back() == '/' ? "" : "/"), work)
        << "the caller's folder is current again";
    EXPECT_FALSE(Exists(c.not_there));
    ASSERT_TRUE(Exists(c.lands));
    // The reader brings the line back into a workgroup of its own.
    const int16_t wgs = GetWGListCount();
    qv_ImportFilterRec rec;
    ASSERT_EQ(qv_InitImportFilter(&rec), 0);
    ASSERT_EQ(qv_ImportDXFFile(c.lands.c_str(), &rec, 0, nullptr), 0);
    int32_t found = 0;
    const int16_t keep = GetCurWG();
    std::vector<int16_t> added;
    for (int16_t i = int16_t(wgs + 1); i <= GetWGListCount(); ++i) added.push_back(GetWGListEntry(i));
    for (const int16_t wg : added) {
      SetCurWG(wg);
      for (int32_t n = 1; n <= GetLineCount(false); ++n) {
        trLine back;
        if (!GetLineRecord(n, false, back) || IsDeletedStatus(back.status)) continue;
        const double d = std::hypot(back.start[0] - 1, back.start[1] - 2, back.start[2]) +
                         std::hypot(back.end[0] - 4, back.end[1] - 6, back.end[2]);
        const double r = std::hypot(back.start[0] - 4, back.start[1] - 6, back.start[2]) +
                         std::hypot(back.end[0] - 1, back.end[1] - 2, back.end[2]);
        if (std::min(d, r) < 1e-9) ++found;
      }
    }
    SetCurWG(keep);
    EXPECT_EQ(found, 1) << "the line read back where it was written";
    // The next file holds the part's own line only.
    for (const int16_t wg : added) DeleteWorkgroup(wg);
    ASSERT_EQ(GetWGListCount(), wgs);
  }
  // A folder that is not there writes nothing and keeps the current folder.
  EXPECT_EQ(qv_ExportDXFFile((dir_ + "missing/x.dxf").c_str(), &o), -2);
  EXPECT_FALSE(Exists(dir_ + "missing/x.dxf"));
  char now[kZmkPathMax];
  ASSERT_TRUE(OSKGetCurrentDirectory(now, sizeof now));
  EXPECT_EQ(std::string(now) + (std::string(now).back() == '/' ? "" : "/"), work);
}

// The shell's journal lines of the part flows, as "WHAT name".
std::vector<std::string>& JournalLines() {
  static std::vector<std::string> lines;
  return lines;
}

std::string OpenPartPath() {
  char text[600] = {};
  qv_GetPartInfoS(70, text);
  return text;
}

size_t PartLines() {
  int32_t ids[8] = {};
  qv_GetLineList(ids);
  size_t n = 0;
  while (n < 8 && ids[n] != 0) ++n;
  return n;
}

double LiveVolume() {
  double total = 0;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    if (!IsSolidLive(s)) continue;
    double v = 0;
    CBiBody(GetSolidBiId(s)).mass_props(1e-6, nullptr, &v, nullptr, nullptr);
    total += v;
  }
  return total;
}

// A part file and a foreign file (the body file of a block) opened as the new part, and what
// refuses to open leaving the open part as it was.
TEST_F(ApiSolidExport, AGenericOpenReplacesThePartByAPartFileOrAPartMadeForAForeignFile) {
  const std::string in = dir_ + "in/", prog = dir_ + "prog/";
  ASSERT_EQ(std::system(("mkdir -p '" + in + "sub' '" + prog + "'").c_str()), 0);
  struct Restore {
    int32_t silent = qvi_GetSilent();
    ~Restore() {
      SetProgramFolder(nullptr);
      qvi_SetSilent(silent);
    }
  } restore;
  SetProgramFolder(prog.c_str());
  qvi_SetSilent(1);  // the open options are answered without their dialog, as in a silent run
  PartDocHooks hooks = GetPartDocHooks();  // the solid table's stay
  hooks.journal = [](const char* what, ConstStr255Param name, int16_t, int32_t) {
    JournalLines().push_back(std::string(what) + " " + parttest::CountedText(name));
  };
  SetPartDocHooks(hooks);
  const double inch3 = std::pow(0.0254, 3);

  // A part holding a line, saved under two names; a block (1 x 2 x 3 inch) as a body file.
  const double a[3] = {1, 2, 0}, b[3] = {4, 6, 0};
  ASSERT_GT(qv_CreateLine(a, b, 0), 0);
  ASSERT_EQ(qv_SavePartAs((prog + "bare.ekvx").c_str()), 0);
  ASSERT_EQ(qv_SavePartAs((in + "first.ekvx").c_str()), 0);
  const int32_t block = AddBlock("blk");
  GetSolidSelectList().AddBody(block, false);
  ASSERT_EQ(qv_ExportParasolidFile((in + "blk.x_t").c_str(), 0), 0);
  GetSolidSelectList().ClearQuiet();
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(NewPart("second.ekvx"));
  ASSERT_EQ(PartLines(), 0u);

  JournalLines().clear();
  ASSERT_EQ(qv_GenericOpenFile((in + "first.ekvx").c_str()), 0);
  EXPECT_EQ(OpenPartPath(), in + "first.ekvx");
  ASSERT_EQ(PartLines(), 1u) << "the saved line is back";
  double s3[3] = {}, e3[3] = {};
  int32_t ids[8] = {};
  qv_GetLineList(ids);
  ASSERT_EQ(qv_GetGeoLine(ids[0], 1, s3, e3), 0);
  EXPECT_EQ(std::vector<double>(s3, s3 + 3), std::vector<double>(a, a + 3));
  EXPECT_EQ(std::vector<double>(e3, e3 + 3), std::vector<double>(b, b + 3));
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{"CLOSE_FILE second.ekvx", "OPEN_FILE first.ekvx"}))
      << "the open part was closed before the file was opened";
  // A bare name is the program folder's.
  ASSERT_EQ(qv_GenericOpenFile("bare.ekvx"), 0);
  EXPECT_EQ(OpenPartPath(), prog + "bare.ekvx");
  EXPECT_EQ(PartLines(), 1u);

  // The body file becomes a part of its own name in its folder, holding the block.
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(NewPart("third.ekvx"));
  ASSERT_EQ(qv_GenericOpenFile((in + "blk.x_t").c_str()), 0);
  EXPECT_EQ(OpenPartPath(), in + "blk.ekvx");
  EXPECT_EQ(Live().size(), 1u);
  EXPECT_NEAR(LiveVolume(), 6 * inch3, 1e-12) << "the block read from the body file";

  // What cannot open: the open part stays, nothing is closed.
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(NewPart("kept.ekvx"));
  ASSERT_GT(AddBlock("mine"), 0);
  const std::string keptPath = OpenPartPath();
  { std::ofstream(in + "data.zzz") << "x"; }
  { std::ofstream(in + "tools.mtk") << "x"; }
  { std::ofstream(in + "bundle.eqvpkg") << "x"; }
  { std::ofstream(in + "noext") << "x"; }
  { std::ofstream(in + "panel.vda") << "x"; }
  ASSERT_FALSE(ImportKindUsable(kImportVda)) << "no VDA reader on this system";
  // The body file beside the saved part of the same name.
  ASSERT_EQ(std::system(("cp '" + in + "blk.x_t' '" + in + "first.x_t'").c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
    int32_t code;
  } cases[] = {
      {"no path", "", -2},
      {"a part file that is not there", in + "absent.ekvx", -1},
      {"a foreign file that is not there", in + "absent.x_t", -1},
      {"a folder", in + "sub", -1},
      {"an unknown extension", in + "data.zzz", -2},
      {"no extension", in + "noext", -2},
      {"a machine definition", in + "tools.mtk", -3},
      {"a file package", in + "bundle.eqvpkg", -3},
      {"a kind this system cannot read", in + "panel.vda", -3},
      {"a foreign file whose part file exists", in + "first.x_t", -1},
  };
  EXPECT_EQ(qv_GenericOpenFile(nullptr), -2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JournalLines().clear();
    EXPECT_EQ(qv_GenericOpenFile(c.path.c_str()), c.code);
    EXPECT_TRUE(rPart.open);
    EXPECT_EQ(OpenPartPath(), keptPath);
    EXPECT_NEAR(LiveVolume(), 6 * inch3, 1e-12) << "the open part's block is still there";
    EXPECT_TRUE(JournalLines().empty()) << JournalLines().front();
  }
  EXPECT_FALSE(IsImportFromPluginApi()) << "the plug-in mark ends with the call";
}

// Each call of a registered handler, as "file name: the open part's path".
std::vector<std::string>& HandledFiles() {
  static std::vector<std::string> calls;
  return calls;
}
int32_t RecordHandled(const char* path) {
  const std::string p = path ? path : "";
  HandledFiles().push_back(p.substr(p.rfind('/') + 1) + ": " + OpenPartPath());
  return 0;
}

// A handler that makes a part of its own gets a new part named after the file; one that brings its
// file into the open part gets that part, as from the Open dialog.
TEST_F(ApiSolidExport, AGenericOpenHandsAFileToItsHandlerInThePartTheHandlerWants) {
  const std::string in = dir_ + "in/";
  ASSERT_EQ(std::system(("mkdir -p '" + in + "'").c_str()), 0);
  struct Restore {
    int32_t silent = qvi_GetSilent();
    ~Restore() { qvi_SetSilent(silent); }
  } restore;
  qvi_SetSilent(1);
  ASSERT_EQ(qv_AddImportFilterEx3("Own parts", "prt", RecordHandled, -1, nullptr, 1), 0);
  ASSERT_EQ(qv_AddImportFilterEx3("Inserts", "ins", RecordHandled, -1, nullptr, 0), 0);
  { std::ofstream(in + "model.prt") << "x"; }
  { std::ofstream(in + "extra.ins") << "x"; }
  ASSERT_GT(AddBlock("mine"), 0);
  const std::string open = OpenPartPath();
  HandledFiles().clear();
  ASSERT_EQ(qv_GenericOpenFile((in + "extra.ins").c_str()), 0);
  EXPECT_EQ(HandledFiles(), std::vector<std::string>{"extra.ins: " + open});
  EXPECT_EQ(OpenPartPath(), open);
  EXPECT_EQ(Live().size(), 1u) << "the open part and its solid stay";

  HandledFiles().clear();
  ASSERT_EQ(qv_GenericOpenFile((in + "model.prt").c_str()), 0);
  EXPECT_EQ(HandledFiles(), std::vector<std::string>{"model.prt: " + in + "model.ekvx"});
  EXPECT_EQ(OpenPartPath(), in + "model.ekvx");
  EXPECT_TRUE(Live().empty()) << "the handler's part is a new one";
}

}  // namespace
