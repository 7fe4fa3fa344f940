// Solids a plug-in makes and manages through the exports: extrusions, revolutions and lofts of
// selected profiles, copies, deletions, cleared histories, the solid selection, edges made part
// geometry, the default stock as STL and the surface kind of a face. Oracles: closed-form
// volumes (prism, Pappus' theorem), the modeller's own mass properties of the bodies made, the
// block's edge lengths and the STL layout (80 + 4 + 50 x n bytes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "machine/tests/shipped_machine.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/shape_test_support.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "plugins/api/qv_exports.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "services/alerts.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

using namespace solidpart;

class ApiSolidMake : public OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    if (!started_) return;
    // The alerts' and the solids' names are texts of the language file.
    const int16_t keep = CurResFile();
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    UseResFile(keep);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    savedLang_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = lang_;
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    if (started_) {
      GetGeoSelectList().Clear(false);
      refnums.lumStrRefNum = savedLang_;
      if (lang_ > 0) CloseResFile(lang_);
      if (machineSet_) {
        // The next part finds no machine and no work-piece table built from this one.
        SetCurrentMachineDef(CMachDef{});
        BuildWPTableNow();
      }
    }
    OcctSolidPart::TearDown();
  }
  int16_t lang_ = -1, savedLang_ = -1;
  bool machineSet_ = false;

  static GeoRef Point(const TPt3d& p) {
    trPoint r{};
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    r.ref1 = r.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(GetCurWG(), r, false, false), kGeoPoint);
  }
  static void Join(const GeoRef& point, const GeoRef& entity) {
    const int end = GetGeoConnect(point, 1).type == kGeoNone ? 1 : 2;
    SetGeoConnect(point, entity, end);
    SetGeoConnected(point, true);
  }
  // A closed polygon of joined lines through the corners, all selected.
  static void SelectPolygon(const std::vector<TPt3d>& corners) {
    std::vector<GeoRef> pts;
    for (const TPt3d& c : corners) pts.push_back(Point(c));
    for (size_t i = 0; i < pts.size(); ++i) {
      const size_t j = (i + 1) % pts.size();
      trLine r{};
      shapetest::Put3(r.start, corners[i]);
      shapetest::Put3(r.end, corners[j]);
      r.feed = 1;
      const GeoRef l = MakeGeoRef(CreateLine(GetCurWG(), r, false, false), kGeoLine);
      SetGeoConnect(l, pts[i], 1);
      SetGeoConnect(l, pts[j], 2);
      SetGeoConnected(l, true);
      Join(pts[i], l);
      Join(pts[j], l);
      GetGeoSelectList().Add(l, false);
    }
  }
  // An axis-parallel rectangle at height z.
  static void SelectRect(double x0, double y0, double x1, double y1, double z = 0) {
    SelectPolygon({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
  }
  static double Volume(int32_t solid) {
    double area = 0, volume = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
    return volume;
  }
  static std::string Text(int16_t list, int16_t index) {
    char t[256] = {};
    getlocalresstr(t, list, index);
    EXPECT_NE(t[0], 0) << "text " << list << "/" << index;
    return t;
  }
  static std::string Name(int32_t solid) {
    char t[256] = {};
    GetSolidName(solid, t);
    return t;
  }
  // The one alert shown since the last look: text index of list.
  static void ExpectAlert(int16_t list, int16_t index) {
    const std::string want = Text(list, index);
    EXPECT_FALSE(want.empty()) << list << "/" << index;
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u) << list << "/" << index;
    EXPECT_EQ(OSKMessageBoxLog()[0].text, want);
    OSKClearMessageBoxLog();
  }
  static int32_t LiveCount() {
    int32_t n = 0;
    for (int32_t s = 1; s <= SolidCount(); ++s) n += IsSolidLive(s) ? 1 : 0;
    return n;
  }
  // Cubic metres per cubic part unit.
  static double Cube(double metresPerUnit) { return metresPerUnit * metresPerUnit * metresPerUnit; }
};

