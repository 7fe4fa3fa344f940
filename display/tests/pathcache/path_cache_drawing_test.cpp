// The display cache on replayed parts: what the accruer stores for each stretch, the picture
// drawn at once, while the store is built and from the store (pixel for pixel the same, in
// zoomed and turned views, and after a change of the operation or the colours), the
// memory failure that falls back to drawing at once for the rest of the run, the switch to
// OpenGL that empties the store, and a running pick that takes the points instead of the port.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/gl_draw_calls.h"
#include "display/opengl/opengl_render.h"
#include "display/pathcache/cache_elements.h"
#include "display/pathcache/path_cache.h"
#include "display/pathcache/path_pen.h"
#include "display/pathcache/path_pick.h"
#include "display/pathcache/toolpath_refresh.h"
#include "display/view/view_matrices.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/progitr/prog_itr.h"
#include "display/tests/pathcache/path_window_fixture.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "pathdata/elements/axis_records.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"
#include "platform/windows.h"
#include "services/ticks.h"

namespace {

using pathwindow::kHeight;
using pathwindow::kWidth;


uint32_t Rgb24(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

int gAllocCalls = 0;
int gFailAt = 0;
void FailingAlloc() {
  if (++gAllocCalls == gFailAt) throw std::bad_alloc();
}

bool gGLOn = false;
bool GLQuery() { return gGLOn; }

struct RecordingSink final : GLDrawSink {
  std::vector<std::vector<TPt3f>> lines;
  std::vector<bool> dashed;
  int points = 0, batches = 0;
  void Polyline(const std::vector<TPt3f>& p, bool d) override {
    lines.push_back(p);
    dashed.push_back(d);
  }
  void PointMarker(const TPt3d&, double) override { ++points; }
  void Color(const RGBColor&) override {}
  void Batch(bool open) override { batches += open ? 1 : 0; }
};

struct RecordingPick final : ToolpathPick {
  std::vector<std::pair<TPt3d, TPt3d>> segments;
  std::vector<int16_t> ops;
  size_t enough = 1000000;
  void TestPoint(const TPt3d& a, const TPt3d& b, bool segment) override {
    if (segment) segments.emplace_back(a, b);
  }
  void SetFeature(const CFeature&) override {}
  void SetOp(int16_t op) override { ops.push_back(op); }
  bool Satisfied() const override { return segments.size() >= enough; }
};

class PathCacheDrawing : public pathwindow::PathWindowTest {
 protected:
  void TearDown() override {
    SetCacheBuildAllocHook(nullptr);
    SetPathCacheGLQuery(nullptr);
    SetGLDrawSink(nullptr);
    SetToolpathPick(nullptr);
    PathWindowTest::TearDown();
  }

  // One refresh on a cleared picture; the picture afterwards.
  std::vector<uint32_t> Draw() {
    SetPort(offscreen_);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    Rect r = offscreen_->portRect;
    EraseRect(&r);
    BeginGeoUpdate(true);
    EXPECT_NO_THROW(DrawToolpaths());
    EndGeoUpdate();
    std::vector<uint32_t> px;
    SetPort(offscreen_);
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) {
        RGBColor c;
        GetCPixel(int16_t(h), int16_t(v), &c);
        px.push_back(Rgb24(c));
      }
    return px;
  }
  static int Count(const std::vector<uint32_t>& px, uint32_t colour) {
    int n = 0;
    for (uint32_t p : px) n += p == colour;
    return n;
  }
  static uint32_t Table(int n) { return Rgb24(GetOpenGLRender()->TableColor(n)); }
  static int CountKind(const PathCachePtr& c, int32_t kind) {
    int n = 0;
    if (c)
      for (const auto& e : c->elements) n += e->kind() == kind;
    return n;
  }

  // Two flows: operations 1 and 3 on flow 1, operation 2 on flow 2; straight feeds and a point
  // at coordinates floats hold exactly.
  void TwoFlowsThreeOps() {
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 2, 1);
    auto square = [](double x0, double y0, double s) {
      return std::vector<CFeature>{Move(kFeatLine, {x0, y0, -0.25}, {x0 + s, y0, -0.25}),
                                   Move(kFeatLine, {x0 + s, y0, -0.25}, {x0 + s, y0 + s, -0.25}),
                                   Move(kFeatLine, {x0 + s, y0 + s, -0.25}, {x0, y0 + s, -0.25}),
                                   Move(kFeatLine, {x0, y0 + s, -0.25}, {x0, y0, -0.25}),
                                   Point({x0 + s / 2, y0 + s / 2, -0.25})};
    };
    OpWithPath(1, Contour(1, 0), 1, square(-0.75, -0.5, 0.5));
    OpWithPath(2, Contour(1, 0), 2, square(0.25, -0.5, 0.5));
    OpWithPath(3, Contour(1, 0), 1, square(-0.5, 0.25, 0.25));
    for (int16_t op : {1, 2, 3}) SetOpTileSelected(op, true);
  }

};

}  // namespace

