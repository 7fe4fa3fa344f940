// The sort of drill positions as a user reaches it: a new part the program wires as it starts,
// the geometry menu of the program's own language file with its choice posted to the event
// loop's dispatcher, and the sort window's items hit as clicks would hit them. A drilling made
// from the points afterwards, saved with the part and read back, must visit them in the order a
// plain greedy nearest-neighbour walk from the chosen corner gives, worked out here from the
// coordinates alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/tests/inch_drill.h"
#include "app/menu_tables.h"
#include "app/part_document_wiring.h"
#include "app/script_wiring.h"
#include "app/tests/actions_palette_standin.h"
#include "app/transforms_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "document/op_info.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/opcreate/creation_run.h"
#include "document/process_class.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "app/tests/wired_menus_fixture.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "pathdata/steppers/mach_tree.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "solids/transforms/sort_window.h"
#include "solids/transforms/transform_hooks.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "toolpaths/holes/drill_op.h"
#include "toolpaths/holes/hole_fields.h"

namespace parttest {
namespace {

constexpr int32_t kUndoCommand = 16, kSortCommand = 71;

struct XY {
  double x, y;
};

// Greedy nearest neighbour from `from`: each step takes the nearest point not yet taken.
// The points are chosen so that no two candidates are ever equally near.
std::vector<XY> NearestWalk(std::vector<XY> left, XY from) {
  std::vector<XY> out;
  while (!left.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < left.size(); ++i)
      if (std::hypot(left[i].x - from.x, left[i].y - from.y) < std::hypot(left[best].x - from.x, left[best].y - from.y))
        best = i;
    from = left[best];
    out.push_back(from);
    left.erase(left.begin() + long(best));
  }
  return out;
}

class DrillSortE2E : public WiredMenusTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    WireProgram(false);
    if (HasFatalFailure()) return;
    WireTransforms();
    QVTools::RegisterToolKinds();
    DisposeProcessList();
    InitProcessList();
  }
  void TearDown() override {
    if (!wired_) {
      PartFlowTest::TearDown();
      return;
    }
    CloseSortWindow();
    ClearDlogDefaultsRegistry();
    SetTransformHooks(TransformHooks{});
    GetGeoSelectList().Clear(false);
    UnwireMenusAndHooks();
    DisposeProcessList();
    PartFlowTest::TearDown();
    DisposeToolCellList();
    CloseProgramFiles();
  }

  // Free points at the positions, in new slots; their slots in the same order.
  static std::vector<int32_t> MakePoints(const std::vector<XY>& at) {
    std::vector<int32_t> slots;
    for (const XY& q : at) {
      trPoint p{};
      p.x = q.x, p.y = q.y;
      p.ref1 = p.ref2 = kNoGeoRef;
      slots.push_back(CreatePoint(GetCurWG(), p, false, false));
    }
    CommitUndoStates();
    return slots;
  }
  // The points in the slots, smallest slot first (the sort moves points only among the slots
  // they hold).
  static std::vector<XY> PointsBySlot(std::vector<int32_t> slots) {
    std::sort(slots.begin(), slots.end());
    std::vector<XY> out;
    for (int32_t s : slots) {
      trPoint p{};
      EXPECT_TRUE(GetPointRecord(s, false, p)) << "slot " << s;
      out.push_back({p.x, p.y});
    }
    return out;
  }
  // Window 82 opened from the geometry menu, the nearest-neighbour method from (min X, max Y)
  // chosen and item 1 hit.
  static void SortNearestFromMinXMaxY() {
    Choose(kGeometryMenu, kSortCommand);
    CDlog* window = DialogObjectOf(kSortWindow);
    ASSERT_NE(window, nullptr) << "command 71 opens window 82";
    EventRecord click{};
    click.what = mouseDown;
    for (int16_t item : {kSortNearestRadio, kSortMinXRadio, kSortMaxYRadio, kSortDoIt}) window->ItemHit(item, click);
  }

  // A drilling over the selection: cycle 1, top 0, 0.75 below each point.
  static int16_t DrillSelection(int16_t process) {
    MakeDrillProcess(process);
    return CreateDrillOp(process, nullptr, nullptr, nullptr);
  }
  static void MakeDrillProcess(int16_t process) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(0);
    info.set(OpInfoCommon::kClearance0, 1.0);
    info.set(OpInfoCommon::kClearance1, 0.1);
    info.set(OpInfoDrill::kCycle, int32_t(1));
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -2.0);
    info.set(OpInfoHole::kDepthBelow, -0.75);
    NewProcessSlot(process);
    SetProcessStatus(process, 2);
    SetProcessTool(process, 3);
    SetProcessOpInfo(process, info);
  }

  // The holes of the operation's toolpath, in the order it drills them.
  static std::vector<XY> DrilledOrder(int16_t op) {
    std::vector<XY> out;
    CPath p = OpenOpToolpath(op, false);
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f) && f.type == kFeatPoint) out.push_back({f.start().x, f.start().y});
    p.close();
    return out;
  }

};

