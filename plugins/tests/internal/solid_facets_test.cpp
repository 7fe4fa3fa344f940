// The facet files of a cube of the OpenCASCADE module, read back by the test's own readers of the
// FB, FBN2 and OBJ layouts. Oracles: the cube's geometry (every corner on its surface, each
// triangle turning outward along its face's axis, the faces' area 6 a^2, the eight corners), the
// strip rule applied by the test to the modeller's strips, and the STL file's own count.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/attr_lists.h"
#include "plugins/attributes/attr_colors.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/attributes/uatr.hpp"
#include "plugins/internal/qvi.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

using namespace solidpart;
namespace fs = std::filesystem;

constexpr double kSide = 10;  // millimetres

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(V3 a) { return std::sqrt(Dot(a, a)); }

struct Tri {
  std::array<V3, 3> p, n;
};

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A little-endian reader that fails the test on a short file.
struct Reader {
  const std::vector<uint8_t>& b;
  size_t at = 0;
  int32_t i32() {
    EXPECT_LE(at + 4, b.size());
    if (at + 4 > b.size()) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    at += 4;
    return int32_t(v);
  }
  double f64() {
    EXPECT_LE(at + 8, b.size());
    if (at + 8 > b.size()) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(b[at + size_t(i)]) << (8 * i);
    at += 8;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  V3 v3() {
    const double x = f64(), y = f64();
    return {x, y, f64()};
  }
};

std::vector<Tri> ReadFB(const std::string& path) {
  const std::vector<uint8_t> b = Bytes(path);
  Reader r{b};
  const int32_t t = r.i32();
  EXPECT_EQ(b.size(), size_t(4 + 144 * t));
  std::vector<Tri> out;
  for (int32_t i = 0; i < t && r.at + 144 <= b.size(); ++i) {
    Tri tri;
    for (int k = 0; k < 3; ++k) tri.p[size_t(k)] = r.v3(), tri.n[size_t(k)] = r.v3();
    out.push_back(tri);
  }
  return out;
}

// The cube [0, a]^3 (millimetres): every corner on its surface, every normal the unit axis of a
// face the corner lies on, every triangle turning outward along it; the areas add up to 6 a^2.
void ExpectCube(const std::vector<Tri>& tris, double a) {
  ASSERT_FALSE(tris.empty());
  double area = 0;
  for (const Tri& t : tris) {
    const V3 n = t.n[0];
    EXPECT_NEAR(Len(n), 1, 1e-6);
    const V3 c = Cross(Sub(t.p[1], t.p[0]), Sub(t.p[2], t.p[0]));
    area += Len(c) / 2;
    EXPECT_GT(Dot(c, n), 0) << "a triangle turns inward";
    for (int k = 0; k < 3; ++k) {
      const V3 p = t.p[size_t(k)];
      EXPECT_NEAR(Dot(t.n[size_t(k)], n), 1, 1e-6);  // one face, one normal
      // On the face the normal names: its coordinate along the normal is 0 or a.
      const double along = Dot(p, n);
      EXPECT_TRUE(std::fabs(along) < 1e-4 || std::fabs(along - a) < 1e-4) << along;
      for (double q : {p.x, p.y, p.z}) {
        EXPECT_GE(q, -1e-4);
        EXPECT_LE(q, a + 1e-4);
      }
    }
  }
  EXPECT_NEAR(area, 6 * a * a, 1e-3);
}

class SolidFacets : public OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    if (!started_ || HasFatalFailure()) return;
    out_ = dir_ + "facets/";
    fs::create_directories(out_);
    cube_ = Add(BiPrimitiveBlock({0, 0, 0}, {kSide / 1000, kSide / 1000, kSide / 1000}), "cube");
  }
  std::string out_;
  int32_t cube_ = 0;
};