TEST_F(PathCacheDrawing, TheStoreHoldsEveryStretchOfTheSelectedOperationsAndTheirLinks) {
  TwoFlowsThreeOps();
  Draw();
  // Single instances: a body (0, 0, 0) each and no instance link.
  for (int16_t op : {1, 2, 3}) {
    SCOPED_TRACE(op);
    EXPECT_TRUE(HasPathCache(MakePathCacheKey(Body, op)));
    EXPECT_TRUE(HasPathCache(MakePathCacheKey(OpStart, op)));
    EXPECT_TRUE(HasPathCache(MakePathCacheKey(OpEnd, op)));
  }
  EXPECT_EQ(PathCacheCount(PathCacheMap::kInstanceLinks), 0u);
  // Flow 1: start-1, 1-3, 3-end; flow 2: start-2, 2-end.
  for (const PathCacheKey& k : {MakePathCacheKey(OpLink, 0, 1), MakePathCacheKey(OpLink, 1, 3), MakePathCacheKey(OpLink, 3, 0), MakePathCacheKey(OpLink, 0, 2),
                                MakePathCacheKey(OpLink, 2, 0)})
    EXPECT_TRUE(HasPathCache(k)) << k.op << "-" << k.nextOp;
  EXPECT_EQ(PathCacheCount(PathCacheMap::kLinks), 5u);
  // The square's four feeds are one string of five points; the point its own element.
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(CountKind(body, kPointElement), 1);
  ASSERT_GE(CountKind(body, kLineStringElement), 1);
  size_t most = 0;
  for (const auto& e : body->elements)
    if (e->kind() == kLineStringElement) most = std::max(most, static_cast<LineStringElement*>(e.get())->points.size());
  EXPECT_GE(most, 5u);
  // A lathe part walks every operation: with 3 deselected no link from 1 is required.
  SetOpTileSelected(3, false);
  EXPECT_TRUE(PathCacheIsComplete());
}

TEST_F(PathCacheDrawing, AStaleLinkMakesTheStoreIncompleteUntilTheLinksAreRebuilt) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -0.25}, {0.5, 0, -0.25})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {0, 0.5, -0.25}, {0.5, 0.5, -0.25})});
  SetOpTileSelected(1, true);
  SetOpTileSelected(2, true);
  Draw();
  ASSERT_TRUE(PathCacheIsComplete());
  EXPECT_TRUE(HasPathCache(MakePathCacheKey(OpLink, 1, 2)));
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1));
  // Without 2 the flow ends after 1: the link (1, 0) is missing and (1, 2) is stale.
  SetOpTileSelected(2, false);
  EXPECT_FALSE(PathCacheIsComplete());
  Draw();
  EXPECT_TRUE(PathCacheIsComplete());
  EXPECT_TRUE(HasPathCache(MakePathCacheKey(OpLink, 1, 0)));
  EXPECT_FALSE(HasPathCache(MakePathCacheKey(OpLink, 1, 2)));
  EXPECT_EQ(FindPathCache(MakePathCacheKey(Body, 1)), body);  // the bodies survive
  EXPECT_TRUE(HasPathCache(MakePathCacheKey(Body, 2)));
}

TEST_F(PathCacheDrawing, DrawnAtOnceWhileBuildingAndFromTheStoreGiveTheSamePicture) {
  TwoFlowsThreeOps();
  SetPathCacheDisabled();
  const std::vector<uint32_t> immediate = Draw();
  ResetPathCacheState();
  const std::vector<uint32_t> building = Draw();
  ASSERT_TRUE(PathCacheIsComplete());
  const std::vector<uint32_t> cached = Draw();
  ASSERT_GT(Count(immediate, Table(43)), 50);
  EXPECT_EQ(building, immediate);
  EXPECT_EQ(cached, immediate);
  // The refresh really draws from the store: an emptied body stays empty on screen.
  FindPathCache(MakePathCacheKey(Body, 1))->elements.clear();
  const std::vector<uint32_t> without = Draw();
  EXPECT_LT(Count(without, Table(43)), Count(immediate, Table(43)));
  EXPECT_GT(Count(without, Table(43)), 0);
}

