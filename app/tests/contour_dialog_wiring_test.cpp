// The contour process dialog's zoom as the shell wires it: from the CAM palette's item to window
// 131, both in global coordinates. Oracle: each window's content placed by hand on the screen,
// the item's rectangle moved by its window's origin.
#include "app/contour_dialog_wiring.h"

#include "app/tests/shell_window_fixture.h"

namespace {

class ContourDialogZoom : public shelltest::ShellWindowTest {};

bool Same(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(ContourDialogZoom, TheZoomRunsFromThePalettesItemToTheDialogWindow) {
  Rect from{}, to{};
  EXPECT_FALSE(ContourDialogZoomRects(4, &from, &to)) << "no palette";
  OpenDialog(13, 8, Rect{40, 10, 80, 300});
  kvtest::SetTestItemRect(13, 4, Rect{2, 60, 34, 92});
  EXPECT_FALSE(ContourDialogZoomRects(4, &from, &to)) << "no window 131";
  Open(131, Rect{120, 200, 420, 700});
  ASSERT_TRUE(ContourDialogZoomRects(4, &from, &to));
  EXPECT_TRUE(Same(from, Rect{42, 70, 74, 102})) << from.top << " " << from.left << " " << from.bottom << " "
                                                 << from.right;
  EXPECT_TRUE(Same(to, Rect{120, 200, 420, 700})) << to.top << " " << to.left << " " << to.bottom << " " << to.right;
  // An item the palette does not have: no zoom, nothing set.
  const Rect untouched = from;
  EXPECT_FALSE(ContourDialogZoomRects(20, &from, &to));
  EXPECT_TRUE(Same(from, untouched));
}

}  // namespace
