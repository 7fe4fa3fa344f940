// The multi-axis feature setters read back through the feature-object queries: five-axis lines
// and their unknown-axes masks, tool-axis arcs, spirals and curves, axis moves, axis states,
// axis synchronisation and node positions. The expected values are worked out here from the
// arguments and the record layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/tests/element_fixtures.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"

namespace {

class PathBuildAxes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(qv_CreateEmptyFeat(&f_), 0); }
  void TearDown() override { qv_DeleteFeat(f_); }
  int32_t ApiType() const {
    int32_t t = -77;
    qv_GetFeatType(f_, &t);
    return t;
  }
  // A five-axis line with A, B, C 10, 20, 30 at the start and 40, 50, 60 at the end.
  void MakeAbc(int32_t kind = 1) {
    const double s[3] = {1, 2, 3}, e[3] = {4, 5, 6}, sa[3] = {10, 20, 30}, ea[3] = {40, 50, 60};
    ASSERT_EQ(qv_SetFeatLineABC(f_, s, sa, e, ea, 7, 2, 1, kind), 0);
  }
  int32_t StartMask() const {
    int32_t m = -1;
    EXPECT_EQ(qv_GetFeatABCStartUnknownAxes(f_, &m), 0);
    return m;
  }
  int32_t EndMask() const {
    int32_t m = -1;
    EXPECT_EQ(qv_GetFeatABCEndUnknownAxes(f_, &m), 0);
    return m;
  }
  // Attribute field 0 written (where the kind has fields), a reference set and the object's
  // plug-in context changed, so that a setter that replaces the object can be told from one that
  // works in place. Read from the object itself: the feature queries answer attributes and
  // references only for the positional kinds.
  struct Marks {
    int32_t attr, attrKind;
    GeoRef ref;
    uint8_t side;
  };
  static Marks MarksOf(const CFeature& f) {
    return {f.u.std_feat.attr, f.u.std_feat.attr_kind, f.u.std_feat.ref, f.u.std_feat.generated};
  }
  static bool Same(const Marks& a, const Marks& b) {
    return a.attr == b.attr && a.attrKind == b.attrKind && a.ref.slot == b.ref.slot && a.ref.type == b.ref.type &&
           a.side == b.side;
  }
  void Mark() {
    qv_SetFeatAtt(f_, 0, 5);
    ASSERT_EQ(qv_SetFeatRef(f_, 12 * 20 + 1, 3), 0);
    f_->context = 9;
    f_->wrap = 1;
    marks_ = MarksOf(f_->feat);
  }
  bool StillMarked() const { return Same(MarksOf(f_->feat), marks_) && f_->context == 9 && f_->wrap == 1; }
  bool Fresh() const {
    CFeature fresh;
    fresh.init_attributes();
    return Same(MarksOf(f_->feat), MarksOf(fresh)) && f_->context == 0 && f_->wrap == 0;
  }
  Marks marks_{};
  API_Feature* f_ = nullptr;
};

TEST_F(PathBuildAxes, FiveAxisLinesHoldTheirAnglesAndContext) {
  MakeAbc(1);
  EXPECT_EQ(ApiType(), 10);  // LINE XYZABC
  double s[3], e[3], sa[3], ea[3];
  ASSERT_EQ(qv_GetFeatEnds(f_, s, e), 0);
  EXPECT_EQ(s[2], 3);
  EXPECT_EQ(e[0], 4);
  ASSERT_EQ(qv_GetFeatABCEnds(f_, sa, ea), 0);
  EXPECT_EQ(sa[0], 10);
  EXPECT_EQ(sa[2], 30);
  EXPECT_EQ(ea[1], 50);
  int32_t tool = 0, wp = 0, flag = 0;
  ASSERT_EQ(qv_GetFeatABCContext(f_, &tool, &wp, &flag), 0);
  EXPECT_EQ(tool, 7);
  EXPECT_EQ(wp, 2);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(StartMask(), 0);
  EXPECT_EQ(EndMask(), 0);

  // The tool number keeps 16 bits, the flag is 0 or 1, any kind but 1 is a rapid.
  const double p[3] = {0, 0, 0};
  ASSERT_EQ(qv_SetFeatLineABC(f_, p, p, p, p, 0x10005, 1, 9, 0), 0);
  EXPECT_EQ(ApiType(), 11);  // RAPID XYZABC
  ASSERT_EQ(qv_GetFeatABCContext(f_, &tool, &wp, &flag), 0);
  EXPECT_EQ(tool, 5);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(qv_SetFeatLineABC(f_, p, p, p, p, 3, 1, 0, 7), 0);
  EXPECT_EQ(ApiType(), 11);
  ASSERT_EQ(qv_GetFeatABCContext(f_, &tool, &wp, &flag), 0);
  EXPECT_EQ(flag, 0);

  // Null points or triples: -2 and the object as it was.
  EXPECT_EQ(qv_SetFeatLineABC(f_, p, nullptr, p, p, 1, 1, 0, 1), -2);
  EXPECT_EQ(qv_SetFeatLineABC(f_, p, p, nullptr, p, 1, 1, 0, 1), -2);
  EXPECT_EQ(ApiType(), 11);
  EXPECT_EQ(qv_SetFeatLineABC(nullptr, p, p, p, p, 1, 1, 0, 1), -1);
}

