// The operation modifiers end to end on the demo part: a modifier type registered here lifts the
// pocket's tool straight up by an inch at the end of its toolpath; the pocket gets the modifier,
// the regeneration of its group runs it through the process group queue, the part is saved,
// closed and opened with the list on the operation and its process, regenerated and posted, and
// LinuxCNC's interpreter (scripts/rs274.sh) reads the pocket ending with one more traverse than
// the same part without the modifier, at the pocket's last X and Y.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "document/custom_data.h"
#include "geometry/workgroups.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/proc_group_queue.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "platform/memory.h"
#include "plugins/opmods/opmods_install.h"
#include "plugins/opmods/tpt_manager.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "samples/demo_part/demo_part.h"
#include "services/res_access.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/holes/hole_op_loops.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_offset.h"

using namespace nccheck;

namespace {

using namespace DemoPart;

// The process groups keep the geometry they were made from as the program's document layer
// does: the selected shapes and points are stored with the group and selected again when it is
// opened.
Handle StoreGroupList(ResType type) {
  Handle h = nullptr;
  if (type == FourCC("ppnt")) return GetGeoSelectList().ToHandleOfKind(kGeoPoint, &h) ? h : nullptr;
  if (type != FourCC("pshp")) return nullptr;
  if (BuildSelectedShapes(&h, true, false, false, false, true, false, false, false) < 1) {
    if (h) DisposeHandle(h);
    return nullptr;
  }
  return h;
}
void SelectGroupGeometry(int16_t group) {
  CSelectList& selection = GetGeoSelectList();
  selection.Clear(false);
  ReleaseAdoptedShapeList();
  Handle shapes = GetDocRes(FourCC("pshp"), group, true);
  if (shapes && *shapes && GetHandleSize(shapes) > 0) {
    Handle copy = shapes;
    if (HandToHand(&copy) == noErr) {
      AdoptCurrentShapeList(copy);
      for (const trShapeRec& rec : ShapeListRecords(copy)) selection.Add(rec.firstGeo, false);
    }
  }
  Handle points = GetDocRes(FourCC("ppnt"), group, true);
  if (points && *points && GetHandleSize(points) > 0) selection.ReplaceKindFromHandle(points, kGeoPoint);
  NoteAdoptedShapeListSelection();
}

// The modifier type: message 3 allows every operation, message 4 appends the rise.
int32_t gLifts = 0;
int32_t LiftType(void*, int32_t message, intptr_t argument, void* data) {
  if (message == 3) {
    *static_cast<uint8_t*>(data) = 1;
    return 0;
  }
  if (message != 4) return 0;
  const int16_t op = int16_t(argument);
  CPath path;
  if (!path.open(0, GetOpDataIndex(op))) return 1;
  CFeature last;
  bool found = false;
  for (int32_t i = path.count() - 1; i >= 0 && !found; --i) found = path.get(i, last) && IsPathMotionType(last.type);
  if (!found) {
    path.close();
    return 2;
  }
  CFeature rise = last;
  rise.set_type(kFeatRapid);
  rise.set_start(last.end());
  rise.set_end({last.end().x, last.end().y, last.end().z + 1.0});
  path.append(rise);
  path.commit();
  path.close();
  ++gLifts;
  return 0;
}

class OpModsDemoPart : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
    ContourPartTest::SetUp();
    StartMill();
    if (HasFatalFailure()) return;
    StartCreators();
    OpServiceHooks ops = GetOpServiceHooks();
    ops.buildGroupList = StoreGroupList;
    ops.restoreGroupSelection = SelectGroupGeometry;
    SetOpServiceHooks(ops);
    ResetTptManager();
    savedQueue_ = GetProcGroupQueueHooks();
    InstallOpModifierHooks();
    gLifts = 0;
    StartPosting("BRACKET.KVP");
  }
  void TearDown() override {
    EndPosting();
    ResetTptManager();
    SetProcGroupQueueHooks(savedQueue_);
    SetCurrentProcessListener(nullptr);
    ResetProcGroupQueue();
    EndCreators();
    EndMill();
    ContourPartTest::TearDown();
  }

  static int16_t PocketOp() {
    for (int16_t op : ExistingOps()) {
      trOpInfo info;
      if (GetOpInfo(&info, op) && info.get(OpInfoCommon::kKind) == 2) return op;
    }
    return 0;
  }
  // The regeneration of op's group as the shell redoes it: the group opened unless it is the one
  // in the process list already (whose processes hold what was changed since it was stored);
  // the run reports its group to the queue, which runs the modifiers.
  static void Regenerate(int16_t op) {
    const int16_t group = GetOpProcessID(op);
    DeselectAllTiles();
    for (int16_t j : ExistingOps())
      if (GetOpProcessID(j) == group) SetOpTileSelected(j, true);
    if (GetCurrentGroupId() != group) {
      OpenProcessGroup(group);
      SetCurrentGroupId(group);
    } else {
      RestoreGroupSelection(group);
    }
    CreateOpsForProcessGroup();
  }
  std::string ToolTableFile() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream out(path);
    for (const Tool& t : Tools()) out << "T" << t.number << " P" << t.number << " D" << t.diameter << " Z0\n";
    return path;
  }
  // The interpreter's calls of the pocket operation: from its comment to the next operation's.
  std::vector<std::string> PocketCalls(bool* skipped) {
    qvi_SetSilent(0);
    const std::vector<std::string> lines = posttest::PostHeadless(settings_);
    EXPECT_GT(lines.size(), 4u);
    const Interpreted run = RunRs274(dir_ + "PART.NC", ToolTableFile());
    if (run.status == 77) {
      *skipped = true;
      return {};
    }
    EXPECT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : run.lines) {
      if (l.find("COMMENT(\"OP ") != l.npos) in = l.find("POCKET") != l.npos;
      if (in) out.push_back(l);
    }
    return out;
  }
  static int Traverses(const std::vector<std::string>& calls) {
    return int(std::count_if(calls.begin(), calls.end(), [](const std::string& l) { return l.find("STRAIGHT_TRAVERSE(") != l.npos; }));
  }

  ProcGroupQueueHooks savedQueue_;
};

