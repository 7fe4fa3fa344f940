// The section and shank outlines a plug-in reads of a tool, and the drawn section it gives a form
// tool: measured by their extents and areas against the tool's dimensions, worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;

struct Extent {
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  int32_t count = 0;
};

// The ends of every motion element (the outlines here are lines).
Extent Measure(CPath& path) {
  Extent e;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    for (const TPt3d& p : {f.start(), f.end()}) {
      e.minX = std::min(e.minX, p.x);
      e.maxX = std::max(e.maxX, p.x);
      e.minY = std::min(e.minY, p.y);
      e.maxY = std::max(e.maxY, p.y);
    }
    ++e.count;
  }
  return e;
}

// Twice the signed area of the closed chain of element starts (positive counter-clockwise).
double SignedArea2(CPath& path) {
  double a = 0;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    const TPt3d s = f.start(), e = f.end();
    a += s.x * e.y - e.x * s.y;
  }
  return a;
}

void ExpectExtent(const Extent& e, double minX, double maxX, double minY, double maxY, const char* what) {
  EXPECT_NEAR(e.minX, minX, 1e-9) << what;
  EXPECT_NEAR(e.maxX, maxX, 1e-9) << what;
  EXPECT_NEAR(e.minY, minY, 1e-9) << what;
  EXPECT_NEAR(e.maxY, maxY, 1e-9) << what;
}

CPath* Polyline(const std::vector<TPt3d>& pts) {
  CPath* p = new CPath;
  EXPECT_TRUE(p->open(2, -1));
  for (size_t i = 0; i + 1 < pts.size(); ++i) p->append(MakeLineFeature(pts[i], pts[i + 1]));
  return p;
}

void Free(CPath* p) {
  p->close();
  delete p;
}

int gEvents = 0;
int32_t CountEvent(int32_t, void*) {
  ++gEvents;
  return 0;
}

class ToolSectionApi : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    RegisterToolKinds();
  }
  void TearDown() override {
    RemoveToolCallBack(7, CountEvent);
    ToolPartTest::TearDown();
  }
  QV_MarskTool* Make(int32_t n, int32_t type) {
    EXPECT_EQ(CreateMarskTool(n, ToolType(type), "", nullptr), 0) << type;
    SetToolStatus(n, 2);
    if (GetToolCellIndex(n) < 0) AssignToolCellIndex(n);
    return GetTool(n);
  }
};

// An end mill of radius 0.25, flute length 1, length 3 on a shank of radius 0.3: the section is
// the cutting part (x across, y along the axis from the tip), the shank the rest up to the top.
TEST_F(ToolSectionApi, AnEndMillsSectionAndShankTurnIntoXYWholeOrHalved) {
  QV_MillTool* m = GetMillTool(Make(4, 1));
  ASSERT_NE(m, nullptr);
  m->SetRad(0.25);
  m->SetFluteLen(1.0);
  m->SetLen(3.0);
  m->SetShankRad(0.3);
  ASSERT_DOUBLE_EQ(m->GetShankRad(true), 0.3);
  struct Case {
    int32_t option;
    double shapeMinX, shapeMaxX, cutMinX, cutMaxX;
  } cases[] = {
      {0, -0.25, 0.25, -0.3, 0.3},
      // Half: the section on the side the cut keeps, the shank's first run down one side.
      {1, -0.25, 0, 0, 0.3},
  };
  int32_t wholeShank = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.option);
    QvPathHandle shape = nullptr, cut = nullptr;
    ASSERT_EQ(qv_GetToolSectionPathEx(4, k.option, &shape, &cut), 0);
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(cut, nullptr);
    const Extent s = Measure(*shape), c = Measure(*cut);
    ExpectExtent(s, k.shapeMinX, k.shapeMaxX, 0, 1, "section");
    ExpectExtent(c, k.cutMinX, k.cutMaxX, 1, 3, "shank");
    if (k.option == 0) wholeShank = c.count;
    if (k.option == 1) {
      EXPECT_EQ(2 * c.count, wholeShank);
    }
    qv_PathDelete(shape);
    qv_PathDelete(cut);
  }
  // Either output may be left out.
  QvPathHandle shape = nullptr;
  ASSERT_EQ(qv_GetToolSectionPathEx(4, 0, &shape, nullptr), 0);
  ASSERT_NE(shape, nullptr);
  qv_PathDelete(shape);
  QvPathHandle cut = nullptr;
  ASSERT_EQ(qv_GetToolSectionPathEx(4, 1, nullptr, &cut), 0);
  ASSERT_NE(cut, nullptr);
  qv_PathDelete(cut);
}