TEST_F(PathBuildAxes, AngleTriplesAreReplacedOneAtATime) {
  MakeAbc();
  const double a[3] = {-1, -2, -3};
  ASSERT_EQ(qv_SetFeatABCEnds(f_, nullptr, a), 0);
  double sa[3], ea[3];
  ASSERT_EQ(qv_GetFeatABCEnds(f_, sa, ea), 0);
  EXPECT_EQ(sa[1], 20);  // kept
  EXPECT_EQ(ea[1], -2);
  ASSERT_EQ(qv_SetFeatABCEnds(f_, a, nullptr), 0);
  ASSERT_EQ(qv_GetFeatABCEnds(f_, sa, ea), 0);
  EXPECT_EQ(sa[2], -3);
  EXPECT_EQ(ea[2], -3);

  // Not a five-axis line: -3, nothing written.
  const double s[3] = {0, 0, 0}, e[3] = {1, 0, 0};
  ASSERT_EQ(qv_SetFeatLine(f_, s, e, 1), 0);
  EXPECT_EQ(qv_SetFeatABCEnds(f_, a, a), -3);
  EXPECT_EQ(qv_SetFeatABCStartUnknownAxes(f_, 1), -3);
  EXPECT_EQ(qv_SetFeatABCEndUnknownAxes(f_, 1), -3);
  EXPECT_EQ(ApiType(), 2);  // still the LINE
  EXPECT_EQ(qv_SetFeatABCEnds(nullptr, a, a), -1);
}