TEST_F(PathCacheDrawing, AMemoryFailureDrawsAtOnceInTheSameRefreshAndNeverBuildsAgain) {
  TwoFlowsThreeOps();
  SetPathCacheDisabled();
  const std::vector<uint32_t> immediate = Draw();
  for (int failAt : {1, 4, 9}) {
    SCOPED_TRACE(failAt);
    ResetPathCacheState();
    gAllocCalls = 0;
    gFailAt = failAt;
    SetCacheBuildAllocHook(FailingAlloc);
    EXPECT_EQ(Draw(), immediate);
    EXPECT_TRUE(PathCacheDisabled());
    for (PathCacheMap m : {PathCacheMap::kBodies, PathCacheMap::kStartEnd, PathCacheMap::kLinks,
                           PathCacheMap::kInstanceLinks})
      EXPECT_EQ(PathCacheCount(m), 0u);
    const int calls = gAllocCalls;
    EXPECT_EQ(Draw(), immediate);
    EXPECT_EQ(gAllocCalls, calls);  // nothing was built
    EXPECT_EQ(PathCacheCount(PathCacheMap::kBodies), 0u);
  }
}

TEST_F(PathCacheDrawing, SwitchingOpenGLEmptiesTheStoreAndTheElementsDrawThroughIt) {
  TwoFlowsThreeOps();
  Draw();
  const PathCachePtr before = FindPathCache(MakePathCacheKey(Body, 2));
  ASSERT_NE(before, nullptr);
  RecordingSink sink;
  SetGLDrawSink(&sink);
  gGLOn = true;
  SetPathCacheGLQuery(GLQuery);
  const std::vector<uint32_t> gl = Draw();
  EXPECT_NE(FindPathCache(MakePathCacheKey(Body, 2)), before);  // rebuilt
  EXPECT_EQ(Count(gl, Table(43)), 0);              // nothing through the port
  EXPECT_EQ(sink.batches, 1);
  EXPECT_EQ(sink.points, 3);  // one point per square
  // Operation 2's square in the storage CS, closed.
  bool found = false;
  for (const std::vector<TPt3f>& line : sink.lines) {
    if (line.size() < 5) continue;
    const TPt3f a = line[line.size() - 5];
    if (a.x == 0.25f && a.y == -0.5f) {
      found = true;
      EXPECT_EQ(line.back(), a);
    }
  }
  EXPECT_TRUE(found);
  // And back: emptied again, drawn through the port.
  const PathCachePtr glBody = FindPathCache(MakePathCacheKey(Body, 2));
  gGLOn = false;
  const std::vector<uint32_t> port = Draw();
  EXPECT_NE(FindPathCache(MakePathCacheKey(Body, 2)), glBody);
  EXPECT_GT(Count(port, Table(43)), 50);
}

TEST_F(PathCacheDrawing, APickTakesTheSegmentsAndStopsAtItsFirstHit) {
  TwoFlowsThreeOps();
  const std::vector<uint32_t> first = Draw();
  RecordingPick pick;
  SetToolpathPick(&pick);
  const std::vector<uint32_t> picked = Draw();
  EXPECT_EQ(Count(picked, Table(43)), 0);
  EXPECT_GE(pick.segments.size(), 12u);  // the three squares' sides at least
  EXPECT_EQ(pick.ops, (std::vector<int16_t>{1, 3, 2}));
  RecordingPick once;
  once.enough = 1;
  SetToolpathPick(&once);
  Draw();
  EXPECT_EQ(once.segments.size(), 1u);
  EXPECT_EQ(once.ops.size(), 1u);
  SetToolpathPick(nullptr);
  EXPECT_EQ(Draw(), first);
}