TEST_F(ToolSectionApi, ALatheToolGivesItsPlacedProfileAndNoShank) {
  Make(6, 200);
  QvPathHandle shape = nullptr, cut = nullptr;
  ASSERT_EQ(qv_GetToolSectionPathEx(6, 1, &shape, &cut), 0);
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(cut, nullptr);
  int32_t n = 0;
  ASSERT_EQ(qv_GetPathNumFeat(shape, &n), 0);
  EXPECT_GT(n, 0);
  ASSERT_EQ(qv_GetPathNumFeat(cut, &n), 0);
  EXPECT_EQ(n, 0);
  qv_PathDelete(shape);
  qv_PathDelete(cut);
}

// The plug-in profiles of a lathe tool are of hand 1: a tool of hand 0 hands out its placed
// profile reversed, the section, its Ex form and the outline points alike.
TEST_F(ToolSectionApi, ALatheToolOfTheOtherHandHandsItsProfileOutReversed) {
  Make(6, 200);
  ASSERT_EQ(GetToolHand(6), 0);
  CPath kept;
  ASSERT_TRUE(GetPositionedLatheToolPath(kept, 6, 0, false, 2));  // as placed, hand kept
  TPt3d keptFirst, keptLast;
  int32_t i0 = -1, i1 = -1;
  ASSERT_TRUE(kept.first_point(&keptFirst, &i0));
  ASSERT_TRUE(kept.last_point(&keptLast, &i1));
  ASSERT_GT(kept.count(), 1);
  CFeature firstElement;
  ASSERT_TRUE(kept.get(0, firstElement));
  const TPt3d secondPoint = firstElement.end();
  QvPathHandle section = nullptr, shape = nullptr;
  ASSERT_EQ(qv_GetToolSectionPath(6, &section), 0);
  ASSERT_EQ(qv_GetToolSectionPathEx(6, 0, &shape, nullptr), 0);
  for (QvPathHandle p : {section, shape}) {
    int32_t n = 0;
    ASSERT_EQ(qv_GetPathNumFeat(p, &n), 0);
    EXPECT_EQ(n, kept.count());
    // Reversed: the last element runs back from the kept path's second point to its start.
    CFeature last;
    ASSERT_TRUE(p->get(p->count() - 1, last));
    EXPECT_NEAR(last.start().x, secondPoint.x, 1e-9);
    EXPECT_NEAR(last.start().y, secondPoint.y, 1e-9);
    EXPECT_NEAR(last.end().x, keptFirst.x, 1e-9);
    EXPECT_NEAR(last.end().y, keptFirst.y, 1e-9);
  }
  int32_t count = 0;
  double pts[64][3];
  ASSERT_EQ(qv_GetToolShape(6, 0, 0, &count, nullptr), 0);
  ASSERT_LE(count, 64);
  ASSERT_EQ(qv_GetToolShape(6, 0, 0, &count, pts), 0);
  EXPECT_NEAR(pts[count - 1][0], keptFirst.x, 1e-9);
  EXPECT_NEAR(pts[count - 1][1], keptFirst.y, 1e-9);
  qv_PathDelete(section);
  qv_PathDelete(shape);
  kept.close();
}

