// Moving the part origin end to end, as a user reaches it: the program's wiring, the geometry and
// Edit menus of the program's own language file with their choices posted to the event loop's
// dispatcher, window 37 from the program's resource file and its items hit as clicks hit them.
// A part with a drill operation has its origin moved by (0, 0, 5). The oracle is the arithmetic
// of the move itself on values typed into the part: every Z level of the drill record, the
// toolpath's Z, the part offset's Z and the stock box's Z range 5 lower; Undo gives the typed
// values back, Redo the moved ones, and the part saved and opened again holds them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/geo_window_wiring.h"
#include "app/globals.h"
#include "app/menu_tables.h"
#include "app/part_document_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "app/tests/wired_menus_fixture.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "plugins/script/dialogs_tour.h"
#include "solids/transforms/move_origin_window.h"
#include "solids/transforms/transform_windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace parttest {
namespace {

constexpr int32_t kUndoCommand = 16, kRedoCommand = 141, kMoveOriginCommand = 64;
const int32_t kDrillLevels[] = {41, 49, 57, 402, 410, 509, 3342};

// What the test typed into the part and what it reads back.
struct PartState {
  std::vector<double> levels;
  TPt3d pathStart, pathEnd;
  double offsetZ = 0;
  CBox3d stock;
};

class MoveOriginE2E : public WiredMenusTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    savedMachine_ = the_machine_def;
    WireProgram(true);
    if (HasFatalFailure()) return;
    // A mill of one work piece, as the part's machine.
    CMachDef mill;
    SetMachText(mill.machine_name, "mill");
    mill.add_component(wp_test::WP(1, ""));
    mill.add_axis(wp_test::Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    SetCurrentMachineDef(mill);
  }
  void TearDown() override {
    if (!wired_) {
      PartFlowTest::TearDown();
      return;
    }
    CloseMoveOriginWindow();
    UnwireMenusAndHooks();
    PartFlowTest::TearDown();
    SetCurrentMachineDef(savedMachine_);
    CloseProgramFiles();
  }

  static void Hit(int16_t window, int16_t item) {
    CDlog* d = DialogObjectOf(window);
    ASSERT_NE(d, nullptr) << "window " << window;
    EventRecord click{};
    click.what = mouseDown;
    d->ItemHit(item, click);
  }

  // Operation 1: a mill drill record with a distinct value in each level, in the part's fixed
  // operation CS, with a toolpath of one feed move.
  static void MakeDrillOp(int16_t cs) {
    trOpInfo info = MillInfo(0, 9);
    double v = 0.75;
    for (int32_t off : kDrillLevels) lecodec::PutF64(info.bytes + off, v += 1.5);
    // Tool 1 of the part: an operation whose tool is not complete counts as missing.
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(2), "", nullptr), 0);
    SetToolStatus(1, 2);
    ASSERT_TRUE(NewOp(1));
    SetOpStatus(1, 2);
    SetOpTool(1, 1);
    SetOpInfo(1, info);
    SetOpCS(1, cs);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(1), false, 1, 0));
    path.clear();
    path.append(MakeLineFeature({1, 2, 0.5}, {1, 2, -1}));
    ASSERT_TRUE(path.close());
  }
  static PartState Read() {
    PartState s;
    trOpInfo info;
    GetOpInfo(&info, 1);
    for (int32_t off : kDrillLevels) s.levels.push_back(lecodec::GetF64(info.bytes + off));
    CPath path;
    CFeature f;
    if (path.open(0, GetOpDataIndex(1)) && path.get(0, f)) {
      s.pathStart = f.start();
      s.pathEnd = f.end();
    }
    s.offsetZ = GetWPPartOffsetCoord(1, 2);
    GetWPStockBox(1, 0, s.stock);
    return s;
  }
  static void ExpectLowered(const PartState& got, const PartState& typed, double dz) {
    ASSERT_EQ(got.levels.size(), typed.levels.size());
    for (size_t i = 0; i < typed.levels.size(); ++i)
      EXPECT_NEAR(got.levels[i], typed.levels[i] - dz, 1e-12) << "field " << kDrillLevels[i];
    EXPECT_NEAR(got.pathStart.z, typed.pathStart.z - dz, 1e-12);
    EXPECT_NEAR(got.pathEnd.z, typed.pathEnd.z - dz, 1e-12);
    EXPECT_NEAR(got.pathEnd.x, typed.pathEnd.x, 1e-12);
    EXPECT_NEAR(got.offsetZ, typed.offsetZ - dz, 1e-12);
    EXPECT_NEAR(got.stock.min.z, typed.stock.min.z - dz, 1e-12);
    EXPECT_NEAR(got.stock.max.z, typed.stock.max.z - dz, 1e-12);
    EXPECT_NEAR(got.stock.min.x, typed.stock.min.x, 1e-12);
    EXPECT_NEAR(got.stock.max.y, typed.stock.max.y, 1e-12);
  }

  CMachDef savedMachine_;
};

