// A hole's type from its segments, its validation with the thread tables, the comparison of two
// holes, the depth queries the drilling cycles use, and the reversal of a through hole.
#include "plugins/api/hole/hole_type_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "plugins/api/hole/thread_table.h"
#include "plugins/tests/api/hole/hole_test_support.h"

namespace {

using namespace holetest;
namespace fs = std::filesystem;

// Takes the depths before the diameters, so that a table row reads from top to bottom; HoleSegment
// itself stores the diameters first. The third member, the thread pitch, stays 0, which validation
// takes as a pitch still to be filled in.
HoleSegment S(int32_t kind, int32_t shape, double z0, double z1, double d0, double d1) {
  return HoleSegment{kind, shape, 0, d0, d1, z0, z1};
}

// Passes the stacks straight to the rule function, so no part or hole record is needed. A
// narrowing cone on top leaves the type to what lies under it, as long as the diameters meet: a
// cone 10 to 6 over a thread of 6 gives 2, while a cone ending at 10 over a cylinder of 6 gives 9.
// Segments must also join in depth: cylinders 10 over 6 give 4, but with the second starting at
// 5.001 instead of 5 they give 9.
TEST(HoleTypeRules, StacksOfSegments) {
  struct Case {
    const char* what;
    std::vector<HoleSegment> segs;
    int32_t type;
  } cases[] = {
      {"none", {}, 1},
      {"plain", {S(1, 1, 0, 10, 6, 6)}, 1},
      {"threaded", {S(2, 1, 0, 10, 6, 6)}, 2},
      {"tapered", {S(1, 1, 0, 10, 6, 4)}, 9},
      {"shape 3", {S(1, 3, 0, 10, 6, 6)}, 3},
      {"shape 2", {S(1, 2, 0, 10, 6, 6)}, 7},
      {"cylinders 10 over 6", {S(1, 1, 0, 5, 10, 10), S(1, 1, 5, 20, 6, 6)}, 4},
      {"a gap of 0.001", {S(1, 1, 0, 5, 10, 10), S(1, 1, 5.001, 20, 6, 6)}, 9},
      {"cone over cylinder", {S(1, 1, 0, 2, 10, 6), S(1, 1, 2, 20, 6, 6)}, 1},
      {"cone over thread", {S(1, 1, 0, 2, 10, 6), S(2, 1, 2, 20, 6, 6)}, 2},
      {"thread over cylinder", {S(2, 1, 0, 8, 6, 6), S(1, 1, 8, 20, 5, 5)}, 2},
      {"cone over shape 3", {S(1, 1, 0, 2, 10, 6), S(1, 3, 2, 20, 6, 6)}, 3},
      {"cone over shape 2", {S(1, 1, 0, 2, 10, 6), S(1, 2, 2, 20, 6, 6)}, 7},
      {"counterbore wider below", {S(1, 1, 0, 5, 6, 6), S(1, 2, 5, 20, 10, 10)}, 8},
      {"wider below otherwise", {S(1, 1, 0, 5, 6, 6), S(1, 1, 5, 20, 10, 10)}, 9},
      {"shape 3 over 1", {S(1, 3, 0, 5, 10, 10), S(1, 1, 5, 20, 6, 6)}, 3},
      {"shape 2 over 1", {S(1, 2, 0, 5, 10, 10), S(1, 1, 5, 20, 6, 6)}, 4},
      {"a cone widening downwards", {S(1, 1, 0, 2, 6, 10), S(1, 1, 2, 20, 10, 10)}, 9},
      {"two cones", {S(1, 1, 0, 2, 10, 8), S(1, 1, 2, 4, 8, 6)}, 9},
      {"ends at the same depth", {S(1, 1, 0, 5, 10, 10), S(1, 1, 5, 5.00001, 6, 6)}, 9},
      {"cone, thread, cylinder", {S(1, 1, 0, 2, 10, 6), S(2, 1, 2, 10, 6, 6), S(1, 1, 10, 20, 5, 5)}, 2},
      {"cylinder, cone, cylinder", {S(1, 1, 0, 5, 12, 12), S(1, 1, 5, 7, 10, 6), S(1, 1, 7, 20, 6, 6)}, 4},
      {"shape 2, cone, cylinder", {S(1, 2, 0, 5, 12, 12), S(1, 1, 5, 7, 10, 6), S(1, 1, 7, 20, 6, 6)}, 4},
      {"cone, shape 3, cylinder", {S(1, 1, 0, 2, 14, 10), S(1, 3, 2, 5, 10, 10), S(1, 1, 5, 20, 6, 6)}, 3},
      {"cone, shape 2, cylinder", {S(1, 1, 0, 2, 14, 10), S(1, 2, 2, 5, 10, 10), S(1, 1, 5, 20, 6, 6)}, 6},
      {"a cone then narrower by a step", {S(1, 1, 0, 2, 14, 10), S(1, 1, 2, 20, 6, 6)}, 9},
      {"four", {S(1, 1, 0, 1, 9, 9), S(1, 1, 1, 2, 8, 8), S(1, 1, 2, 3, 7, 7), S(1, 1, 3, 4, 6, 6)}, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(HoleTypeOfSegments(c.segs), c.type) << c.what;
}

// Points XDG_CONFIG_HOME at an empty temporary directory for the length of a test, so that the
// thread tables read are the ones the test writes and not those of the user running it.
class HoleTypeApi : public HoleApiTest {
 protected:
  void SetUp() override {
    HoleApiTest::SetUp();
    if (HasFatalFailure()) return;
    // mkdtemp replaces the six X's in place, so it needs a writable buffer of its own; home_ takes
    // the name only after the call has succeeded.
    std::string tmpl = (fs::temp_directory_path() / "kv-threads-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    home_ = tmpl;
    // The former value is copied before setenv, which may invalidate the pointer getenv returned.
    // The flag keeps an unset variable apart from one set to an empty string, since TearDown has
    // to restore the two differently.
    const char* was = std::getenv("XDG_CONFIG_HOME");
    formerConfig_ = was ? was : "";
    hadConfig_ = was != nullptr;
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    fs::create_directories(home_ + "/korvanex");
    // Comes after the variable has been switched, so that the next lookup starts from the new
    // directory; TearDown resets again so that the test's rows do not reach a later test.
    ResetThreadTable();
  }
  void TearDown() override {
    ResetThreadTable();
    if (hadConfig_) setenv("XDG_CONFIG_HOME", formerConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    // With an error code remove_all reports a failure instead of throwing, so the base class's
    // TearDown still runs.
    std::error_code ec;
    fs::remove_all(home_, ec);
    HoleApiTest::TearDown();
  }
  // Binary mode keeps the line ends exactly as given. The stream is a temporary that closes at the
  // end of the statement, so the file is complete on disk when the call returns.
  void WriteTable(const char* name, const std::string& text) {
    std::ofstream(home_ + "/korvanex/" + name, std::ios::binary) << text;
  }
  std::string home_, formerConfig_;
  bool hadConfig_ = false;
};

// Each case breaks one value of a hole that otherwise validates, and expects the code for that
// value. Segment errors carry the segment's number in the hundreds, with 0 added for the kind and
// 1 for the shape: a bad shape in segment 2 gives 201, a bad kind in segment 3 gives 300. The
// missing entity uses the fixture's key form, number times 20 plus 2, for a circle 999.
TEST_F(HoleTypeApi, ValidationCodesLeaveTheHoleAsItWas) {
  const int32_t h = PlainHole({{0, 10, 6, 6}});
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*spoil)(HoleFeatureRec&);
    int32_t code;
  } cases[] = {
      {"origin 0", [](HoleFeatureRec& r) { r.importKind = 0; }, 2},
      {"origin 7", [](HoleFeatureRec& r) { r.importKind = 7; }, 2},
      {"source 0", [](HoleFeatureRec& r) { r.ownerKind = 0; }, 4},
      {"end type 0", [](HoleFeatureRec& r) { r.bottomType = 0; }, 18},
      {"end type 6", [](HoleFeatureRec& r) { r.bottomType = 6; }, 18},
      {"no segments", [](HoleFeatureRec& r) { r.segments.clear(); }, 19},
      {"kind of segment 1", [](HoleFeatureRec& r) { r.segments[0].segKind = 3; }, 100},
      {"shape of segment 2",
       [](HoleFeatureRec& r) { r.segments.push_back(S(1, 4, 10, 12, 5, 5)); }, 201},
      {"kind of segment 3",
       [](HoleFeatureRec& r) {
         r.segments.push_back(S(1, 1, 10, 12, 5, 5));
         r.segments.push_back(S(0, 1, 12, 14, 4, 4));
       },
       300},
      {"no such entity", [](HoleFeatureRec& r) { r.geoKey = 999 * 20 + 2; }, 8},
      {"a solid that is none", [](HoleFeatureRec& r) { r.ownerKind = 2; r.solid = 0; }, 5},
      {"type 1 with 3 segments",
       [](HoleFeatureRec& r) {
         // The type has to be set here: the segment limit belongs to the stored type, and a hole
         // left at type 0 gets its type from its segments instead.
         r.holeType = 1;
         r.segments.push_back(S(1, 1, 10, 12, 5, 5));
         r.segments.push_back(S(1, 1, 12, 14, 4, 4));
       },
       3},
      {"type 4 with 4 segments",
       [](HoleFeatureRec& r) {
         r.holeType = 4;
         // Adds three segments below the plain one, 10 to 11, 11 to 12 and 12 to 13 with diameters
         // 5, 4 and 3, which makes the four that type 4 does not accept.
         for (int i = 0; i < 3; ++i) r.segments.push_back(S(1, 1, 10 + i, 11 + i, 5 - i, 5 - i));
       },
       3},
  };
  const HoleFeatureRec good = *GetHoleRec(h);
  for (const Case& c : cases) {
    HoleFeatureRec& r = *GetHoleRec(h);
    // Restores the whole record, segments included, so that one case's damage cannot decide the
    // code of the next.
    r = good;
    c.spoil(r);
    // Copied after the damage, because some cases change the type or the segments themselves; the
    // comparison is about what validation does, not about the spoiling.
    const HoleFeatureRec before = r;
    EXPECT_EQ(qv_ValidateHoleFeature(h), c.code) << c.what;
    EXPECT_EQ(r.status, before.status) << c.what;
    EXPECT_EQ(r.holeType, before.holeType) << c.what;
    EXPECT_EQ(r.segments.size(), before.segments.size()) << c.what;
  }
  // Hole numbers start at 1, so 0 and the count plus 1 are the nearest numbers outside the range
  // on either side.
  EXPECT_EQ(qv_ValidateHoleFeature(0), -1);
  EXPECT_EQ(qv_ValidateHoleFeature(HoleCount() + 1), -1);
  EXPECT_EQ(qv_CalculateHoleType(-1), -1);
}

TEST_F(HoleTypeApi, ValidationCompletesTheHole) {
  const int32_t h = PlainHole({{0, 10, 6, 6}});
  HoleFeatureRec& r = *GetHoleRec(h);
  r.status = 1;
  // Clears what PlainHole had worked out, so the values checked below can come only from
  // validation, which finds them through the circle: its system, and work piece 2 to which that
  // system belongs.
  r.csNumber = -1;
  r.workPiece = -1;
  ASSERT_EQ(qv_ValidateHoleFeature(h), 0);
  EXPECT_EQ(r.holeType, 1);
  EXPECT_EQ(r.csNumber, wpCS_);
  EXPECT_EQ(r.workPiece, 2);
  EXPECT_EQ(r.status, 1);
  // Four segments: type 9 from the rules, and that type has no limit.
  for (int i = 0; i < 3; ++i) r.segments.push_back(S(1, 1, 10 + i, 11 + i, 5 - i, 5 - i));
  // Sets the type back to undetermined. The 1 stored by the first validation would otherwise be
  // held against its segment limit, and four segments are too many for it.
  r.holeType = 0;
  EXPECT_EQ(qv_CalculateHoleType(h), 9);
  EXPECT_EQ(r.holeType, 0);  // the calculation stores nothing
  ASSERT_EQ(qv_ValidateHoleFeature(h), 0);
  EXPECT_EQ(r.holeType, 9);
  // A hidden workgroup: status 2 (the current one is always shown).
  int32_t hidden = 0;
  ASSERT_EQ(qv_NewWG(&hidden), 0);
  ASSERT_EQ(qv_SetWGVisible(hidden, 0), 0);
  r.workgroup = hidden;
  ASSERT_EQ(qv_ValidateHoleFeature(h), 0);
  EXPECT_EQ(r.status, 2);
}

// The tables hold a title line, a row count and then tab-separated rows of a label and five
// numbers, the first being the diameter that serves as key and the second the pitch. The inch
// table's keys are in millimetres too, 6.35 for a quarter inch, but its second number counts
// threads per inch.
TEST_F(HoleTypeApi, MissingPitchesComeFromTheThreadTables) {
  WriteTable("m_ttbl.qtd",
             "1\n4\nM6x1\t6\t1\t5\t0.5\t3\t\nM8 x 1.25\t8\t1.25\t6.8\t0.6\t4\t\nM10x1.5\t10\t1.5\t8.5\t0.75\t5\t\n"
             "M12x1.75\t12\t1.75\t10.2\t0.9\t6\t\n");
  WriteTable("e_ttbl.qtd", "1\n2\n1/4-20\t6.35\t20\t5.1\t0.3\t3\t\n3/8-16\t9.525\t16\t7.9\t0.4\t4\t\n");
  struct Case {
    bool inch;
    double diameter;
    double pitch;
  } cases[] = {
      {false, 10, 1.5},   // the row keyed 10
      {false, 9, 1.25},   // between two keys: the lower's
      {false, 4, 1},      // below the first key: the first row's
      {false, 20, 1.75},  // above the last: the last row's
      {false, 10.00005, 1.5},
      {true, 6.35, 25.4 / 20},  // 20 threads per inch: 1.27
      {true, 9.525, 25.4 / 16},
      {false, 6, 1},  // back to the metric table
  };
  // Every case gets a new hole with pitch 0, since a pitch filled in by an earlier validation
  // would be kept and no lookup would show.
  for (const Case& c : cases) {
    const int32_t h = PlainHole({{0, 10, c.diameter, c.diameter}});
    HoleFeatureRec& r = *GetHoleRec(h);
    r.isInch = c.inch ? 1 : 0;
    r.segments[0].segKind = 2;
    ASSERT_EQ(qv_ValidateHoleFeature(h), 0) << c.diameter;
    // Despite its name the member holds a pitch in millimetres after validation, for inch holes as
    // well: 20 threads per inch become 25.4 / 20 = 1.27.
    EXPECT_NEAR(r.segments[0].threadsPerInch, c.pitch, 1e-6) << c.inch << " " << c.diameter;
    EXPECT_EQ(r.holeType, 2);
  }
  // A pitch the hole has is kept.
  const int32_t h = PlainHole({{0, 10, 10, 10}});
  // The metric table would give 1.5 for diameter 10, so a 1.25 that survives shows that no lookup
  // replaced it.
  GetHoleRec(h)->segments[0] = HoleSegment{2, 1, 1.25, 10, 10, 0, 10};
  ASSERT_EQ(qv_ValidateHoleFeature(h), 0);
  EXPECT_EQ(GetHoleRec(h)->segments[0].threadsPerInch, 1.25);
  // Without a file the pitch is 0 and the hole still validates.
  std::filesystem::remove(home_ + "/korvanex/e_ttbl.qtd");
  // The lookups before this ended on the metric table, so an inch hole needs the inch table again,
  // now that its file is gone. Rows still held from the earlier inch cases would give 1.27 here
  // instead of 0.
  const int32_t g = PlainHole({{0, 10, 6.35, 6.35}});
  GetHoleRec(g)->isInch = 1;
  GetHoleRec(g)->segments[0].segKind = 2;
  ASSERT_EQ(qv_ValidateHoleFeature(g), 0);
  EXPECT_EQ(GetHoleRec(g)->segments[0].threadsPerInch, 0);
}

// The announced count is only an upper limit, and reading ends at the first row that is not
// complete: after the token "fine" the good row C is not taken either. The text with the
// end-of-file byte is joined from two literals because B is a hexadecimal digit and would
// otherwise become part of the \x escape.
TEST(ThreadTableFile, ReadsOnlyWhatTheFileHolds) {
  struct Case {
    const char* what;
    std::string text;
    size_t rows;
    float lastKey;
  } cases[] = {
      {"as announced", "x\n2\nA\t1\t0.25\t0\t0\t0\nB b\t2\t0.4\t0\t0\t0\n", 2, 2},
      {"more announced than held", "x\n50\nA\t1\t0.25\t0\t0\t0\nB\t2\t0.4\t0\t0\t0\n", 2, 2},
      {"a huge count", "x\n4000000000\nA\t1\t0.25\t0\t0\t0\n", 1, 1},
      {"a cut-off row", "x\n3\nA\t1\t0.25\t0\t0\t0\nB\t2\t0.4\t0", 1, 1},
      {"a token that is no number", "x\n3\nA\t1\t0.25\t0\t0\t0\nB\t2\tfine\t0\t0\t0\nC\t3\t1\t0\t0\t0\n", 1, 1},
      {"an end-of-file byte", std::string("x\n2\nA\t1\t0.25\t0\t0\t0\n\x1a") + "B\t2\t0.4\t0\t0\t0\n", 1, 1},
      {"CR LF lines", "x\r\n2\r\nA\t1\t0.25\t0\t0\t0\r\nB\t2\t0.4\t0\t0\t0\r\n", 2, 2},
      {"no count", "x\n", 0, 0},
      {"a negative count", "x\n-3\nA\t1\t0.25\t0\t0\t0\n", 0, 0},
      {"empty", "", 0, 0},
  };
  for (const Case& c : cases) {
    const ThreadTable t = ParseThreadTable(c.text, false);
    ASSERT_EQ(t.rows.size(), c.rows) << c.what;
    // The guard is needed because back() on an empty vector is undefined, and three of the cases
    // yield no rows.
    if (c.rows) EXPECT_EQ(t.rows.back().values[0], c.lastKey) << c.what;
  }
  // Only tabs separate the fields, so a label may contain a space. Index 4 is the fifth number
  // after the label.
  const ThreadTable t = ParseThreadTable("x\n2\nA label\t1\t0.25\t3\t4\t5\nB\t2\t0.4\t0\t0\t0\n", false);
  EXPECT_EQ(t.rows[0].label, "A label");
  EXPECT_EQ(t.rows[0].values[4], 5.0f);
  EXPECT_EQ(LookupThreadPitch(ThreadTable{}, 5), 0);
}

// A hole made through the interface takes the part's unit, and with it the thread table its
// missing pitch comes from, the unit its depth reference names and the unit of an import record.
TEST_F(HoleTypeApi, AHoleMadeInAPartOfEachUnitIsMeasuredInThatUnit) {
  WriteTable("m_ttbl.qtd", "1\n2\nM6x1\t6\t1\t5\t0.5\t3\t\nM10x1.5\t10\t1.5\t8.5\t0.75\t5\t\n");
  WriteTable("e_ttbl.qtd", "1\n2\n1/4-20\t6.35\t20\t5.1\t0.3\t3\t\n3/8-16\t9.525\t16\t7.9\t0.4\t4\t\n");
  // The unit belongs to the part and not to this test's holes, so it is remembered here and put
  // back after the loop.
  const bool wasInch = PartUnitsInches();
  struct Case {
    bool inch;
    double diameter, pitch;
  } cases[] = {{true, 6.35, 25.4 / 20}, {false, 10, 1.5}, {true, 9.525, 25.4 / 16}, {false, 6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inch);
    SetPartUnits(c.inch);
    int32_t h = 0;
    ASSERT_EQ(qv_CreateHoleFeature(&h, nullptr), 0);
    // The unit is left alone while the other members are filled in, so it can only be the one the
    // creation took from the part.
    HoleFeatureRec& r = *GetHoleRec(h);
    r.importKind = 1;
    r.ownerKind = 1;
    r.geoKey = circleKey_;
    r.workgroup = wg_;
    r.bottomType = 2;
    r.segments = {HoleSegment{2, 1, 0, c.diameter, c.diameter, 0, 10}};
    EXPECT_EQ(qv_HoleFeatureIsInch(h), c.inch ? 1 : 0);
    ASSERT_EQ(qv_ValidateHoleFeature(h), 0);
    EXPECT_NEAR(r.segments[0].threadsPerInch, c.pitch, 1e-6);
    HoleDepthRef ref{};
    ASSERT_EQ(qv_SetHFDepthFirstHole(h, 1, 0, 0, 0, 0, 0, &ref), 0);
    EXPECT_EQ(ref.inch, c.inch ? 1 : 0);
    // An import record is prepared within a running import; finishing it in the same turn lets the
    // next unit start one afresh.
    ASSERT_EQ(qv_StartHoleImport(1), 0);
    HoleFeatureInfoX x{};
    int32_t zero = -1;
    ASSERT_EQ(qv_InitImportedHole(&x, &zero), 0);
    EXPECT_EQ(x.inch, c.inch ? 1 : 0);
    ASSERT_EQ(qv_FinishHoleImport(), 0);
  }
  SetPartUnits(wasInch);
}

// The third argument chooses how much is compared: 1 the number, kinds and pitches of the
// segments, 2 the diameters as well, 3 the depths except the last end, 4 the position of the
// bottoms. A failure is minus the mode's digit followed by the reason's, so -23 is mode 2, reason
// 3; a mismatch in segment count gives -11 even when mode 2 was asked.
TEST_F(HoleTypeApi, ComparingTwoHoles) {
  const int32_t a = PlainHole({{0, 5, 10, 10}, {5, 20, 6, 6}});
  const int32_t b = PlainHole({{0, 5, 10, 10}, {5, 25, 6, 6}});  // only the last length differs
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 3, 1e-4), 1);
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 1, 1e-4), 1);
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 2, 1e-4), 1);
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 7, 1e-4), 0);
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 4, 1e-4), -43);  // the bottoms lie apart, less than 5
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 4, 6), 1);
  EXPECT_EQ(qv_GroupSameBoreInfo(-1, b, 4, 6), -41);
  EXPECT_EQ(qv_GroupSameBoreInfo(a, 99, 4, 6), -42);
  EXPECT_EQ(qv_GroupSameBoreInfo(a, 99, 1, 6), -1);
  // The changes to b pile up on purpose. Each new one is met by an earlier check than the last, so
  // the code moves on although the older differences remain: with both an end diameter and a start
  // diameter wrong, -22 is reported and no longer -23.
  HoleFeatureRec& rb = *GetHoleRec(b);
  rb.segments[0].startDepth = 0.5;
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 3, 1e-4), -32);
  rb.segments[1].endDiameter = 6.1;
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 2, 1e-4), -23);
  rb.segments[0].startDiameter = 9;
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 2, 1e-4), -22);
  rb.segments[1].segKind = 2;
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 1, 1e-4), -12);
  // Makes the second segment a thread in both holes, so that the kinds agree again and only the
  // pitches, 1.0 against 1.25, are left to differ.
  GetHoleRec(a)->segments[1] = HoleSegment{2, 1, 1.0, 6, 6, 5, 20};
  rb.segments[1].threadsPerInch = 1.25;
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 1, 1e-4), -13);
  rb.segments.pop_back();
  EXPECT_EQ(qv_GroupSameBoreInfo(a, b, 2, 1e-4), -11);
}