TEST_F(SolidFacets, TheFBFileAndTheFacetArrayHoldTheCubesTrianglesInStripOrder) {
  const std::string path = out_ + "cube.fb";
  ASSERT_EQ(qvi_ExportSolidToFBFile(cube_, path.c_str(), 0), 0);
  const std::vector<Tri> fb = ReadFB(path);
  ExpectCube(fb, kSide);
  EXPECT_FALSE(fs::exists(path + ".part"));

  // The strip rule applied to the modeller's own strips: triangle k is k, k+1, k+2, reversed
  // for odd k. A strip of 3 points gives one triangle, of n points n - 2.
  std::vector<V3> want;
  for (int32_t f : Faces(GetSolidBiId(cube_))) {
    SBiFacetStrip* strips = nullptr;
    const int n = CBiFace(UBiEntity(f)).polygons(&strips);
    for (int s = 0; s < n; ++s) {
      for (int k = 0; k + 2 < strips[s].n; ++k)
        for (int i : k % 2 == 0 ? std::array<int, 3>{k, k + 1, k + 2} : std::array<int, 3>{k + 2, k + 1, k}) {
          const SBiFacetPoint& p = strips[s].points[i];
          want.push_back({p.x * 1000.0, p.y * 1000.0, p.z * 1000.0});
        }
    }
  }
  ASSERT_EQ(want.size(), 3 * fb.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(fb[i / 3].p[i % 3].x, want[i].x, 1e-9);
    EXPECT_NEAR(fb[i / 3].p[i % 3].y, want[i].y, 1e-9);
    EXPECT_NEAR(fb[i / 3].p[i % 3].z, want[i].z, 1e-9);
  }

  // The facet array: C positions, then C normals, the same as the file's.
  int32_t count = -1;
  double* points = nullptr;
  ASSERT_EQ(qvi_GetSolidBodyFacets(cube_, &count, &points), 0);
  ASSERT_EQ(count, int32_t(fb.size()));
  ASSERT_NE(points, nullptr);
  const size_t c = size_t(3 * count);
  for (size_t i = 0; i < c; ++i) {
    EXPECT_EQ(points[3 * i], fb[i / 3].p[i % 3].x);
    EXPECT_EQ(points[3 * i + 2], fb[i / 3].p[i % 3].z);
    EXPECT_EQ(points[3 * (c + i) + 1], fb[i / 3].n[i % 3].y);
  }
  EXPECT_EQ(qvi_FreeSolidBodyFacets(&points), 0);
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(qvi_FreeSolidBodyFacets(&points), -1);
  EXPECT_EQ(qvi_FreeSolidBodyFacets(nullptr), -1);

  // One face by its reference: its own triangles; a reference of no face: none, the output left.
  const int32_t face = Faces(GetSolidBiId(cube_))[0];
  ASSERT_EQ(qvi_FBOut(cube_, int64_t(uint64_t(CBiEntity(UBiEntity(face)).id())), 0, &count, &points), 0);
  EXPECT_EQ(count, 2);
  qvi_FreeSolidBodyFacets(&points);
  double* untouched = reinterpret_cast<double*>(0x8);
  count = -1;
  ASSERT_EQ(qvi_FBOut(cube_, 0x7fff0000, 0, &count, &untouched), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(untouched, reinterpret_cast<double*>(0x8));
  EXPECT_EQ(qvi_FBOut(0, 0, 0, &count, &points), -1);
  EXPECT_EQ(qvi_FBOut(99, 0, 0, &count, &points), -1);
}

// The test kit's block gives each face as one strip of four points and its sphere bands of many:
// the strip rule makes n - 2 triangles of a strip of n, each turning outward, which the odd
// triangles do only reversed.
TEST_F(SolidFacets, StripsOfMorePointsGiveTheirTrianglesTurningOutward) {
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "kit block");
  const int32_t sphere = Add(BiPrimitiveSphere({0, 0, 0}, 0.01), "kit sphere");
  for (const int32_t solid : {block, sphere}) {
    SCOPED_TRACE(solid);
    size_t want = 0;
    int longest = 0;
    for (int32_t f : Faces(GetSolidBiId(solid))) {
      SBiFacetStrip* strips = nullptr;
      const int n = CBiFace(UBiEntity(f)).polygons(&strips);
      for (int k = 0; k < n; ++k) {
        want += size_t(std::max(0, strips[k].n - 2));
        longest = std::max(longest, strips[k].n);
      }
    }
    EXPECT_GE(longest, solid == block ? 4 : 5);
    int32_t count = 0;
    double* pts = nullptr;
    ASSERT_EQ(qvi_GetSolidBodyFacets(solid, &count, &pts), 0);
    ASSERT_EQ(size_t(count), want);
    const V3 centre = solid == block ? V3{0.005, 0.005, 0.005} : V3{0, 0, 0};
    for (int32_t t = 0; t < count; ++t) {
      V3 p[3];
      for (int k = 0; k < 3; ++k) {
        const double* q = pts + 3 * (3 * size_t(t) + size_t(k));
        p[k] = {q[0] / 1000, q[1] / 1000, q[2] / 1000};  // back to metres from millimetres
      }
      const V3 mid{(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3};
      const V3 cr = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
      if (Len(cr) < 1e-14) continue;  // a pole's collapsed triangle has no direction
      EXPECT_GT(Dot(cr, Sub(mid, centre)), 0) << "triangle " << t << " turns inward";
    }
    qvi_FreeSolidBodyFacets(&pts);
  }
}

TEST_F(SolidFacets, TheFBN2FileMergesPositionsAndKeepsEveryCornersNormal) {
  SetSolidType(cube_, 3);
  const std::string path = out_ + "cube.fbn2";
  ASSERT_EQ(qvi_ExportSolidToFBFile2(cube_, path.c_str(), nullptr), 0);
  const std::vector<uint8_t> b = Bytes(path);
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "FBN2");
  Reader r{b, 4};
  EXPECT_EQ(r.i32(), 1);
  const int32_t t = r.i32();
  ASSERT_GT(t, 0);
  for (int32_t i = 0; i < t; ++i) EXPECT_EQ(uint32_t(r.i32()), 0x00FF0000u);
  ASSERT_EQ(r.i32(), 3 * t);
  std::vector<int32_t> pos(size_t(3 * t));
  for (int32_t& i : pos) i = r.i32();
  ASSERT_EQ(r.i32(), t);
  for (int32_t i = 0; i < t; ++i) EXPECT_EQ(r.i32(), 1);
  ASSERT_EQ(r.i32(), 3 * t);
  for (int32_t i = 0; i < 3 * t; ++i) EXPECT_EQ(r.i32(), i);
  ASSERT_EQ(r.i32(), t);
  for (int32_t i = 0; i < t; ++i) EXPECT_EQ(r.i32(), 3);
  const int32_t p3 = r.i32();
  ASSERT_EQ(p3 % 3, 0);
  std::vector<V3> distinct(size_t(p3 / 3));
  for (V3& v : distinct) v = r.v3();
  ASSERT_EQ(r.i32(), 9 * t);
  std::vector<V3> normals(size_t(3 * t));
  for (V3& v : normals) v = r.v3();
  EXPECT_EQ(r.at, b.size());

  // The cube's eight corners, each once; the triangles rebuilt from the indices are the FB
  // file's in the work piece's base CS, with every corner's normal its own face's.
  EXPECT_EQ(distinct.size(), 8u);
  std::set<std::array<double, 3>> corners;
  for (const V3& v : distinct) corners.insert({std::round(v.x), std::round(v.y), std::round(v.z)});
  EXPECT_EQ(corners.size(), 8u);
  for (const auto& c : corners)
    for (double q : c) EXPECT_TRUE(q == 0 || q == kSide);
  const std::string fbPath = out_ + "base.fb";
  ASSERT_EQ(qvi_ExportSolidToFBFile(cube_, fbPath.c_str(), 1), 0);
  const std::vector<Tri> fb = ReadFB(fbPath);
  ASSERT_EQ(int32_t(fb.size()), t);
  std::vector<Tri> rebuilt(static_cast<size_t>(t));
  for (int32_t i = 0; i < 3 * t; ++i) {
    ASSERT_LT(size_t(pos[size_t(i)]), distinct.size());
    rebuilt[size_t(i / 3)].p[size_t(i % 3)] = distinct[size_t(pos[size_t(i)])];
    rebuilt[size_t(i / 3)].n[size_t(i % 3)] = normals[size_t(i)];
    EXPECT_NEAR(Len(Sub(distinct[size_t(pos[size_t(i)])], fb[size_t(i / 3)].p[size_t(i % 3)])), 0, 1e-9);
    EXPECT_NEAR(Len(Sub(normals[size_t(i)], fb[size_t(i / 3)].n[size_t(i % 3)])), 0, 1e-12);
  }
  ExpectCube(rebuilt, kSide);
  // A corner shared by three faces has three normals.
  std::set<std::array<double, 3>> normalsAtOrigin;
  for (int32_t i = 0; i < 3 * t; ++i)
    if (Len(distinct[size_t(pos[size_t(i)])]) < 1e-9)
      normalsAtOrigin.insert({normals[size_t(i)].x, normals[size_t(i)].y, normals[size_t(i)].z});
  EXPECT_EQ(normalsAtOrigin.size(), 3u);

  // Type colours and the caller's matrix: a part solid is grey; a shift of (1, 2, 3) moves every
  // position and no normal.
  SetSolidType(cube_, 0);
  QviMatrix m{};
  m.classification = 1;
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
  m.m[0][3] = 1, m.m[1][3] = 2, m.m[2][3] = 3;
  ASSERT_EQ(qvi_ExportSolidToFBFile2(cube_, path.c_str(), &m), 0);
  const std::vector<uint8_t> b2 = Bytes(path);
  Reader r2{b2, 12};
  EXPECT_EQ(uint32_t(r2.i32()), 0x00969696u);
  r2.at = b.size() - size_t(8 * 9 * t) - 4 - size_t(p3) * 8;  // the distinct positions
  const V3 first = r2.v3();
  EXPECT_NEAR(first.x - distinct[0].x, 1, 1e-9);
  EXPECT_NEAR(first.y - distinct[0].y, 2, 1e-9);
  EXPECT_NEAR(first.z - distinct[0].z, 3, 1e-9);
}