TEST_F(ApiSolidMake, ExtrusionsSweepTheSelectedProfileBetweenStartAndEnd) {
  struct Case {
    const char* what;
    bool inch;
    TPt3d direction;
    double start, end;
    double zlow, zhigh;  // part units
  };
  for (const Case& c : {Case{"up from the plane", false, {0, 0, 1}, 0, 5, 0, 5},
                        Case{"moved by the start first", false, {0, 0, 1}, 2, 7, 2, 7},
                        Case{"downwards", false, {0, 0, -1}, 0, 3, -3, 0},
                        Case{"an inch part", true, {0, 0, 1}, 0, 0.5, 0, 0.5}}) {
    SCOPED_TRACE(c.what);
    Units(c.inch);
    const double w = c.inch ? 2.0 : 20.0, h = c.inch ? 1.0 : 10.0;
    SelectRect(0, 0, w, h);
    const double d[3] = {c.direction.x, c.direction.y, c.direction.z};
    int32_t solid = -1;
    ASSERT_EQ(qv_CreateSolExtrude(d, c.start, c.end, 1, &solid), 0);
    ASSERT_GT(solid, 0) << BiError();
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    const double unit = c.inch ? 0.0254 : 0.001;
    EXPECT_NEAR(Volume(solid), w * h * std::fabs(c.end - c.start) * Cube(unit), 1e-6 * w * h * Cube(unit));
    const CBiBBox box = CBiBody(GetSolidBiId(solid)).precise_bbox();
    EXPECT_NEAR(box.minpnt.z, c.zlow * unit, 1e-9);
    EXPECT_NEAR(box.maxpnt.z, c.zhigh * unit, 1e-9);
    EXPECT_NEAR(box.maxpnt.x - box.minpnt.x, w * unit, 1e-9);
    EXPECT_EQ(Name(solid), Text(41, 3));
    EXPECT_EQ(int32_t(GetSolidRecPtr(solid)->opKind), kOpExtrude);
    EXPECT_EQ(GetGeoSelectList().Count(), 0) << "the selection is emptied";
    int32_t faults = -1;
    EXPECT_EQ(qv_CheckSolValid(solid, &faults), 0);
    EXPECT_EQ(faults, 0);
  }
}

TEST_F(ApiSolidMake, ExtrusionsRefuseATooShortSweepAndAnEmptySelection) {
  const double up[3] = {0, 0, 1};
  struct Case {
    const char* what;
    bool select;
    double start, end;
    int16_t text;
  };
  for (const Case& c : {Case{"start equal to end", true, 4, 4, 14},
                        Case{"within 0.00005", true, 1, 1.00004, 14},
                        Case{"nothing selected", false, 0, 5, 13}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    if (c.select) SelectRect(0, 0, 20, 10);
    const int32_t before = SolidCount();
    int32_t solid = -1;
    EXPECT_EQ(qv_CreateSolExtrudeEx(up, c.start, c.end, 1, 0, 1, &solid), 0);
    EXPECT_EQ(solid, 0);
    ExpectAlert(56, c.text);
    EXPECT_EQ(SolidCount(), before);
  }
  int32_t solid = -1;
  EXPECT_EQ(qv_CreateSolExtrude(nullptr, 0, 1, 1, &solid), -1);
  EXPECT_EQ(solid, 0);
}

TEST_F(ApiSolidMake, RevolutionsTurnTheProfileAboutTheChosenAxis) {
  // A 10 x 10 mm square whose centre lies 15 mm from the Y axis and 15 mm from the X axis.
  struct Case {
    const char* what;
    int32_t xAxis;
    double offset, angle;
    double radius;  // of the square's centre about the axis (mm)
  };
  for (const Case& c : {Case{"a full turn about Y", 0, 0, 360, 15}, Case{"a quarter turn about Y", 0, 0, 90, 15},
                        Case{"about Y moved to x = -5", 0, -5, 360, 20},
                        Case{"a half turn about X moved to y = 5", 1, 5, -180, 10}}) {
    SCOPED_TRACE(c.what);
    SelectRect(10, 10, 20, 20);
    int32_t solid = -1;
    ASSERT_EQ(qv_CreateSolRevolve(c.xAxis, c.offset, c.angle, &solid), 0);
    ASSERT_GT(solid, 0) << BiError();
    // Pappus: the area times the path of its centroid.
    const double want = 100.0 * c.radius * std::fabs(c.angle) * kPi / 180 * Cube(0.001);
    EXPECT_NEAR(Volume(solid), want, 1e-6 * want);
    EXPECT_EQ(Name(solid), Text(41, 4));
    EXPECT_EQ(int32_t(GetSolidRecPtr(solid)->opKind), kOpRevolve);
    EXPECT_EQ(GetGeoSelectList().Count(), 0);
  }
}

// The revolve angle's alerts are the program's start-up list texts 44 to 46 ("The revolve angle
// cannot be ..."), the ones the revolve command shows too.
TEST_F(ApiSolidMake, RevolutionsRefuseAnglesOutsideAFullTurn) {
  struct Case {
    double angle;
    int16_t list, text;
  };
  for (const Case& c : {Case{0, 911, 44}, Case{-400, 911, 45}, Case{400, 911, 46}, Case{360.0001, 911, 46}}) {
    SCOPED_TRACE(c.angle);
    GetGeoSelectList().Clear(false);
    SelectRect(10, 10, 20, 20);
    const int32_t before = SolidCount();
    int32_t solid = -1;
    EXPECT_EQ(qv_CreateSolRevolve(0, 0, c.angle, &solid), 0);
    EXPECT_EQ(solid, 0);
    ExpectAlert(c.list, c.text);
    EXPECT_EQ(SolidCount(), before);
  }
}

TEST_F(ApiSolidMake, LoftsNeedTwoProfilesAndMakeASolidThroughThem) {
  int32_t solid = -1;
  EXPECT_EQ(qv_CreateSolLoft(1, 0, &solid), -1) << "nothing selected";
  EXPECT_EQ(solid, 0);
  SelectRect(0, 0, 20, 10, 0);
  solid = -1;
  EXPECT_EQ(qv_CreateSolLoft(1, 0, &solid), -1) << "one profile";
  EXPECT_EQ(solid, 0);
  // Two equal rectangles 10 mm apart: the loft is the prism between them.
  SelectRect(0, 0, 20, 10, 10);
  ASSERT_EQ(qv_CreateSolLoft(1, 0, &solid), 0) << BiError();
  ASSERT_GT(solid, 0);
  EXPECT_NEAR(Volume(solid), 2000 * Cube(0.001), 1e-5 * 2000 * Cube(0.001));
  EXPECT_EQ(Name(solid), Text(42, 4));
  EXPECT_EQ(int32_t(GetSolidRecPtr(solid)->opKind), kOpImported);
  EXPECT_EQ(int32_t(GetSolidRecPtr(solid)->opCS), GetCurCS());
}

TEST_F(ApiSolidMake, CopiesDeletionsAndClearedHistoriesCheckTheirSolid) {
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03}), "block");
  const int32_t gone = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "gone");
  ASSERT_EQ(qv_DeleteSol(gone, 1), 0);
  EXPECT_FALSE(IsSolidLive(gone));
  EXPECT_EQ(qv_DeleteSol(gone, 0), -1) << "deleted once";

  struct Case {
    const char* what;
    int32_t solid;
    int32_t copy, remove, clear;
  };
  for (const Case& c : {Case{"solid 0", 0, -1, -1, -1}, Case{"negative", -3, -1, -1, -1},
                        Case{"past the table", SolidCount() + 1, -1, -1, -1},
                        Case{"deleted", gone, -1, -1, -2}}) {
    SCOPED_TRACE(c.what);
    const int32_t count = SolidCount();
    int32_t copy = -7;
    EXPECT_EQ(qv_CopySolid(c.solid, &copy), c.copy);
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(qv_DeleteSol(c.solid, 1), c.remove);
    EXPECT_EQ(qv_ClearSolHistory(c.solid), c.clear);
    EXPECT_EQ(SolidCount(), count);
  }

  // The copy has a body of its own with the same volume, named like the source.
  int32_t copy = 0;
  ASSERT_EQ(qv_CopySolid(block, &copy), 0);
  ASSERT_GT(copy, 0);
  EXPECT_NE(GetSolidBiId(copy), GetSolidBiId(block));
  EXPECT_NEAR(Volume(copy), 6e-6, 1e-12);
  EXPECT_EQ(Name(copy), Name(block));
  EXPECT_EQ(int32_t(GetSolidRecPtr(copy)->opKind), kOpCopy);
  EXPECT_EQ(qv_CopySolid(block, nullptr), 0) << "the out-argument may be null";

  // Cleared: the no-history kind and no links.
  ASSERT_EQ(qv_ClearSolHistory(copy), 0);
  const SolidRec& r = *GetSolidRecPtr(copy);
  EXPECT_EQ(int32_t(r.opKind), kOpUnused38);
  EXPECT_EQ(int32_t(r.source), -1);
  EXPECT_EQ(int32_t(r.secondSource), -1);
  EXPECT_EQ(int32_t(r.sourceRevision), -1);
  EXPECT_EQ(int32_t(r.secondRevision), -1);

  // Deleting a selected solid empties the selection, other solids' entries included.
  GetSolidSelectList().AddBody(block, false);
  GetSolidSelectList().AddBody(copy, false);
  ASSERT_EQ(qv_DeleteSol(copy, 0), 0);
  EXPECT_EQ(GetSolidSelectList().Count(0), 0);
  EXPECT_EQ(GetSolidSelectList().NthBody(0), nullptr);
  EXPECT_FALSE(IsSolidLive(copy));
  EXPECT_EQ(qv_ClearSolHistory(copy), -2);
}