// A hole of a cone over a cylinder, top at (1, 2, 3) of the tilted CS, axis along its Z, end
// type 1 with a point angle of 118 and a bottom allowance of 0.5.
class HoleDepths : public HoleTypeApi {
 protected:
  void SetUp() override {
    HoleTypeApi::SetUp();
    if (HasFatalFailure()) return;
    hole_ = PlainHole({{0, 2, 10, 6}, {2, 20, 6, 6}});
    HoleFeatureRec& r = *GetHoleRec(hole_);
    r.topPoint[0] = 1, r.topPoint[1] = 2, r.topPoint[2] = 3;
    r.bottomType = 1;
    r.tipAngle = 118;
    r.extraValue = 0.5;
    r.startOffset = 1.5;
    // PlainHole worked out the bottom for a through hole at the system's origin; after the new
    // top, end type and point angle it has to be worked out again.
    RecalcHoleBottom(r);
    // The levels are asked in the work piece's XY system, where the hole stands tilted.
    xy_ = WPStdCS(2, kStdXY);
    // Leads from the tilted system through the world frame into the XY system. The last row's
    // product with the top point gives its level there, and element [2][2] is the share of a step
    // along the hole's axis that counts as height.
    const M4 toXY = cstest::Mul(cstest::Inverse(WorldOf(xy_)), WorldOf(wpCS_));
    topZ_ = cstest::Apply(toXY, {1, 2, 3})[2];
    axisZ_ = toXY[2][2];
  }
  int32_t hole_ = 0;
  int16_t xy_ = 0;
  double topZ_ = 0, axisZ_ = 0;
};

