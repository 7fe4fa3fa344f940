// ASCII and binary STL and the facet file of one solid, on the test kit's modeller: the strip
// rule with its reversed odd triangles and degenerate normals, names in the first and last lines
// and in the binary header, the enclosed volume by the divergence theorem (an independent
// measure of the written triangles), the selection rule, and the tolerance variants that leave
// the solid's own facets alone.
#include "solids/exchange/stl_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/exchange/stl_read.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using stltest::ReadAsciiStl;
using stltest::ReadBinaryStl;
using stltest::StlFacet;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text one strip writes, through a temporary file.
std::string StripText(const std::vector<TPt3d>& pts) {
  std::FILE* f = std::tmpfile();
  WriteStlStripText(f, pts.data(), int32_t(pts.size()));
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

TEST(StlStripTest, OddTrianglesAreReversedWithTheirNormalNegated) {
  // Five points of a strip in the z = 0 plane, turning counter-clockwise seen from +z.
  const std::vector<TPt3d> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
  struct Case {
    int32_t k;
    TPt3d a, b, c;
  } cases[] = {{0, p[0], p[1], p[2]}, {1, p[3], p[2], p[1]}, {2, p[2], p[3], p[4]}};
  for (const Case& c : cases) {
    TPt3d a, b, cc, n;
    StlStripTriangle(p.data(), c.k, a, b, cc, n);
    EXPECT_TRUE(a == c.a && b == c.b && cc == c.c) << "triangle " << c.k;
    // Every triangle of the strip turns the same way: its written order gives +z.
    const TPt3d w = Cross(b - a, cc - a);
    EXPECT_GT(w.z, 0) << "triangle " << c.k;
    EXPECT_DOUBLE_EQ(n.z, 1.0) << "triangle " << c.k;
  }
}

TEST(StlStripTest, TextOfStripsOfThreeAndFourPoints) {
  const std::string three = StripText({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  EXPECT_EQ(three,
            "\tfacet normal\t0.00000\t0.00000\t1.00000\r\n"
            "\t\touter loop\r\n"
            "\t\t\tvertex\t0.00000\t0.00000\t0.00000\r\n"
            "\t\t\tvertex\t2.00000\t0.00000\t0.00000\r\n"
            "\t\t\tvertex\t0.00000\t2.00000\t0.00000\r\n"
            "\t\tendloop\r\n"
            "\tendfacet\r\n");
  const std::string four = StripText({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}});
  ASSERT_EQ(four.substr(0, three.size()), three);
  // The second triangle: points 3, 2, 1 and the normal of (1, 2, 3) negated.
  EXPECT_EQ(four.substr(three.size()),
            "\tfacet normal\t-0.00000\t-0.00000\t1.00000\r\n"
            "\t\touter loop\r\n"
            "\t\t\tvertex\t2.00000\t2.00000\t0.00000\r\n"
            "\t\t\tvertex\t0.00000\t2.00000\t0.00000\r\n"
            "\t\t\tvertex\t2.00000\t0.00000\t0.00000\r\n"
            "\t\tendloop\r\n"
            "\tendfacet\r\n");
}

TEST(StlStripTest, DegenerateTrianglesGetTheXNormalNegatedAtOddPositions) {
  const TPt3d q{0.5, 0.5, 0.5};
  const std::string text = StripText({q, q, q, q});
  const size_t first = text.find("\tfacet normal");
  const size_t second = text.find("\tfacet normal", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(text.substr(first, text.find("\r\n", first) - first), "\tfacet normal\t1.00000\t0.00000\t0.00000");
  EXPECT_EQ(text.substr(second, text.find("\r\n", second) - second), "\tfacet normal\t-1.00000\t-0.00000\t-0.00000");
  // Two or fewer points give no triangle.
  EXPECT_EQ(StripText({q, q}), "");
}

class StlFilesTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    OSKClearMessageBoxLog();
    savedLang_ = refnums.lumStrRefNum;
#ifdef KV_LANGUAGE_FILE
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = lang_;
#endif
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    solidtest::SolidTableTest::TearDown();
  }
  int16_t lang_ = -1, savedLang_ = -1;
  std::string Out(const char* name) const { return dir_ + name; }
  // A 1 x 2 x 3 inch block from (1, 1, 1) inch, listed.
  static int32_t ListedBlock(const char* name) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0.0254, 0.0254, 0.0254}, {0.0508, 0.0762, 0.1016}));
    r.cs = 1;
    const int32_t s = AddSolidToList(r, name);
    GetSolidSelectList().AddBody(s, false);
    return s;
  }
};