TEST_F(SolidFacets, TheOBJTextGivesEveryCornerItsOwnVertexAndNormal) {
  const std::string path = out_ + "cube.obj";
  ASSERT_EQ(qvi_ExportSolidToOBJFile(cube_, path.c_str(), 0), 0);
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  ASSERT_EQ(text.rfind("# Wavefront OBJ exported by Lumenar Marsk\n\n# Fake TexCords\nvt 0.000000 0.000000\n\n# ", 0), 0u);
  std::vector<V3> v, vn;
  std::vector<std::array<int, 6>> f;
  std::istringstream lines(text);
  std::string line;
  int declaredV = -1, declaredN = -1, declaredF = -1;
  while (std::getline(lines, line)) {
    double x, y, z;
    int a[6];
    if (std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z) == 3) v.push_back({x, y, z});
    else if (std::sscanf(line.c_str(), "vn %lf %lf %lf", &x, &y, &z) == 3) vn.push_back({x, y, z});
    else if (std::sscanf(line.c_str(), "f %d/1/%d %d/1/%d %d/1/%d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]) == 6)
      f.push_back({a[0], a[1], a[2], a[3], a[4], a[5]});
    else if (char word[16]; std::sscanf(line.c_str(), "# %d %15s", &a[0], word) == 2) {
      const std::string w = word;
      (w == "vertices" ? declaredV : w == "normals" ? declaredN : declaredF) = a[0];
    }
  }
  const std::vector<Tri> fb = [&] {
    const std::string p = out_ + "for_obj.fb";
    EXPECT_EQ(qvi_ExportSolidToFBFile(cube_, p.c_str(), 0), 0);
    return ReadFB(p);
  }();
  ASSERT_EQ(f.size(), fb.size());
  EXPECT_EQ(declaredF, int(fb.size()));
  EXPECT_EQ(declaredV, int(3 * fb.size()));
  EXPECT_EQ(declaredN, int(3 * fb.size()));
  ASSERT_EQ(v.size(), 3 * fb.size());
  ASSERT_EQ(vn.size(), 3 * fb.size());
  EXPECT_NE(text.find("\n\n# " + std::to_string(f.size()) + " faces\n\ng Body\ns 1\nf 1/1/1 2/1/2 3/1/3\n"),
            std::string::npos);
  std::vector<Tri> tris;
  for (size_t i = 0; i < f.size(); ++i) {
    Tri t;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(f[i][size_t(2 * k)], int(3 * i) + k + 1);
      EXPECT_EQ(f[i][size_t(2 * k + 1)], int(3 * i) + k + 1);
      t.p[size_t(k)] = v[3 * i + size_t(k)];
      t.n[size_t(k)] = vn[3 * i + size_t(k)];
      // Six decimals of the millimetre part's coordinates.
      EXPECT_NEAR(Len(Sub(t.p[size_t(k)], fb[i].p[size_t(k)])), 0, 1e-6);
    }
    tris.push_back(t);
  }
  ExpectCube(tris, kSide);
}