TEST_F(ApiSolidMake, TheSolidSelectionIsClearedWholeOrByKind) {
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const std::vector<int32_t> faces = Faces(GetSolidBiId(block)), edges = Edges(GetSolidBiId(block));
  CSolidList& list = GetSolidSelectList();
  for (int i = 0; i < 2; ++i) list.Add(block, UBiEntity(faces[size_t(i)]), kSolidListFace, false);
  for (int i = 0; i < 3; ++i) list.Add(block, UBiEntity(edges[size_t(i)]), kSolidListEdge, false);
  ASSERT_EQ(list.Count(kSolidListFace), 2);
  ASSERT_EQ(list.Count(kSolidListEdge), 3);
  EXPECT_EQ(qv_ClearSolSelEx(kSolidListEdge, 0), 0);
  EXPECT_EQ(list.Count(kSolidListEdge), 0);
  EXPECT_EQ(list.Count(kSolidListFace), 2) << "the faces stay";
  EXPECT_EQ(qv_ClearSolSelEx(kSolidListEdge, 1), 0) << "nothing of the kind left";
  EXPECT_EQ(list.Count(kSolidListFace), 2);
  EXPECT_EQ(qv_ClearSolSel(0), 0);
  EXPECT_EQ(list.Count(0), 0);
  EXPECT_EQ(list.NthBody(0), nullptr);
}

