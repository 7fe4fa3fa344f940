/*
 * Shows the operation tree of one solid in a scrolled window and turns presses on it into folding
 * rows, restoring dormant solids or showing their properties. ShowSolidHistory builds and lays out
 * the shared tree before the scroll bars are set up. Drawing and hit testing both take the scroll
 * offsets as the tree's origin, so they agree on where a row lies. The installer ties the window
 * to the copy, history and scroll services and passes scroll requests of other windows on to the
 * handlers it found.
 */
#include "solids/windows/body_history_window.h"

#include <cstdlib>

#include "document/partio/part_document.h"
#include "geometry/entity_access.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/font_resources.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_copies.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_history.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/body_properties_window.h"
#include "solids/windows/history_options.h"
#include "solids/windows/operand_refs.h"
#include "solids/windows/solid_scroll.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kSet = 1;
constexpr int16_t kFontRecord = 16;

int32_t gHistorySolid = -1;
BodyHistoryWindowHooks gHooks;
// The last press, for telling a double click.
uint32_t gLastClickTicks = 0;
// Starts far outside the canvas, so the first press cannot fall within the 4-pixel double-click
// range.
Point gLastClickAt{-1000, -1000};

WindowPtr HistoryWindow() { return GetWindowOfNumber(kBodyHistoryWindow); }

// The window less the scroll bars' band at its right and bottom.
Rect CanvasArea(WindowPtr w) {
  Rect r = w->portRect;
  r.right = int16_t(r.right - kScrollBand);
  r.bottom = int16_t(r.bottom - kScrollBand);
  return r;
}

// The area goes blank at once and is also left for the next update event to redraw. The caller's
// port is put back.
void EraseAndInval(WindowPtr w, const Rect& r) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  EraseRect(&r);
  InvalRect(&r);
  SetPort(saved);
}

// The canvas is blanked first because rows may move or disappear. The scroll bar comes last, when
// HistoryContentRect already reflects the new layout.
void Relayout(int16_t item) {
  WindowPtr w = HistoryWindow();
  if (!w) return;
  EraseAndInval(w, CanvasArea(w));
  HistoryWindowTree().LayOut();
  AdjustScrollBar(kBodyHistoryWindow, kSet, item, false);
}

// The tree's canvas origin: the scroll offsets.
void PlaceTree() {
  // Needed before a rectangle is read from the tree: the tree keeps its own origin, which goes
  // stale once the user scrolls.
  const SolidScrollSet& s = GetSolidScrollSet(kSet);
  HistoryWindowTree().SetOrigin(s.offsetH, s.offsetV);
}

void DrawCanvasItem(DialogPtr, int16_t) { DrawHistoryWindow(); }

// The handlers found in the scroll hooks at installation, null when there were none.
Rect (*gEarlierContent)(int16_t set) = nullptr;
void (*gEarlierDraw)(int16_t window) = nullptr;

Rect HistoryOrEarlierContent(int16_t set);
void HistoryOrEarlierDraw(int16_t window);

}  // namespace

// Created on first use and shared by every opening of the window, which is why ShowSolidHistory
// resets it before building.
HistoryTree& HistoryWindowTree() {
  static HistoryTree tree;
  return tree;
}

int32_t GetHistorySolid() { return gHistorySolid; }
void SetHistorySolid(int32_t solid) { gHistorySolid = solid; }
void SetBodyHistoryWindowHooks(const BodyHistoryWindowHooks& hooks) { gHooks = hooks; }

CBodyHistory::CBodyHistory() : CDlog(kBodyHistoryDialog, kBodyHistoryWindow, false) {
  const int16_t w = GetWindowNumber();
  TKInitUserDraw(true, w, kHistoryCanvasItem, 0, DrawCanvasItem);
}

// The tree is shared, so destroying a dialog empties it for whoever uses it next. An old dialog
// must therefore be gone before a new tree is built.
CBodyHistory::~CBodyHistory() {
  gHistorySolid = -1;
  HistoryWindowTree().Free();
}

void CBodyHistory::ItemHit(int16_t item, EventRecord& event) {
  if (item != kHistoryCanvasItem) return;
  WindowPtr w = GetWindow();
  if (!w) return;
  Point where = event.where;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // GlobalToLocal converts for the current port, so the window has to be current during the call.
  SetPort(w);
  GlobalToLocal(&where);
  SetPort(saved);
  // Both the time and the distance must fit: a press at (100, 50) followed by one at (104, 46) is
  // a double click, one at (105, 50) is not.
  const bool doubleClick = event.when - gLastClickTicks <= GetDblTime() &&
                           std::abs(where.h - gLastClickAt.h) <= 4 && std::abs(where.v - gLastClickAt.v) <= 4;
  gLastClickTicks = event.when;
  gLastClickAt = where;
  // The Control key stands in for the right button.
  HistoryWindowClick(where, doubleClick, EventHasControlKey(&event));
}

CBodyHistory* OpenBodyHistory() { return dynamic_cast<CBodyHistory*>(SlotDialog(kBodyHistoryWindow, kBodyHistoryDialog)); }