TEST_F(PathCacheDrawing, AnInstanceWithoutAnElementShowsItsTool) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  CFeature dwell;
  dwell.set_type(kFeatDwell);
  dwell.set_start({0.5, 0.5, 0});
  dwell.set_end({0.5, 0.5, 0});
  OpWithPath(1, Contour(1, 0), 1, {dwell});
  SetOpTileSelected(1, true);
  const std::vector<uint32_t> px = Draw();
  // A marker where the tool stands as the replay leaves the instance (the program iterator's own
  // tree tells where that is).
  TPt3d tool{1e9, 1e9, 1e9};
  {
    ProgItr itr;
    ResetForDisplay(itr);
    bool inBody = false;
    while (itr.Next()) {
      PathCacheKey k;
      itr.GetPosKey(k, 1);
      if (k.kind == Body && k.op == 1) {
        inBody = true;
      } else if (inBody) {
        tool = replaytest::ToolInPart(itr, 1);
        break;
      }
    }
  }
  double sh = 0, sv = 0;
  int n = 0;
  for (size_t i = 0; i < px.size(); ++i)
    if (px[i] == Table(43)) {
      sh += double(i % kWidth);
      sv += double(i / kWidth);
      ++n;
    }
  ASSERT_GT(n, 4);
  EXPECT_NEAR(sh / n, 8 * tool.x + 100, 1.5);
  EXPECT_NEAR(sv / n, 75 - 8 * tool.y, 1.5);
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1));
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->elements.size(), 1u);
  EXPECT_EQ(body->elements.front()->kind(), kAxisStateElement);
  EXPECT_FALSE(static_cast<AxisStateElement*>(body->elements.front().get())->state.empty());
  // The machine tree of its drawing is released at the end of the drawing.
  EXPECT_FALSE(HasDisplayMachTree());
}

TEST_F(PathCacheDrawing, StraightMovesMergeOnlyWhileTheyContinueWithTheSameDash) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {0, 0, 0}),       // dashed
              Move(kFeatLine, {0, 0, 0}, {1, 0, 0}),        // starts where the rapid ended: new string
              Move(kFeatLine, {1, 0, 0}, {1, 0, 0}),        // zero length: merged, no point
              Move(kFeatLine, {1, 0, 0}, {1, 1, 0}),        // merged
              Move(kFeatLine, {1.5, 1, 0}, {2, 1, 0})});    // a gap: new string
  SetOpTileSelected(1, true);
  Draw();
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1));
  ASSERT_NE(body, nullptr);
  std::vector<std::pair<size_t, bool>> strings;
  for (const auto& e : body->elements)
    if (e->kind() == kLineStringElement) {
      const auto* ls = static_cast<LineStringElement*>(e.get());
      strings.emplace_back(ls->points.size(), ls->dashed != 0);
    }
  EXPECT_EQ(strings, (std::vector<std::pair<size_t, bool>>{{2, true}, {3, false}, {2, false}}));
}

TEST_F(PathCacheDrawing, ACircleIsKeptWithItsEndPointSolidAndAnArcThreadDashed) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  auto half = [](int32_t type, double x0) {
    CFeature f = Move(type, {x0, 0, -0.25}, {x0 + 2, 0, -0.25});
    f.u.std_feat.feat_type.acircle.radius = 1;
    f.u.std_feat.feat_type.acircle.centre[0] = x0 + 1;
    f.u.std_feat.feat_type.acircle.centre[1] = 0;
    f.u.std_feat.feat_type.acircle.centre[2] = -0.25;
    f.u.std_feat.feat_type.acircle.direction = 1;
    return f;
  };
  OpWithPath(1, Contour(1, 0), 1, {half(kFeatCircle, -4), half(kFeatArcThread, -2)});
  SetOpTileSelected(1, true);
  const std::vector<uint32_t> px = Draw();
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1));
  ASSERT_NE(body, nullptr);
  std::vector<int> dashes;
  for (const auto& e : body->elements) {
    ASSERT_EQ(e->kind(), kArcElement);
    const auto* arc = dynamic_cast<const ArcWithEPElement*>(e.get());
    ASSERT_NE(arc, nullptr);
    dashes.push_back(arc->dashed);
  }
  EXPECT_EQ(dashes, (std::vector<int>{0, 1}));
  // Both are stepped through their end points and drawn in the body's colour.
  EXPECT_GT(Count(px, Table(43)), 20);
  ResetPathCacheState();
  SetPathCacheDisabled();
  EXPECT_GT(Count(Draw(), Table(43)), 20);
}

