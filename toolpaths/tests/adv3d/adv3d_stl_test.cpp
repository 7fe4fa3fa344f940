// The engine's binary STL writers: the strip rule on tables of strips, the file layout, a body
// of the test kit, and the generated block and cylinder stock. Oracles: the triangle and normal
// rule written out by hand per case, the chord formula evaluated by hand, the closed-form volume
// of the block and of the n-sided prism, and admesh reading every file written.
#include "toolpaths/adv3d/adv3d_stl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "solids/bi/testkit/testkit.h"
#include "solids/exchange/stl_files.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/tests/adv3d/admesh_judge.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Tri {
  TPt3d n, a, b, c;
};
struct StlRead {
  std::string header;
  uint32_t count = 0;
  size_t size = 0;
  std::vector<Tri> tris;
};

float F32(const unsigned char* p) {
  uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The file as the format says: 80 bytes, a little-endian count, 50 bytes a triangle.
StlRead ReadStl(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  StlRead r;
  r.size = bytes.size();
  if (bytes.size() < 84) return r;
  r.header = bytes.substr(0, 80);
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  r.count = uint32_t(u[80]) | uint32_t(u[81]) << 8 | uint32_t(u[82]) << 16 | uint32_t(u[83]) << 24;
  for (size_t at = 84; at + 50 <= bytes.size(); at += 50) {
    TPt3d v[4];
    for (int k = 0; k < 4; ++k) v[k] = {F32(u + at + 12 * k), F32(u + at + 12 * k + 4), F32(u + at + 12 * k + 8)};
    r.tris.push_back({v[0], v[1], v[2], v[3]});
    EXPECT_EQ(u[at + 48], 0);
    EXPECT_EQ(u[at + 49], 0);
  }
  return r;
}

TPt3d Cr(TPt3d a, TPt3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
TPt3d Sub(TPt3d a, TPt3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TPt3d Unit(TPt3d v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}
TPt3d Neg(TPt3d v) { return {-v.x, -v.y, -v.z}; }

void ExpectPt(const TPt3d& got, const TPt3d& want, double tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

class Adv3DStl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-stl-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(Adv3DStl, StripsGiveTheirTrianglesWithOneWinding) {
  const TPt3d P[5] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 1}, {0, 20, 2}};
  const TPt3d L[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};  // collinear
  struct Case {
    const char* what;
    std::vector<TPt3d> strip;
    std::vector<Tri> want;
  };
  const Case cases[] = {
      {"five points",
       {P[0], P[1], P[2], P[3], P[4]},
       {{Unit(Cr(Sub(P[1], P[0]), Sub(P[2], P[0]))), P[0], P[1], P[2]},
        {Neg(Unit(Cr(Sub(P[2], P[1]), Sub(P[3], P[1])))), P[3], P[2], P[1]},
        {Unit(Cr(Sub(P[3], P[2]), Sub(P[4], P[2]))), P[2], P[3], P[4]}}},
      {"collinear, even and odd", {L[0], L[1], L[2], L[3]}, {{{1, 0, 0}, L[0], L[1], L[2]}, {{-1, 0, 0}, L[3], L[2], L[1]}}},
      {"two points", {P[0], P[1]}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "strip.stl";
    BinaryStlFile out;
    ASSERT_TRUE(out.Create(path.c_str(), Adv3DStlHeader()));
    out.Strip(c.strip.data(), int32_t(c.strip.size()));
    ASSERT_TRUE(out.Finish());
    const StlRead r = ReadStl(path);
    EXPECT_EQ(r.count, c.want.size());
    EXPECT_EQ(r.size, 84 + 50 * c.want.size());
    ASSERT_EQ(r.tris.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      ExpectPt(r.tris[i].n, c.want[i].n, 1e-6, "normal");
      ExpectPt(r.tris[i].a, c.want[i].a, 0, "first");
      ExpectPt(r.tris[i].b, c.want[i].b, 0, "second");
      ExpectPt(r.tris[i].c, c.want[i].c, 0, "third");
    }
  }
}

TEST_F(Adv3DStl, ABodyWithoutFacesIsTheHeaderAndACountOfNothing) {
  const std::string path = dir_ + "empty.stl";
  trMatrix identity;
  ASSERT_TRUE(WriteEngineBodyStl(path.c_str(), CBiBody(), identity, false));
  const StlRead r = ReadStl(path);
  EXPECT_EQ(r.size, 84u);
  EXPECT_EQ(r.count, 0u);
  const std::string text = "Korvanex Advanced 3D Machining Generated Binary STL File";
  ASSERT_EQ(text.size(), 56u);
  EXPECT_EQ(r.header, text + std::string(24, '\0'));
}

TEST_F(Adv3DStl, AFileThatCannotBeMadeIsReportedAndNotLeftBehind) {
  const std::string path = dir_ + "missing/part.stl";
  trMatrix identity;
  CAdv3DInputGeomMgr mgr;
  mgr.stock_box_ = CBox3d{{1, 1, 1}, {0, 0, 0}};
  EXPECT_FALSE(WriteEngineBodyStl(path.c_str(), CBiBody(), identity, false));
  EXPECT_FALSE(mgr.WriteBodySTL(path.c_str(), CBiBody(), identity, false));
  EXPECT_FALSE(mgr.WriteBodySTL(path.c_str(), CBiBody(), identity, true));
  EXPECT_FALSE(WriteStockStl(mgr, path.c_str(), 0.1));
  EXPECT_FALSE(WriteStockStl(mgr, "", 0.1));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "missing"));
  // Appending needs a file of at least the header and the count.
  std::ofstream(dir_ + "short.stl") << "too short";
  EXPECT_FALSE(mgr.WriteBodySTL((dir_ + "short.stl").c_str(), CBiBody(), identity, true));
  EXPECT_EQ(std::filesystem::file_size(dir_ + "short.stl"), 9u);
}

TEST_F(Adv3DStl, ABlockOfTheTestKitInAnInchPartIsWrittenInMillimetresAndAppended) {
  KV_REQUIRE_ADMESH();
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  // A 1 x 2 x 3 block in modeller units, taken by the matrix as inches.
  const CBiBody block(BiPrimitiveBlock({0, 0, 0}, {1, 2, 3}));
  const CBiBody far(BiPrimitiveBlock({10, 0, 0}, {11, 1, 1}));
  trMatrix identity;
  const std::string path = dir_ + "block.stl";
  ASSERT_TRUE(WriteEngineBodyStl(path.c_str(), block, identity, true));
  StlRead r = ReadStl(path);
  ASSERT_GT(r.count, 0u);
  double maxX = 0, maxZ = 0;
  for (const Tri& t : r.tris)
    for (const TPt3d& p : {t.a, t.b, t.c}) maxX = std::max(maxX, p.x), maxZ = std::max(maxZ, p.z);
  EXPECT_NEAR(maxX, 25.4, 1e-5);
  EXPECT_NEAR(maxZ, 76.2, 1e-5);
  const uint32_t one = r.count;
  adv3dtest::ExpectAdmeshAccepts(path, long(one), 25.4 * 50.8 * 76.2);
  // A second body appended: the count is the sum, the first body's facets stay first.
  CAdv3DInputGeomMgr mgr;
  mgr.inch_ = true;
  ASSERT_TRUE(mgr.WriteBodySTL(path.c_str(), far, identity, true));
  r = ReadStl(path);
  EXPECT_EQ(r.count, 2 * one);
  EXPECT_EQ(r.size, 84 + 50 * size_t(2 * one));
  adv3dtest::ExpectAdmeshAccepts(path, long(2 * one), 25.4 * 50.8 * 76.2 + 25.4 * 25.4 * 25.4);
  BiDatabaseClose();
}

TEST(Adv3DStockSides, TheChordRuleWithinSixteenAndSixtyFiveThousand) {
  struct Case {
    double r, t;
    uint16_t sides;
  };
  const Case cases[] = {
      {50, 0.1, 50},    // ceil(49.66)
      {10, 0.01, 71},   // ceil(70.24)
      {50, 2, 16},      // the formula gives 12
      {50, 100, 16},    // t = 2r: one side by the formula
      {50, 100.5, 16},  // beyond the diameter: no answer
      {50, 0, 16},      {50, -1, 16}, {0, 0.1, 16}, {-5, 0.1, 16},
      {1e6, 1e-6, 65535},  // 2,221,467 by the formula
      {std::nan(""), 0.1, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(StockCylinderSides(c.r, c.t), c.sides) << c.r << " " << c.t;
}

class Adv3DStockStl : public Adv3DStl {
 protected:
  std::string Write(double tol) {
    const std::string path = dir_ + "stock.stl";
    EXPECT_TRUE(WriteStockStl(mgr_, path.c_str(), tol));
    return path;
  }
  CAdv3DInputGeomMgr mgr_;
};

TEST_F(Adv3DStockStl, ABoxStockIsTwelveTrianglesAndInchesBecomeMillimetres) {
  KV_REQUIRE_ADMESH();
  mgr_.stock_type_ = 0;
  mgr_.stock_box_ = CBox3d{{1, 2, 3}, {-1, 0, 0.5}};
  mgr_.inch_ = true;
  const std::string path = Write(0.01);
  const StlRead r = ReadStl(path);
  EXPECT_EQ(r.size, 684u);
  EXPECT_EQ(r.count, 12u);
  bool corner = false;
  for (const Tri& t : r.tris) {
    EXPECT_NEAR(std::sqrt(t.n.x * t.n.x + t.n.y * t.n.y + t.n.z * t.n.z), 1, 1e-7);
    for (const TPt3d& p : {t.a, t.b, t.c})
      corner |= std::fabs(p.x - 25.4) < 1e-5 && std::fabs(p.y - 50.8) < 1e-5 && std::fabs(p.z - 76.2) < 1e-5;
  }
  EXPECT_TRUE(corner) << "the corner (1, 2, 3) as (25.4, 50.8, 76.2)";
  adv3dtest::ExpectAdmeshAccepts(path, 12, (2 * 25.4) * (2 * 25.4) * (2.5 * 25.4));
}

TEST_F(Adv3DStockStl, ACylinderStockHasTheSidesItsChordAsks) {
  KV_REQUIRE_ADMESH();
  mgr_.stock_type_ = 1;
  mgr_.stock_box_ = CBox3d{{150, 50, 30}, {50, -50, 0}};  // r 50 about (100, 0), 30 high
  struct Case {
    double tol;
    int sides;
  };
  for (const Case& c : {Case{0.1, 50}, Case{2, 16}}) {
    SCOPED_TRACE(c.tol);
    const std::string path = Write(c.tol);
    const StlRead r = ReadStl(path);
    EXPECT_EQ(r.count, uint32_t(4 * c.sides));
    EXPECT_EQ(r.size, 84 + 50 * size_t(4 * c.sides));
    // The n-gon prism: n/2 r^2 sin(2 pi / n) times the height.
    const double volume = c.sides / 2.0 * 2500 * std::sin(2 * kPi / c.sides) * 30;
    adv3dtest::ExpectAdmeshAccepts(path, 4 * c.sides, volume);
  }
}

TEST_F(Adv3DStockStl, ATurnedStockTurnsItsNormalsToo) {
  // A quarter turn about X: part (x, y, z) to (x, -z, y).
  RotationMatrix(mgr_.stock_matrix_, TPt3d{1, 0, 0}, 1, 0);
  ClassifyMatrix(mgr_.stock_matrix_);
  mgr_.stock_type_ = 1;
  mgr_.stock_box_ = CBox3d{{10, 10, 5}, {-10, -10, 0}};
  const StlRead r = ReadStl(Write(2));  // 16 sides
  ASSERT_EQ(r.count, 64u);
  const int n = 16;
  // Top cap first, then the bottom cap, then two triangles a side.
  ExpectPt(r.tris[0].n, {0, -1, 0}, 1e-7, "top cap");
  ExpectPt(r.tris[n].n, {0, 1, 0}, 1e-7, "bottom cap");
  for (int k = 1; k <= n; ++k) {
    const double mid = 2 * kPi * (k - 0.5) / n;
    const TPt3d radial{std::cos(mid), 0, std::sin(mid)};  // (cos, sin, 0) turned
    ExpectPt(r.tris[size_t(2 * n + 2 * (k - 1))].n, radial, 1e-6, "side");
    ExpectPt(r.tris[size_t(2 * n + 2 * (k - 1) + 1)].n, radial, 1e-6, "side");
  }
  // Every point lies on the turned cylinder: |(x, z)| = 10 or on the axis, y in [-5, 0].
  for (const Tri& t : r.tris)
    for (const TPt3d& p : {t.a, t.b, t.c}) {
      const double rr = std::hypot(p.x, p.z);
      EXPECT_TRUE(std::fabs(rr - 10) < 1e-5 || rr < 1e-5) << rr;
      EXPECT_TRUE(p.y >= -5 - 1e-6 && p.y <= 1e-6) << p.y;
    }
}

}  // namespace