// A form mill keeps the drawn section it is given: a closed outline straddling the axis is cut
// to its part at x >= 0 and stored clockwise; the shank stays whole for the half option.
TEST_F(ToolSectionApi, AFormMillKeepsTheToolSideOfAClosedSectionClockwise) {
  Make(5, 19);
  AddToolCallBack(7, CountEvent);
  gEvents = 0;
  // Counter-clockwise, x from -1 to 1, y from 0 to 2.
  CPath* square = Polyline({{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-1, 0, 0}});
  ASSERT_GT(SignedArea2(*square), 0);
  ASSERT_EQ(qv_SetToolSectionPath(5, square), 0);
  EXPECT_EQ(gEvents, 1);
  CPath cell;
  ASSERT_TRUE(GetToolCellPath(cell, 5, false, false));
  const Extent e = Measure(cell);
  ExpectExtent(e, 0, 1, 0, 2, "stored");
  EXPECT_NEAR(SignedArea2(cell), -4, 1e-9);  // area 2, clockwise
  cell.close();

  // The tool's section is read back from what was stored; a form mill's shank is not halved.
  QvPathHandle whole = nullptr, half = nullptr, shape = nullptr;
  ASSERT_EQ(qv_GetToolSectionPathEx(5, 0, &shape, &whole), 0);
  qv_PathDelete(shape);
  ASSERT_EQ(qv_GetToolSectionPathEx(5, 1, &shape, &half), 0);
  EXPECT_EQ(Measure(*half).count, Measure(*whole).count);
  qv_PathDelete(shape);
  qv_PathDelete(whole);
  qv_PathDelete(half);

  // Wholly on the other side of the axis: nothing is left and the stored section stays.
  CPath* away = Polyline({{-3, 0, 0}, {-1, 0, 0}, {-1, 2, 0}, {-3, 2, 0}, {-3, 0, 0}});
  EXPECT_EQ(qv_SetToolSectionPath(5, away), -6);
  ASSERT_TRUE(GetToolCellPath(cell, 5, false, false));
  ExpectExtent(Measure(cell), 0, 1, 0, 2, "kept");
  cell.close();

  // An open section is closed to the axis.
  CPath* open = Polyline({{0.5, 2, 0}, {0.75, 1, 0}, {0.5, 0, 0}});
  ASSERT_EQ(qv_SetToolSectionPath(5, open), 0);
  ASSERT_TRUE(GetToolCellPath(cell, 5, false, false));
  TPt3d first, last;
  int32_t fi = -1, li = -1;
  ASSERT_TRUE(cell.first_point(&first, &fi));
  ASSERT_TRUE(cell.last_point(&last, &li));
  EXPECT_NEAR(first.x, 0, 1e-9);
  EXPECT_NEAR(last.x, 0, 1e-9);
  ExpectExtent(Measure(cell), 0, 0.75, 0, 2, "closed to the axis");
  cell.close();

  // No path: the drawn section goes.
  gEvents = 0;
  ASSERT_EQ(qv_SetToolSectionPath(5, nullptr), 0);
  EXPECT_EQ(gEvents, 1);
  EXPECT_FALSE(GetToolCellPath(cell, 5, false, false));
  cell.close();
  // Without its section the form mill is no longer ready: nothing to hand out, and a section
  // given again makes it ready.
  EXPECT_EQ(GetPartToolStatus(5), 1);
  QvPathHandle none = reinterpret_cast<QvPathHandle>(&none), noCut = none;
  EXPECT_EQ(qv_GetToolSectionPathEx(5, 0, &none, &noCut), -1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(noCut, nullptr);
  ASSERT_EQ(qv_SetToolSectionPath(5, square), 0);
  EXPECT_EQ(GetPartToolStatus(5), 2);
  Free(square);
  Free(away);
  Free(open);
}

TEST_F(ToolSectionApi, ALatheFormToolTakesOnlyClosedSectionsAndRunsThemClockwise) {
  Make(7, 215);
  CPath* open = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(qv_SetToolSectionPath(7, open), -5);
  // Counter-clockwise triangle: stored the other way round, whole (no cut for a lathe tool).
  CPath* triangle = Polyline({{-1, 0, 0}, {1, 0, 0}, {0, 1.5, 0}, {-1, 0, 0}});
  ASSERT_GT(SignedArea2(*triangle), 0);
  ASSERT_EQ(qv_SetToolSectionPath(7, triangle), 0);
  CPath cell;
  ASSERT_TRUE(GetToolCellPath(cell, 7, false, false));
  ExpectExtent(Measure(cell), -1, 1, 0, 1.5, "stored");
  EXPECT_NEAR(SignedArea2(cell), -3, 1e-9);
  cell.close();
  Free(open);
  Free(triangle);
}

TEST_F(ToolSectionApi, BadToolsCuttingToolsAndPathsWithoutPointsAreRefused) {
  Make(4, 1);
  Make(5, 19);
  CPath* square = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
  CPath* empty = Polyline({});
  struct Case {
    int32_t tool;
    CPath* path;
    int32_t code;
  } cases[] = {
      {0, square, -1}, {1000, square, -1}, {9, square, -1},  // no such tool, an empty entry
      {4, square, -2},                                       // an end mill builds its own
      {4, nullptr, -2},
      {5, empty, -4},
  };
  for (const Case& k : cases) EXPECT_EQ(qv_SetToolSectionPath(k.tool, k.path), k.code) << k.tool;
  // The end mill's built section is untouched by the refusal.
  QvPathHandle shape = nullptr;
  ASSERT_EQ(qv_GetToolSectionPathEx(4, 0, &shape, nullptr), 0);
  qv_PathDelete(shape);
  QvPathHandle out = reinterpret_cast<QvPathHandle>(&out);
  for (int32_t bad : {0, 1000, 9}) {
    EXPECT_EQ(qv_GetToolSectionPathEx(bad, 0, &out, nullptr), -1) << bad;
    EXPECT_EQ(out, nullptr);
  }
  Free(square);
  Free(empty);
}

}  // namespace