TEST_F(OpModsDemoPart, ThePocketsModifierSurvivesTheFileAndAddsItsRiseToThePostedProgram) {
  SetPartUnits(true);
  Builder builder(wg_, true);
  ASSERT_TRUE(builder.Build(true)) << builder.Error();
  int16_t pocket = PocketOp();
  ASSERT_GT(pocket, 0);
  bool skipped = false;
  const std::vector<std::string> plain = PocketCalls(&skipped);
  if (skipped) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_FALSE(plain.empty());

  ASSERT_EQ(qv_TPTAdd("LIFT", LiftType, nullptr), 0);
  // The pocket's group open, so that its process keeps a copy of the list.
  const int16_t group = GetOpProcessID(pocket);
  OpenProcessGroup(group);
  SetCurrentGroupId(group);
  ASSERT_EQ(qv_TPTAddOpMod(pocket, "LIFT", 1, nullptr, 0), 0);
  int16_t process = 0;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessItem(n) == GetOpProcessItem(pocket)) process = n;
  ASSERT_GT(process, 0);
  EXPECT_GT(GetProcessCustomDataSizeEx(process, kOpModStreamName), 0);

  const size_t plainLength = OpPath(pocket).size();
  Regenerate(pocket);
  pocket = PocketOp();
  ASSERT_GT(pocket, 0);
  EXPECT_EQ(gLifts, 1) << "the queue ran the modifier once";
  EXPECT_EQ(OpPath(pocket).size(), plainLength + 1);
  EXPECT_EQ(int32_t(OpPath(pocket).back().type), int32_t(kFeatRapid));

  // The part written whole (its geometry with its operations, paths and process groups), closed
  // and opened again.
  ASSERT_TRUE(SaveWorkgroups());
  SaveAndReopen();
  ASSERT_TRUE(LoadWorkgroupTable());
  ASSERT_TRUE(SetCurWG(wg_));
  pocket = PocketOp();
  ASSERT_GT(pocket, 0);
  const std::vector<OpModRecord> kept = GetTptManager().ReadOpMods(pocket);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "LIFT");
  OpenProcessGroup(GetOpProcessID(pocket));
  bool onProcess = false;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessItem(n) == GetOpProcessItem(pocket))
      onProcess = GetProcessCustomDataSizeEx(n, kOpModStreamName) > 0;
  EXPECT_TRUE(onProcess) << "the process's copy was saved with its group";

  gLifts = 0;
  Regenerate(pocket);
  pocket = PocketOp();
  ASSERT_GT(pocket, 0);
  EXPECT_EQ(gLifts, 1);
  EXPECT_EQ(OpPath(pocket).size(), plainLength + 1) << "regenerated from scratch, lifted once";

  const std::vector<std::string> lifted = PocketCalls(&skipped);
  ASSERT_FALSE(lifted.empty());
  EXPECT_EQ(Traverses(lifted), Traverses(plain) + 1) << Joined(lifted);
  // The rise follows the pocket's last cut, straight up from its end.
  std::vector<double> lastCut, rise;
  for (size_t i = 0; i < lifted.size(); ++i) {
    const std::string& l = lifted[i];
    if (l.find("STRAIGHT_FEED(") != l.npos || l.find("ARC_FEED(") != l.npos) {
      lastCut = CallArguments(l, l.find("STRAIGHT_FEED(") != l.npos ? "STRAIGHT_FEED" : "ARC_FEED");
      if (l.find("ARC_FEED(") != l.npos && lastCut.size() >= 6) lastCut = {lastCut[0], lastCut[1], lastCut[5]};
      rise.clear();
    } else if (l.find("STRAIGHT_TRAVERSE(") != l.npos && rise.empty() && !lastCut.empty()) {
      rise = CallArguments(l, "STRAIGHT_TRAVERSE");
    }
  }
  ASSERT_GE(lastCut.size(), 3u);
  ASSERT_GE(rise.size(), 3u) << Joined(lifted);
  EXPECT_NEAR(rise[0], lastCut[0], 1e-4);
  EXPECT_NEAR(rise[1], lastCut[1], 1e-4);
  EXPECT_NEAR(rise[2], lastCut[2] + 1.0, 1e-4);
}

}  // namespace