TEST_F(PathCacheDrawing, AxisMovesJoinWhileTheAxesMoveAndAMoveThatChangesNothingAddsNothing) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  auto axisMove = [](char16_t name, double value) {
    AxisMoveList list;
    AxisMoveEntry e;
    e.name[0] = name;
    e.value = value;
    list.entries.push_back(e);
    CFeature f;
    f.set_axis_move_list(kFeatAxisMove, list);
    return f;
  };
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatLine, {0, 0, -0.25}, {1, 0, -0.25}), axisMove(u'X', 2), axisMove(u'X', 2), axisMove(u'Y', 1),
              axisMove(u'X', 3)});
  SetOpTileSelected(1, true);
  const int withMoves = Count(Draw(), Table(43));
  EXPECT_FALSE(HasDisplayMachTree());  // built for the axis moves, released after the drawing
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1));
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->elements.size(), 2u);
  // The axis moves draw the tool's path through the machine: more than the line alone.
  const PathCachePtr lineOnly = std::make_shared<PathCache>();
  lineOnly->elements.push_back(std::move(body->elements[0]));
  StorePathCache(MakePathCacheKey(Body, 1), lineOnly);
  EXPECT_GT(withMoves, Count(Draw(), Table(43)));
  StorePathCache(MakePathCacheKey(Body, 1), body);
  body->elements[0] = std::move(lineOnly->elements[0]);
  EXPECT_EQ(body->elements[0]->kind(), kLineStringElement);
  ASSERT_EQ(body->elements[1]->kind(), kAxisMovesElement);
  const auto* moves = static_cast<AxisMovesElement*>(body->elements[1].get());
  // The state before the first move, then one state per move that changed an axis.
  ASSERT_EQ(moves->states.size(), 4u);
  auto value = [](const MachTree::NamedAxisVals& s, const char* name) {
    for (const auto& v : s)
      if (v.name == name) return v.value;
    return -1e9;
  };
  EXPECT_EQ(value(moves->states[1], "X"), 2);
  EXPECT_EQ(value(moves->states[2], "Y"), 1);
  EXPECT_EQ(value(moves->states[3], "X"), 3);
  EXPECT_EQ(moves->tool_id, (MachTree::NodeID{MachTree::NodeID::Tool, 1, 0}));
  EXPECT_EQ(moves->closed, 0);
}

TEST_F(PathCacheDrawing, TheDocumentsOwnOperationChangesReachTheListeners) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -0.25}, {0.5, 0, -0.25})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {0, 0.5, -0.25}, {0.5, 0.5, -0.25})});
  SetOpTileSelected(1, true);
  SetOpTileSelected(2, true);
  InitPathCache();
  Draw();
  const PathCachePtr body2 = FindPathCache(MakePathCacheKey(Body, 2));
  ASSERT_NE(body2, nullptr);
  ASSERT_TRUE(HasPathCache(MakePathCacheKey(OpLink, 1, 2)));
  // Moving operation 2 to number 7 carries its body along and empties the links.
  MoveOp(2, 7);
  EXPECT_FALSE(HasPathCache(MakePathCacheKey(Body, 2)));
  EXPECT_EQ(FindPathCache(MakePathCacheKey(Body, 7)), body2);
  EXPECT_EQ(PathCacheCount(PathCacheMap::kLinks), 0u);
  EXPECT_EQ(PathCacheCount(PathCacheMap::kStartEnd), 0u);
  // Deleting operation 1 drops its body; 7's stays.
  ASSERT_TRUE(HasPathCache(MakePathCacheKey(Body, 1)));
  KillOp(1);
  EXPECT_FALSE(HasPathCache(MakePathCacheKey(Body, 1)));
  EXPECT_EQ(FindPathCache(MakePathCacheKey(Body, 7)), body2);
  // A changed coordinate system (here a work piece's XZ system, set to its own matrix) empties
  // the store.
  const int16_t xz = WPStdCS(1, kStdXZ);
  ASSERT_NE(xz, 0);
  const trMatrix m = *GetCSMatrix(xz);
  SetCSMatrix(xz, m);
  for (PathCacheMap map : {PathCacheMap::kBodies, PathCacheMap::kStartEnd, PathCacheMap::kLinks,
                           PathCacheMap::kInstanceLinks})
    EXPECT_EQ(PathCacheCount(map), 0u);
}