TEST_F(PathBuildAxes, UnknownAxisBits) {
  using Setter = int32_t (*)(API_Feature*, int32_t, int32_t);
  struct Case {
    const char* what;
    Setter set;
    bool start;
    int32_t before, index, unknown, after;
  } cases[] = {
      {"set linear 2 over 64", qv_SetFeatABCLinAxisStartUnknown, true, 64, 2, 1, 68},
      {"clear linear 0 of 68", qv_SetFeatABCLinAxisStartUnknown, true, 68, 0, 0, 4},
      {"clear a clear bit drops the high ones", qv_SetFeatABCLinAxisEndUnknown, false, 0x1C0 | 2, 0, 0, 2},
      {"set linear 1 at the end", qv_SetFeatABCLinAxisEndUnknown, false, 0, 1, 5, 2},
      {"set rotary 0 (A)", qv_SetFeatABCRotAxisStartUnknown, true, 1, 0, 1, 9},
      {"set rotary 2 (C) over 64", qv_SetFeatABCRotAxisEndUnknown, false, 64, 2, 1, 64 | 32},
      {"clear rotary 1 (B) of 0x7F", qv_SetFeatABCRotAxisEndUnknown, false, 0x7F, 1, 0, 0x2F},
  };
  for (const Case& c : cases) {
    // The same type keeps its block: both masks are cleared first.
    MakeAbc();
    ASSERT_EQ(qv_SetFeatABCStartUnknownAxes(f_, 0), 0);
    ASSERT_EQ(qv_SetFeatABCEndUnknownAxes(f_, 0), 0);
    ASSERT_EQ((c.start ? qv_SetFeatABCStartUnknownAxes : qv_SetFeatABCEndUnknownAxes)(f_, c.before), 0);
    ASSERT_EQ(c.set(f_, c.index, c.unknown), 0) << c.what;
    EXPECT_EQ(c.start ? StartMask() : EndMask(), c.after) << c.what;
    EXPECT_EQ(c.start ? EndMask() : StartMask(), 0) << c.what << ": the other mask";
  }

  // An index above 2 is refused before the type; a LINE with a good index is -3.
  MakeAbc();
  ASSERT_EQ(qv_SetFeatABCStartUnknownAxes(f_, 3), 0);
  for (Setter s : {qv_SetFeatABCLinAxisStartUnknown, qv_SetFeatABCLinAxisEndUnknown,
                   qv_SetFeatABCRotAxisStartUnknown, qv_SetFeatABCRotAxisEndUnknown}) {
    EXPECT_EQ(s(f_, 3, 1), -2);
    EXPECT_EQ(s(f_, -1, 1), -2);
  }
  EXPECT_EQ(StartMask(), 3);
  const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
  ASSERT_EQ(qv_SetFeatLine(f_, p, q, 1), 0);
  EXPECT_EQ(qv_SetFeatABCLinAxisStartUnknown(f_, 3, 1), -2);
  EXPECT_EQ(qv_SetFeatABCLinAxisStartUnknown(f_, 1, 1), -3);
  EXPECT_EQ(qv_SetFeatABCRotAxisEndUnknown(f_, 0, 0), -3);
  EXPECT_EQ(qv_SetFeatABCLinAxisStartUnknown(nullptr, 0, 1), -1);
}

TEST_F(PathBuildAxes, ToolAxisArcsAndSpirals) {
  const Geom::Arc3D_POD arc = elemfix::TiltedArc();
  const double sAxis[3] = {0, 0, 1}, eAxis[3] = {0, 0.6, 0.8};
  ASSERT_EQ(qv_SetFeatArcIJK(f_, &arc, sAxis, eAxis), 0);
  EXPECT_EQ(ApiType(), 21);  // ARC XYZIJK
  Geom::Arc3D_POD back;
  ASSERT_EQ(qv_GetFeatArc3D(f_, &back), 0);
  EXPECT_EQ(std::memcmp(&back, &arc, sizeof arc), 0);
  Geom::ArcIJK a;
  ASSERT_TRUE(f_->feat.get_arc_ijk(a));
  EXPECT_NEAR(a.end_ijk().y, 0.6, 1e-12);
  EXPECT_NEAR(a.end_ijk().z, 0.8, 1e-12);
  EXPECT_NEAR(a.start_ijk().z, 1, 1e-12);

  const Geom::Spiral_POD sp = elemfix::RisingSpiral();
  ASSERT_EQ(qv_SetFeatSpiralIJK(f_, &sp, eAxis, sAxis), 0);
  EXPECT_EQ(ApiType(), 24);  // SPIRAL XYZIJK
  Geom::Spiral_POD spBack;
  ASSERT_EQ(qv_GetFeatSpiral(f_, &spBack), 0);
  EXPECT_EQ(std::memcmp(&spBack, &sp, sizeof sp), 0);
  Geom::SpiralIJK s;
  ASSERT_TRUE(f_->feat.get_spiral_ijk(s));
  EXPECT_NEAR(s.start_ijk().y, 0.6, 1e-12);
  EXPECT_NEAR(s.end_ijk().z, 1, 1e-12);

  // Any null argument: -2, the spiral kept.
  EXPECT_EQ(qv_SetFeatArcIJK(f_, nullptr, sAxis, eAxis), -2);
  EXPECT_EQ(qv_SetFeatArcIJK(f_, &arc, sAxis, nullptr), -2);
  EXPECT_EQ(qv_SetFeatSpiralIJK(f_, &sp, nullptr, eAxis), -2);
  EXPECT_EQ(ApiType(), 24);
  EXPECT_EQ(qv_SetFeatArcIJK(nullptr, &arc, sAxis, eAxis), -1);
  EXPECT_EQ(qv_SetFeatSpiralIJK(nullptr, &sp, sAxis, eAxis), -1);
}

