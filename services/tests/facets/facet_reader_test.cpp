// The facet file reader over small files the tests write: ASCII and binary STL, "FBN2" facet-body
// files and raw facet files, their damaged forms, and the STL samples that occt-misc installs,
// judged by what the test itself reads from their bytes.
#include "services/facets/facet_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "services/tests/test_support.h"

namespace {

// ---- Writing fixtures ------------------------------------------------------------------------

struct Bytes {
  std::string b;
  // Writes the lowest byte first whatever the host's order: 0x01020304 becomes 04 03 02 01. The
  // cast to unsigned keeps the shifts of negative values well defined, and returning the object
  // lets calls be chained.
  Bytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char(uint32_t(v) >> (8 * i)));
    return *this;
  }
  // Takes the float's bit pattern through memcpy, which respects the aliasing rules, and leaves
  // the byte order to I32.
  Bytes& F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return I32(int32_t(u));
  }
  // Same method as F32 over eight bytes, again lowest first.
  Bytes& F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(char(u >> (8 * i)));
    return *this;
  }
  Bytes& Raw(const std::string& s) {
    b += s;
    return *this;
  }
};

// One facet in doubles: a single normal and three corners. Expected values are narrowed to float
// only when they are compared.
struct Tri {
  double n[3];
  double v[3][3];
};

// Values that no float holds exactly, so a read through the wrong width shows.
const std::vector<Tri> kMesh = {
    {{0, 0, 1}, {{0.1, 0.2, 0.3}, {1.7, 0.2, 0.3}, {0.1, 2.9, 0.3}}},
    {{0.6, -0.8, 0}, {{-1.25, 3.3, 7.77}, {4.01, -5.5, 1e-3}, {123.456, 0, -0.7}}},
};

// Writes 17 significant digits, enough for a double to survive the trip through text, so the
// result can be compared exactly. The letter case and the line end vary, because the reader has to
// accept each combination the tests use.
std::string AsciiStl(const std::vector<Tri>& mesh, bool upper, const char* eol) {
  std::string s = std::string(upper ? "SOLID MESH" : "solid mesh") + eol;
  // A %.17g number takes at most 24 characters, so three of them with keyword, blanks and line end
  // stay well below 200.
  char line[200];
  for (const Tri& t : mesh) {
    std::snprintf(line, sizeof line, "  %s %.17g %.17g %.17g%s", upper ? "FACET NORMAL" : "facet normal",
                  t.n[0], t.n[1], t.n[2], eol);
    s += line;
    s += std::string(upper ? "    OUTER LOOP" : "    outer loop") + eol;
    for (const auto& v : t.v) {
      std::snprintf(line, sizeof line, "      %s %.17g %.17g %.17g%s", upper ? "VERTEX" : "vertex", v[0], v[1],
                    v[2], eol);
      s += line;
    }
    s += std::string(upper ? "    ENDLOOP" : "    endloop") + eol;
    s += std::string(upper ? "  ENDFACET" : "  endfacet") + eol;
  }
  s += std::string(upper ? "ENDSOLID MESH" : "endsolid mesh") + eol;
  return s;
}

// Lays out an 80-byte header, a 4-byte count and 50 bytes a facet, so two facets give 84 + 100 =
// 184 bytes. The count is passed apart from the mesh so that a test can make it disagree with the
// facets that follow.
std::string BinaryStl(const std::vector<Tri>& mesh, const std::string& header, int32_t count) {
  std::string h = header;
  // Pads a short header with blanks and would cut a long one, which keeps the count at byte 80.
  h.resize(80, ' ');
  Bytes b;
  b.Raw(h).I32(count);
  for (const Tri& t : mesh) {
    for (double x : t.n) b.F32(float(x));
    for (const auto& v : t.v)
      for (double x : v) b.F32(float(x));
    // Two bytes close each facet after its twelve floats: 48 + 2 = 50.
    b.b += std::string(2, '\0');
  }
  return b.b;
}