TEST_F(SolidFacets, APathThatCannotBeWrittenLeavesNoFile) {
  const std::string missing = out_ + "no/such/folder/cube";
  EXPECT_EQ(qvi_ExportSolidToFBFile(cube_, (missing + ".fb").c_str(), 0), 1);
  EXPECT_EQ(qvi_ExportSolidToFBFile2(cube_, (missing + ".fbn2").c_str(), nullptr), -1);
  EXPECT_EQ(qvi_ExportSolidToOBJFile(cube_, (missing + ".obj").c_str(), 0), 1);
  EXPECT_FALSE(fs::exists(out_ + "no"));
  // Invalid solids come first.
  EXPECT_EQ(qvi_ExportSolidToFBFile(0, (out_ + "x.fb").c_str(), 0), -1);
  EXPECT_EQ(qvi_ExportSolidToFBFile2(42, (out_ + "x.fbn2").c_str(), nullptr), -1);
  EXPECT_EQ(qvi_ExportSolidToOBJFile(-3, (out_ + "x.obj").c_str(), 0), -1);
  EXPECT_TRUE(fs::is_empty(out_));

  // A disk that fills up under the writer (the file size limit of this process stands in for
  // it): every writer reports the failure and nothing is left, neither the file nor its
  // temporary; an old file of that name stays as it was.
  const std::string old = out_ + "old.fb";
  { std::ofstream(old) << "old"; }
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*savedSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 600;  // the cube's files are longer
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t fb = qvi_ExportSolidToFBFile(cube_, (out_ + "full.fb").c_str(), 0);
  const int32_t fbn2 = qvi_ExportSolidToFBFile2(cube_, (out_ + "full.fbn2").c_str(), nullptr);
  const int32_t obj = qvi_ExportSolidToOBJFile(cube_, (out_ + "full.obj").c_str(), 0);
  const int32_t over = qvi_ExportSolidToFBFile(cube_, old.c_str(), 0);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);
  EXPECT_EQ(fb, 1);
  EXPECT_EQ(fbn2, -1);
  EXPECT_EQ(obj, 1);
  EXPECT_EQ(over, 1);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out_)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"old.fb"});
  std::ifstream in(old);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
}