void ExpectSameOrder(const std::vector<XY>& got, const std::vector<XY>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " hole " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " hole " << i;
  }
}

TEST_F(DrillSortE2E, TheSortWindowsNearestOrderIsTheOrderASavedDrillingDrills) {
  ASSERT_TRUE(NewPart("sort.ekvx"));
  ASSERT_TRUE(drilltest::MakeInchDrill(3, 0.125, 118));
  // Scattered so that slot order, and either axis's order, differ from the walk.
  const std::vector<XY> made = {{0.3, 0.2}, {4.1, 3.7}, {1.9, 0.4}, {3.6, 0.9}, {0.6, 2.8}, {2.2, 2.3}};
  const std::vector<int32_t> slots = MakePoints(made);
  for (int32_t s : slots) ASSERT_GT(s, 0);
  GetGeoSelectList().Clear(false);
  for (int32_t s : slots) GetGeoSelectList().Add(MakeGeoRef(s, kGeoPoint), false);
  const int16_t before = DrillSelection(1);
  ASSERT_GT(before, 0);
  ExpectSameOrder(DrilledOrder(before), made, "before the sort: the order of selection");

  SortNearestFromMinXMaxY();
  EXPECT_TRUE(CanUndo()) << "the sort is one undo step";

  // From the corner chosen in the window, minimum X and maximum Y of the points' extent.
  XY corner = made.front();
  for (const XY& q : made) corner = {std::min(corner.x, q.x), std::max(corner.y, q.y)};
  const std::vector<XY> want = NearestWalk(made, corner);
  ASSERT_NE(want.front().x, made.front().x);
  // The sort leaves the points selected in its order: a drilling made from that selection...
  const int16_t fromSelection = DrillSelection(2);
  ASSERT_GT(fromSelection, 0);
  ExpectSameOrder(DrilledOrder(fromSelection), want, "a drilling of the sort's selection");
  // ...and, the points now lying in the walk's order in their slots, one of them taken in slot
  // order as a select-all gives them.
  GetGeoSelectList().Clear(false);
  std::vector<int32_t> ascending = slots;
  std::sort(ascending.begin(), ascending.end());
  for (int32_t s : ascending) GetGeoSelectList().Add(MakeGeoRef(s, kGeoPoint), false);
  const int16_t after = DrillSelection(3);
  ASSERT_GT(after, 0);
  ExpectSameOrder(DrilledOrder(after), want, "a drilling made after the sort");

  Str255 name;
  Counted(name, "sorted.ekvx");
  ASSERT_TRUE(SavePartAs(name, PartsFolder()));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("sorted.ekvx"));
  ExpectSameOrder(DrilledOrder(fromSelection), want, "the saved drilling of the selection, read back");
  ExpectSameOrder(DrilledOrder(after), want, "the saved drilling in slot order, read back");
  ExpectSameOrder(DrilledOrder(before), made, "the drilling made before the sort keeps its order");
  // And the points themselves kept their new slots.
  const std::vector<XY> bySlot = PointsBySlot(slots);
  ExpectSameOrder(bySlot, want, "the reopened part's points by slot");
}

// The operations the part holds, lowest number first.
std::vector<int16_t> LiveOps() {
  std::vector<int16_t> ops;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) != 0) ops.push_back(op);
  return ops;
}