// Appends one block: a count, then for each corner its position and its normal as six doubles.
// That is 48 bytes a corner and 144 a facet, so a block of one facet takes 148 bytes. The facet's
// normal is repeated at each of its corners.
void RawBlock(Bytes& b, const std::vector<Tri>& mesh) {
  b.I32(int32_t(mesh.size()));
  for (const Tri& t : mesh)
    for (const auto& v : t.v) {
      for (double x : v) b.F64(x);
      for (double x : t.n) b.F64(x);
    }
}

class FacetReaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed out. Binary mode keeps line ends and zero bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A record the reader must leave alone on failure.
  static FacetRep Sentinel() {
    // Static, so its address is the same in each call; ExpectUntouched builds a second sentinel
    // and compares pointers with it. The pointers are not heap memory, so a sentinel record must
    // not be passed to FreeFacetRep.
    static int32_t mark = 0;
    return FacetRep{-7, -8, reinterpret_cast<float*>(&mark), -9, &mark, reinterpret_cast<float*>(&mark), &mark};
  }
  static void ExpectUntouched(const FacetRep& r) {
    const FacetRep s = Sentinel();
    EXPECT_EQ(r.numFacets, s.numFacets);
    EXPECT_EQ(r.numVertices, s.numVertices);
    EXPECT_EQ(r.numIndices, s.numIndices);
    EXPECT_EQ(r.vertices, s.vertices);
    EXPECT_EQ(r.indices, s.indices);
    EXPECT_EQ(r.normals, s.normals);
    EXPECT_EQ(r.facetValues, s.facetValues);
  }
  // Reads path in the form; on success the mesh must come out corner by corner.
  static void ExpectMesh(const FacetRep& r, const std::vector<Tri>& mesh, const std::string& what) {
    // These assertions guard the indexing below: a size that differs ends the helper before it
    // reads past the arrays. They leave only this function, so the calling test goes on.
    ASSERT_EQ(r.numFacets, int32_t(mesh.size())) << what;
    ASSERT_EQ(r.numVertices, 3 * int32_t(mesh.size())) << what;
    ASSERT_EQ(r.numIndices, r.numVertices) << what;
    for (size_t f = 0; f < mesh.size(); ++f)
      for (int c = 0; c < 3; ++c) {
        // Running corner number: facet 1, corner 2 is corner 5, whose coordinates are floats 15 to
        // 17.
        const size_t j = 3 * f + size_t(c);
        EXPECT_EQ(r.indices[j], int32_t(j)) << what;
        for (int k = 0; k < 3; ++k) {
          // Compared without tolerance, since the reader has to deliver exactly the double
          // narrowed to float.
          EXPECT_EQ(r.vertices[3 * j + k], float(mesh[f].v[c][k])) << what << " facet " << f << " corner " << c;
          EXPECT_EQ(r.normals[3 * j + k], float(mesh[f].n[k])) << what << " facet " << f << " corner " << c;
        }
      }
  }
  TempFolder dir_;
};

// ---- The same mesh in every form -----------------------------------------------------------

TEST_F(FacetReaderTest, OneMeshReadsAlikeFromEveryForm) {
  Bytes raw;
  RawBlock(raw, kMesh);
  struct Case {
    const char* what;
    std::string bytes;
    int32_t form;
  } cases[] = {
      {"ascii lower", AsciiStl(kMesh, false, "\n"), kFacetFormAuto},
      {"ascii capitals", AsciiStl(kMesh, true, "\n"), kFacetFormAuto},
      {"ascii CR LF", AsciiStl(kMesh, false, "\r\n"), kFacetFormStl},
      {"binary", BinaryStl(kMesh, "made by a test", 2), kFacetFormAuto},
      {"binary with a solid header", BinaryStl(kMesh, "solid mesh", 2), kFacetFormStl},
      {"raw", raw.b, kFacetFormAuto},
      {"raw asked for", raw.b, kFacetFormBody},
  };
  for (const Case& c : cases) {
    FacetRep r{};
    // Each case overwrites m.stl, the raw blocks included, so the form can be told only from the
    // bytes and the form argument, not from the extension.
    ASSERT_EQ(FacetFileToRep(Write("m.stl", c.bytes).c_str(), &r, c.form), 0) << c.what;
    ExpectMesh(r, kMesh, c.what);
    EXPECT_EQ(r.facetValues, nullptr) << c.what;  // only "FBN2" files give facet values
    EXPECT_EQ(FreeFacetRep(&r), 0);
  }
}

