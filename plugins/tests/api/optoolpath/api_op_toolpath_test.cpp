// The toolpaths of operations through the plug-in interface, on a part whose operations and
// stored paths the tests write: which stored kind each path type reads, the element queries and
// their refusals, the arc angles of the operation form, the attribute bits, and replacing paths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/tests/ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/lathe/run_time.h"

namespace {

CFeature Line(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f = MakeLineFeature(a, b);
  f.set_type(type);
  return f;
}

class ApiOpToolpath : public opstest::OpsTest {
 protected:
  // A stored path (kind, the operation's slot) of one LINE ending at x = tag.
  static void WriteKind(int16_t op, int32_t kind, double tag) {
    CPath path;
    ASSERT_TRUE(path.open_ex(kind, GetOpDataIndex(op), false, 1, 0));
    path.clear();
    path.append(MakeLineFeature({0, 0, 0}, {tag, 0, 0}));
    ASSERT_TRUE(path.close());
  }
  // The end x of the one-line path a handle holds, or -1 for a null handle.
  static double TagOf(QvPathHandle h) {
    if (!h) return -1;
    double s[3], e[3];
    if (qv_GetPathLine(h, 0, s, e) != 0) return -2;
    return e[0];
  }
};

TEST_F(ApiOpToolpath, PathTypesReadTheirStoredKinds) {
  MakeOp(1, Info(0, 3), 1);  // milling, operation kind 3
  MakeOp(2, Info(0, 2), 1);  // milling, another kind
  MakeOp(3, Info(1, 2), 1);  // lathe
  for (int16_t op : {1, 2, 3})
    for (int32_t kind : {0, 3, 6, 7, 8, 10, 11, 12, 14}) WriteKind(op, kind, 100 * op + kind);
  struct Case {
    int16_t op;
    int32_t type;
    int32_t status;
    double tag;
  } cases[] = {
      {1, 0, 0, 103}, {1, 2, 0, 100}, {1, 1, 1, -1},  {2, 0, 0, 200}, {2, 2, 0, 203},
      {3, 0, 0, 300}, {3, 1, 0, 303}, {3, 2, 1, -1},  {2, 3, 0, 206}, {2, 4, 0, 207},
      {2, 5, 0, 208}, {2, 6, 0, 210}, {2, 7, 0, 211}, {2, 8, 0, 212}, {2, 10, 0, 214},
      {2, 9, 1, -1},  // no cut region stored
      {2, 11, -1, -1}, {2, -1, -1, -1}, {9, 0, -1, -1},  // no such operation
  };
  for (const Case& c : cases) {
    // The out-pointer holds a handle of its own before the call: every answer replaces it.
    QvPathHandle before = nullptr;
    ASSERT_EQ(qv_PathCreate(&before), 0);
    QvPathHandle h = before;
    EXPECT_EQ(qv_GetOpPathEx(c.op, c.type, &h), c.status) << c.op << " type " << c.type;
    ASSERT_NE(h, before) << c.op << " type " << c.type;
    EXPECT_EQ(TagOf(h), c.tag) << c.op << " type " << c.type;
    qv_PathDelete(h);
    qv_PathDelete(before);
  }
  // qv_GetOpPath reads kind 0 also for a milling operation of kind 3.
  QvPathHandle h = nullptr;
  ASSERT_EQ(qv_GetOpPath(1, &h), 0);
  EXPECT_EQ(TagOf(h), 100);
  qv_PathDelete(h);
}

TEST_F(ApiOpToolpath, ElementQueries) {
  MakeOp(4, Info(0, 2), 1);
  CFeature ijk;
  const double r = 2;
  std::vector<CFeature> path = {
      Line(kFeatLine, {0, 0, 0}, {1, 2, 3}),
      Line(kFeatThread, {0, 0, 0}, {0, 0, -1}),
      CFeature::add_ijk(Line(kFeatLine, {0, 0, 0}, {1, 0, 0}), {0, 0, 1}, {1, 0, 0}, ijk),
      // Counter-clockwise from straight below the centre on the +X side (y a hair below the
      // centre) to the top: the start reads 360.
      MakeArcFeature({1 + r, 1 - 1e-12, 0}, {1, 1 + r, 0}, {1, 1, 0}, r, 1),
      MakeArcFeature({1, 1 + r, 0}, {1 + r, 1, 0}, {1, 1, 0}, r, 0),
  };
  CFeature ctool;
  MakeCToolFeature(13, {4, 5, 6}, ctool);
  path.push_back(ctool);
  WriteOpPath(4, path);

  int32_t n = 0;
  ASSERT_EQ(qv_GetOpNumFeat(4, &n), 0);
  EXPECT_EQ(n, 6);
  const int32_t codes[] = {2, 13, 7, 3, 3, 9};
  for (int32_t i = 0; i < 6; ++i) {
    int32_t t = 0;
    ASSERT_EQ(qv_GetOpFeatType(4, i, &t), 0);
    EXPECT_EQ(t, codes[i]);
  }
  double s[3], e[3], sa[3], ea[3];
  ASSERT_EQ(qv_GetOpLine(4, 0, s, e), 0);
  EXPECT_EQ(e[2], 3);
  EXPECT_EQ(qv_GetOpLine(4, 1, s, e), -1) << "a THREAD";
  EXPECT_EQ(qv_GetOpLine(4, 2, s, e), -1) << "a LINE XYZIJK";
  ASSERT_EQ(qv_GetOpLineIJK(4, 2, s, e, sa, ea), 0);
  EXPECT_NEAR(e[0], 1, 1e-12) << "the end point comes second";
  EXPECT_NEAR(sa[2], 1, 1e-12);
  EXPECT_NEAR(ea[0], 1, 1e-12);
  double a0 = 0, a1 = 0;
  ASSERT_EQ(qv_GetOpArcAngles(4, 3, &a0, &a1), 0);
  EXPECT_NEAR(a0, 360, 1e-9);
  EXPECT_NEAR(a1, 450, 1e-9);
  ASSERT_EQ(qv_GetOpArcAngles(4, 4, &a0, &a1), 0);
  EXPECT_NEAR(a0, 90, 1e-9);
  EXPECT_NEAR(a1, 0, 1e-9);
  double c[3], rad = 0;
  ASSERT_EQ(qv_GetOpCircle(4, 3, c, &rad), 0);
  EXPECT_EQ(rad, 2);
  int32_t ccw = 7;
  ASSERT_EQ(qv_GetOpArcEnds(4, 4, s, e, &ccw), 0);
  EXPECT_EQ(ccw, 0);
  int32_t code = 0;
  double pos[3];
  ASSERT_EQ(qv_GetOpCTool(4, 5, &code, pos), 0);
  EXPECT_EQ(code, 13);
  EXPECT_EQ(pos[1], 5);
  EXPECT_EQ(qv_GetOpCTool(4, 0, &code, pos), -1);
  EXPECT_EQ(qv_GetOpPoint(4, 0, pos), -1);
  EXPECT_EQ(qv_GetOpLine(4, 6, s, e), -1);
  EXPECT_EQ(qv_GetOpLine(4, -1, s, e), -1);
  EXPECT_EQ(qv_GetOpCurve(4, 0, &n, &n, &n), -1);
  double ps[3], pe[3];
  ASSERT_EQ(qv_GetOpPathEndPts(4, ps, pe), 0);
  EXPECT_NEAR(pe[0], 3, 1e-12) << "the last motion element's end";

  // An operation without a toolpath refuses everything.
  MakeOp(5, Info(0, 2), 1, -1, 0, 1);
  WriteOpPath(5, path);
  EXPECT_EQ(qv_GetOpNumFeat(5, &n), -1);
  EXPECT_EQ(qv_GetOpLine(5, 0, s, e), -1);
  QvPathHandle h = nullptr;
  EXPECT_EQ(qv_GetOpPath(5, &h), -1);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(qv_GetOpPathEndPts(5, ps, pe), -1);
}

TEST_F(ApiOpToolpath, AttributeBitsAreAskedOneAtATime) {
  MakeOp(6, Info(0, 2), 1);
  CFeature ijk;
  WriteOpPath(6, {Line(kFeatLine, {0, 0, 0}, {1, 0, 0}),
                  CFeature::add_ijk(Line(kFeatLine, {1, 0, 0}, {2, 0, 0}), {0, 0, 1}, {0, 0, 1}, ijk)});
  // Combinations and values that are no single attribute bit read 0 whatever the path holds.
  for (int32_t bit : {3, 0, 64, -1, 33}) {
    int32_t has = 7;
    ASSERT_EQ(qv_GetOpPathAttr(6, bit, &has), 0);
    EXPECT_EQ(has, 0) << bit;
  }
  int32_t has = 0;
  EXPECT_EQ(qv_GetOpPathAttr(7, 1, &has), -1) << "no such operation";
  EXPECT_EQ(qv_GetOpPathAttr(6, 1, nullptr), -1);
}

TEST_F(ApiOpToolpath, ReplacingTheToolpath) {
  MakeOp(8, Info(0, 2), 1);
  WriteKind(8, 0, 5);
  QvPathHandle h = nullptr;
  ASSERT_EQ(qv_GetOpPath(8, &h), 0);
  const double v[3] = {0, 0, -0.05};
  ASSERT_EQ(qv_PathTranslate(h, v), 0);
  const double a[3] = {5, 0, -0.05}, b[3] = {5, 1, -0.05};
  ASSERT_EQ(qv_PathAddLine(h, a, b, 1), 0);
  ASSERT_EQ(qv_SetOpPath(8, h), 0);
  int32_t n = 0;
  ASSERT_EQ(qv_GetOpNumFeat(8, &n), 0);
  EXPECT_EQ(n, 2);
  double s[3], e[3];
  ASSERT_EQ(qv_GetOpLine(8, 0, s, e), 0);
  EXPECT_EQ(e[2], -0.05);
  ASSERT_EQ(qv_GetPathNumFeat(h, &n), 0) << "the handle stays the plug-in's";
  EXPECT_EQ(n, 2);

  // Another type: kind 3 of a milling operation (type 2), refused types and handles.
  ASSERT_EQ(qv_SetOpPathEx(8, 2, h), 0);
  QvPathHandle back = nullptr;
  ASSERT_EQ(qv_GetOpPathEx(8, 2, &back), 0);
  ASSERT_EQ(qv_GetPathNumFeat(back, &n), 0);
  EXPECT_EQ(n, 2);
  qv_PathDelete(back);
  EXPECT_EQ(qv_SetOpPathEx(8, 11, h), -2);
  EXPECT_EQ(qv_SetOpPathEx(8, 1, h), -1) << "type 1 of a milling operation";
  EXPECT_EQ(qv_SetOpPathEx(8, 0, nullptr), -1);
  EXPECT_EQ(qv_SetOpPath(8, nullptr), -1);
  EXPECT_EQ(qv_SetOpPath(9, h), -1);
  qv_PathDelete(h);
}

}  // namespace