// The machine of a test, the one before it back at the end.
struct ShippedMill {
  ShippedMill() : saved(GetMachineSourceDef()) {
    CMachDef machine;
    loaded = machine.read_from_file((std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk").c_str());
    if (loaded) SetCurrentMachineDef(machine);
  }
  ~ShippedMill() {
    if (loaded) SetCurrentMachineDef(saved);
  }
  CMachDef saved;
  bool loaded = false;
};

// A drilling made before the sort by the creation run, as the process list's Do-It makes one (its
// process group saved with the points it was made from), and made again afterwards by the Edit
// menu's Redo All with the CAM palette up: it then drills the points in the sort's order, because
// the group names the points by their slots and the sort moved the points among them. The part
// saved and opened again keeps that order.
TEST_F(DrillSortE2E, RedoAllMakesAnEarlierDrillingAgainInTheSortsOrder) {
  constexpr int32_t kRedoAllCommand = 73;
  ASSERT_TRUE(NewPart("redo.ekvx"));
  ASSERT_TRUE(drilltest::MakeInchDrill(3, 0.125, 118));
  const std::vector<XY> made = {{0.3, 0.2}, {4.1, 3.7}, {1.9, 0.4}, {3.6, 0.9}, {0.6, 2.8}, {2.2, 2.3}};
  const std::vector<int32_t> slots = MakePoints(made);
  for (int32_t s : slots) ASSERT_GT(s, 0);
  ASSERT_TRUE(std::is_sorted(slots.begin(), slots.end())) << "points made one after another take rising slots";
  GetGeoSelectList().Clear(false);
  for (int32_t s : slots) GetGeoSelectList().Add(MakeGeoRef(s, kGeoPoint), false);
  InitProcessList();  // the new part's first group
  const int16_t group = GetCurrentGroupId();
  ASSERT_GT(group, 0);
  MakeDrillProcess(1);
  // The shipped three-axis mill, whose turret group 1 takes the drill: the creation run makes no
  // operation of a tool outside the machine's turret groups.
  ShippedMill mill;
  ASSERT_TRUE(mill.loaded);
  QVTools::GetTool(3)->SetTG(1);
  QVTools::GetTool(3)->SetTGPos(3);
  CreateOpsForProcessGroup();
  const std::vector<int16_t> made1 = LiveOps();
  ASSERT_EQ(made1.size(), 1u) << "the creation run makes one drilling";
  const int16_t op = made1.front();
  EXPECT_EQ(GetOpProcessID(op), group);
  ExpectSameOrder(DrilledOrder(op), made, "before the sort: the order of selection");

  SortNearestFromMinXMaxY();
  ASSERT_TRUE(CanUndo()) << "the sort ran";
  XY corner = made.front();
  for (const XY& q : made) corner = {std::min(corner.x, q.x), std::max(corner.y, q.y)};
  const std::vector<XY> want = NearestWalk(made, corner);
  ASSERT_NE(want.front().x, made.front().x);
  ExpectSameOrder(DrilledOrder(op), made, "the drilling's stored toolpath until it is made again");

  // Nothing selected: what the drilling is made from again is its group's own selection.
  GetGeoSelectList().Clear(false);
  kvtest::ActionsPaletteStandIn palette;
  palette.Open();
  if (HasFatalFailure()) return;
  TKSetItemValue(kActionsPalWindow, 4, 1, false);  // the CAM palette up
  WireScriptPlayer();
  Choose(kEditMenu, kRedoAllCommand);
  palette.Close();
  const std::vector<int16_t> redone = LiveOps();
  ASSERT_EQ(redone.size(), 1u) << "Redo All makes the one drilling again in its place";
  EXPECT_EQ(GetOpProcessID(redone.front()), group);
  ExpectSameOrder(DrilledOrder(redone.front()), want, "the drilling made again after the sort");

  Str255 name;
  Counted(name, "redone.ekvx");
  ASSERT_TRUE(SavePartAs(name, PartsFolder()));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("redone.ekvx"));
  ExpectSameOrder(DrilledOrder(redone.front()), want, "the drilling made again, read back");
}

TEST_F(DrillSortE2E, TheEditMenusUndoPutsThePointsBackInTheirSlots) {
  ASSERT_TRUE(NewPart("undo.ekvx"));
  const std::vector<XY> made = {{0.3, 0.2}, {4.1, 3.7}, {1.9, 0.4}, {3.6, 0.9}, {0.6, 2.8}, {2.2, 2.3}};
  GetGeoSelectList().Clear(false);
  const std::vector<int32_t> slots = MakePoints(made);
  for (int32_t s : slots) GetGeoSelectList().Add(MakeGeoRef(s, kGeoPoint), false);
  ASSERT_FALSE(CanUndo());
  SortNearestFromMinXMaxY();
  ASSERT_TRUE(CanUndo());
  const std::vector<XY> sorted = PointsBySlot(slots);
  ASSERT_EQ(sorted.size(), made.size());
  ASSERT_NE(sorted.front().x, made.front().x) << "the sort moved the points";
  Choose(kEditMenu, kUndoCommand);
  ExpectSameOrder(PointsBySlot(slots), made, "after the undo");
  EXPECT_FALSE(CanUndo()) << "the sort was one step";
}

// What the sort cannot use: it pushes no undo state and leaves every point in its slot.
TEST_F(DrillSortE2E, ASelectionWithFewerThanTwoFreePointsChangesNothing) {
  struct Case {
    const char* name;
    std::vector<size_t> selected;  // indices into the points made
  };
  const std::vector<Case> cases = {{"nothing selected", {}}, {"one point", {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(NewPart(std::string("bad-") + std::to_string(c.selected.size()) + ".ekvx"));
    const std::vector<XY> made = {{4.1, 3.7}, {0.3, 0.2}, {1.9, 0.4}};
    const std::vector<int32_t> slots = MakePoints(made);
    GetGeoSelectList().Clear(false);
    for (size_t i : c.selected) GetGeoSelectList().Add(MakeGeoRef(slots[i], kGeoPoint), false);
    SortNearestFromMinXMaxY();
    EXPECT_FALSE(CanUndo());
    ExpectSameOrder(PointsBySlot(slots), made, "after the refused sort");
    CloseSortWindow();
    ASSERT_TRUE(ClosePart(true, false));
    ResetUndoManager();
  }
}

}  // namespace
}  // namespace parttest