TEST_F(PathBuildAxes, ToolAxisCurvesFromTwoObjects) {
  API_Feature *tip = nullptr, *axis = nullptr, *dwell = nullptr;
  ASSERT_EQ(qv_CreateEmptyFeat(&tip), 0);
  ASSERT_EQ(qv_CreateEmptyFeat(&axis), 0);
  ASSERT_EQ(qv_CreateEmptyFeat(&dwell), 0);
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {0, 0, 1}, d[3] = {4, 3, 1};
  ASSERT_EQ(qv_SetFeatLine(tip, a, b, 1), 0);
  ASSERT_EQ(qv_SetFeatLine(axis, c, d, 1), 0);
  ASSERT_EQ(qv_SetFeatDwell(dwell, 0, 1.5), 0);

  ASSERT_EQ(qv_SetFeatCurveIJK(f_, tip, axis), 0);
  EXPECT_EQ(ApiType(), 22);  // SPLINE XYZIJK
  API_Feature *pos = nullptr, *ax = nullptr;
  ASSERT_EQ(qv_GetFeatCurveIJK(f_, &pos, &ax), 0);
  double s[3], e[3];
  ASSERT_EQ(qv_GetFeatEnds(pos, s, e), 0);
  EXPECT_NEAR(e[0], 4, 1e-12);
  EXPECT_NEAR(e[1], 0, 1e-12);
  ASSERT_EQ(qv_GetFeatEnds(ax, s, e), 0);
  EXPECT_NEAR(s[2], 1, 1e-12);
  EXPECT_NEAR(e[1], 3, 1e-12);
  qv_DeleteFeat(pos);
  qv_DeleteFeat(ax);

  // A feature without a curve form is refused by its place; the object keeps its curve.
  EXPECT_EQ(qv_SetFeatCurveIJK(f_, dwell, axis), -3);
  EXPECT_EQ(qv_SetFeatCurveIJK(f_, tip, dwell), -4);
  EXPECT_EQ(qv_SetFeatCurveIJK(f_, nullptr, axis), -2);
  EXPECT_EQ(qv_SetFeatCurveIJK(f_, tip, nullptr), -2);
  EXPECT_EQ(ApiType(), 22);
  EXPECT_EQ(qv_SetFeatCurveIJK(nullptr, tip, axis), -1);
  qv_DeleteFeat(tip);
  qv_DeleteFeat(axis);
  qv_DeleteFeat(dwell);
}

// A 64-byte short axis entry laid out by hand.
void ShortEntry(uint8_t* rec, const char* name, int32_t relative, double position, double e1, double e2) {
  std::memset(rec, 0, 64);
  std::strncpy(reinterpret_cast<char*>(rec), name, 31);
  std::memcpy(rec + 32, &relative, 4);
  std::memcpy(rec + 40, &position, 8);
  std::memcpy(rec + 48, &e1, 8);
  std::memcpy(rec + 56, &e2, 8);
}