TEST_F(FacetReaderTest, FileKinds) {
  // Two facets make 184 bytes, but a count of 3 asks for 84 + 150 = 234. The size test therefore
  // fails, and apart from "solid" the ASCII words are absent too, so no kind fits.
  std::string sizedButWrongCount = BinaryStl(kMesh, "solid x", 3);
  struct Case {
    const char* what;
    std::string bytes;
    int32_t kind;
  } cases[] = {
      {"binary by its size", BinaryStl(kMesh, "", 2), 2},
      {"binary by its size, solid header", BinaryStl(kMesh, "solid", 2), 2},
      {"empty binary", BinaryStl({}, "", 0), 2},
      {"ascii", AsciiStl(kMesh, false, "\n"), 1},
      {"ascii in capitals", AsciiStl(kMesh, true, "\n"), 1},
      {"the words on separate lines", "solid\nfacet\nvertex\nendfacet\n", 1},
      {"no endfacet", "solid a\nfacet normal 0 0 1\nvertex 0 0 0\nendsolid\n", -1},
      {"a count that does not give the size", sizedButWrongCount, -1},
      {"shorter than 15 bytes", "solid facet", -1},
      {"nothing", "", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FacetFileReader::GetStlFileKind(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
              c.kind)
        << c.what;
}

// ---- ASCII STL -----------------------------------------------------------------------------

TEST_F(FacetReaderTest, AFourthVertexLineShiftsTheLaterFacets) {
  // The normal and vertex lines give nine triples, and a facet uses up four: a normal and three
  // corners. Two facets take eight of them, and the ninth, 7 0 0, is left over.
  const std::string text =
      "solid s\n"
      "facet normal 0 0 1\n outer loop\n  vertex 1 0 0\n  vertex 2 0 0\n  vertex 3 0 0\n  vertex 4 0 0\n"
      " endloop\nendfacet\n"
      "facet normal 0 1 0\n outer loop\n  vertex 5 0 0\n  vertex 6 0 0\n  vertex 7 0 0\n endloop\nendfacet\n"
      "endsolid s\n";
  FacetRep r{};
  ASSERT_EQ(FacetFileToRep(Write("four.stl", text).c_str(), &r, kFacetFormStl), 0);
  // The fourth corner is taken as the next normal, the next facet's normal line as a corner;
  // the last corner has no facet to close and is not kept.
  ExpectMesh(r, {{{0, 0, 1}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, {{4, 0, 0}, {{0, 1, 0}, {5, 0, 0}, {6, 0, 0}}}},
             "four vertex lines");
  FreeFacetRep(&r);
}

TEST_F(FacetReaderTest, LinesAreTakenInPiecesOfAtMost1023Characters) {
  // A corner line whose numbers end at character 1,023 is read; one character more puts its
  // last number in the next piece, which lacks the keyword, so the corner is lost.
  auto corner = [](size_t length) {
    // The keyword and the tail take six characters each, so a length of 1,023 means 1,011 blanks
    // between them. The line end is not counted.
    std::string tail = " 9 8 7";
    return "vertex" + std::string(length - 6 - tail.size(), ' ') + tail + "\n";
  };
  // Two corners are complete here, so the padded line supplies the third one of the first facet.
  const std::string head = "solid s\nfacet normal 0 0 1\nvertex 1 1 1\nvertex 2 2 2\n";
  const std::string tail = "endloop\nendfacet\nfacet normal 0 0 1\nvertex 3 3 3\nvertex 4 4 4\nvertex 5 5 5\nendfacet\nendsolid\n";
  FacetRep r{};
  ASSERT_EQ(FacetFileToRep(Write("a.stl", head + corner(1023) + tail).c_str(), &r, kFacetFormStl), 0);
  ExpectMesh(r,
             {{{0, 0, 1}, {{1, 1, 1}, {2, 2, 2}, {9, 8, 7}}}, {{0, 0, 1}, {{3, 3, 3}, {4, 4, 4}, {5, 5, 5}}}},
             "1,023 characters");
  FreeFacetRep(&r);
  ASSERT_EQ(FacetFileToRep(Write("b.stl", head + corner(1024) + tail).c_str(), &r, kFacetFormStl), 0);
  // With the long corner lost, the next normal, 0 0 1, fills its place. Then 3 3 3 is taken as a
  // normal and only two corners follow it, so no second facet is completed.
  ExpectMesh(r, {{{0, 0, 1}, {{1, 1, 1}, {2, 2, 2}, {0, 0, 1}}}}, "1,024 characters");
  FreeFacetRep(&r);
}

TEST_F(FacetReaderTest, UnterminatedAndCutAsciiFiles) {
  std::string whole = AsciiStl(kMesh, false, "\n");
  // The last corner line without its line end still counts.
  const size_t lastVertexEnd = whole.rfind("\n    endloop");
  FacetRep r{};
  ASSERT_EQ(FacetFileToRep(Write("u.stl", whole.substr(0, lastVertexEnd)).c_str(), &r, kFacetFormStl), 0);
  ExpectMesh(r, kMesh, "unterminated last line");
  FreeFacetRep(&r);
  // Cut inside the second facet: the whole first facet only.
  const size_t cut = whole.rfind("vertex");
  // The text stops just before the last corner's keyword, which leaves the second facet with two
  // corners. It is dropped without failing the read.
  ASSERT_EQ(FacetFileToRep(Write("c.stl", whole.substr(0, cut)).c_str(), &r, kFacetFormStl), 0);
  ExpectMesh(r, {kMesh[0]}, "cut inside a facet");
  FreeFacetRep(&r);
  // Cut inside the first facet: no facet.
  FacetRep s = Sentinel();
  // Twenty characters from the first keyword end inside the first coordinate, 0.10000000000000001,
  // so not even one corner is whole. A read that yields no facet fails and must leave the record
  // as it was.
  EXPECT_EQ(FacetFileToRep(Write("d.stl", whole.substr(0, whole.find("vertex") + 20)).c_str(), &s, kFacetFormStl),
            -1);
  ExpectUntouched(s);
}

// ---- Binary STL ----------------------------------------------------------------------------

TEST_F(FacetReaderTest, BinaryCountsTheBytesCannotHoldFail) {
  // 184 bytes when whole; the last case drops one of them, so the count of 2 no longer matches the
  // size.
  const std::string two = BinaryStl(kMesh, "solid", 2);
  struct Case {
    const char* what;
    std::string bytes;
    int32_t form;
  } cases[] = {
      {"a facet count of 0", BinaryStl({}, "", 0), kFacetFormStl},
      {"a facet count of 0, any form", BinaryStl({}, "", 0), kFacetFormAuto},
      // A "solid" header with the STL words later on passes the ASCII test; without "facet
      // normal" in the first kilobyte it is read as binary with the count it has.
      {"count beyond the bytes", BinaryStl(kMesh, "solid facet vertex endfacet", 1000) + "\n", kFacetFormStl},
      {"count read from text", std::string("solid x\nfacet\nvertex\nendfacet\n") + std::string(60, 'z'),
       kFacetFormStl},
      {"negative count", BinaryStl(kMesh, "solid facet vertex endfacet", -5), kFacetFormStl},
      {"cut in the last facet", two.substr(0, two.size() - 1), kFacetFormStl},
  };
  // In the case of a count read from text, bytes 80 to 83 are four 'z' characters. As a count they
  // give 0x7a7a7a7a, over two billion facets, in a file of 90 bytes.
  for (const Case& c : cases) {
    FacetRep r = Sentinel();
    EXPECT_EQ(FacetFileToRep(Write("bad.stl", c.bytes).c_str(), &r, c.form), -1) << c.what;
    ExpectUntouched(r);
  }
}

// ---- Raw facet files -----------------------------------------------------------------------

TEST_F(FacetReaderTest, RawBlocksFollowOneAnother) {
  // Two blocks of one facet each must give the same record as one block of two, with vertex
  // indices running on from 0 to 5.
  Bytes two;
  RawBlock(two, {kMesh[0]});
  RawBlock(two, {kMesh[1]});
  FacetRep r{};
  ASSERT_EQ(FacetFileToRep(Write("two.raw", two.b).c_str(), &r, kFacetFormAuto), 0);
  ExpectMesh(r, kMesh, "two blocks");
  FreeFacetRep(&r);
  // A count of 0 or less, or fewer than four bytes, ends the blocks.
  const std::string junk(300, '\7');
  // The explicit length 2 keeps the zero byte in the last string; built from a plain C string it
  // would stop after the first byte.
  for (const std::string& end : {Bytes().I32(0).b + junk, Bytes().I32(-3).b + junk, std::string("\1\0", 2)}) {
    ASSERT_EQ(FacetFileToRep(Write("end.raw", two.b + end).c_str(), &r, kFacetFormBody), 0);
    ExpectMesh(r, kMesh, "ended blocks");
    FreeFacetRep(&r);
  }
}

TEST_F(FacetReaderTest, RawCornersCarryTheirOwnNormals) {
  Bytes b;
  b.I32(1);
  // Corner c stands at (c, 0, 0). Corner 1 alone has the normal (0, 1, 0) and the others (0, 0,
  // 1), so a reader that spread one normal over the facet would show at floats 4 and 5.
  for (int c = 0; c < 3; ++c) b.F64(c).F64(0).F64(0).F64(0).F64(c == 1 ? 1 : 0).F64(c == 1 ? 0 : 1);
  FacetRep r{};
  ASSERT_EQ(FacetFileToRep(Write("n.raw", b.b).c_str(), &r, kFacetFormBody), 0);
  ASSERT_EQ(r.numVertices, 3);
  const float expected[9] = {0, 0, 1, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r.normals[i], expected[i]) << i;
  FreeFacetRep(&r);
}

TEST_F(FacetReaderTest, RawFilesThatFail) {
  Bytes one;
  RawBlock(one, {kMesh[0]});
  Bytes big = Bytes().I32(10000001);
  // Cutting the first four bytes removes the block's own count, so the new count stands before the
  // same 144 bytes of corners.
  big.b += one.b.substr(4);
  Bytes limit = Bytes().I32(10000000);  // in range, but the bytes hold one facet
  limit.b += one.b.substr(4);
  Bytes twoClaimed = Bytes().I32(2);
  twoClaimed.b += one.b.substr(4);
  Bytes laterCut;
  RawBlock(laterCut, {kMesh[0]});
  // The second block claims one facet but holds 8 of its 144 bytes. The complete block before it
  // does not rescue the file, whereas a tail too short for a count merely ends the blocks.
  laterCut.I32(1).F64(1.0);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"first count 10,000,001", big.b},
      {"first count 10,000,000 without its facets", limit.b},
      {"first count 0", Bytes().I32(0).b + one.b},
      {"more facets claimed than held", twoClaimed.b},
      {"cut inside the first facet", one.b.substr(0, one.b.size() - 8)},
      {"a later block cut", laterCut.b},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    for (int32_t form : {kFacetFormAuto, kFacetFormBody}) {
      FacetRep r = Sentinel();
      EXPECT_EQ(FacetFileToRep(Write("bad.raw", c.bytes).c_str(), &r, form), -1) << c.what << " form " << form;
      ExpectUntouched(r);
    }
  }
}

// ---- "FBN2" facet-body files ---------------------------------------------------------------

// Two facets over four shared vertices, a normal a corner and a colour a facet.
Bytes Fbn2(int32_t version = 1) {
  // After the tag and version, each section is a 32-bit count followed by its items. The counts
  // stand at bytes 8, 20, 48, 60, 88, 100 and 200, and the file takes 348 bytes. Adding or
  // resizing a section moves the offsets that DamagedFbn2FilesFail patches.
  Bytes b;
  b.Raw("FBN2").I32(version);
  b.I32(2).I32(0x00ff00).I32(0x0000ff);                             // facet values
  // The facets are 0 1 2 and 2 1 3, so vertices 1 and 2 are shared.
  b.I32(6).I32(0).I32(1).I32(2).I32(2).I32(1).I32(3);                // vertex indices
  b.I32(2).I32(1).I32(1);                                           // loop counts
  // The expected mesh takes normals in corner order, not through these indices: index 1 would give
  // the second facet the normal (0, 0, 1), where the test wants (0, 0.6, 0.8).
  b.I32(6).I32(0).I32(0).I32(0).I32(1).I32(1).I32(1);                // normal indices
  b.I32(2).I32(3).I32(3);                                           // corner counts
  const double pos[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1.1, 1.3, 0.7};
  // Counts numbers, not points: four points make 12, and six normals below make 18.
  b.I32(12);
  for (double x : pos) b.F64(x);
  b.I32(18);
  for (int c = 0; c < 6; ++c) b.F64(0).F64(c < 3 ? 0 : 0.6).F64(c < 3 ? 1 : 0.8);
  return b;
}

TEST_F(FacetReaderTest, Fbn2SharedVerticesBecomeOneVertexACorner) {
  for (int32_t form : {kFacetFormAuto, kFacetFormBody}) {
    FacetRep r{};
    ASSERT_EQ(FacetFileToRep(Write("b.fbn", Fbn2().b).c_str(), &r, form), 0);
    // Four positions become six vertices: (1, 0, 0) is corner 1 of the first facet and again
    // corner 1 of the second.
    ExpectMesh(r,
               {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                {{0, 0.6, 0.8}, {{0, 1, 0}, {1, 0, 0}, {1.1, 1.3, 0.7}}}},
               "FBN2");
    ASSERT_NE(r.facetValues, nullptr);
    EXPECT_EQ(r.facetValues[0], 0x00ff00);
    EXPECT_EQ(r.facetValues[1], 0x0000ff);
    EXPECT_EQ(FreeFacetRep(&r), 0);
  }
  // An STL reading does not take it.
  FacetRep s = Sentinel();
  EXPECT_EQ(FacetFileToRep(Write("b.fbn", Fbn2().b).c_str(), &s, kFacetFormStl), -1);
  ExpectUntouched(s);
}

TEST_F(FacetReaderTest, DamagedFbn2FilesFail) {
  const std::string good = Fbn2().b;
  // Overwrites four bytes in a copy, lowest first as I32 does. The length stays the same, so a
  // changed count meets the original data.
  auto patched = [&](size_t at, int32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
    return b;
  };
  // Offsets of the section counts in the fixture.
  const size_t values = 8, vertexIdx = 20, loops = 48, positions = 100, normals = 100 + 4 + 96;
  // The index patched at byte 44 is the sixth one; its new value 4 is just past the four points,
  // numbered 0 to 3. Likewise a normal count of 19 is one more than the 18 numbers that the file
  // holds.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"version 2", Fbn2(2).b},
      {"negative facet-value count", patched(values, -1)},
      {"negative position count", patched(positions, -12)},
      {"vertex-index count beyond the file", patched(vertexIdx, 0x7fffffff)},
      {"normal count beyond the file", patched(normals, 19)},
      {"loop count of nothing", patched(loops, 0)},
      {"vertex index outside the positions", patched(vertexIdx + 4 + 5 * 4, 4)},
      {"negative vertex index", patched(vertexIdx + 4, -1)},
      {"fewer normals than corners", [&] {
         // Lowering the count to 15 and dropping 24 bytes leaves a normal section that is
         // consistent in itself. Five normals for six corners can then be caught only by comparing
         // the sections.
         std::string b = patched(normals, 15);
         return b.substr(0, b.size() - 24);
       }()},
      {"fewer facet values than facets", [&] {
         // Removes the second value, bytes 16 to 19, and sets the count to 1. Writing its low byte
         // is enough because the other three are already zero.
         std::string b = good;
         b.erase(values + 8, 4);
         b[values] = 1;
         return b;
       }()},
      {"cut before the normals", good.substr(0, normals + 2)},
      {"cut in the last normal", good.substr(0, good.size() - 3)},
      {"the tag only", "FBN2"},
  };
  for (const Case& c : cases) {
    for (int32_t form : {kFacetFormAuto, kFacetFormBody}) {
      FacetRep r = Sentinel();
      EXPECT_EQ(FacetFileToRep(Write("bad.fbn", c.bytes).c_str(), &r, form), -1) << c.what;
      ExpectUntouched(r);
    }
  }
  // Called directly, the reader tells two failures apart: -2 for a tag or version it does not
  // take, -1 for a damaged body. FacetFileToRep answers -1 to both.
  FacetFileReader reader;
  const std::string v2 = Fbn2(2).b;
  EXPECT_EQ(reader.ReadFBN2File(reinterpret_cast<const uint8_t*>(v2.data()), v2.size()), -2);
  EXPECT_EQ(reader.ReadFBN2File(reinterpret_cast<const uint8_t*>("FBN1"), 4), -2);
  // About a million loop counts need 4 MB, far beyond this file. The loops come before the
  // positions, so the failure has to leave the positions empty.
  const std::string cut = patched(loops, 1 << 20);
  EXPECT_EQ(reader.ReadFBN2File(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()), -1);
  EXPECT_TRUE(reader.positions.empty());
}

