// The stash, booleans, face buffers and their STL files through the exports, on the test kit's
// blocks: booleans of boxes checked against the boxes' volumes by formula, the STL files read
// back here byte by byte and their triangle areas summed against the faces' areas.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/api/solid/api_face_buffer.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/body_bag.h"

namespace {

// An STL file as an independent reader sees it: the header, the count at 80 and the triangles.
struct Stl {
  // True only when the length fits the count exactly: two triangles need 84 + 2 * 50 = 184 bytes.
  // The other members may be partly filled when it is false.
  bool ok = false;
  size_t bytes = 0;
  std::array<uint8_t, 80> header{};
  uint32_t count = 0;
  std::vector<std::array<float, 12>> tris;  // normal, then three points
};

// A file that cannot be opened gives an empty result with bytes 0; one under 84 bytes still
// reports its size, which the junk file check relies on.
Stl ReadStl(const std::string& path) {
  Stl s;
  std::ifstream in(path, std::ios::binary);
  if (!in) return s;
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  s.bytes = b.size();
  if (b.size() < 84) return s;
  std::memcpy(s.header.data(), b.data(), 80);
  // The count and the floats are put together byte by byte in little-endian order, as binary STL
  // stores them, so the reader does not depend on the host's byte order.
  s.count = uint32_t(b[80]) | uint32_t(b[81]) << 8 | uint32_t(b[82]) << 16 | uint32_t(b[83]) << 24;
  // A record is 50 bytes: twelve 4-byte floats and a 2-byte field that is skipped. The loop stops
  // before an incomplete record, so a truncated file cannot be read past its end.
  for (size_t at = 84; at + 50 <= b.size(); at += 50) {
    std::array<float, 12> t;
    for (int k = 0; k < 12; ++k) {
      const uint32_t u = uint32_t(b[at + 4 * k]) | uint32_t(b[at + 4 * k + 1]) << 8 |
                         uint32_t(b[at + 4 * k + 2]) << 16 | uint32_t(b[at + 4 * k + 3]) << 24;
      // Copies the bit pattern; a cast would convert the integer's value instead.
      std::memcpy(&t[size_t(k)], &u, 4);
    }
    s.tris.push_back(t);
  }
  s.ok = s.bytes == 84 + 50 * size_t(s.count) && s.tris.size() == s.count;
  return s;
}

// Sums half the length of the cross product of two edges per triangle. It uses the three points at
// 3 to 11 and ignores the stored normal, so a wrong normal does not affect the area.
double Area(const Stl& s) {
  double sum = 0;
  for (const auto& t : s.tris) {
    const double ux = t[6] - t[3], uy = t[7] - t[4], uz = t[8] - t[5];
    const double vx = t[9] - t[3], vy = t[10] - t[4], vz = t[11] - t[5];
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    sum += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
  }
  return sum;
}

// The smallest and largest coordinate of every point, per axis.
std::array<double, 6> Extent(const Stl& s) {
  // The limits start inverted so that the first point replaces them. With no triangles they stay
  // that way and fail a comparison with real bounds.
  std::array<double, 6> e{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  for (const auto& t : s.tris)
    for (int p = 1; p <= 3; ++p)
      for (int k = 0; k < 3; ++k) {
        // Point p starts at 3 * p because the normal takes places 0 to 2; point 1 is therefore at
        // 3, 4 and 5.
        e[size_t(k)] = std::min(e[size_t(k)], double(t[size_t(3 * p + k)]));
        e[size_t(k + 3)] = std::max(e[size_t(k + 3)], double(t[size_t(3 * p + k)]));
      }
  return e;
}

class ApiSolidBooleans : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    // The folder carries the test's name and is emptied first, so tests do not find each other's
    // files or those of an earlier run.
    dir_ = ::testing::TempDir() + "api_solid_booleans_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::string cmd = "rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    GetSolidSelectList().ClearQuiet();
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    ClearBagRows();  // the stash's rows outlive the part
    // The facet switch is global to the test kit. Resetting it here covers a test that stops while
    // it is on.
    bi::SetTestKitFacetBlocks(false);
    SolidTableTest::TearDown();
  }
  std::string Out(const char* name) const { return dir_ + name; }
  // A block by its corners in metres.
  static int32_t Box(CBiPoint lo, CBiPoint hi, const char* name = "box") {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock(lo, hi));
    r.cs = 1;
    return AddSolidToList(r, name);
  }
  // This is the volume of the bounding box, which equals the body's volume only for an
  // axis-aligned box. The booleans below are chosen so that their results are such boxes.
  static double Volume(int32_t solid) {
    const CBiBBox b = CBiBody(GetSolidBiId(solid)).precise_bbox();
    return (b.maxpnt.x - b.minpnt.x) * (b.maxpnt.y - b.minpnt.y) * (b.maxpnt.z - b.minpnt.z);
  }
  std::string dir_;
};