TEST_F(ApiSolidMake, SelectedEdgesBecomeLinesAndTheArrayTakesWhatFits) {
  // A block 10 x 20 x 30 mm: three edges at one corner have the three lengths.
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03}), "block");
  std::vector<int32_t> picked;
  for (int32_t tag : Edges(GetSolidBiId(block))) {
    const CBiBBox b = CBiEdge(UBiEntity(tag)).precise_bbox();
    const bool atOrigin = std::fabs(b.minpnt.x) < 1e-9 && std::fabs(b.minpnt.y) < 1e-9 && std::fabs(b.minpnt.z) < 1e-9;
    if (atOrigin) picked.push_back(tag);
  }
  ASSERT_EQ(picked.size(), 3u);

  struct Case {
    int32_t size, result;
  };
  for (const Case& c : {Case{2, -1}, Case{3, 0}, Case{8, 0}, Case{0, -1}}) {
    SCOPED_TRACE(c.size);
    GetSolidSelectList().ClearQuiet();
    for (int32_t tag : picked) GetSolidSelectList().Add(block, UBiEntity(tag), kSolidListEdge, false);
    std::vector<int32_t> numbers(8, -5);
    int32_t count = -1;
    ASSERT_EQ(qv_ConvEdgesToGeom(0.001, c.size, &count, numbers.data()), c.result);
    EXPECT_EQ(count, 3);
    std::multiset<long> lengths;
    for (int32_t i = 0; i < 8; ++i) {
      if (i >= c.size || i >= 3) {
        EXPECT_EQ(numbers[size_t(i)], -5) << "entry " << i << " past the array is left alone";
        continue;
      }
      ASSERT_EQ(numbers[size_t(i)] % 20, kGeoLine);
      trLine line{};
      ASSERT_TRUE(GetLineRecord(numbers[size_t(i)] / 20, false, line));
      const double dx = line.end[0] - line.start[0], dy = line.end[1] - line.start[1], dz = line.end[2] - line.start[2];
      lengths.insert(std::lround(std::sqrt(dx * dx + dy * dy + dz * dz)));
    }
    if (c.size >= 3) EXPECT_EQ(lengths, (std::multiset<long>{10, 20, 30}));
    else
      for (long l : lengths) EXPECT_TRUE(l == 10 || l == 20 || l == 30) << l;
  }
}

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
float FloatAt(const std::vector<unsigned char>& b, size_t at) {
  float f;
  std::memcpy(&f, &b[at], 4);
  return f;
}

TEST_F(ApiSolidMake, TheDefaultStockIsWrittenAsABinaryStlOfItsBox) {
  const std::string path = ::testing::TempDir() + "kv_default_stock.stl";
  std::remove(path.c_str());
  // A machine whose work piece 1 takes a stock box.
  UseShippedMachine("mill_3axis.mtk");
  machineSet_ = true;
  BuildWPTableNow();
  CBox3d stock;
  stock.min = {0, 0, -20};
  stock.max = {100, 50, 0};
  ASSERT_TRUE(SetWPStockBox(1, 0, stock));
  struct Refused {
    int32_t wp;
    const char* path;
    int32_t result;
  };
  for (const Refused& c : {Refused{0, path.c_str(), -2}, Refused{-1, path.c_str(), -2},
                           Refused{GetWPMaxID() + 1, path.c_str(), -2}, Refused{1, nullptr, -2}}) {
    SCOPED_TRACE(c.wp);
    EXPECT_EQ(qv_DefaultStockToSTL(c.wp, 0, c.path, "header"), c.result);
  }
  EXPECT_TRUE(ReadAll(path).empty()) << "no file for a refused work piece";

  struct Header {
    const char* text;
    std::string want;  // the 80 bytes
  };
  const std::string long90(90, 'h');
  for (const Header& h : {Header{"short", std::string("short") + std::string(75, '\0')},
                          Header{nullptr, std::string(80, '\0')}, Header{long90.c_str(), std::string(80, 'h')}}) {
    SCOPED_TRACE(h.want.substr(0, 5));
    ASSERT_EQ(qv_DefaultStockToSTL(1, 0, path.c_str(), h.text), 0);
    const std::vector<unsigned char> b = ReadAll(path);
    ASSERT_GE(b.size(), 84u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 80), h.want);
    uint32_t n = 0;
    std::memcpy(&n, &b[80], 4);
    EXPECT_EQ(n, 12u) << "six faces, two triangles each";
    ASSERT_EQ(b.size(), 84 + 50 * size_t(n));
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t t = 0; t < n; ++t)
      for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 3; ++k) {
          const float x = FloatAt(b, 84 + 50 * t + 12 + 12 * size_t(v) + 4 * size_t(k));
          lo[k] = std::min(lo[k], x);
          hi[k] = std::max(hi[k], x);
        }
    const float wantLo[3] = {0, 0, -20}, wantHi[3] = {100, 50, 0};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], wantLo[k], 1e-4) << k;
      EXPECT_NEAR(hi[k], wantHi[k], 1e-4) << k;
    }
  }
  std::remove(path.c_str());
}

