// End to end: the selected tiles of two operations dragged onto the bin of the list command
// palette, the mouse played through the headless input queue as a user's drag would move it;
// the program's wiring deletes both through the one Delete command as one undoable step.
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "delete_fixture.h"
#include "platform/events.h"
#include "test_dialog.h"
#include "tile_click_support.h"

#include <vector>

namespace deltest {
namespace {

class DeleteByDrag : public DeletionPart {
 protected:
  void TearDown() override {
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    for (int16_t n : {int16_t(3), int16_t(8)}) {
      if (WindowPtr w = GetWindowOfNumber(n)) {
        DisposeDialog(w);
        WindowSlotOf(n)->window = nullptr;
      }
    }
    DeletionPart::TearDown();
  }
};

TEST_F(DeleteByDrag, TwoOperationTilesDroppedOnTheBinGoInOneStepAndOneUndoBringsThemBack) {
  for (int16_t op : {1, 2, 3}) MakeOp(op, cs1_);
  // The operation list (window 3): three visible tiles as items 3 to 5; the palette (window 8)
  // with its bin as item 1.
  kvtest::OpenTestDialog(3, kvtest::TestItems(8), Rect{100, 100, 300, 300});
  tiletest::LayOutTileRows(3, 3);
  TileList& list = GetTileList(3);
  list.count = 3;
  kvtest::OpenTestDialog(8, kvtest::TestItems(8), Rect{400, 100, 460, 200});
  kvtest::SetTestItemRect(8, 1, Rect{10, 10, 50, 50});
  SetOpTileSelected(1, true);
  SetOpTileSelected(2, true);

  const Point start = tiletest::ItemCentre(3, 3), bin = tiletest::ItemCentre(8, 1);
  const Point half{int16_t((start.v + bin.v) / 2), int16_t((start.h + bin.h) / 2)};
  for (Point p : {start, half, bin, bin}) QueueMouseState(p, true);
  QueueMouseState(bin, false);
  bool moved = true;
  EXPECT_EQ(DragTiles(list, start, 1, &moved, nullptr), -1);
  EXPECT_EQ(GetOpStatus(1), 0);
  EXPECT_EQ(GetOpStatus(2), 0);
  EXPECT_NE(GetOpStatus(3), 0) << "only the dragged tiles go";

  UndoLastStep();
  EXPECT_NE(GetOpStatus(1), 0);
  EXPECT_NE(GetOpStatus(2), 0);
  EXPECT_NE(GetOpStatus(3), 0);
  EXPECT_FALSE(CanUndo()) << "both went in one step";
}

}  // namespace
}  // namespace deltest