TEST_F(SolidFacets, STLOfTheOneSolidWithSelectedEntities) {
  const int32_t other = Add(BiPrimitiveBlock({0.02, 0, 0}, {0.03, 0.01, 0.01}), "other");
  const std::string path = out_ + "one.stl";
  // Faces of two solids: nothing written.
  ASSERT_EQ(pxa_AddFaceSelected(cube_, Faces(GetSolidBiId(cube_))[0], 0), 0);
  ASSERT_EQ(pxa_AddFaceSelected(other, Faces(GetSolidBiId(other))[0], 0), 0);
  EXPECT_EQ(qvi_ExportSTL(path.c_str(), 1), 0);
  EXPECT_FALSE(fs::exists(path));
  GetSolidSelectList().ClearQuiet();
  EXPECT_EQ(qvi_ExportSTL(path.c_str(), 1), 0);  // none
  EXPECT_FALSE(fs::exists(path));
  // One solid's edge: its body, binary, with the triangle count of the FB file.
  ASSERT_EQ(pxa_AddEdgeSelected(cube_, Edges(GetSolidBiId(cube_))[0], 0), 0);
  ASSERT_EQ(qvi_ExportSTL(path.c_str(), 1), 1);
  const std::vector<uint8_t> b = Bytes(path);
  ASSERT_GE(b.size(), 84u);
  Reader r{b, 80};
  const int32_t t = r.i32();
  EXPECT_EQ(b.size(), size_t(84 + 50 * t));
  const std::string fbPath = out_ + "count.fb";
  ASSERT_EQ(qvi_ExportSolidToFBFile(cube_, fbPath.c_str(), 0), 0);
  EXPECT_EQ(size_t(t), ReadFB(fbPath).size());
  const std::string text = out_ + "one.txt.stl";
  ASSERT_EQ(qvi_ExportSTL(text.c_str(), 0), 1);
  std::ifstream in(text);
  std::string first;
  in >> first;
  EXPECT_EQ(first, "solid");
}