TEST_F(HoleDepths, ModesZeroToThreeAgainstHandComputedDepths) {
  // Were the hole nearly upright, a depth along the axis and a difference in level would be almost
  // equal, and a forgotten factor would pass unnoticed.
  ASSERT_GT(std::fabs(1 - axisZ_), 0.05);  // the axis factor shows
  // The height of the point: radius 3 of the last diameter 6 over the tangent of half of 118
  // degrees, about 1.803. Mode 3 therefore expects 20 + 1.803 - 0.5, about 21.303.
  const double tip = 3 / std::tan(59 * M_PI / 180);
  struct Case {
    int32_t mode;
    double depth, d0, d1;
  } cases[] = {
      {0, 0, 10, 6},
      {1, 2, 10, 6},              // the end of the first cone
      {2, 20, 6, 6},              // the end of the first cylinder
      {3, 20 + tip - 0.5, 6, 6},  // the full depth with the tip, less the allowance
  };
  for (const Case& c : cases) {
    for (uint8_t relative : {0, 1}) {
      double z = -1, d0 = -1, d1 = -1;
      ASSERT_EQ(qv_GetHFEndDepth(77, relative, nullptr, hole_, c.mode, xy_, &z, &d0, &d1), 0) << c.mode;
      // With the flag at 0 the answer is a depth along the axis, counted from the top; with 1 it
      // is a Z level in the system asked for, the top's level less the depth times the axis
      // factor.
      const double want = relative ? topZ_ - axisZ_ * c.depth : c.depth;
      EXPECT_NEAR(z, want, 1e-9) << c.mode << " relative " << int(relative);
      EXPECT_EQ(d0, c.d0) << c.mode;
      EXPECT_EQ(d1, c.d1) << c.mode;
    }
  }
  double z = 0, d0 = 0, d1 = 0;
  EXPECT_EQ(qv_GetHFEndDepth(0, 0, nullptr, hole_, 6, xy_, &z, &d0, &d1), -1);
  EXPECT_EQ(qv_GetHFEndDepth(0, 0, nullptr, HoleCount() + 1, 0, xy_, &z, &d0, &d1), -1);
  // All cones: mode 2 gives segment 1's end. All cylinders: mode 1 gives the top.
  const int32_t cones = PlainHole({{0, 2, 10, 8}, {2, 4, 8, 6}});
  ASSERT_EQ(qv_GetHFEndDepth(0, 0, nullptr, cones, 2, xy_, &z, &d0, &d1), 0);
  EXPECT_EQ(z, 2);
  const int32_t cylinders = PlainHole({{0, 5, 10, 10}, {5, 20, 6, 6}});
  ASSERT_EQ(qv_GetHFEndDepth(0, 0, nullptr, cylinders, 1, xy_, &z, &d0, &d1), 0);
  EXPECT_EQ(z, 0);
  EXPECT_EQ(d0, 10);
  // Without segments there is no depth to give, so even the full-depth mode fails.
  const int32_t empty = PlainHole({});
  EXPECT_EQ(qv_GetHFEndDepth(0, 0, nullptr, empty, 3, xy_, &z, &d0, &d1), -1);
}