namespace {

// The one-value run-time queries over a record made here: the machining item of operation 3,
// instance 1, from 1.5 to 4 minutes with 12 of feed and 3.5 of rapid moves.
TEST(ApiOpRunTimes, OneValueEach) {
  RunTimeCalc info;
  RTBlockInfo item;
  item.key.phase = kRunMachining;
  item.key.from = PackedOpInstID{3, 1};
  item.key.to = PackedOpInstID{0, 1};
  item.start = 1.5;
  item.end = 4;
  item.cut = 12;
  item.rapid = 3.5;
  info.items.push_back(item);
  double v = -1;
  ASSERT_EQ(qv_GetOpStartTime(&info, 3, &v), 0);
  EXPECT_EQ(v, 90);
  ASSERT_EQ(qv_GetOpEndTime(&info, 3, &v), 0);
  EXPECT_EQ(v, 240);
  ASSERT_EQ(qv_GetOpFeedLength(&info, 3, &v), 0);
  EXPECT_EQ(v, 12);
  ASSERT_EQ(qv_GetOpRapidLength(&info, 3, &v), 0);
  EXPECT_EQ(v, 3.5);
  v = -1;
  EXPECT_EQ(qv_GetOpStartTime(&info, 4, &v), -3) << "an operation the replay did not reach";
  EXPECT_EQ(v, -1);
  EXPECT_EQ(qv_GetOpEndTime(nullptr, 3, &v), -1);
}

}  // namespace