// ---- The entry's own answers ---------------------------------------------------------------

TEST_F(FacetReaderTest, EntryAnswers) {
  const std::string path = Write("m.stl", AsciiStl(kMesh, false, "\n"));
  // A null record gives -2, with or without a path; the failures tested below give -1.
  EXPECT_EQ(FacetFileToRep(path.c_str(), nullptr, kFacetFormAuto), -2);
  EXPECT_EQ(FacetFileToRep(nullptr, nullptr, kFacetFormAuto), -2);
  for (int32_t form : {-1, 3, 100}) {
    FacetRep r = Sentinel();
    EXPECT_EQ(FacetFileToRep(path.c_str(), &r, form), -1) << form;
    ExpectUntouched(r);
  }
  // The second path is a folder: it exists, but it cannot be read as a file.
  for (const std::string& missing : {dir_ / "none.stl", dir_.path()}) {
    FacetRep r = Sentinel();
    EXPECT_EQ(FacetFileToRep(missing.c_str(), &r, kFacetFormAuto), -1) << missing;
    ExpectUntouched(r);
  }
  EXPECT_EQ(FreeFacetRep(nullptr), -1);
  // Facet values stay as the caller passed them when the file has none.
  int32_t callers[1] = {42};
  FacetRep r{};
  r.facetValues = callers;
  ASSERT_EQ(FacetFileToRep(path.c_str(), &r, kFacetFormAuto), 0);
  EXPECT_EQ(r.facetValues, callers);
  // The array lives on this test's stack, so it has to be taken out before FreeFacetRep releases
  // what the record holds.
  r.facetValues = nullptr;
  EXPECT_EQ(FreeFacetRep(&r), 0);
}