namespace {

// A view of the fixture's window: the default (top) view moved and zoomed, optionally turned
// about an axis (a 3-D view).
void SetView(double zoom, double panX, double panY, TPt3d axis = {}, double degrees = 0) {
  GetDefaultViewRecord(&CurrentView());
  CurrentView().zoom = zoom;
  CurrentView().panX = panX;
  CurrentView().panY = panY;
  if (degrees != 0) {
    trMatrix r;
    RotationMatrix(r, axis, std::sin(degrees * PI / 180), std::cos(degrees * PI / 180));
    trMatrix o = CurrentView().orientation;
    ConcatMatrices(r, o);
    ClassifyMatrix(r);
    CurrentView().orientation = r;
  }
  ClearViewMatrixCache();
}

struct ViewCase {
  const char* name;
  double zoom, panX, panY;
  TPt3d axis;
  double degrees;
};

constexpr ViewCase kViews[] = {
    {"top", 40, 100, 75, {}, 0},
    {"zoomed in on a corner", 160, 260, 150, {}, 0},
    {"turned 3-D", 40, 100, 80, {1, 1, 0.3}, 55},
    {"zoomed out and turned about Z", 12, 90, 70, {0, 0, 1}, 30},
};

}  // namespace

class PathCachePicture : public PathCacheDrawing {
 protected:
  static CFeature Arc(int32_t type, TPt3d s, TPt3d e, TPt3d c, double radius, int16_t dir) {
    CFeature f = Move(type, s, e);
    f.u.std_feat.feat_type.acircle.radius = radius;
    f.u.std_feat.feat_type.acircle.centre[0] = c.x;
    f.u.std_feat.feat_type.acircle.centre[1] = c.y;
    f.u.std_feat.feat_type.acircle.centre[2] = c.z;
    f.u.std_feat.feat_type.acircle.direction = dir;
    return f;
  }
  // Rapids down and up, feeds in and out of the XY plane, half circles both ways, a
  // three-quarter circle, a full circle and an arc thread, on two operations.
  void LinesArcsAndRapids() {
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatRapid, {-1.5, -1, 0.5}, {-1.5, -1, -0.1}),
                Move(kFeatLine, {-1.5, -1, -0.1}, {-0.5, -1, -0.1}),
                Arc(kFeatCircle, {-0.5, -1, -0.1}, {0.5, -1, -0.1}, {0, -1, -0.1}, 0.5, 1),
                Arc(kFeatCircle, {0.5, -1, -0.1}, {1.1, -1, -0.1}, {0.8, -1, -0.1}, 0.3, -1),
                Move(kFeatLine, {1.1, -1, -0.1}, {1.1, 0.2, -0.3}),
                Arc(kFeatCircle, {1.1, 0.2, -0.3}, {0.3, 1.0, -0.3}, {0.3, 0.2, -0.3}, 0.8, 1),
                Move(kFeatRapid, {0.3, 1.0, -0.3}, {0.3, 1.0, 0.5}),
                Move(kFeatRapid, {0.3, 1.0, 0.5}, {-1.2, 0.6, 0.5})});
    OpWithPath(2, Contour(1, 0), 1,
               {Move(kFeatRapid, {-1.2, 0.6, 0.5}, {-1.2, 0.6, -0.2}),
                Arc(kFeatCircle, {-1.2, 0.6, -0.2}, {-1.2, 0.6, -0.2}, {-0.9, 0.6, -0.2}, 0.3, 1),
                Arc(kFeatArcThread, {-1.2, 0.6, -0.2}, {-0.6, 0.6, -0.2}, {-0.9, 0.6, -0.2}, 0.3, -1),
                Move(kFeatLine, {-0.6, 0.6, -0.2}, {-0.6, 0.0, -0.2}),
                Move(kFeatRapid, {-0.6, 0.0, -0.2}, {-0.6, 0.0, 0.5})});
    SetOpTileSelected(1, true);
    SetOpTileSelected(2, true);
  }
  // How many pixels differ, with the first few named for the failure's message.
  static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      if (++n <= 5)
        ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << "): " << std::hex << a[i] << " against "
                      << b[i];
    }
    return n;
  }
  // The picture of each view drawn at once, without the store.
  std::vector<std::vector<uint32_t>> DrawnAtOnce() {
    ResetPathCacheState();
    SetPathCacheDisabled();
    std::vector<std::vector<uint32_t>> out;
    for (const ViewCase& v : kViews) {
      SetView(v.zoom, v.panX, v.panY, v.axis, v.degrees);
      out.push_back(Draw());
    }
    ResetPathCacheState();
    return out;
  }
};

