/*
 * Shows the rebuild's progress by moving the tree's picture behind a band that stays in place.
 * OpenRebuildWindow must come first: it makes the dialog, opens and lays out the rows and sets the
 * band, which the tree object keeps. DrawAtRow then scrolls, draws and frames for one row, and
 * does nothing without the window.
 */
#include "solids/windows/rebuild_window.h"

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "solids/build/history_tree.h"
#include "solids/build/rebuild.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace {

WindowPtr RebuildWindowPtr() {
  const WindowSlotRec* s = WindowSlotOf(kRebuildWindow);
  return s ? s->window : nullptr;
}

bool ItemRect(Rect* out) {
  WindowPtr w = RebuildWindowPtr();
  if (!w) return false;
  int16_t type = 0;
  Handle h = nullptr;
  GetDialogItem(DialogPtr(w), kRebuildTreeItem, &type, &h, out);
  return true;
}

}  // namespace

void PlaceBand(const Rect& item) {
  HistoryTree& tree = RebuildTree();
  // Row pictures are measured from origin 0, 0 here and in DrawAtRow, so that band and rows can be
  // compared.
  tree.SetOrigin(0, 0);
  const Rect pic = tree.PictureRect(0);
  const int16_t shift = int16_t((item.bottom - item.top) / 2 - (pic.bottom - pic.top) / 2);
  Rect& band = tree.Band();
  band.left = item.left;
  band.right = item.right;
  band.top = int16_t(pic.top + shift);
  band.bottom = int16_t(pic.bottom + shift);
}

void FrameBand() {
  // Pen size, xor mode and gray pattern would otherwise stay in the port for later drawing.
  PenState saved;
  GetPenState(&saved);
  PenSize(2, 2);
  PenMode(patXor);
  PenPat(&qd.gray);
  FrameRect(&RebuildTree().Band());
  SetPenState(&saved);
}

void ScrollToRow(int16_t row) {
  HistoryTree& tree = RebuildTree();
  if (row == tree.RowCount() - 1) return;
  Rect item;
  if (!ItemRect(&item)) return;
  // Framing once more in xor mode takes the previous frame away.
  FrameBand();
  const Rect pic = tree.PictureRect(row);
  RgnHandle uncovered = NewRgn();
  // A positive distance moves the pixels down: a picture 16 high shifts them by 19. The strip this
  // uncovers still has to be erased.
  ScrollRect(&item, 0, int16_t(pic.bottom - pic.top + 3), uncovered);
  EraseRgn(uncovered);
  DisposeRgn(uncovered);
}

void OpenRebuildWindow() {
  if (RebuildWindowPtr()) CloseSlotWindow(kRebuildWindow);
  if (!NewDlogWindow(kRebuildDialogId, kRebuildWindow)) return;
  FontRec font{0, 12};
  GetFontRes(&font, kRebuildFontRecord);
  SetDlogEditFont(kRebuildWindow, font.font, font.size, false);
  WindowPtr w = RebuildWindowPtr();
  ShowWindow(w);
  SelectWindowSlot(kRebuildWindow, 1);
  SetPortSlot(kRebuildWindow);
  DrawDialog(DialogPtr(w));
  HistoryTree& tree = RebuildTree();
  // Rows are opened before LayOut so that it places them in that state; the band comes last
  // because it is measured from row 0's picture.
  for (int16_t i = 0; i < tree.RowCount(); ++i) tree.SetExpanded(i, 1);
  tree.LayOut();
  Rect item;
  if (ItemRect(&item)) PlaceBand(item);
}

void DrawAtRow(int16_t row) {
  WindowPtr w = RebuildWindowPtr();
  if (!w) return;
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  SetPortSlot(kRebuildWindow);
  HistoryTree& tree = RebuildTree();
  tree.SetOrigin(0, 0);
  const Rect pic = tree.PictureRect(row);
  Rect item;
  ItemRect(&item);
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  // Keeps the scrolling, the tree and the frame inside the item, off the rest of the dialog.
  ClipRect(&item);
  ScrollToRow(row);
  // A row picture at 140 with the band at 92 gives -48: the tree is drawn 48 higher and the row
  // lands in the band.
  tree.Draw(0, int16_t(tree.Band().top - pic.top), item);
  FrameBand();
  SetClip(savedClip);
  DisposeRgn(savedClip);
  if (savedPort) SetPort(savedPort);
}

void CloseRebuildWindow() {
  if (RebuildWindowPtr()) CloseSlotWindow(kRebuildWindow);
}