void CloseSolidHistory() {
  CloseSlotDialog(kBodyHistoryWindow);
  gHistorySolid = -1;
}

void ShowSolidHistory(int32_t solid) {
  // Closing comes before the check of the number, so a solid that is not live leaves the window
  // closed. It also has to precede the build, since closing resets the history solid.
  if (OpenBodyHistory()) CloseSolidHistory();
  if (solid <= 0 || !IsSolidLive(solid)) return;
  auto* d = new CBodyHistory();
  if (!d->HasWindow()) {
    delete d;
    return;
  }
  gHistorySolid = solid;
  HistoryTree& tree = HistoryWindowTree();
  tree.Reset();
  tree.Build(solid);
  tree.LayOut();
  CreateSolidScrollBars(kBodyHistoryWindow, kSet);
  AdjustScrollBar(kBodyHistoryWindow, kSet, -1, true);
  FontRec font{0, 12};
  GetFontRes(&font, kFontRecord);
  SetDlogEditFont(kBodyHistoryWindow, font.font, font.size, false);
  OpenNewDialog(d);
}

void HistoryWindowCommand(int16_t command) {
  HistoryTree& tree = HistoryWindowTree();
  switch (command) {
    case 1:
    case 2:
      for (int16_t i = 0; i < tree.RowCount(); ++i) tree.SetExpanded(i, command == 1 ? 1 : 0);
      break;
    // The inner call with -1 only asks for the present setting; the outer one stores the opposite.
    case 4: HistoryShowBodyIds(HistoryShowBodyIds(-1) ? 0 : 1); break;
    case 5: HistoryShowOpKinds(HistoryShowOpKinds(-1) ? 0 : 1); break;
    // An unknown command leaves here, without a needless layout and redraw.
    default: return;
  }
  Relayout(-1);
}

// A picture at top 10, left 20, bottom 42, right 52 gives the label 10, 52, 42, 122.
Rect HistoryRowLabelRect(int16_t row) {
  HistoryTree& tree = HistoryWindowTree();
  if (!tree.IsVisible(row)) return Rect{0, 0, 0, 0};
  PlaceTree();
  const Rect pic = tree.PictureRect(row);
  return Rect{pic.top, pic.right, pic.bottom, int16_t(pic.right + kHistoryLabelWidth)};
}

// With that same picture the result is 10, 20, 50, 122: the 8 extra pixels go below the label and
// the union takes in the picture.
Rect HistoryRowRect(int16_t row) {
  HistoryTree& tree = HistoryWindowTree();
  if (!tree.IsVisible(row)) return Rect{0, 0, 0, 0};
  PlaceTree();
  const Rect pic = tree.PictureRect(row);
  Rect label = HistoryRowLabelRect(row);
  label.bottom = int16_t(label.bottom + 8);
  Rect out;
  UnionRect(&pic, &label, &out);
  return out;
}

Rect HistoryContentRect() {
  Rect out{0, 0, 0, 0};
  HistoryTree& tree = HistoryWindowTree();
  for (int16_t i = 0; i < tree.RowCount(); ++i) {
    const Rect r = HistoryRowRect(i);
    if (EmptyRect(&r)) continue;
    // The first row shown replaces the empty start value, so the corner at 0, 0 is not drawn into
    // the union.
    if (EmptyRect(&out)) out = r;
    else UnionRect(&out, &r, &out);
  }
  return out;
}

// A solid can stand in several rows, so the search runs to the end. Rows are counted even without
// a window; only the erasing needs one.
int32_t InvalidateHistoryRowsOf(int32_t solid) {
  WindowPtr w = HistoryWindow();
  HistoryTree& tree = HistoryWindowTree();
  int32_t count = 0;
  for (int16_t i = 0; i < tree.RowCount(); ++i) {
    if (tree.RowSolid(i) != solid || !tree.IsVisible(i)) continue;
    ++count;
    if (w) EraseAndInval(w, HistoryRowLabelRect(i));
  }
  return count;
}

void DrawHistoryWindow() {
  WindowPtr w = HistoryWindow();
  if (!w) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  const Rect area = CanvasArea(w);
  // GetClip copies the port's clip into this region, which has to exist beforehand and be disposed
  // of here. The narrower clip keeps rows off the scroll bars.
  RgnHandle clip = NewRgn();
  GetClip(clip);
  ClipRect(&area);
  const SolidScrollSet& s = GetSolidScrollSet(kSet);
  HistoryWindowTree().Draw(s.offsetH, s.offsetV, area);
  SetClip(clip);
  DisposeRgn(clip);
  SetPort(saved);
}