TEST_F(MoveOriginE2E, CommandSixtyFourMovesADrillPartsOriginThatUndoTakesBackAndTheSavedPartKeeps) {
  ASSERT_TRUE(NewPart("origin.ekvx"));
  ASSERT_GE(GetWPCount(), 1) << "the part's machine has a work piece";
  EnsureMachineCSs();
  const int16_t cs = WPStdCS(1, kStdXY);
  ASSERT_FALSE(CanModifyCS(cs));
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{4, 3, 0.25}, {-1, -2, -2}}));
  SetWPPartOffsetCoord(1, 2, 1.5);
  MakeDrillOp(cs);
  CommitUndoStates();
  const PartState typed = Read();
  ASSERT_DOUBLE_EQ(typed.offsetZ, 1.5);
  ASSERT_DOUBLE_EQ(typed.stock.max.z, 0.25);

  Choose(kGeometryMenu, kMoveOriginCommand);
  ASSERT_NE(DialogObjectOf(kMoveOriginWindow), nullptr) << "command 64 opens window 37";
  SetItemRealValue(kMoveOriginWindow, kMoveOriginX, 0);
  SetItemRealValue(kMoveOriginWindow, kMoveOriginY, 0);
  SetItemRealValue(kMoveOriginWindow, kMoveOriginZ, 5);
  Hit(kMoveOriginWindow, kMoveOriginDoIt);
  {
    SCOPED_TRACE("moved");
    ExpectLowered(Read(), typed, 5);
  }
  Choose(kEditMenu, kUndoCommand);
  {
    SCOPED_TRACE("undone");
    ExpectLowered(Read(), typed, 0);
  }
  Choose(kEditMenu, kRedoCommand);
  {
    SCOPED_TRACE("redone");
    ExpectLowered(Read(), typed, 5);
  }
  Str255 name;
  Counted(name, "origin-moved.ekvx");
  ASSERT_TRUE(SavePartAs(name, PartsFolder()));
  ASSERT_TRUE(ClosePart(true, false));
  // What the work-piece table holds in memory is not what the file brings back.
  SetWPStockBox(1, 0, CBox3d{{9, 9, 9}, {8, 8, 8}});
  SetWPPartOffsetCoord(1, 2, 99);
  ASSERT_TRUE(Open("origin-moved.ekvx"));
  {
    SCOPED_TRACE("saved and opened again");
    ExpectLowered(Read(), typed, 5);
  }
}

TEST_F(MoveOriginE2E, TheToursTransformStepOpensWindow37AndStillTheTransformWindows) {
  ASSERT_TRUE(NewPart("tour.ekvx"));
  RunTourStep("TransformDialog", 37);
  EXPECT_NE(OpenMoveOriginWindowObject(), nullptr);
  RunTourStep("TransformDialog", 36);
  EXPECT_NE(OpenTransformWindowObject(36), nullptr) << "the transforms' own windows still open";
  CloseTransformWindow(36);
}

}  // namespace
}  // namespace parttest