// ---- The STL samples of occt-misc ----------------------------------------------------------

std::vector<double> NumbersAfter(const std::string& line, const char* word) {
  // The word is searched for in a lowercase copy, but the numbers are parsed from the original at
  // the same offset, which works because lowering keeps the length. The word must occur in the
  // line; the caller checks that first.
  std::string lower = line;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(word);
  std::vector<double> out;
  const char* s = line.c_str() + at + std::strlen(word);
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    out.push_back(std::strtod(s, &end));
    // strtod skips leading blanks and reports where it stopped, so each number starts from the end
    // of the one before.
    s = end;
  }
  return out;
}

TEST_F(FacetReaderTest, OcctSamplesReadInTheFormTheirBytesAre) {
  const std::filesystem::path folder = "/usr/share/opencascade/data/stl";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << "scripts/deps.sh installs occt-misc";
  int binaries = 0, asciis = 0;
  // Two of each kind, the smaller ones: the larger samples add time, not cases.
  for (const char* sample : {"TR12J_OCC.stl", "head.stl", "shape.stl", "sh1.stl"}) {
    const std::filesystem::directory_entry entry(folder / sample);
    ASSERT_TRUE(entry.is_regular_file()) << entry.path();
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = entry.path().filename().string();
    // What the test reads from the bytes itself: the facet count and the first and last
    // facets' corners.
    int32_t count = 0;
    std::vector<float> first, last;
    uint32_t n = 0;
    if (bytes.size() >= 84) std::memcpy(&n, bytes.data() + 80, 4);
    // Computed in 64 bits, so a huge count picked up from ASCII text cannot wrap round to the real
    // size. Four blanks, for example, read as 538,976,288 facets.
    const bool binary = bytes.size() >= 84 && bytes.size() == 84 + 50 * uint64_t(n);
    if (binary) {
      ++binaries;
      count = int32_t(n);
      auto corners = [&](size_t f) {
        std::vector<float> v(9);
        // Skips the 12-byte normal and copies the nine floats of the three corners; for facet 1
        // they start at 84 + 50 + 12 = 146.
        std::memcpy(v.data(), bytes.data() + 84 + 50 * f + 12, 36);
        return v;
      };
      first = corners(0);
      last = corners(n - 1);
    } else {
      ++asciis;
      std::vector<std::vector<double>> vertices;
      std::istringstream text(bytes);
      std::string line;
      while (std::getline(text, line)) {
        std::string lower = line;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("facet normal") != std::string::npos) ++count;
        if (lower.find("vertex") != std::string::npos) vertices.push_back(NumbersAfter(line, "vertex"));
      }
      // The two counts come from different lines of the text, so their agreement also confirms the
      // indexing of the last three vertices below.
      ASSERT_EQ(vertices.size(), 3 * size_t(count)) << name;
      for (size_t c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) {
          first.push_back(float(vertices[c][k]));
          last.push_back(float(vertices[vertices.size() - 3 + c][k]));
        }
    }
    ASSERT_GT(count, 0) << name;
    EXPECT_EQ(FacetFileReader::GetStlFileKind(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              binary ? 2 : 1)
        << name;
    FacetRep r{};
    ASSERT_EQ(FacetFileToRep(entry.path().c_str(), &r, kFacetFormAuto), 0) << name;
    EXPECT_EQ(r.numFacets, count) << name;
    ASSERT_EQ(r.numVertices, 3 * count) << name;
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(r.vertices[i], first[size_t(i)]) << name << " first facet " << i;
      EXPECT_EQ(r.vertices[9 * size_t(count - 1) + size_t(i)], last[size_t(i)]) << name << " last facet " << i;
    }
    // Vertices are not shared between facets, so the last index is the last vertex: 10 facets
    // would end at 29.
    EXPECT_EQ(r.indices[3 * count - 1], 3 * count - 1) << name;
    FreeFacetRep(&r);
  }
  // The package holds both kinds; a test that saw only one would judge half the reader.
  EXPECT_GE(binaries, 1);
  EXPECT_GE(asciis, 1);
}

}  // namespace