TEST_F(HoleDepths, ModesFourAndFiveFollowTheReferenceSegment) {
  HoleDepthRef ref{};
  // Segment 2 runs from 2 to 20 with diameter 6, hence the length 18. Mode 4 later answers with
  // the start of the segment found and mode 5 with its end.
  ASSERT_EQ(qv_SetHFDepthFirstHole(hole_, 2, 1, 0, 1, 0, 1, &ref), 0);
  EXPECT_EQ(ref.hole, hole_);
  EXPECT_EQ(ref.segment, 2);
  EXPECT_EQ(ref.startDiameter, 6);
  EXPECT_EQ(ref.length, 18);
  EXPECT_EQ(ref.shape, 1);
  EXPECT_EQ(ref.inch, 0);
  EXPECT_EQ(ref.compareDiameter, 1);
  // The reference hole itself: its own segment 2; relative without the axis factor.
  double z = 0, d0 = 0, d1 = 0;
  ASSERT_EQ(qv_GetHFEndDepth(0, 0, &ref, hole_, 4, xy_, &z, &d0, &d1), 0);
  EXPECT_EQ(z, 2);
  ASSERT_EQ(qv_GetHFEndDepth(0, 1, &ref, hole_, 5, xy_, &z, &d0, &d1), 0);
  EXPECT_NEAR(z, topZ_ - 20, 1e-9);
  // Another hole: its first segment of that start diameter, shape and thread.
  const int32_t other = PlainHole({{0, 3, 12, 12}, {3, 7, 6, 6}, {7, 9, 4, 4}});
  // The match is the second segment, 3 to 7 with start diameter 6; the 12 above it and the 4 below
  // do not fit. That gives 3 for mode 4 and 7 for mode 5.
  ASSERT_EQ(qv_GetHFEndDepth(0, 0, &ref, other, 4, xy_, &z, &d0, &d1), 0);
  EXPECT_EQ(z, 3);
  ASSERT_EQ(qv_GetHFStartDepth(0, &ref, other, 3, xy_, &z), 0);  // start type 3: mode 5
  EXPECT_EQ(z, 7);
  ASSERT_EQ(qv_GetHFStartDepth(0, &ref, other, 1, xy_, &z), 0);  // mode 0: the top
  EXPECT_EQ(z, 0);
  const int32_t none = PlainHole({{0, 3, 12, 12}, {3, 7, 5, 5}});
  // Diameters 12 and 5 offer no match for 6. This has a code of its own, apart from the -1 for a
  // bad hole number or mode.
  EXPECT_EQ(qv_GetHFEndDepth(0, 0, &ref, none, 4, xy_, &z, &d0, &d1), -999);
  // Without the match switch every hole uses the reference's segment number.
  ref.matchOthers = 0;
  ASSERT_EQ(qv_GetHFEndDepth(0, 0, &ref, none, 5, xy_, &z, &d0, &d1), 0);
  EXPECT_EQ(z, 7);
  // A segment that cannot be read: segment 1, shape -1.
  HoleDepthRef bad{};
  // The hole has two segments, so 9 does not exist; the call still succeeds, and the shape of -1
  // is what tells a caller that nothing was read.
  ASSERT_EQ(qv_SetHFDepthFirstHole(hole_, 9, 1, 1, 1, 1, 1, &bad), 0);
  EXPECT_EQ(bad.segment, 1);
  EXPECT_EQ(bad.shape, -1);
  EXPECT_EQ(bad.length, 0);
}