TEST_F(ApiSolidBooleans, BaggingChecksTheSolidAndAStashedSolidStaysAsItIs) {
  const int32_t a = AddBlock("a"), b = AddBlock("b"), gone = AddBlock("gone");
  SetSolidStatus(gone, 3);
  struct Case {
    int32_t solid;
    // Numbers outside the table give -1; a solid in the table with status 3 gives -2. Both bagging
    // exports must agree on this.
    int32_t code;
  } refused[] = {{0, -1}, {-4, -1}, {SolidCount() + 1, -1}, {gone, -2}};
  for (const Case& c : refused) {
    EXPECT_EQ(qv_BagSolid(c.solid), c.code) << c.solid;
    EXPECT_EQ(qv_BagSolidEx(c.solid, 0), c.code) << c.solid;
  }
  EXPECT_EQ(GetBagRowCount(), 0) << "a refused solid takes no row";

  ASSERT_EQ(qv_BagSolid(a), 0);
  EXPECT_EQ(GetSolidRecPtr(a)->stashed, 1);
  // The row is remembered to show below that bagging the same solid again neither moves it nor
  // adds a second row.
  const int16_t row = FindBaggedSolid(a);
  EXPECT_GT(row, 0);
  ASSERT_EQ(qv_BagSolidEx(b, 0), 0);
  const int16_t rows = GetBagRowCount();
  EXPECT_EQ(rows, 2);
  // Again: 0, the same row, no new row.
  EXPECT_EQ(qv_BagSolid(a), 0);
  EXPECT_EQ(qv_BagSolidEx(a, 1), 0);
  EXPECT_EQ(FindBaggedSolid(a), row);
  EXPECT_EQ(GetBagRowCount(), rows);
  EXPECT_EQ(GetSolidRecPtr(a)->stashed, 1);
  EXPECT_EQ(qv_IsSolInBag(a), 1);
  EXPECT_EQ(qv_IsSolInBag(gone), -2);
}