TEST_F(SolidFacets, AFacetSolidFromTheCubesTrianglesGivesThemBack) {
  const std::string path = out_ + "cube.fb";
  ASSERT_EQ(qvi_ExportSolidToFBFile(cube_, path.c_str(), 1), 0);
  const std::vector<Tri> fb = ReadFB(path);
  // Distinct points and three indices a triangle, in part units (millimetres) of the base CS.
  std::vector<float> points;
  std::vector<int32_t> index;
  std::vector<std::array<double, 3>> seen;
  for (const Tri& t : fb)
    for (const V3& p : t.p) {
      const std::array<double, 3> key{p.x, p.y, p.z};
      auto it = std::find(seen.begin(), seen.end(), key);
      if (it == seen.end()) {
        seen.push_back(key);
        points.insert(points.end(), {float(p.x), float(p.y), float(p.z)});
        it = seen.end() - 1;
      }
      index.push_back(int32_t(it - seen.begin()));
    }
  auto live = [] {
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (IsSolidLive(s)) out.push_back(s);
    return out;
  };
  const std::vector<int32_t> before = live();
  ASSERT_EQ(qvi_CreateFBImportSolid(int32_t(seen.size()), points.data(), int32_t(fb.size()), index.data(), nullptr), 0);
  const std::vector<int32_t> after = live();
  ASSERT_EQ(after.size(), before.size() + 1);
  const int32_t made = after.back();
  ASSERT_EQ(std::find(before.begin(), before.end(), made), before.end());
  // The caller's points now hold modeller units.
  EXPECT_NEAR(*std::max_element(points.begin(), points.end()), kSide / 1000, 1e-7);
  const std::string back = out_ + "back.fb";
  ASSERT_EQ(qvi_ExportSolidToFBFile(made, back.c_str(), 1), 0);
  const std::vector<Tri> again = ReadFB(back);
  ExpectCube(again, kSide);
  // The same triangles, each up to where its corners start.
  auto canon = [](const std::vector<Tri>& tris) {
    std::multiset<std::array<long, 9>> out;
    for (const Tri& t : tris) {
      std::array<std::array<long, 3>, 3> c;
      for (int k = 0; k < 3; ++k)
        c[size_t(k)] = {std::lround(t.p[size_t(k)].x * 1e4), std::lround(t.p[size_t(k)].y * 1e4),
                        std::lround(t.p[size_t(k)].z * 1e4)};
      const size_t s = size_t(std::min_element(c.begin(), c.end()) - c.begin());
      std::array<long, 9> key;
      for (size_t k = 0; k < 3; ++k)
        for (size_t q = 0; q < 3; ++q) key[3 * k + q] = c[(s + k) % 3][q];
      out.insert(key);
    }
    return out;
  };
  EXPECT_EQ(canon(again), canon(fb));

  // Bad input changes nothing.
  float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  int32_t bad[3] = {0, 1, 5};
  EXPECT_EQ(qvi_CreateFBImportSolid(3, p, 1, bad, nullptr), -1);
  EXPECT_EQ(qvi_CreateFBImportSolid(-1, p, 1, bad, nullptr), -1);
  EXPECT_EQ(qvi_CreateFBImportSolid(3, nullptr, 1, bad, nullptr), -1);
  EXPECT_EQ(qvi_CreateFBImportSolid(3, p, 0, bad, nullptr), -1);
  EXPECT_EQ(live(), after);
}