TEST_F(PathCachePicture, TheStoreDrawsThePixelsOfTheDrawingAtOnceInEveryView) {
  LinesArcsAndRapids();
  const std::vector<std::vector<uint32_t>> atOnce = DrawnAtOnce();
  // The store is built in the first view and kept through the others: each view is drawn from
  // it, twice, and must give the picture drawn at once in that view.
  SetView(kViews[0].zoom, kViews[0].panX, kViews[0].panY);
  Draw();
  ASSERT_TRUE(PathCacheIsComplete());
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1));
  ASSERT_NE(body, nullptr);
  for (size_t i = 0; i < std::size(kViews); ++i) {
    SCOPED_TRACE(kViews[i].name);
    const ViewCase& v = kViews[i];
    SetView(v.zoom, v.panX, v.panY, v.axis, v.degrees);
    ASSERT_TRUE(PathCacheIsComplete());
    const std::vector<uint32_t> first = Draw();
    const std::vector<uint32_t> again = Draw();
    EXPECT_EQ(FindPathCache(MakePathCacheKey(Body, 1)), body);  // drawn from the store, not rebuilt
    ASSERT_GT(Count(atOnce[i], Table(43)), 40);
    EXPECT_EQ(Differing(first, atOnce[i]), 0);
    EXPECT_EQ(Differing(again, atOnce[i]), 0);
  }
  // The views differ, so equal pictures are not the same picture drawn every time.
  EXPECT_NE(atOnce[0], atOnce[1]);
  EXPECT_NE(atOnce[0], atOnce[2]);
  // Back to the first view after the others: nothing of them remains.
  SetView(kViews[0].zoom, kViews[0].panX, kViews[0].panY);
  EXPECT_EQ(Draw(), atOnce[0]);
}

TEST_F(PathCachePicture, AChangedOperationOrColourIsDrawnNotTheStoredPicture) {
  LinesArcsAndRapids();
  InitPathCache();
  const ViewCase& v = kViews[2];
  SetView(v.zoom, v.panX, v.panY, v.axis, v.degrees);
  Draw();
  const std::vector<uint32_t> before = Draw();
  ASSERT_TRUE(PathCacheIsComplete());

  // Operation 2's toolpath rewritten and reported changed: its new moves are drawn.
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(2))), false, 1, 0));
    p.clear();
    p.append(Move(kFeatRapid, {-1.2, 0.6, 0.5}, {-1.2, 0.6, -0.2}));
    p.append(Arc(kFeatCircle, {-1.2, 0.6, -0.2}, {0.0, 0.6, -0.2}, {-0.6, 0.6, -0.2}, 0.6, -1));
    p.append(Move(kFeatLine, {0.0, 0.6, -0.2}, {0.0, -0.4, -0.2}));
    ASSERT_TRUE(p.close());
  }
  ReportOpChanged(2);
  const std::vector<uint32_t> changed = Draw();
  EXPECT_NE(changed, before);
  const std::vector<std::vector<uint32_t>> atOnce = DrawnAtOnce();
  Draw();  // the store built again
  SetView(v.zoom, v.panX, v.panY, v.axis, v.degrees);
  EXPECT_EQ(changed, atOnce[2]);
  EXPECT_EQ(Draw(), atOnce[2]);

  // The toolpath colour changed in the preferences: the redraw takes the new colour.
  const uint32_t old = Table(43);
  auto& prefs = GetOpenGLRender()->Prefs();
  const float green[3] = {0.0f, 0.75f, 0.25f};
  std::memcpy(prefs.data() + kPrefsColorTable + 43 * 12, green, sizeof green);
  InvalidateGeoColorCache();
  const uint32_t now = Table(43);
  ASSERT_NE(now, old);
  const std::vector<uint32_t> recoloured = Draw();
  EXPECT_EQ(Count(recoloured, old), 0);
  EXPECT_EQ(Count(recoloured, now), Count(atOnce[2], old));
  std::vector<std::vector<uint32_t>> expected = DrawnAtOnce();
  EXPECT_EQ(recoloured, expected[2]);
}