TEST_F(ApiSolidMake, AFacesSurfaceKindIsTheNeutralSurfacesKind) {
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const int32_t cyl = Add(Revolved({{0, 0, 0}, {0.01, 0, 0}, {0.01, 0, 0.02}, {0, 0, 0.02}, {0, 0, 0}}), "cyl");
  const int64_t plane = int64_t(uint64_t(CBiEntity(UBiEntity(Faces(GetSolidBiId(block))[0])).id()));
  // The cylinder's side: the face whose box is 20 mm tall.
  int64_t side = 0;
  for (int32_t f : Faces(GetSolidBiId(cyl))) {
    const CBiBBox b = CBiFace(UBiEntity(f)).precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > 0.019) side = int64_t(uint64_t(CBiEntity(UBiEntity(f)).id()));
  }
  ASSERT_NE(side, 0);
  struct Case {
    const char* what;
    int32_t solid;
    int64_t face;
    int32_t result, kind;
  };
  for (const Case& c : {Case{"a plane", block, plane, 0, 0}, Case{"a cylinder", cyl, side, 0, 2},
                        Case{"no solid", 0, plane, -1, 0}, Case{"a face of another solid", block, side, -2, 0},
                        Case{"no such face", block, 0x7ffffff0, -2, 0}}) {
    SCOPED_TRACE(c.what);
    int32_t kind = -9;
    EXPECT_EQ(qv_GetFaceSurfClassLM(c.solid, c.face, &kind), c.result);
    EXPECT_EQ(kind, c.kind);
  }
  EXPECT_EQ(qv_GetFaceSurfClassLM(block, plane, nullptr), -1);
}

// The triangles of a binary STL file as read here: the signed volume they enclose (divergence
// theorem, sum of v0 . (v1 x v2) / 6) and their box. False for a file that is not 84 + 50 n bytes.
struct StlSolid {
  double volume = 0;
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
};
bool ReadStlSolid(const std::vector<unsigned char>& b, StlSolid& out) {
  if (b.size() < 84) return false;
  uint32_t n = 0;
  std::memcpy(&n, &b[80], 4);
  if (n == 0 || b.size() != 84 + 50 * size_t(n)) return false;
  out = StlSolid{};
  for (size_t t = 0; t < n; ++t) {
    double v[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        v[i][k] = FloatAt(b, 84 + 50 * t + 12 + 12 * size_t(i) + 4 * size_t(k));
        out.lo[k] = std::min(out.lo[k], v[i][k]);
        out.hi[k] = std::max(out.hi[k], v[i][k]);
      }
    const double c[3] = {v[1][1] * v[2][2] - v[1][2] * v[2][1], v[1][2] * v[2][0] - v[1][0] * v[2][2],
                         v[1][0] * v[2][1] - v[1][1] * v[2][0]};
    out.volume += (v[0][0] * c[0] + v[0][1] * c[1] + v[0][2] * c[2]) / 6;
  }
  return true;
}

// The stock option chooses what the stock is built from: 0 the work piece's description (here
// its stored regions, a slab of 100 x 40 from -1 up to the top and one of 20 x 10 from -3 up
// to -1), any other value the stock box alone (100 x 50 x 20) whatever is stored.
TEST_F(ApiSolidMake, TheStockOptionChoosesTheDescriptionOrTheBox) {
  const std::string path = ::testing::TempDir() + "kv_stock_option.stl";
  UseShippedMachine("mill_3axis.mtk");
  machineSet_ = true;
  BuildWPTableNow();
  CBox3d stock;
  stock.min = {0, 0, -20};
  stock.max = {100, 50, 0};
  ASSERT_TRUE(SetWPStockBox(1, 0, stock));
  CRgnContainer* stored = nullptr;
  OpenRgnPath(&stored, 5, 0, 1, false);
  ASSERT_NE(stored, nullptr);
  CPathRgn upper(1, -1), lower(1, -3);
  upper.add_box_shape(CBox3d{{80, 50, -1}, {-20, 10, -1}}, 0, true);
  lower.add_box_shape(CBox3d{{10, 30, -3}, {-10, 20, -3}}, 0, true);
  RgnContainerAdd(stored, upper);
  RgnContainerAdd(stored, lower);
  CloseRgnPath(&stored);
  struct Case {
    int32_t option;
    double volume;
    double lo[3], hi[3];
  };
  for (const Case& c : {Case{0, 4000 * 1 + 200 * 2, {-20, 10, -3}, {80, 50, 0}},
                        Case{1, 100 * 50 * 20, {0, 0, -20}, {100, 50, 0}},
                        Case{-5, 100 * 50 * 20, {0, 0, -20}, {100, 50, 0}}}) {
    SCOPED_TRACE(c.option);
    std::remove(path.c_str());
    ASSERT_EQ(qv_DefaultStockToSTL(1, c.option, path.c_str(), "stock"), 0);
    StlSolid got;
    ASSERT_TRUE(ReadStlSolid(ReadAll(path), got));
    EXPECT_NEAR(std::fabs(got.volume), c.volume, 1e-4 * c.volume);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(got.lo[k], c.lo[k], 1e-3) << k;
      EXPECT_NEAR(got.hi[k], c.hi[k], 1e-3) << k;
    }
  }
  std::remove(path.c_str());
}