TEST_F(ApiSolidBooleans, BooleansOfTwoBoxesHaveTheVolumesOfTheirBoxes) {
  // [0, 20] x [0, 10] x [0, 10] mm and [10, 30] x ... : union 30, common 10, difference 10 long.
  struct Case {
    int32_t kind;
    double length;  // mm along x
    // The intersection and the difference are both 10 mm long and have the same volume, 1e-6 cubic
    // metres. Only the start in x, 10 against 0, tells them apart.
    double from;
  } cases[] = {{0, 30, 0}, {1, 10, 10}, {2, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // New boxes are made for each kind, so a pass does not depend on what the boolean before it
    // did to its operands.
    const int32_t a = Box({0, 0, 0}, {0.02, 0.01, 0.01}), b = Box({0.01, 0, 0}, {0.03, 0.01, 0.01});
    int32_t made = -5;
    ASSERT_EQ(qv_BodyBoolean(c.kind, a, b, &made), 0);
    ASSERT_GT(made, 0);
    EXPECT_TRUE(IsSolidLive(made));
    EXPECT_NEAR(Volume(made), c.length * 1e-3 * 1e-2 * 1e-2, 1e-12);
    EXPECT_NEAR(CBiBody(GetSolidBiId(made)).precise_bbox().minpnt.x, c.from * 1e-3, 1e-9);
  }
}

TEST_F(ApiSolidBooleans, ABadKindOrAFacetBodyMakesNoSolid) {
  const int32_t a = Box({0, 0, 0}, {0.02, 0.01, 0.01}), b = Box({0.01, 0, 0}, {0.03, 0.01, 0.01});
  bi::SetTestKitFacetBlocks(true);
  const int32_t mesh = AddBlock("mesh");
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(mesh));
  const int32_t gone = AddBlock("gone");
  SetSolidStatus(gone, 3);
  // Taken after all the solids are made, so count + 1 is a number without a solid and any solid
  // added by a refused call would show.
  const int32_t count = SolidCount();
  struct Case {
    const char* what;
    // A bad kind gets as far as the modeller and returns its error 486, while unsuitable operands
    // are refused with -1.
    int32_t kind, a, b, code;
  } cases[] = {
      {"kind 3", 3, a, b, 486},
      {"kind -1", -1, a, b, 486},
      {"facet target", 0, mesh, b, -1},
      {"facet tool", 2, a, mesh, -1},
      {"deleted tool", 0, a, gone, -1},
      {"no solid", 0, a, count + 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting at -5 shows that a failed boolean sets the result to 0 instead of leaving it
    // untouched.
    int32_t made = -5;
    EXPECT_EQ(qv_BodyBoolean(c.kind, c.a, c.b, &made), c.code);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(SolidCount(), count) << "no solid added";
  }
  // The four operand refusals ran after the bad kinds, so this also shows that they do not
  // overwrite the modeller's last error.
  EXPECT_EQ(BiError(), 486) << "the modeller's error stays readable after the bad kind";
}

// Two blocks, one face of each listed with mark 5 and one of the first with mark 7.
class ApiFaceBuffers : public ApiSolidBooleans {
 protected:
  void SetUp() override {
    ApiSolidBooleans::SetUp();
    // The blocks lie 60 mm apart in x and differ in size, so bounds and areas in the file show
    // which block's faces were written.
    a_ = Box({0, 0, 0}, {0.04, 0.03, 0.01}, "a");
    b_ = Box({0.1, 0, 0}, {0.12, 0.02, 0.02}, "b");
    CSolidList& sel = GetSolidSelectList();
    const CBiBody ba(GetSolidBiId(a_)), bb(GetSolidBiId(b_));
    topA_ = FaceAtZ(ba, 0.01);
    sel.AddWithValue(a_, topA_, kSolidListFace, 5, false);
    sel.AddWithValue(a_, FaceAtZ(ba, 0.0), kSolidListFace, 7, false);
    topB_ = FaceAtZ(bb, 0.02);
    sel.AddWithValue(b_, topB_, kSolidListFace, 5, false);
  }
  // The face of the block lying flat at height z (metres).
  static UBiEntity FaceAtZ(const CBiBody& body, double z) {
    for (int i = 0; i < body.n_faces(); ++i) {
      // Both z limits have to match. A side face of the first block spans 0 to 0.01 and so fails
      // for either height.
      const CBiBBox bb = body.face_n(i).precise_bbox();
      if (std::abs(bb.minpnt.z - z) < 1e-9 && std::abs(bb.maxpnt.z - z) < 1e-9) return body.face_n(i).entity();
    }
    ADD_FAILURE() << "no face at z " << z;
    return 0;
  }
  static std::vector<UBiEntity> FacesOf(int32_t solid) {
    std::vector<UBiEntity> out;
    const CBiBody body(GetSolidBiId(solid));
    for (int i = 0; i < body.n_faces(); ++i) out.push_back(body.face_n(i).entity());
    return out;
  }
  int32_t a_ = 0, b_ = 0;
  UBiEntity topA_ = 0, topB_ = 0;
};

TEST_F(ApiFaceBuffers, TwoSolidsInOneBufferKeepEachFaceWithItsBodysTransform) {
  // Null asks the first call to make a buffer. Passing the same variable again adds to that
  // buffer, so it has to start as null.
  void* buffer = nullptr;
  ASSERT_EQ(qv_BufferSolidFacesOfType(a_, 5, 1, &buffer), 0);
  ASSERT_NE(buffer, nullptr);
  void* const first = buffer;
  ASSERT_EQ(qv_BufferSolidFacesOfType(b_, 5, 1, &buffer), 0);
  EXPECT_EQ(buffer, first) << "the second solid goes into the same buffer";
  const ApiFaceBuffer& fb = *static_cast<ApiFaceBuffer*>(buffer);
  ASSERT_EQ(fb.transforms.size(), 2u);
  ASSERT_EQ(fb.bodies.size(), 2u);
  EXPECT_EQ(fb.bodies[0], GetSolidBiId(a_));
  EXPECT_EQ(fb.bodies[1], GetSolidBiId(b_));
  // Two blocks with six faces each give 12 entries, and allTransform runs parallel to all.
  ASSERT_EQ(fb.all.size(), 12u);
  ASSERT_EQ(fb.allTransform.size(), 12u);
  const std::vector<UBiEntity> fa = FacesOf(a_), fbFaces = FacesOf(b_);
  for (size_t i = 0; i < fb.all.size(); ++i) {
    const int32_t at = fb.allTransform[i];
    ASSERT_GE(at, 0);
    ASSERT_LT(size_t(at), fb.bodyTransform.size());
    // The transform position names the body the face belongs to.
    const size_t body = size_t(std::find(fb.bodyTransform.begin(), fb.bodyTransform.end(), at) -
                               fb.bodyTransform.begin());
    const std::vector<UBiEntity>& own = body == 0 ? fa : fbFaces;
    EXPECT_NE(std::find(own.begin(), own.end(), fb.all[i]), own.end()) << i;
  }
  // Only the faces with mark 5 are wanted, in the order the solids were added; the bottom face
  // with mark 7 is left out.
  EXPECT_EQ(fb.wanted, (std::vector<UBiEntity>{topA_, topB_}));
  EXPECT_EQ(qv_DeleteBufferedFaces(buffer), 0);
  EXPECT_EQ(qv_DeleteBufferedFaces(nullptr), 0);
}

TEST_F(ApiFaceBuffers, ABufferIsHandedOutOnlyWhenItHoldsSomethingToWrite) {
  // The bare block never enters the selection list in SetUp, which separates a solid with no
  // listed face from one whose listed faces have another mark.
  const int32_t bare = Box({0, 0.1, 0}, {0.01, 0.11, 0.01}, "bare");
  bi::SetTestKitFacetBlocks(true);
  const int32_t mesh = AddBlock("mesh");
  bi::SetTestKitFacetBlocks(false);
  const int32_t gone = AddBlock("gone");
  SetSolidStatus(gone, 3);
  struct Case {
    // Type 100 stands for any mark. A buffer with no wanted face is still handed out for it, since
    // the unlisted faces remain to be written, but a specific mark without a match gives code 0
    // and no buffer. Callers therefore have to check the pointer as well as the code.
    const char* what;
    int32_t solid, type, code;
    bool handed;
    size_t wanted;
  } cases[] = {
      {"mark 5, one face", a_, 5, 0, true, 1},
      {"mark 9, no face", a_, 9, 0, false, 0},
      {"any mark, two of six listed", a_, 100, 0, true, 2},
      {"any mark, a solid with no face listed", bare, 100, 0, true, 0},
      {"mark 5 on an unlisted solid", bare, 5, 0, false, 0},
      {"facet body, unlisted, any mark", mesh, 100, 0, true, 0},
      {"facet body, unlisted, mark 5", mesh, 5, 0, false, 0},
      {"deleted solid", gone, 100, -2, false, 0},
      {"no solid", 0, 100, -2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pointer is null again for each case, so a buffer from the case before cannot count as
    // handed out.
    void* buffer = nullptr;
    EXPECT_EQ(qv_BufferSolidFacesOfType(c.solid, c.type, 1, &buffer), c.code);
    EXPECT_EQ(buffer != nullptr, c.handed);
    if (buffer) EXPECT_EQ(static_cast<ApiFaceBuffer*>(buffer)->wanted.size(), c.wanted);
    // Called without a check, since deleting null is allowed and does nothing.
    qv_DeleteBufferedFaces(buffer);
  }
  // Every face listed with any mark: nothing for the all-faces file that the wanted one lacks.
  for (UBiEntity f : FacesOf(bare)) GetSolidSelectList().AddWithValue(bare, f, kSolidListFace, 1, false);
  void* buffer = nullptr;
  EXPECT_EQ(qv_BufferSolidFacesOfType(bare, 100, 1, &buffer), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(qv_BufferSolidFacesOfType(bare, 100, 1, nullptr), -1);
}

TEST_F(ApiFaceBuffers, TheWrittenFacesHaveTheAreaAndPlaceOfTheirFaces) {
  // The fixture's part is in inches: the formulas are in millimetres.
  const double in = 25.4;
  struct Case {
    const char* what;
    int32_t type;
    double scale;
    // Mark 5 gives 1200 + 400 = 1600 square mm, about 2.48 square inches. With any mark the blocks
    // have 3800 and 2400, and scale 2 multiplies the area by 4, giving 24800. Lengths only double,
    // so the far end in x goes from 120 to 240.
    double area;                 // mm^2, by formula
    std::array<double, 6> span;  // mm
  } cases[] = {
      {"mark 5: the two top faces", 5, 1.0, 40 * 30 + 20 * 20, {0, 0, 10, 120, 30, 20}},
      {"any mark: every face, doubled", 100, 2.0,
       4 * (2 * (40 * 30 + 40 * 10 + 30 * 10) + 2 * (20 * 20 * 3)), {0, 0, 0, 240, 60, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* buffer = nullptr;
    ASSERT_EQ(qv_BufferSolidFacesOfType(a_, c.type, 1, &buffer), 0);
    ASSERT_EQ(qv_BufferSolidFacesOfType(b_, c.type, 1, &buffer), 0);
    const std::string path = Out("faces.stl");
    // Both cases write to the same path; removing the file first ensures that the one read back
    // comes from this pass.
    std::remove(path.c_str());
    ASSERT_EQ(qv_BufferedFacesToSTL(buffer, path.c_str(), "faces", c.scale), 0);
    qv_DeleteBufferedFaces(buffer);
    const Stl s = ReadStl(path);
    ASSERT_TRUE(s.ok) << s.bytes << " bytes, count " << s.count;
    EXPECT_GT(s.count, 0u);
    // The area tolerance is relative, one part in a thousand, because the two cases differ widely
    // in size. The bounds use a fixed 1e-5 inch, which leaves room for coordinates stored as
    // 32-bit floats.
    EXPECT_NEAR(Area(s), c.area / (in * in), 1e-3 * c.area / (in * in));
    const std::array<double, 6> e = Extent(s);
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(e[k], c.span[k] / in, 1e-5) << k;
    // A short header text: its bytes, then zeros to 80.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.header.data()), 5), "faces");
    for (size_t k = 5; k < 80; ++k) EXPECT_EQ(s.header[k], 0) << k;
  }
}

TEST_F(ApiFaceBuffers, FacetBodiesAreAppendedAndAFailedOneIsReported) {
  // The switch is on only while this one block is made, so the mesh is a facet body and the
  // fixture's two blocks stay ordinary ones.
  bi::SetTestKitFacetBlocks(true);
  const int32_t mesh = AddBlock("mesh");  // 1 x 2 x 3 inch
  bi::SetTestKitFacetBlocks(false);
  void* buffer = nullptr;
  ASSERT_EQ(qv_BufferSolidFacesOfType(a_, 5, 1, &buffer), 0);
  ASSERT_EQ(qv_BufferSolidFacesOfType(mesh, 100, 1, &buffer), 0);
  // A facet body is kept apart from the face lists and written after them into the same file,
  // whose count must then cover both parts.
  ASSERT_EQ(static_cast<ApiFaceBuffer*>(buffer)->facetBodies.size(), 1u);
  const std::string path = Out("both.stl");
  std::remove(path.c_str());
  ASSERT_EQ(qv_BufferedFacesToSTL(buffer, path.c_str(), nullptr, 1.0), 0);
  const Stl s = ReadStl(path);
  ASSERT_TRUE(s.ok) << s.bytes << " bytes, count " << s.count;
  // Inches: the 40 x 30 mm top face and the 1 x 2 x 3 inch block's six faces.
  EXPECT_NEAR(Area(s), 40 * 30 / (25.4 * 25.4) + 2 * (2 + 3 + 6), 1e-3);
  for (uint8_t byte : s.header) EXPECT_EQ(byte, 0) << "no header text: 80 zeros";

  // A file too short to be an STL file is not added to: -1, and the file as it was.
  const std::string junk = Out("junk.stl");
  { std::ofstream(junk, std::ios::binary) << "not an stl"; }
  void* facets = nullptr;
  // This buffer holds only the facet body, so there are no ordinary faces to write a valid file
  // first.
  ASSERT_EQ(qv_BufferSolidFacesOfType(mesh, 100, 1, &facets), 0);
  EXPECT_EQ(qv_BufferedFacesToSTL(facets, junk.c_str(), "h", 1.0), -1);
  EXPECT_EQ(ReadStl(junk).bytes, 10u);
  // A device that takes no bytes: -1, not a quiet 0.
  EXPECT_EQ(qv_BufferedFacesToSTL(facets, "/dev/full", "h", 1.0), -1);
  EXPECT_EQ(qv_BufferedFacesToSTL(nullptr, path.c_str(), "h", 1.0), -1);
  // Only the sign is checked here; any negative code counts as a report that the file could not be
  // created.
  EXPECT_LT(qv_BufferedFacesToSTL(buffer, (dir_ + "no/such/folder.stl").c_str(), "h", 1.0), 0);
  qv_DeleteBufferedFaces(facets);
  qv_DeleteBufferedFaces(buffer);
}

}  // namespace