TEST_F(PathBuildAxes, ShortAxisEntriesBelongToNoNode) {
  Mark();
  uint8_t recs[128];
  ShortEntry(recs, "X", 1, 2.5, 0.125, 0.25);
  ShortEntry(recs + 64, "B", 0, -90, 0, 0);
  ASSERT_EQ(qv_SetFeatAxisMove(f_, 3.75, 2, recs), 0);
  EXPECT_EQ(ApiType(), 25);  // AXIS MOVE
  EXPECT_TRUE(Fresh()) << "the object is replaced by a new one";
  double value = 0;
  int32_t count = 0;
  ASSERT_EQ(qv_GetFeatAxisMove(f_, &value, &count), 0);
  EXPECT_EQ(value, 3.75);
  ASSERT_EQ(count, 2);
  qv_AxisMoveRec2 got[2];
  ASSERT_EQ(qv_GetFeatAxisMoveData2(f_, got), 0);
  EXPECT_STREQ(got[0].name, "X");
  EXPECT_EQ(got[0].mode, 1);
  EXPECT_EQ(got[0].value, 2.5);
  EXPECT_EQ(got[0].nodeType, 10);
  EXPECT_EQ(got[0].nodeId, -1);
  EXPECT_EQ(got[0].nodeValue, 0);
  EXPECT_EQ(got[0].extra[0], 0.125);
  EXPECT_EQ(got[0].extra[1], 0.25);
  EXPECT_STREQ(got[1].name, "B");
  EXPECT_EQ(got[1].mode, 0);
  EXPECT_EQ(got[1].value, -90);

  // No entries: -2, the move kept.
  EXPECT_EQ(qv_SetFeatAxisMove(f_, 1, 0, recs), -2);
  EXPECT_EQ(qv_SetFeatAxisMove(f_, 1, 1, nullptr), -2);
  ASSERT_EQ(qv_GetFeatAxisMove(f_, &value, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(qv_SetFeatAxisMove(nullptr, 1, 1, recs), -1);
}

TEST_F(PathBuildAxes, AxisMovesAndStatesTakeTheirCodes) {
  qv_AxisMoveRec2 in[3];
  std::memset(in, 0, sizeof in);
  std::strcpy(in[0].name, "A");
  in[0].mode = 7;  // no such mode: relative
  in[0].value = 45;
  in[0].nodeType = 12;  // no such node type: none
  std::strcpy(in[1].name, "C");
  in[1].mode = 3;
  in[1].nodeType = 4;
  in[1].nodeId = 6;
  in[1].nodeValue = 8;
  in[1].extra[0] = 0.5;
  std::strcpy(in[2].name, "Z");
  in[2].mode = 2;
  in[2].value = -1.5;
  struct Want {
    int32_t mode, nodeType, nodeId, nodeValue;
    double value;
  } want[3] = {{1, 10, 0, 0, 45}, {3, 4, 6, 8, 0}, {2, 0, 0, 0, -1.5}};

  auto expectEntries = [&](const char* what) {
    qv_AxisMoveRec2 got[3];
    ASSERT_EQ(qv_GetFeatAxisMoveData2(f_, got), 0) << what;
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(got[i].name, in[i].name) << what;
      EXPECT_EQ(got[i].mode, want[i].mode) << what << " " << i;
      EXPECT_EQ(got[i].nodeType, want[i].nodeType) << what << " " << i;
      EXPECT_EQ(got[i].nodeId, want[i].nodeId) << what << " " << i;
      EXPECT_EQ(got[i].nodeValue, want[i].nodeValue) << what << " " << i;
      EXPECT_EQ(got[i].value, want[i].value) << what << " " << i;
    }
    EXPECT_EQ(got[1].extra[0], 0.5) << what;
  };

  Mark();
  ASSERT_EQ(qv_SetFeatAxisMove2(f_, -2, 3, in), 0);
  EXPECT_EQ(ApiType(), 25);
  EXPECT_TRUE(Fresh());
  double value = 0;
  int32_t count = 0;
  ASSERT_EQ(qv_GetFeatAxisMove(f_, &value, &count), 0);
  EXPECT_EQ(value, -2);
  EXPECT_EQ(count, 3);
  expectEntries("axis move");

  // The axis state is set in place: the object's attributes and reference stay.
  Mark();
  ASSERT_EQ(qv_SetFeatInitAxisState(f_, 3, in), 0);
  EXPECT_EQ(ApiType(), 28);  // INIT AXIS STATE
  EXPECT_TRUE(StillMarked());
  expectEntries("axis state");

  EXPECT_EQ(qv_SetFeatAxisMove2(f_, 0, -1, in), -2);
  EXPECT_EQ(qv_SetFeatInitAxisState(f_, 0, in), -2);
  EXPECT_EQ(qv_SetFeatInitAxisState(f_, 2, nullptr), -2);
  EXPECT_EQ(ApiType(), 28);
  EXPECT_EQ(qv_SetFeatAxisMove2(nullptr, 0, 3, in), -1);
  EXPECT_EQ(qv_SetFeatInitAxisState(nullptr, 3, in), -1);
}

TEST_F(PathBuildAxes, AxisSynchKindsAndNames) {
  struct Case {
    int32_t kind;
    const char* first;
    const char* second;
    int32_t status, readKind;
    const char *readFirst, *readSecond;
  } cases[] = {
      {1, "FLOW1", "FLOW2", 0, 1, "FLOW1", "FLOW2"},
      {0, "U", "W", 0, 0, "U", "W"},
      {3, "X1", nullptr, 0, 3, "X1", ""},
      {9, "X1", "ignored", 0, 3, "X1", ""},  // any other kind is 3, which has no second name
      {1, "X1", nullptr, -3, -1, nullptr, nullptr},
      {2, nullptr, "Y", -2, -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Mark();
    EXPECT_EQ(qv_SetFeatAxisSynch(f_, c.kind, c.first, c.second), c.status) << c.kind;
    if (c.status != 0) {
      EXPECT_TRUE(StillMarked()) << c.kind << ": a refusal changes nothing";
      continue;
    }
    EXPECT_EQ(ApiType(), 26);  // AXIS SYNCH
    EXPECT_TRUE(Fresh());
    int32_t kind = -1;
    char a[256] = "?", b[256] = "?";
    ASSERT_EQ(qv_GetFeatAxisSynch(f_, &kind, a, b), 0);
    EXPECT_EQ(kind, c.readKind);
    EXPECT_STREQ(a, c.readFirst);
    EXPECT_STREQ(b, c.readSecond);
  }
  // A name longer than 31 characters keeps 31.
  const std::string longName(40, 'n');
  ASSERT_EQ(qv_SetFeatAxisSynch(f_, 0, longName.c_str(), "W"), 0);
  int32_t kind = -1;
  char a[256], b[256];
  ASSERT_EQ(qv_GetFeatAxisSynch(f_, &kind, a, b), 0);
  EXPECT_EQ(std::string(a), std::string(31, 'n'));
  EXPECT_EQ(qv_SetFeatAxisSynch(nullptr, 0, "U", "W"), -1);
}

TEST_F(PathBuildAxes, NodePositionsTakeTheirCodes) {
  qv_kNodePos in;
  std::memset(&in, 0, sizeof in);
  in.kind = 7;  // no such kind: 0
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 3; ++k) in.points[p][k] = 10 * p + k + 0.25;
  for (int i = 0; i < 7; ++i) in.nodes[i] = qv_kNodeID{i + 5, 100 + i, -i};  // types 10 and above: 10
  in.states[0] = 2;
  in.states[1] = 5;  // no such state: 0

  Mark();
  ASSERT_EQ(qv_SetFeatSetNodePos(f_, &in), 0);
  EXPECT_EQ(ApiType(), 27);  // SET NODE POS
  EXPECT_TRUE(Fresh());
  qv_kNodePos got;
  ASSERT_EQ(qv_GetFeatSetNodePos(f_, &got), 0);
  EXPECT_EQ(got.kind, 0);
  EXPECT_EQ(got.points[2][1], 21.25);
  EXPECT_EQ(got.points[0][0], 0.25);
  const int32_t types[7] = {5, 6, 7, 8, 9, 10, 10};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(got.nodes[i].type, types[i]) << i;
    EXPECT_EQ(got.nodes[i].id, 100 + i) << i;
    EXPECT_EQ(got.nodes[i].value, -i) << i;
  }
  EXPECT_EQ(got.states[0], 2);
  EXPECT_EQ(got.states[1], 0);

  // The initial position is set in place.
  in.kind = 3;
  Mark();
  ASSERT_EQ(qv_SetFeatInitNodePos(f_, &in), 0);
  EXPECT_EQ(ApiType(), 29);  // INIT NODE POS
  EXPECT_TRUE(StillMarked());
  // Its block is the record of the set position (the query reads SET NODE POS only).
  EXPECT_EQ(qv_GetFeatSetNodePos(f_, &got), -3);
  ASSERT_TRUE(f_->feat.has_custom());
  ASSERT_GE(f_->feat.custom_length(), kNodePosRecSize);
  got = NodePosToApi(f_->feat.custom());
  EXPECT_EQ(got.kind, 3);
  EXPECT_EQ(got.points[1][2], 12.25);
  EXPECT_EQ(got.nodes[6].type, 10);

  EXPECT_EQ(qv_SetFeatSetNodePos(f_, nullptr), -2);
  EXPECT_EQ(qv_SetFeatInitNodePos(f_, nullptr), -2);
  EXPECT_EQ(ApiType(), 29);
  EXPECT_EQ(qv_SetFeatSetNodePos(nullptr, &in), -1);
}

}  // namespace