TEST_F(StlFilesTest, AsciiStlOfABlockEnclosesItsVolumeWithOutwardFacets) {
  ListedBlock("blk");
  ASSERT_TRUE(ExportSolidStl(Out("b.stl").c_str()));
  const std::string text = Slurp(Out("b.stl"));
  ASSERT_EQ(text.substr(0, 11), "solid blk\r\n");
  ASSERT_GE(text.size(), 14u);
  EXPECT_EQ(text.substr(text.size() - 14), "endsolid blk\r\n");
  // Every line ends with CR LF.
  size_t lf = 0, crlf = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ++lf, crlf += i > 0 && text[i - 1] == '\r';
  EXPECT_EQ(lf, crlf);
  const std::vector<StlFacet> facets = ReadAsciiStl(text);
  ASSERT_EQ(facets.size(), 12u);
  EXPECT_NEAR(stltest::SignedVolume(facets), 6.0, 1e-4);  // 1 x 2 x 3 cubic inches
  for (const StlFacet& f : facets) {
    EXPECT_NEAR(Dot(f.normal, stltest::WindingNormal(f)), 1.0, 1e-5);
    for (const TPt3d& v : f.v) EXPECT_TRUE(v.x > 0.999 && v.x < 2.001 && v.z > 0.999 && v.z < 4.001);
  }
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(StlFilesTest, BinaryStlHeaderCountAndVolume) {
  struct Case {
    std::string name;
    std::string header;
  } cases[] = {
      {"", std::string(80, ' ')},
      {"blk", "blk" + std::string(77, ' ')},
      {std::string(100, 'n'), std::string(80, 'n')},
  };
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    ListedBlock(c.name.c_str());
    ASSERT_TRUE(ExportSolidStlBinary(Out("b.stl").c_str()));
    const std::string bytes = Slurp(Out("b.stl"));
    ASSERT_EQ(bytes.size(), 84u + 50u * 12u);
    EXPECT_EQ(bytes.substr(0, 80), c.header);
    const std::vector<StlFacet> facets = ReadBinaryStl(bytes);
    ASSERT_EQ(facets.size(), 12u);
    EXPECT_NEAR(stltest::SignedVolume(facets), 6.0, 1e-4);
    for (const StlFacet& f : facets) EXPECT_EQ(f.attribute, 0);
  }
}

TEST_F(StlFilesTest, UnnamedSolidAndABodyWithoutFaces) {
  // An unnamed solid's lines end right after the blank; a view of no body has no faces.
  const int32_t s = ListedBlock("");
  WriteBodyStl(std::fopen(Out("e.stl").c_str(), "wb"), s, 1, CBiBody());
  EXPECT_EQ(Slurp(Out("e.stl")), "solid \r\nendsolid \r\n");
  WriteBodyStlBinary(std::fopen(Out("e.bin").c_str(), "w+b"), s, 1, CBiBody());
  const std::string bytes = Slurp(Out("e.bin"));
  ASSERT_EQ(bytes.size(), 84u);
  EXPECT_EQ(bytes.substr(0, 80), std::string(80, ' '));
  EXPECT_EQ(bytes.substr(80), std::string(4, '\0'));
}