// A square of the plane's parameters (part units) bounded sheet, in the CS current when it is
// made: the box in that CS's own coordinates, whatever the CS's place in the world.
// The modeller's precise box of a face reaches its edges' tolerance (1e-7 m) past them.
constexpr double kBoxGap = 2e-7;

TEST_F(ApiSolidMake, SheetsOnAPlaneAreBoundedByTheRegionInTheCurrentCS) {
  trMatrix m;
  const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
  MatrixFromAxes(m, z, &x, &o);
  const int16_t turned = NewCSFromMatrix(m, 1, "Turned");
  ASSERT_GT(turned, 1);
  struct Case {
    const char* what;
    bool inch;
    int16_t cs;
  };
  for (const Case& c : {Case{"metric, world CS", false, 1}, Case{"metric, turned CS", false, turned},
                        Case{"inch, turned CS", true, turned}}) {
    SCOPED_TRACE(c.what);
    Units(c.inch);
    ASSERT_TRUE(SetCurCS(c.cs, false));
    const double unit = c.inch ? 0.0254 : 0.001;
    const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1}, ref[3] = {1, 0, 0};
    void* plane = nullptr;
    ASSERT_EQ(qv_CreateSurfPlane(origin, normal, ref, &plane), 0);
    void* region = nullptr;
    ASSERT_EQ(qv_CreateEmptyRegion(&region, 1), 0);
    CPath square;
    ASSERT_TRUE(square.open(2, -1));
    square.append(MakeLineFeature({0, 0, 0}, {20, 0, 0}));
    square.append(MakeLineFeature({20, 0, 0}, {20, 10, 0}));
    square.append(MakeLineFeature({20, 10, 0}, {0, 10, 0}));
    square.append(MakeLineFeature({0, 10, 0}, {0, 0, 0}));
    ASSERT_EQ(qv_AddRegionLoop(region, &square, 1), 0);

    int32_t solid = -1;
    ASSERT_EQ(qv_CreateSheetBody(plane, region, &solid), 0) << BiError();
    ASSERT_GT(solid, 0);
    const CBiBody body(GetSolidBiId(solid));
    EXPECT_EQ(body.n_faces(), 1);
    double area = 0, volume = 0;
    ASSERT_EQ(body.mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
    EXPECT_NEAR(area, 200 * unit * unit, 1e-6 * 200 * unit * unit);
    const CBiBBox box = body.precise_bbox();
    EXPECT_NEAR(box.minpnt.x, 0, kBoxGap);
    EXPECT_NEAR(box.maxpnt.x, 20 * unit, kBoxGap);
    EXPECT_NEAR(box.minpnt.y, 0, kBoxGap);
    EXPECT_NEAR(box.maxpnt.y, 10 * unit, kBoxGap);
    EXPECT_EQ(int32_t(GetSolidCS(solid)), int32_t(c.cs));
    EXPECT_EQ(Name(solid), "Import");
    EXPECT_EQ(int32_t(GetSolidRecPtr(solid)->opKind), kOpImported);
    EXPECT_EQ(int32_t(GetSolidRecPtr(solid)->opCS), int32_t(c.cs));

    // A null surface is refused and adds nothing.
    const int32_t count = SolidCount();
    solid = -1;
    EXPECT_EQ(qv_CreateSheetBody(nullptr, region, &solid), -1);
    EXPECT_EQ(solid, 0);
    EXPECT_EQ(SolidCount(), count);
    // Without a boundary the plane, which has no bounds of its own, reaches 1000 part units each
    // way from its origin: a square of 2000 in the current CS.
    ASSERT_EQ(qv_CreateSheetBody(plane, nullptr, &solid), 0) << BiError();
    ASSERT_GT(solid, 0);
    const CBiBBox whole = CBiBody(GetSolidBiId(solid)).precise_bbox();
    EXPECT_NEAR(whole.minpnt.x, -1000 * unit, 1e-6);
    EXPECT_NEAR(whole.maxpnt.x, 1000 * unit, 1e-6);
    EXPECT_NEAR(whole.minpnt.y, -1000 * unit, 1e-6);
    EXPECT_NEAR(whole.maxpnt.y, 1000 * unit, 1e-6);
    EXPECT_NEAR(whole.maxpnt.z - whole.minpnt.z, 0, 1e-6);
    EXPECT_EQ(int32_t(GetSolidCS(solid)), int32_t(c.cs));

    // The region scaled in x, y and z: on this plane through the CS origin the model-space loop
    // is the same square. Kind 2 reads it as holes in the face's own boundary, which a plane
    // does not have.
    struct Xyz {
      int32_t kind, result;
    };
    for (const Xyz& k : {Xyz{0, 0}, Xyz{1, 0}, Xyz{7, 0}, Xyz{2, -2}}) {
      SCOPED_TRACE(k.kind);
      solid = -1;
      ASSERT_EQ(qv_CreateSheetBodyXYZ(plane, region, k.kind, &solid), k.result);
      if (k.result != 0) {
        EXPECT_EQ(solid, 0);
        continue;
      }
      ASSERT_GT(solid, 0);
      ASSERT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
      EXPECT_NEAR(area, 200 * unit * unit, 1e-6 * 200 * unit * unit);
      const CBiBBox b = CBiBody(GetSolidBiId(solid)).precise_bbox();
      EXPECT_NEAR(b.maxpnt.x, 20 * unit, kBoxGap);
      EXPECT_NEAR(b.maxpnt.y, 10 * unit, kBoxGap);
    }
    qv_DeleteRegion(region);
    qv_DeleteSurf(plane);
  }
  ASSERT_TRUE(SetCurCS(1, false));
}