// The attribute colour display's colours in the FBN2 file: in the colour mode the cube's top face
// carries its own red, every other face its solid's own green (the table's blue is never used);
// in the normal colours every triangle is the type's grey again.
TEST_F(SolidFacets, TheFBN2ColoursFollowTheAttributeColourDisplay) {
  ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
  GetFeatureColorState().Reset();
  auto colour = [](double r, double g, double b) {
    UATR::Attr a;
    a.key = ":Attr-Color:1";
    a.name = u"colour";
    a.type = UATR::eAttColor;
    a.SetColor(r, g, b);
    return a;
  };
  ASSERT_EQ(UATR::AddAttr(colour(0, 0, 1)), 0);
  const double a = kSide / 1000;
  const int32_t top = FaceNear(GetSolidBiId(cube_), {a / 2, a / 2, a});
  UATR::Geos face;
  face.owner = cube_;
  face.id = int64_t(uint64_t(CBiFace(UBiEntity(top)).id()));
  face.kind = UATR::GEOS_FACE;
  ASSERT_GE(UATR::SetGeosAttrs(face, {colour(1, 0, 0)}, false, false, true), 0);
  UATR::Geos body;
  body.owner = cube_;
  body.kind = UATR::GEOS_BODY;
  ASSERT_GE(UATR::SetGeosAttrs(body, {colour(0, 1, 0)}, false, false, true), 0);

  const std::string path = out_ + "coloured.fbn2";
  // Each triangle's colour and whether its normal points up.
  auto read = [&](std::vector<std::pair<uint32_t, bool>>* out) {
    ASSERT_EQ(qvi_ExportSolidToFBFile2(cube_, path.c_str(), nullptr), 0);
    const std::vector<uint8_t> b = Bytes(path);
    Reader r{b, 8};
    const int32_t t = r.i32();
    ASSERT_GT(t, 0);
    std::vector<uint32_t> colours(static_cast<size_t>(t));
    for (uint32_t& c : colours) c = uint32_t(r.i32());
    r.at = b.size() - size_t(8 * 9 * t);
    out->clear();
    for (int32_t i = 0; i < t; ++i) {
      const V3 n = r.v3();
      r.v3(), r.v3();
      out->push_back({colours[size_t(i)], n.z > 0.5});
    }
  };
  struct Case {
    int32_t mode;
    uint32_t up, others;
  } cases[] = {{2, 0x000000FFu, 0x0000FF00u}, {0, 0x00969696u, 0x00969696u}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    SetMode(c.mode);
    std::vector<std::pair<uint32_t, bool>> tris;
    read(&tris);
    ASSERT_FALSE(HasFatalFailure());
    int up = 0;
    for (const auto& [col, isUp] : tris) {
      up += isUp;
      EXPECT_EQ(col, isUp ? c.up : c.others);
    }
    EXPECT_GE(up, 2) << "the top face's triangles";
  }
  GetFeatureColorState().Reset();
}

}  // namespace