TEST_F(HoleDepths, StartLevels) {
  double top = 0, start = 0;
  ASSERT_EQ(qv_GetHFRStartLevels(hole_, xy_, &top, &start), 0);
  EXPECT_NEAR(top, topZ_, 1e-9);
  // The start lies 1.5 before the top, measured back along the axis, so its level rises by 1.5
  // times the axis factor and not by the full 1.5.
  EXPECT_NEAR(start, topZ_ + axisZ_ * 1.5, 1e-9);
  ASSERT_EQ(qv_GetHFRStartLevels(hole_, xy_, nullptr, nullptr), 0);
  EXPECT_EQ(qv_GetHFRStartLevels(0, xy_, &top, &start), -1);
}

// Reversing measures every depth from the other end and turns the order round: with a total of 20,
// the segment from 5 to 20 becomes 0 to 15 and comes first, and the one from 0 to 5 becomes 15 to
// 20.
TEST_F(HoleTypeApi, ReversingAThroughHole) {
  const int32_t h = PlainHole({{0, 5, 10, 10}, {5, 20, 6, 6}});
  HoleFeatureRec& r = *GetHoleRec(h);
  r.holeType = 4;
  // The ends are copied first because the reversal changes the record in place and r already
  // refers to the result.
  const double top[3] = {r.topPoint[0], r.topPoint[1], r.topPoint[2]};
  const double bottom[3] = {r.bottomPoint[0], r.bottomPoint[1], r.bottomPoint[2]};
  ASSERT_EQ(qv_ReverseHoleFeature(h), 0);
  ASSERT_EQ(r.segments.size(), 2u);
  EXPECT_EQ(r.segments[0].startDepth, 0);
  EXPECT_EQ(r.segments[0].endDepth, 15);
  EXPECT_EQ(r.segments[0].startDiameter, 6);
  EXPECT_EQ(r.segments[1].startDepth, 15);
  EXPECT_EQ(r.segments[1].endDepth, 20);
  EXPECT_EQ(r.segments[1].startDiameter, 10);
  EXPECT_EQ(r.axis[2], -1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.topPoint[i], bottom[i]);
    EXPECT_EQ(r.bottomPoint[i], top[i]);
  }
  EXPECT_EQ(r.holeType, 9);  // wider below: no recognised form

  // A gap and a cone: the gap is kept, the cone turned.
  const int32_t g = PlainHole({{0, 2, 10, 6}, {3, 20, 6, 6}});
  ASSERT_EQ(qv_ReverseHoleFeature(g), 0);
  const HoleFeatureRec& rg = *GetHoleRec(g);
  // The total is 20 again: 3 to 20 turns into 0 to 17 and 0 to 2 into 18 to 20, which leaves the
  // gap of 1 between 17 and 18.
  EXPECT_EQ(rg.segments[0].endDepth, 17);
  EXPECT_EQ(rg.segments[1].startDepth, 18);
  EXPECT_EQ(rg.segments[1].endDepth, 20);
  EXPECT_EQ(rg.segments[1].startDiameter, 6);
  EXPECT_EQ(rg.segments[1].endDiameter, 10);

  const int32_t blind = PlainHole({{0, 5, 10, 10}});
  // End type 1 is not a through hole, so there is no open far end that could become the top, and
  // the call refuses.
  GetHoleRec(blind)->bottomType = 1;
  EXPECT_EQ(qv_ReverseHoleFeature(blind), -1);
  MarkHoleDeleted(h);
  EXPECT_EQ(qv_ReverseHoleFeature(h), -1);
}

}  // namespace