// The deletion and the stash window share their names with the program's own functions of
// another signature: the export table must hand plug-ins the plain-C forms, which answer as
// documented (the stash window itself does not open without a display).
TEST_F(ApiSolidMake, TheExportTableHandsOutThePlainForms) {
  size_t n = 0;
  const QvExport* rows = QvPluginExports(&n);
  auto find = [&](const char* name) -> void (*)() {
    for (size_t i = 0; i < n; ++i)
      if (std::strcmp(rows[i].name, name) == 0) return rows[i].address;
    return nullptr;
  };
  using Delete = int32_t (*)(int32_t, int32_t);
  using Show = int32_t (*)(int32_t);
  const Delete del = reinterpret_cast<Delete>(find("qv_DeleteSol"));
  const Show show = reinterpret_cast<Show>(find("qv_DoZizaRov"));
  ASSERT_NE(del, nullptr);
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(del, static_cast<Delete>(&qv_DeleteSol));
  EXPECT_EQ(show, static_cast<Show>(&qv_DoZizaRov));
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  EXPECT_EQ(del(block, 1), 0);
  EXPECT_FALSE(IsSolidLive(block));
  EXPECT_EQ(del(block, 1), -1);
  EXPECT_EQ(show(1), 0);
  EXPECT_EQ(show(0), 0);
  for (const char* name : {"qv_CreateSheetBody", "qv_CreateSheetBodyXYZ", "qv_CreateSolExtrudeEx", "qv_CreateSolExtrude",
                           "qv_CreateSolRevolve", "qv_CreateSolLoft", "qv_CopySolid", "qv_ClearSolHistory",
                           "qv_ClearSolSel", "qv_ClearSolSelEx", "qv_ConvEdgesToGeom", "qv_DefaultStockToSTL",
                           "qv_GetFaceSurfClassLM"})
    EXPECT_NE(find(name), nullptr) << name;
}

