/*
 * Shows the selected solids as a scrolling row of pictures in a dialog's user item. Reload fills
 * the entry list from the selection, Add and Remove alter it one solid at a time, and Draw copies
 * each visible entry's picture from a shared off-screen port into its cell. Draw and CellAt both
 * start from FirstShown and use CellRect, so a click finds the entry that was drawn there. Open
 * rows are registered in one static list, through which the toolkit's draw callback reaches them
 * on a window update.
 */
#include "solids/dialogs/solid_icon_list.h"

#include <algorithm>

#include "geometry/entity_access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "geometry/georef.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/windows/solid_thumbnails.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/scroll_items.h"
#include "toolkit/table/window_table.h"

namespace {

// The current port and fore colour, put back when the drawing is done.
class PortKeeper {
 public:
  PortKeeper() {
    GetPort(&port_);
    GetForeColor(&fore_);
  }
  ~PortKeeper() {
    // The port goes back before the colour, because RGBForeColor acts on the current port and
    // would otherwise colour the one just drawn into.
    SetPort(port_);
    RGBForeColor(&fore_);
  }
  PortKeeper(const PortKeeper&) = delete;
  PortKeeper& operator=(const PortKeeper&) = delete;

 private:
  GrafPtr port_ = nullptr;
  RGBColor fore_{};
};

const RGBColor kBlack{0, 0, 0};

// The rows of the open dialogs, so that a window update draws each in its item.
std::vector<SolidIconList*>& Rows() {
  static std::vector<SolidIconList*> rows;
  return rows;
}

void DrawRowItem(DialogPtr dialog, int16_t item) {
  for (SolidIconList* row : Rows())
    if (row->UserItem() == item && GetWindowOfNumber(row->Window()) == dialog) row->Draw(false);
}

}  // namespace

void SolidIconTints(int32_t solid, int16_t* tintA, int16_t* tintB) {
  int16_t a = 3, b = 3;
  // The body under edit is tested before the type, so it gets 2 and 2 even when its type would
  // give other tints.
  if (IsEditedBody(GetSolidBiId(solid))) {
    a = 2;
    b = 2;
  } else {
    switch (SolidTypeOf(solid)) {
      case 1:
      case 3: a = 1; break;
      case 2:
      case 4: a = 2; break;
      default: a = 3; break;
    }
  }
  if (tintA) *tintA = a;
  if (tintB) *tintB = b;
}

bool DrawSolidIcon(int32_t solid, CGrafPtr port, int16_t width, int16_t height) {
  if (!port || !GetSolidRecPtr(solid)) return false;
  {
    // The inner block ends the keeper early: the caller's port and colour are back before the
    // picture is drawn.
    PortKeeper keep;
    SetPort(port);
    RGBForeColor(&kBlack);
    const Rect corner{0, 0, height, width};
    PaintRect(&corner);
  }
  int16_t a = 3, b = 3;
  SolidIconTints(solid, &a, &b);
  if (DrawSolidPicture(solid, port, a, b)) return true;
  // No picture kept yet: one is made and drawn once more.
  return RenderSolidThumbnail(solid) && DrawSolidPicture(solid, port, a, b);
}

SolidIconList::SolidIconList(int16_t window, int16_t userItem, int16_t scrollItem, int16_t scrollCntlId,
                             const Rect& cell)
    : userItem_(userItem), scrollItem_(scrollItem), window_(window), cell_(cell) {
  // Drawn by the row itself, so that the pictures come back with every update of the window.
  TKInitUserDraw(true, window_, userItem_, 0, DrawRowItem);
  // The list holds a bare pointer, so the destructor has to take it out before the object goes.
  Rows().push_back(this);
  TKInitScrollBar(true, scrollCntlId, 1, window_, scrollItem_, 0);
  const int32_t n = GetSolidSelectList().Count(kSolidListAny);
  // With 8 solids and 5 visible cells the count is 4, giving positions 0 to 3; at position 3 the
  // cells show entries 3 to 7. When everything fits the count is 0.
  SetUpScroll(VisibleCells() < n ? n - VisibleCells() + 1 : 0);
  Reload();
  ready_ = true;
}

SolidIconList::~SolidIconList() { Rows().erase(std::remove(Rows().begin(), Rows().end(), this), Rows().end()); }

int32_t SolidIconList::VisibleCells() const {
  const Rect item = TKGetItemRecRect(window_, userItem_);
  const int32_t step = cell_.right - cell_.left;
  return step > 0 ? std::max(0, (item.right - item.left) / step) : 0;
}

void SolidIconList::SetUpScroll(int32_t count) {
  scrollCount_ = count;
  // Nothing to scroll: the bar stays at its one position.
  TKSetScrollBarMin(window_, scrollItem_, 0);
  TKSetScrollBarMax(window_, scrollItem_, int16_t(std::max(0, count - 1)));
  // The position returns to 0 at each set-up, so a successful Add or Remove brings the row back to
  // its first entry.
  TKSetScrollBarValue(window_, scrollItem_, 0);
}

int32_t SolidIconList::FirstShown() const {
  return std::clamp<int32_t>(TKGetScrollBarValue(window_, scrollItem_), 0, std::max(0, scrollCount_ - 1));
}