TEST_F(StlFilesTest, ExportsWantExactlyOneSelectedSolid) {
  using Export = bool (*)(const char*);
  const Export exports[] = {ExportSolidStl, ExportSolidStlBinary, WriteFacetBodyFile};
  for (int selected : {0, 2}) {
    GetSolidSelectList().ClearQuiet();
    for (int i = 0; i < selected; ++i) ListedBlock("b");
    for (Export e : exports) {
      OSKClearMessageBoxLog();
      std::remove(Out("x.stl").c_str());
      EXPECT_FALSE(e(Out("x.stl").c_str())) << selected;
      ASSERT_EQ(OSKMessageBoxLog().size(), 1u) << selected;
      EXPECT_EQ(OSKMessageBoxLog()[0].text, "Select exactly one solid for this command.");
      EXPECT_FALSE(std::ifstream(Out("x.stl")).good()) << selected;
    }
  }
  // One solid, but a folder that does not exist: false without a message.
  GetSolidSelectList().ClearQuiet();
  ListedBlock("b");
  OSKClearMessageBoxLog();
  for (Export e : exports) EXPECT_FALSE(e(Out("no/such/x.stl").c_str()));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(StlFilesTest, FacetFileHoldsTheStlTrianglesWithTheirStripNormals) {
  ListedBlock("blk");
  ASSERT_TRUE(ExportSolidStl(Out("b.stl").c_str()));
  ASSERT_TRUE(WriteFacetBodyFile(Out("b.fct").c_str()));
  const std::vector<StlFacet> stl = ReadAsciiStl(Slurp(Out("b.stl")));
  const std::string bytes = Slurp(Out("b.fct"));
  ASSERT_EQ(bytes.size(), 4u + 144u * stl.size());
  int32_t count = 0;
  std::memcpy(&count, bytes.data(), 4);
  EXPECT_EQ(count, int32_t(stl.size()));
  for (size_t t = 0; t < stl.size(); ++t) {
    for (int v = 0; v < 3; ++v) {
      double d[6];
      std::memcpy(d, bytes.data() + 4 + 144 * t + 48 * size_t(v), 48);
      EXPECT_NEAR(d[0], stl[t].v[v].x, 1e-5);
      EXPECT_NEAR(d[1], stl[t].v[v].y, 1e-5);
      EXPECT_NEAR(d[2], stl[t].v[v].z, 1e-5);
      // The block's strip normals are its face normals: the STL normal of the same triangle.
      EXPECT_NEAR(d[3] * stl[t].normal.x + d[4] * stl[t].normal.y + d[5] * stl[t].normal.z, 1.0, 1e-5);
    }
  }
}

TEST_F(StlFilesTest, ToleranceVariantsTessellateACopy) {
  // A sphere of 1 inch radius: its facet count follows the tolerance.
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.0254));
  r.cs = 1;
  const int32_t s = AddSolidToList(r, "ball");
  const CBiId body = GetSolidBiId(s);
  const double before = BiFacetTolerance(body);
  CBiBody(body).facet();
  ASSERT_TRUE(ExportSolidStlWithTolerance(Out("fine.stl").c_str(), s, 0.0005));
  ASSERT_TRUE(ExportSolidStlBinaryWithTolerance(Out("fine.bin").c_str(), s, 0.0005));
  GetSolidSelectList().AddBody(s, false);
  ASSERT_TRUE(ExportSolidStl(Out("own.stl").c_str()));
  const size_t fine = ReadAsciiStl(Slurp(Out("fine.stl"))).size();
  EXPECT_EQ(ReadBinaryStl(Slurp(Out("fine.bin"))).size(), fine);
  EXPECT_GT(fine, ReadAsciiStl(Slurp(Out("own.stl"))).size());
  EXPECT_EQ(BiFacetTolerance(body), before);
  EXPECT_EQ(CBiBody(body).has_facets(), 1);  // its own facets were not freed or remade
  EXPECT_EQ(GetSolidBiId(s), body);
  EXPECT_EQ(BiDatabaseCount(), 1);  // the copy is gone
  EXPECT_FALSE(ExportSolidStlWithTolerance(Out("no/such.stl").c_str(), s, 0.0005));
}

}  // namespace