// Without a region a B-spline surface gives a sheet of all of it, bounded by its knots: a flat
// bilinear patch of 20 x 10 part units, and a raised quadratic one whose area exceeds its
// shadow's.
TEST_F(ApiSolidMake, ASplineSurfaceWithoutARegionIsASheetOfAllOfIt) {
  const int32_t mults[2] = {2, 2}, mults3[2] = {3, 3};
  const double knots[2] = {0, 1};
  struct Case {
    const char* what;
    bool inch;
    int32_t degreeU, perRow;
    std::vector<double> ctrl;  // rows of x, y, z, w
    double area;               // in squared part units
  };
  // The raised patch is a parabola's arc swept 10 along y: its slope against x runs from 0.5 to
  // -0.5, so the arc is 20 times the integral of sqrt(1 + s^2) over [-0.5, 0.5].
  const double arc = 20 * (0.5 * std::sqrt(1.25) + std::asinh(0.5));
  const std::vector<double> flat = {0, 0, 0, 1, 20, 0, 0, 1, 0, 10, 0, 1, 20, 10, 0, 1};
  const std::vector<double> raised = {0, 0, 0, 1, 10, 0, 5, 1, 20, 0, 0, 1, 0, 10, 0, 1, 10, 10, 5, 1, 20, 10, 0, 1};
  for (const Case& c : {Case{"flat, metric", false, 1, 2, flat, 200}, Case{"flat, inch", true, 1, 2, flat, 200},
                        Case{"raised", false, 2, 3, raised, 10 * arc}}) {
    SCOPED_TRACE(c.what);
    Units(c.inch);
    const double unit = c.inch ? 0.0254 : 0.001;
    void* surf = nullptr;
    ASSERT_EQ(qv_CreateSurfBSpline(c.degreeU, 1, 2, 2, c.perRow, 2, c.degreeU == 1 ? mults : mults3, knots, mults,
                                   knots, c.ctrl.data(), &surf),
              0);
    int32_t solid = -1;
    ASSERT_EQ(qv_CreateSheetBody(surf, nullptr, &solid), 0) << BiError();
    ASSERT_GT(solid, 0);
    const CBiBody body(GetSolidBiId(solid));
    EXPECT_EQ(body.n_faces(), 1);
    double area = 0, volume = 0;
    ASSERT_EQ(body.mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
    EXPECT_NEAR(area, c.area * unit * unit, 1e-5 * c.area * unit * unit);
    const CBiBBox box = body.precise_bbox();
    EXPECT_NEAR(box.maxpnt.x - box.minpnt.x, 20 * unit, kBoxGap * 2);
    EXPECT_NEAR(box.maxpnt.y - box.minpnt.y, 10 * unit, kBoxGap * 2);
    EXPECT_EQ(Name(solid), "Import");
    qv_DeleteSurf(surf);
  }
}

// Without a region every other kind of surface gives its whole sheet: a full turn about an axis,
// a sphere from pole to pole, a closed profile all round, and 1000 part units either way along
// a direction without bounds (a cone's stopping at its apex). Oracles: the closed-form areas
// 4 pi r^2, 2 pi r h, 4 pi^2 R r, a cone's pi R s from its apex, a spun line's cylinder, an
// extruded circle's tube and an offset sphere's larger radius.
TEST_F(ApiSolidMake, EverySurfaceWithoutARegionIsASheetOfAllOfIt) {
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
  const double pi = M_PI, L = 1000;
  struct Case {
    const char* what;
    std::function<void*()> make;
    double area;  // squared part units
    int32_t surfClass;
  };
  // The new object, or null when its export refused (the answer is taken before the object).
  auto made = [](int32_t answer, void* const& p) { return answer == 0 ? p : nullptr; };
  const std::vector<Case> cases = {
      {"sphere r 2", [&] { void* s = nullptr; return made(qv_CreateSurfSphere(2, o, z, x, &s), s); }, 4 * pi * 4, 2},
      {"cylinder r 1.5", [&] { void* s = nullptr; return made(qv_CreateSurfCyl(1.5, o, z, x, &s), s); },
       2 * pi * 1.5 * 2 * L, 3},
      {"torus 3, 1", [&] { void* s = nullptr; return made(qv_CreateSurfTorus(3, 1, o, z, x, &s), s); },
       4 * pi * pi * 3 * 1, 4},
      // Radius 1 at the origin, half angle 30 degrees: the apex lies 2 back along the generator,
      // the far end 1000 on, where the radius is 1 + 500.
      {"cone", [&] { void* s = nullptr; return made(qv_CreateSurfCone(1, pi / 6, o, z, x, &s), s); },
       pi * 501 * 1002, 3},
      {"spun line", [&] {
         const double p[3] = {2, 0, 0};
         void* line = nullptr;
         if (qv_CreateCurveLine(p, z, &line) != 0) return static_cast<void*>(nullptr);
         void* s = nullptr;
         const int32_t a = qv_CreateSurfSpun(line, o, z, &s);
         qv_DeleteCurve(line);
         return made(a, s);
       }, 2 * pi * 2 * 2 * L, 6},
      {"extruded circle", [&] {
         void* circle = nullptr;
         if (qv_CreateCurveCircle(0.5, o, z, x, &circle) != 0) return static_cast<void*>(nullptr);
         void* s = nullptr;
         const int32_t a = qv_CreateSurfExtruded(circle, z, &s);
         qv_DeleteCurve(circle);
         return made(a, s);
       }, 2 * pi * 0.5 * 2 * L, 7},
      {"offset sphere", [&] {
         void* ball = nullptr;
         if (qv_CreateSurfSphere(2, o, z, x, &ball) != 0) return static_cast<void*>(nullptr);
         void* s = nullptr;
         const int32_t a = qv_CreateSurfOffset(ball, 1, &s);
         qv_DeleteSurf(ball);
         return made(a, s);
       }, 4 * pi * 9, 8},
  };
  for (bool inch : {false, true}) {
    Units(inch);
    const double unit = inch ? 0.0254 : 0.001;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inch" : ", metric"));
      void* surf = c.make();
      ASSERT_NE(surf, nullptr);
      int32_t solid = -1;
      ASSERT_EQ(qv_CreateSheetBody(surf, nullptr, &solid), 0) << BiError();
      ASSERT_GT(solid, 0);
      const CBiBody body(GetSolidBiId(solid));
      EXPECT_EQ(body.type(), 5) << "a sheet";
      ASSERT_EQ(body.n_faces(), 1);
      EXPECT_EQ(body.face_n(0).surf_class(), c.surfClass);
      double area = 0, volume = 0;
      ASSERT_EQ(body.mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
      EXPECT_NEAR(area, c.area * unit * unit, 1e-5 * c.area * unit * unit);
      EXPECT_EQ(Name(solid), "Import");
      // The XYZ form without a region makes the same whole sheet.
      int32_t xyz = -1;
      ASSERT_EQ(qv_CreateSheetBodyXYZ(surf, nullptr, 1, &xyz), 0) << BiError();
      ASSERT_GT(xyz, solid);
      ASSERT_EQ(CBiBody(GetSolidBiId(xyz)).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
      EXPECT_NEAR(area, c.area * unit * unit, 1e-5 * c.area * unit * unit);
      qv_DeleteSurf(surf);
    }
  }
}

}  // namespace