// The tests run in a fixed order: scroll bars, then each visible row's expand box and picture,
// then double click, right click and plain click on the row found. A double click returns first,
// so it never opens the context menu.
void HistoryWindowClick(Point where, bool doubleClick, bool rightClick) {
  WindowPtr w = HistoryWindow();
  if (!w) return;
  {
    const Rect canvas = CanvasArea(w);
    if (!PtInRect(where, &canvas)) {
      TrackSolidWindowScroll(kBodyHistoryWindow, where, kSet);
      return;
    }
  }
  HistoryTree& tree = HistoryWindowTree();
  PlaceTree();
  int16_t hit = -1;
  for (int16_t i = 0; i < tree.RowCount(); ++i) {
    if (!tree.IsVisible(i)) continue;
    const int32_t kind = tree.RowKind(i);
    // Rows of another kind, and repeated rows, do not react at the box position; the press is only
    // tried against their picture.
    if ((kind == 1 || kind == 2) && !tree.RowRepeat(i)) {
      const Rect box = tree.ExpandBoxRect(i);
      if (PtInRect(where, &box)) {
        tree.SetExpanded(i, tree.RowExpanded(i) ? 0 : 1);
        EraseAndInval(w, box);
        // The new layout makes the rectangles of this loop obsolete, so the search must end here.
        Relayout(0);
        return;
      }
    }
    const Rect pic = tree.PictureRect(i);
    if (PtInRect(where, &pic)) {
      hit = i;
      break;
    }
  }
  if (hit < 0) return;
  const int32_t solid = tree.RowSolid(hit);
  if (doubleClick) {
    // Status 3 marks a dormant solid; a double click on a row in another status does nothing.
    if (GetSolidStatus(solid) != 3) return;
    // A body the modeller cannot give back stays dormant.
    const CBiBody body(GetSolidBiId(solid));
    if (!body.is() || BiError() != 0) return;
    SetSolidStatus(solid, 0);
    if (gHooks.zoomToGeometryWindow) {
      // The user sees the solid leave its row for the geometry window.
      Rect from = HistoryRowRect(int16_t(hit));
      // A Point holds v before h, so each corner is given as top, left and bottom, right.
      Point tl{from.top, from.left}, br{from.bottom, from.right};
      GrafPtr saved = nullptr;
      GetPort(&saved);
      SetPort(w);
      LocalToGlobal(&tl);
      LocalToGlobal(&br);
      SetPort(saved);
      from = Rect{tl.v, tl.h, br.v, br.h};
      gHooks.zoomToGeometryWindow(&from);
    }
    InvalSolidBox(solid);
    EraseAndInval(w, HistoryRowLabelRect(hit));
    SetGeoSelected(MakeGeoRef(solid, kGeoSolid), false, false);
    CSolidList& list = GetSolidSelectList();
    // Clearing has to come before adding, or the restored solid would be dropped with the rest.
    list.Clear(true);
    list.AddBody(solid, true);
    SetPartChanged(true);
    return;
  }
  if (rightClick) {
    Point global = where;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    LocalToGlobal(&global);
    SetPort(saved);
    if (gHooks.solidContextMenu) gHooks.solidContextMenu(solid, global);
    return;
  }
  if (OpenBodyProperties()) ShowSolidProperties(solid);
}

void FollowSelectionInHistory(bool force) {
  if (!OpenBodyHistory()) return;
  const int32_t first = GetSolidSelectList().NthSolid(0);
  if (first <= 0 || !IsSolidLive(first)) return;
  // With force the tree is rebuilt for the same solid too, for when its operations rather than the
  // selection changed.
  if (first == gHistorySolid && !force) return;
  ShowSolidHistory(first);
}

namespace {
Rect HistoryOrEarlierContent(int16_t set) {
  if (set == kSet) return HistoryContentRect();
  return gEarlierContent ? gEarlierContent(set) : Rect{0, 0, 0, 0};
}
void HistoryOrEarlierDraw(int16_t window) {
  if (window == kBodyHistoryWindow) DrawHistoryWindow();
  else if (gEarlierDraw) gEarlierDraw(window);
}
}  // namespace

void InstallBodyHistoryWindow() {
  BodyHistoryHooks h;
  // The number is passed by value, so it survives the reset to -1 made when ShowSolidHistory
  // closes the old window.
  h.reopenSolidHistory = [] {
    if (OpenBodyHistory() && gHistorySolid > 0) ShowSolidHistory(gHistorySolid);
  };
  SetBodyHistoryHooks(h);
  // The present hooks are read, changed in one entry and written back, so that entries set by
  // others are kept.
  SolidCopyHooks copies = GetSolidCopyHooks();
  copies.followSelectionInHistory = [](int32_t flag) { FollowSelectionInHistory(flag != 0); };
  SetSolidCopyHooks(copies);
  // The history window's canvas and drawing are its own; the bag's stay with whoever gave them
  // (installed twice, the hooks do not come round to themselves).
  SolidScrollHooks s = GetSolidScrollHooks();
  if (s.contentOf != HistoryOrEarlierContent) {
    gEarlierContent = s.contentOf;
    s.contentOf = HistoryOrEarlierContent;
  }
  if (s.drawWindowNow != HistoryOrEarlierDraw) {
    gEarlierDraw = s.drawWindowNow;
    s.drawWindowNow = HistoryOrEarlierDraw;
  }
  SetSolidScrollHooks(s);
}
