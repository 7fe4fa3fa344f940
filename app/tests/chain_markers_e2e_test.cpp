// End to end: the shipped demo part opened in a headless run of the program, its contour's
// group reopened and the chain's markers built from the selection. The start-entity marker is
// dragged (the script's mouse points) onto the chain's third entity and the other direction
// arrow is clicked; the chain's shape record then starts on that entity and holds the other
// direction flag. The group is saved and Redo All makes the contour again: its first cut lies
// along the new start entity and the path runs round the other way (the sign of its enclosed
// area, an independent shoelace sum over the toolpath's points, flips). A second run posts the
// saved part for LinuxCNC, whose interpreter reads the program.
#include "app_test_support.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/pending_calls.h"
#include "app/redo_all.h"
#include "app/tests/op_queries.h"
#include "app/tests/part_save_copy.h"
#include "app/tests/program_run.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/tests/support/test_skip.h"
#include "services/ctool.h"
#include "ui/markers/marker_chain.h"
#include "ui/markers/marker_interaction.h"
#include "ui/markers/util_markers.h"

namespace apptest {
namespace {

struct Seen {
  bool opened = false, applies = false, dragged = false, clicked = false, redone = false, saved = false;
  int32_t shapes = 0;
  GeoRef third = kNoGeoRef;
  trShapeRec before{}, after{};
  double areaBefore = 0, areaAfter = 0;
  TPt3d firstCut{};
  double distToThird = 1e9, distToOthers = 1e9;
};
Seen gSeen;
std::string gSavedPart;

std::vector<Point> gMouse;
size_t gMouseAt = 0;

// Twice the signed area swept by the cutting moves' end points (counter-clockwise positive).
double SignedArea(const std::vector<CFeature>& path) {
  std::vector<TPt3d> pts;
  for (const CFeature& f : path)
    if (IsPathMotionType(f.type) && f.type != kFeatRapid) {
      if (pts.empty()) pts.push_back(f.start());
      pts.push_back(f.end());
    }
  double a = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) a += pts[i].x * pts[i + 1].y - pts[i + 1].x * pts[i].y;
  return a;
}

double DistanceToEntity(const TPt3d& p, const GeoRef& e) {
  double best = 1e9;
  for (int i = 0; i <= 200; ++i) {
    TPt3d q;
    if (EvalGeoPointAt(e, i / 200.0, int16_t(GetCurOpCS()), q)) best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
  }
  return best;
}

// The entity after e when the chain is walked out through the point join p; p becomes the far
// join of that entity.
GeoRef Next(const GeoRef& e, GeoRef* p) {
  const GeoRef n = NextConnectedGeo(e, *p);
  const GeoRef a = GetGeoConnect(n, 1);
  *p = a == *p ? GetGeoConnect(n, 2) : a;
  return n;
}

bool MoveTheContourStart() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (!gSeen.opened) return true;
  int16_t op = opquery::FirstMillOpOfKind(1);
  if (op == 0 || !OpenOpForRedo(op)) return true;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == 1) SetProcessStatus(n, 2);
  gSeen.redone = qv_RedoAllOps() == 0;
  op = opquery::FirstMillOpOfKind(1);
  gSeen.areaBefore = SignedArea(opquery::StoredOpPath(op));
  if (!OpenOpForRedo(op)) return true;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == 1) SetProcessStatus(n, 2);

  RebuildUtilMarkers();
  gSeen.shapes = UtilMarkerShapeCount();
  gSeen.applies = ChainMarkersApply();
  if (gSeen.shapes != 1 || !gSeen.applies) return true;
  GetMarkerShape(gSeen.before);
  GeoRef join = gSeen.before.nextGeo;
  const GeoRef second = Next(gSeen.before.firstGeo, &join);
  gSeen.third = Next(second, &join);

  // The drag: pressed on the start-entity marker, released on the middle of the third entity.
  TPt3d target;
  EvalGeoPointAt(gSeen.third, 0.5, int16_t(GetCurOpCS()), target);
  const Point press = MarkerScreenPoint(UtilMarkerEntry0()->slot[kStartEntityMarker].position);
  const Point release = MarkerScreenPoint(target);
  const Point half{int16_t((press.v + release.v) / 2), int16_t((press.h + release.h) / 2)};
  gMouse = {half, release};
  gMouseAt = 0;
  ScriptMouseHooks mouse;
  mouse.playing = [] { return true; };
  mouse.stillDown = [](Point* m) {
    if (gMouseAt >= gMouse.size()) return false;
    *m = gMouse[gMouseAt++];
    return gMouseAt < gMouse.size();
  };
  SetScriptMouseHooks(mouse);
  gSeen.dragged = HandleUtilMarkerMouseDown(press, false, false);
  SetScriptMouseHooks({});

  // The other arrow: the one the direction flag does not choose.
  trShapeRec r;
  GetMarkerShape(r);
  RgnHandle other = DirectionArrowRegion(r.forward ? 1 : 0);
  if (other) {
    const Rect box = (*other)->rgnBBox;
    gSeen.clicked = HandleStartMarkerChoiceClick(Point{int16_t((box.top + box.bottom) / 2), int16_t((box.left + box.right) / 2)});
  }
  GetMarkerShape(gSeen.after);

  SaveProcessGroup();
  gSeen.redone = qv_RedoAllOps() == 0 && gSeen.redone;
  op = opquery::FirstMillOpOfKind(1);
  const std::vector<CFeature> path = opquery::StoredOpPath(op);
  gSeen.areaAfter = SignedArea(path);
  for (const CFeature& f : path)
    if (IsPathMotionType(f.type) && f.type != kFeatRapid) {
      gSeen.firstCut = f.start();
      break;
    }
  gSeen.distToThird = DistanceToEntity(gSeen.firstCut, gSeen.third);
  GeoRef j = gSeen.after.nextGeo;
  GeoRef e = gSeen.after.firstGeo;
  for (int k = 0; k < 3; ++k) {
    e = Next(e, &j);
    if (e != gSeen.third) gSeen.distToOthers = std::min(gSeen.distToOthers, DistanceToEntity(gSeen.firstCut, e));
  }
  gSeen.saved = partsave::SaveOpenPartAndClose(gSavedPart);
  return true;
}

class ChainMarkersRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    fs::create_directories(root_ + "out");
    gSavedPart = root_ + "out/chain-markers.ekvx";
    gSeen = Seen{};
  }
};

TEST_F(ChainMarkersRun, ADraggedStartMarkerAndTheOtherArrowReachTheToolpathAndThePostedProgram) {
  RegisterAppStep("ShowFirstStartDialog", MoveTheContourStart);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_EQ(gSeen.shapes, 1) << "the demo's contour is one chain";
  ASSERT_TRUE(gSeen.applies);
  ASSERT_TRUE(gSeen.dragged);
  EXPECT_EQ(gSeen.after.firstGeo, gSeen.third);
  ASSERT_TRUE(gSeen.clicked);
  EXPECT_NE(gSeen.after.forward, gSeen.before.forward);
  ASSERT_TRUE(gSeen.redone);
  ASSERT_NE(gSeen.areaBefore, 0.0);
  EXPECT_LT(gSeen.areaBefore * gSeen.areaAfter, 0.0) << gSeen.areaBefore << " then " << gSeen.areaAfter;
  EXPECT_LT(gSeen.distToThird, gSeen.distToOthers) << "the first cut starts along the new start entity";

  ASSERT_TRUE(gSeen.saved);
  const std::string nc = root_ + "out/chain-markers.ngc";
  const programrun::ProgramRun run =
      programrun::RedoAndPostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/post.txt", "kv-chainpost");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;
  std::string canon;
  const int status =
      programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
}

}  // namespace
}  // namespace apptest
