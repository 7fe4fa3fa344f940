// Machining checks of selected faces on the test kit: planar block faces have no spline form and
// fail; a B-spline patch passes. The range and loop tests run on spline forms built here, with
// trimming points a known percentage outside the knot range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/bi/testkit/patch_body.h"
#include "solids/selection/machining_checks.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/tests/table/table_fixture.h"

namespace {

std::string Text(int16_t i) {
  char buf[256] = {};
  getlocalresstr(buf, kMachCheckTexts, i);
  return buf;
}

// A spline form over [0, 1] x [0, 2] with one trimming loop through the given (u, v) points.
SBiSplineFace Form(const std::vector<double>& uv) {
  SBiSplineFace f;
  f.header[0] = 1;
  f.uKnots = {0, 0, 1, 1};
  f.vKnots = {0, 0, 2, 2};
  f.loops = {{uv}};
  return f;
}

TEST(FaceTrimRange, PointsJustOutsideTheKnotRangePassUpToAHundredthOfAPercent) {
  struct Row {
    const char* name;
    std::vector<double> uv;
    bool pass;
  } rows[] = {
      {"inside", {0, 0, 1, 0, 1, 2, 0, 2}, true},
      {"0.005 % below u", {-0.00005, 0, 1, 0, 1, 2}, true},
      {"0.005 % above v", {0.5, 2.0001, 1, 0}, true},
      {"0.02 % below u", {-0.0002, 0, 1, 0, 1, 2}, false},
      {"0.02 % above v", {0.5, 2.0004, 1, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string note;
    EXPECT_EQ(TrimRangePass(Form(row.uv), &note), row.pass);
    EXPECT_EQ(note.empty(), row.pass);
  }
}

class MachiningChecks : public solidtest::SolidTableTest {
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
  // A B-spline patch (a bilinear sheet over the unit square) as a solid.
  static int32_t Patch() {
    bi::PatchSpec p;
    p.surface = bi::kPatchSpline;
    bi::NeutralSurface& s = p.spline;
    s.kind = bi::kSplineSurface;
    s.degU = s.degV = 1;
    s.nU = s.nV = 2;
    s.knotsU = s.knotsV = {0, 1};
    s.multsU = s.multsV = {2, 2};
    s.poles = {0, 0, 0, 1, 0, 0.01, 0.001, 1, 0.01, 0, 0, 1, 0.01, 0.01, 0.002, 1};
    SolidRec r;
    r.bodyId = uint64_t(bi::MakePatchBody(p));
    r.cs = 1;
    return r.bodyId ? AddSolidToList(r, "patch") : 0;
  }
  static void SelectFaces(int32_t solid) {
    const CBiBody body(GetSolidBiId(solid));
    for (int i = 0; i < body.n_faces(); ++i)
      GetSolidSelectList().Add(solid, body.face_n(i).entity(), kSolidListFace, false);
  }
  static std::string FaceText(int32_t solid, const CBiFace& f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld", long(solid));
    std::string s = Text(13) + buf + Text(14);
    std::snprintf(buf, sizeof buf, "%llu", (unsigned long long)uint64_t(f.id()));
    s += buf + Text(15);
    std::snprintf(buf, sizeof buf, "%ld", long(f.node_id()));
    return s + buf;
  }
  int16_t lang_ = -1, savedLang_ = -1;
};

// Planar faces fail: each leaves the selection, is noted in its solid's comment and gets two
// marker points; the patch stays selected. Two passing faces: no per-face message, text 17.
TEST_F(MachiningChecks, PlanarFacesFailAndLeaveTheSelection) {
  const int32_t block = AddBlock("block");
  const int32_t patch = Patch();
  ASSERT_GT(patch, 0);
  SelectFaces(patch);
  const CBiFace top = CBiBody(GetSolidBiId(block)).face_n(0);
  GetSolidSelectList().Add(block, top.entity(), kSolidListFace, false);
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListFace), 2);
  const int16_t wg = GetCurWG();
  ASSERT_GT(wg, 0);
  const int32_t pointsBefore = CountLivePoints(wg);

  EXPECT_EQ(CheckFacesForMachining(false), 1);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
  EXPECT_FALSE(GetSolidSelectList().Contains(block, top.entity()));
  char comment[512];
  GetSolidComment(block, comment);
  const std::string note = Text(6) + FaceText(block, top) + ";";
  const std::string c = comment;
  ASSERT_GE(c.size(), note.size());
  EXPECT_EQ(c.substr(c.size() - note.size()), note);
  EXPECT_EQ(CountLivePoints(wg), pointsBefore + 2);
  // The failing face's message, then the count of faces checked.
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_NE(OSKMessageBoxLog()[1].text.find(Text(17) + "2"), std::string::npos);

  OSKClearMessageBoxLog();
  EXPECT_EQ(CheckFacesForMachining(true), 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(MachiningChecks, NoSelectedFaceShowsNothing) {
  AddBlock("block");
  EXPECT_EQ(CheckFacesForMachining(false), 0);
  CheckFaceTrimLoops();
  CheckFaceTrimRange();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// Quiet, with no script running: no message, but the face is still counted, noted and removed.
TEST_F(MachiningChecks, QuietChecksStillCountNoteAndRemove) {
  const int32_t block = AddBlock("block");
  SelectFaces(block);
  EXPECT_EQ(CheckFacesForMachining(true), 6);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  char comment[512];
  GetSolidComment(block, comment);
  EXPECT_LE(std::string(comment).size(), 255u);
  EXPECT_NE(std::string(comment).find(Text(6)), std::string::npos);
}

// One passing face: one message titled 4 over its face text.
TEST_F(MachiningChecks, OnePassingFaceIsTold) {
  const int32_t patch = Patch();
  SelectFaces(patch);
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
  CheckFaceTrimLoops();
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  const CBiFace f = CBiBody(GetSolidBiId(patch)).face_n(0);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(FaceText(patch, f)), std::string::npos);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(Text(4)), std::string::npos);
}

// The solid check menu's items 3, 8 and 9 run the three checks. A block's top face fails
// each (no spline form): item 3, the first check, also marks it with two points, the others do
// not. A spline patch trimmed 1 % past its knot range in u passes the loop check (item 9) and
// fails the range check (item 8). Other items and menus are not taken.
TEST_F(MachiningChecks, TheSolidCheckMenuRunsTheChecksOfItsItems) {
  const int32_t block = AddBlock("block");
  const CBiFace top = CBiBody(GetSolidBiId(block)).face_n(0);
  const int16_t wg = GetCurWG();
  for (const int16_t item : {3, 8, 9}) {
    SCOPED_TRACE(item);
    GetSolidSelectList().Add(block, top.entity(), kSolidListFace, false);
    const int32_t points = CountLivePoints(wg);
    EXPECT_TRUE(RunMachiningCheckMenuItem((138 << 16) | item));
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
    EXPECT_EQ(CountLivePoints(wg), points + (item == 3 ? 2 : 0));
  }
  bi::PatchSpec p;
  p.surface = bi::kPatchSpline;
  bi::NeutralSurface& s = p.spline;
  s.kind = bi::kSplineSurface;
  s.degU = s.degV = 1;
  s.nU = s.nV = 2;
  s.knotsU = s.knotsV = {0, 1};
  s.multsU = s.multsV = {2, 2};
  s.poles = {0, 0, 0, 1, 0, 0.01, 0.001, 1, 0.01, 0, 0, 1, 0.01, 0.01, 0.002, 1};
  p.trim = {0, 0, 1.01, 0, 1.01, 1, 0, 1};
  SolidRec r;
  r.bodyId = uint64_t(bi::MakePatchBody(p));
  r.cs = 1;
  ASSERT_NE(uint64_t(r.bodyId), 0u);
  const int32_t wide = AddSolidToList(r, "wide");
  const CBiFace face = CBiBody(GetSolidBiId(wide)).face_n(0);
  struct Case {
    int16_t item;
    bool stays;
  };
  for (const Case c : {Case{9, true}, Case{8, false}}) {
    SCOPED_TRACE(c.item);
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().Add(wide, face.entity(), kSolidListFace, false);
    EXPECT_TRUE(RunMachiningCheckMenuItem((138 << 16) | c.item));
    EXPECT_EQ(GetSolidSelectList().Contains(wide, face.entity()), c.stays);
  }
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().Add(block, top.entity(), kSolidListFace, false);
  for (const int32_t choice : {(138 << 16) | 1, (138 << 16) | 4, (128 << 16) | 3, 3}) {
    SCOPED_TRACE(choice);
    EXPECT_FALSE(RunMachiningCheckMenuItem(choice));
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
  }
}

TEST(FaceTrimLoops, AnEmptyPointRunFails) {
  std::string note;
  EXPECT_TRUE(TrimLoopsPass(Form({0, 0, 1, 1}), &note));
  SBiSplineFace f = Form({0, 0, 1, 1});
  f.loops[0].push_back({});
  EXPECT_FALSE(TrimLoopsPass(f, &note));
  EXPECT_EQ(note, Text(16));
}

}  // namespace
