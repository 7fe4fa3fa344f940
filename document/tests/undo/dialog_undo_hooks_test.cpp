// The blend dialog's markers held by the undo state of a solid modelling step (kind 10), driven
// through the undo manager over a real part file, with a dialog stand-in whose markers are bytes.
#include <gtest/gtest.h>

#include <vector>

#include "document/undo/dialog_undo_hooks.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "pathdata/tests/shape_test_support.h"

namespace {

struct Dialog {
  bool open = false;
  std::vector<uint8_t> marks;
  int loads = 0;
};
Dialog* gDialog = nullptr;

class BlendMarkerUndo : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    ResetUndoManager();
    RegisterUndoStateFactories();
    gDialog = &dialog_;
    BlendMarkerUndoHooks h;
    h.getMarks = [](std::vector<uint8_t>* out) {
      if (!gDialog->open) return false;
      *out = gDialog->marks;
      return true;
    };
    h.loadMarkers = [](const std::vector<uint8_t>& in) {
      gDialog->open = true;  // the dialog is reopened when it was closed
      gDialog->marks = in;
      ++gDialog->loads;
    };
    SetBlendMarkerUndoHooks(h);
  }
  void TearDown() override {
    SetBlendMarkerUndoHooks(BlendMarkerUndoHooks{});
    gDialog = nullptr;
    CommitUndoStates();
    ResetUndoManager();
    shapetest::ShapeGeoTest::TearDown();
  }
  Dialog dialog_;
};

TEST_F(BlendMarkerUndo, UndoingAModellingStepBringsBackTheMarkersAndRedoTheLaterOnes) {
  const std::vector<uint8_t> before(56, 7), after(28, 9);
  dialog_.open = true;
  dialog_.marks = before;
  PushUndoState(10);
  dialog_.marks = after;  // the step's own change of the markers
  UndoLastStep();
  EXPECT_EQ(dialog_.marks, before);
  RedoNextStep();
  EXPECT_EQ(dialog_.marks, after);
  UndoLastStep();
  EXPECT_EQ(dialog_.marks, before);
  EXPECT_EQ(dialog_.loads, 3);
}

TEST_F(BlendMarkerUndo, AClosedDialogIsReopenedByUndoAndOtherKindsLeaveTheMarkersAlone) {
  const std::vector<uint8_t> held(28, 3);
  dialog_.open = true;
  dialog_.marks = held;
  PushUndoState(10);
  dialog_.open = false;  // closed after the step
  dialog_.marks.clear();
  UndoLastStep();
  EXPECT_TRUE(dialog_.open);
  EXPECT_EQ(dialog_.marks, held);
  // A workgroup edit of another kind holds no markers.
  dialog_.marks = std::vector<uint8_t>(28, 4);
  const int loads = dialog_.loads;
  PushUndoState(9);
  dialog_.marks.clear();
  UndoLastStep();
  EXPECT_EQ(dialog_.loads, loads);
  EXPECT_TRUE(dialog_.marks.empty());
}

TEST_F(BlendMarkerUndo, WithTheDialogClosedAtTheStepUndoLoadsNothing) {
  dialog_.open = false;
  PushUndoState(10);
  UndoLastStep();
  EXPECT_FALSE(dialog_.open);
  EXPECT_EQ(dialog_.loads, 0);
}

// ---- The sweep dialogs' rails ---------------------------------------------------------------
// Two stand-ins, the sheet sweep (0) and the solid sweep (1), whose rails are bytes.
Dialog gSweeps[2];

class SweepRailUndo : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    ResetUndoManager();
    RegisterUndoStateFactories();
    gSweeps[0] = gSweeps[1] = Dialog{};
    SweepRailUndoHooks h;
    h.getRails = [](int32_t d, std::vector<uint8_t>* out) {
      if (!gSweeps[d].open) return false;
      *out = gSweeps[d].marks;
      return true;
    };
    h.setRails = [](int32_t d, const std::vector<uint8_t>& in) {
      gSweeps[d].open = true;
      gSweeps[d].marks = in;
      ++gSweeps[d].loads;
    };
    SetSweepRailUndoHooks(h);
  }
  void TearDown() override {
    SetSweepRailUndoHooks(SweepRailUndoHooks{});
    CommitUndoStates();
    ResetUndoManager();
    shapetest::ShapeGeoTest::TearDown();
  }
};

TEST_F(SweepRailUndo, EachOpenDialogGetsItsOwnRailsBackAndAClosedOneStaysClosed) {
  const std::vector<uint8_t> sheet(32, 1), solid(16, 2);
  gSweeps[0] = Dialog{true, sheet, 0};
  gSweeps[1] = Dialog{false, {}, 0};
  PushUndoState(10);
  gSweeps[0].marks.clear();  // the rails given up after the step
  gSweeps[1] = Dialog{true, solid, 0};
  UndoLastStep();
  EXPECT_EQ(gSweeps[0].marks, sheet);
  EXPECT_EQ(gSweeps[1].marks, solid) << "closed when held: left as it is";
  EXPECT_EQ(gSweeps[1].loads, 0);
  RedoNextStep();
  EXPECT_TRUE(gSweeps[0].marks.empty());
  EXPECT_EQ(gSweeps[1].marks, solid);
  // A workgroup edit of another kind holds no rails.
  gSweeps[0].marks = sheet;
  PushUndoState(9);
  gSweeps[0].marks.clear();
  UndoLastStep();
  EXPECT_TRUE(gSweeps[0].marks.empty());
}

}  // namespace