// A stretch of solid lines and circles drawn natively keeps its screen calls: a redraw in the
// same view makes them again instead of projecting the elements, with the pens as they stand; a
// new view draws the elements afresh; a turned view, whose circles are stepped, keeps nothing.
TEST_F(PathCachePicture, ARedrawInTheSameViewMakesTheKeptScreenCallsAndANewViewDrawsAfresh) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  std::vector<CFeature> moves = {
      Move(kFeatLine, {-1.5, -1, -0.1}, {-0.5, -1, -0.1}),
      Arc(kFeatCircle, {-0.5, -1, -0.1}, {0.5, -1, -0.1}, {0, -1, -0.1}, 0.5, 1),
      Arc(kFeatCircle, {0.5, -1, -0.1}, {1.1, -1, -0.1}, {0.8, -1, -0.1}, 0.3, -1),
      Move(kFeatLine, {1.1, -1, -0.1}, {1.1, 0.2, -0.1}),
      Arc(kFeatCircle, {1.1, 0.2, -0.1}, {0.3, 1.0, -0.1}, {0.3, 0.2, -0.1}, 0.8, 1),
      Arc(kFeatCircle, {0.3, 1.0, -0.1}, {0.3, 1.0, -0.1}, {0.3, 0.7, -0.1}, 0.3, 1),
      Move(kFeatLine, {0.3, 1.0, -0.1}, {-1.2, 0.6, -0.1}),
  };
  // Small half circles in a row: within a pixel or two when zoomed out.
  for (int i = 0; i < 8; ++i) {
    const double x = -1.2 + 0.1 * i;
    moves.push_back(Arc(kFeatCircle, {x, 0.6, -0.1}, {x + 0.05, 0.6, -0.1}, {x + 0.025, 0.6, -0.1}, 0.025, 1));
    moves.push_back(Move(kFeatLine, {x + 0.05, 0.6, -0.1}, {x + 0.1, 0.6, -0.1}));
  }
  OpWithPath(1, Contour(1, 0), 1, moves);
  SetOpTileSelected(1, true);
  struct Case {
    ViewCase view;
    bool kept;
  };
  const Case cases[] = {
      {{"top", 40, 100, 75, {}, 0}, true},
      {{"zoomed in on a corner, circles cut by the window", 160, 260, 150, {}, 0}, true},
      {{"far out, circles within a pixel or two", 6, 100, 75, {}, 0}, true},
      {{"turned 3-D", 40, 100, 80, {1, 1, 0.3}, 55}, false},
  };
  auto setView = [](const ViewCase& v) { SetView(v.zoom, v.panX, v.panY, v.axis, v.degrees); };
  auto atOnce = [&] {
    ResetPathCacheState();
    SetPathCacheDisabled();
    std::vector<std::vector<uint32_t>> out;
    for (const Case& c : cases) {
      setView(c.view);
      out.push_back(Draw());
    }
    ResetPathCacheState();
    return out;
  };
  const std::vector<std::vector<uint32_t>> expected = atOnce();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].view.name);
    setView(cases[i].view);
    const std::vector<uint32_t> first = Draw();
    const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1));
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->screen.kept, cases[i].kept);
    ASSERT_GT(Count(expected[i], Table(43)), 40);
    EXPECT_EQ(Differing(first, expected[i]), 0);
    EXPECT_EQ(Differing(Draw(), expected[i]), 0);
    if (!cases[i].kept) continue;
    EXPECT_FALSE(body->screen.calls.empty());
    // The same view draws the kept calls, not the elements: without them nothing of the body
    // shows. The same view set again is a new view matrix, and the elements draw afresh.
    const std::vector<ScreenCall> calls = body->screen.calls;
    body->screen.calls.clear();
    EXPECT_LT(Count(Draw(), Table(43)), Count(expected[i], Table(43)));
    setView(cases[i].view);
    EXPECT_EQ(Differing(Draw(), expected[i]), 0);
    EXPECT_EQ(body->screen.calls.size(), calls.size());
  }
  // A new colour between the recording and the redraw: the kept calls draw with it.
  setView(cases[0].view);
  Draw();
  ASSERT_TRUE(FindPathCache(MakePathCacheKey(Body, 1))->screen.kept);
  const uint32_t old = Table(43);
  auto& prefs = GetOpenGLRender()->Prefs();
  const float green[3] = {0.0f, 0.75f, 0.25f};
  std::memcpy(prefs.data() + kPrefsColorTable + 43 * 12, green, sizeof green);
  InvalidateGeoColorCache();
  ASSERT_NE(Table(43), old);
  const std::vector<uint32_t> recoloured = Draw();
  EXPECT_TRUE(FindPathCache(MakePathCacheKey(Body, 1))->screen.kept);
  EXPECT_EQ(Count(recoloured, old), 0);
  EXPECT_EQ(Differing(recoloured, atOnce()[0]), 0);
}