Rect SolidIconList::CellRect(int32_t i) const {
  const Rect item = TKGetItemRecRect(window_, userItem_);
  Rect r;
  // With the item at 10 and a cell of left 0 and right 50, cell 1 runs from 62 to 110. Its width
  // of 48 is the cell's width less 2, the same width Draw copies, so the picture is not scaled.
  // The top and bottom are used as they stand, without the item's top.
  r.left = int16_t(item.left + cell_.left + i * cell_.right + 2);
  r.right = int16_t(item.left + (i + 1) * cell_.right);
  r.top = cell_.top;
  r.bottom = cell_.bottom;
  return r;
}

void SolidIconList::Reload() {
  solids_.clear();
  CSolidList& list = GetSolidSelectList();
  const int32_t n = list.Count(kSolidListAny);
  list.ResetIterator(kSolidListAny);
  // Every picture goes into the same corner of one port and covers the last. The pass serves to
  // have missing thumbnails rendered before the row is drawn; the port's final content is not
  // used.
  CGrafPtr port = SolidPicturePort();
  for (int32_t k = 0; k < n; ++k) {
    int32_t solid = -1;
    if (!list.NextBody(&solid)) break;
    solids_.push_back(solid);
    DrawSolidIcon(solid, port, int16_t(cell_.right - cell_.left), int16_t(cell_.bottom - cell_.top));
  }
}

void SolidIconList::Add(int32_t solid) {
  // A solid already listed changes nothing, and the scroll position stays too.
  if (std::find(solids_.begin(), solids_.end(), solid) != solids_.end()) return;
  const int32_t n = GetSolidSelectList().Count(kSolidListAny);
  const int32_t v = VisibleCells();
  SetUpScroll(v < n + 1 ? n - v + 1 : 0);
  solids_.push_back(solid);
}

int32_t SolidIconList::Remove(int32_t solid) {
  const auto end = std::remove(solids_.begin(), solids_.end(), solid);
  if (end == solids_.end()) return -1;
  solids_.erase(end, solids_.end());
  const int32_t n = GetSolidSelectList().Count(kSolidListAny);
  const int32_t v = VisibleCells();
  SetUpScroll(v < n - 1 ? n - v + 1 : 0);
  return solids_.empty() ? -1 : solids_.front();
}

int32_t SolidIconList::CellAt(Point local) const {
  const int32_t first = FirstShown();
  for (int32_t i = 0; i < VisibleCells(); ++i) {
    const size_t entry = size_t(first + i);
    if (entry >= solids_.size()) break;
    const Rect r = CellRect(i);
    // The answer is an index into the entries, not the cell number: cell 1 with the row scrolled
    // to 3 gives 4.
    if (PtInRect(local, &r)) return int32_t(entry);
  }
  return -1;
}

int32_t SolidIconList::HitTest(Point global, int16_t item) {
  WindowPtr w = GetWindowOfNumber(window_);
  Point local = global;
  if (w) {
    PortKeeper keep;
    SetPort(w);
    // GlobalToLocal converts for the current port, so the dialog's window has to be set first.
    GlobalToLocal(&local);
  }
  if (item == scrollItem_) {
    TKTrackScrollBar(window_, item, local);
    Draw(false);
    return -1;
  }
  if (item != userItem_) return -1;
  if (solids_.empty()) return -1;
  const int32_t entry = CellAt(local);
  return entry < 0 ? -2 : solids_[size_t(entry)];
}

void SolidIconList::Clear() {
  solids_.clear();
  Draw(false);
}

void SolidIconList::Draw(bool skip) {
  if (skip) return;
  WindowPtr w = GetWindowOfNumber(window_);
  if (!w) return;
  PortKeeper keep;
  SetPort(w);
  RGBForeColor(&kBlack);
  const Rect item = TKGetItemRecRect(window_, userItem_);
  PaintRect(&item);
  CGrafPtr port = SolidPicturePort();
  const int16_t width = int16_t(cell_.right - cell_.left - 2);
  const int16_t height = int16_t(cell_.bottom - cell_.top);
  size_t entry = size_t(FirstShown());
  // The cell number advances only when an entry is kept. After an erase the same index names the
  // next entry, so the row closes up without a gap, and the shrinking list ends the loop.
  for (int32_t i = 0; i < VisibleCells() && entry < solids_.size();) {
    const int32_t solid = solids_[entry];
    if (!IsGeoSelected(MakeGeoRef(solid, kGeoSolid), false)) {
      // Left the selection since the row was filled: the next entry takes the cell.
      solids_.erase(solids_.begin() + std::ptrdiff_t(entry));
      continue;
    }
    // An entry without a picture still uses up its cell, which stays black, so that later entries
    // keep the places CellAt expects.
    if (port && DrawSolidIcon(solid, port, width, height)) {
      const Rect src{0, 0, height, width};
      const Rect dst = CellRect(i);
      // Set again so that the copy does not depend on the port left by the picture drawing;
      // CopyBits also applies the current port's colours.
      SetPort(w);
      CopyBits(GetPortBitMapForCopyBits(port), &w->portBits, &src, &dst, srcCopy, nullptr);
    }
    SetPort(w);
    ++entry;
    ++i;
  }
  if (ControlHandle bar = TKGetItemControl(window_, scrollItem_)) Draw1Control(bar);
}
