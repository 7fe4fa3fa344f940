/*
 * Runs a report-style list view whose rows are arrays of cells, with an editor window laid over
 * one cell at a time. Each item's lParam points to its array, and rows_ owns the arrays and knows
 * their lengths, so a pointer missing from rows_ counts as no row. Painting, marking and sorting
 * work on the cells, while the control keeps its own copy of the shown text. An edit starts in
 * BeginEdit, goes to the parent as a label-edit notification and returns through OnNotifyReflect
 * to BeginCellEdit; it ends through EndEdit, the same round trip and CommitCellText. The parent
 * must therefore hand the list's notifications back to it.
 */
#include "ui/lists/eye_list_ctrl.h"

#include "platform/events.h"
#include "services/alerts.h"
#include "ui/framework/tooltips.h"
#include "toolkit/uistate/ui_state.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// Longest text in characters. Buffers are one byte larger for the terminator, and the edit box is
// limited to the same length, so what is typed fits when it is read back.
constexpr int32_t kTextMax = 255;
constexpr WPARAM kEscape = WPARAM(VK_ESCAPE);

// Set while an editor is being made: the focus and button-up messages its making causes are not
// the user's.
bool gBeginningEdit = false;

// Clears the flag on each way out of BeginCellEdit, early returns included. If it stayed set, the
// editor would ignore its loss of focus and an edit could no longer end. The destructor writes
// false, not the earlier value, so two of these must not be nested.
struct BeginningEdit {
  BeginningEdit() { gBeginningEdit = true; }
  ~BeginningEdit() { gBeginningEdit = false; }
};

// The cell counts of the rows of the list being sorted, for the comparison callback.
const std::unordered_map<const EyeListCell*, int32_t>* gSortingCounts = nullptr;

// GetKeyState reports a held key in the top bit of a signed 16-bit value, which makes the value
// negative.
bool KeyDown(int32_t vk) { return GetKeyState(vk) < 0; }

HFONT ListFont() { return OSKGetCachedSystemFont(0, 11, 0, 0, 0); }

// How many of a row's cells the row-wide scans cover: those before the last-flagged cell.
int32_t ScanCount(const EyeListCell* cells, int32_t count) {
  // The flagged cell itself is left out: with cell 3 of 5 flagged the answer is 3 and cells 0 to 2
  // are scanned; a flag on cell 0 gives 0.
  for (int32_t i = 0; i < count; ++i)
    if (cells[i].last) return i;
  return count;
}

bool Empty(const EyeListCell* c) { return c->text.empty(); }

void FillRectColour(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void FrameRectBlack(HDC dc, const RECT& r) {
  // A stock brush belongs to the system, so it is not deleted here, unlike the one in
  // FillRectColour. The four strips lie inside the rectangle, whose right and bottom edges are
  // exclusive.
  HBRUSH b = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT sides[] = {{r.left, r.top, r.right, r.top + 1}, {r.left, r.bottom - 1, r.right, r.bottom},
                        {r.left, r.top, r.left + 1, r.bottom}, {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& s : sides) FillRect(dc, &s, b);
}

POINT ToParent(HWND child, POINT p) {
  ClientToScreen(child, &p);
  ScreenToClient(GetParent(child), &p);
  return p;
}

// The character a key typed on a cell stands for, 0 for none (the layer's messages carry no
// translation of their own).
char CharOfKey(int32_t vk) {
  // A letter's virtual key code equals its capital's character code, so 'A' (65) becomes 65 - 65 +
  // 97 = 'a' unless Shift is down.
  if (vk >= 'A' && vk <= 'Z') return char(KeyDown(VK_SHIFT) ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return char(vk);
  if (vk >= int32_t(VK_NUMPAD0) && vk <= int32_t(VK_NUMPAD0) + 9) return char('0' + vk - int32_t(VK_NUMPAD0));
  switch (vk) {
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    case 0x6E: return '.';
    case 0x6F: return '/';
    case int32_t(VK_SPACE): return ' ';
    case int32_t(VK_BACK): return 0x08;
    default: return 0;
  }
}

// The two ranges are the number pad with its operators and the digits and letters. Arrows, Tab,
// Enter, Escape and F2 fall outside and go on to HandleKeyDown. Delete is included, so in cell
// mode it opens the editor and does not reach OnDeleteKey.
bool StartsCellEdit(WPARAM key) {
  return key == VK_BACK || key == VK_CLEAR || key == VK_SPACE || key == VK_DELETE || (key >= 0x60 && key <= 0x6F) ||
         (key >= 0x30 && key <= 0x5A);
}

}  // namespace

// ---- Row functions ----

char* FormatListNumber(double value, char* buffer) {
  // The buffer must hold 64 bytes, the size given to snprintf below. The same pointer is returned
  // so that a call can be used directly as a string.
  if (!buffer) return buffer;
  const double magnitude = std::fabs(value);
  double whole = std::floor(magnitude);
  // Magnitudes below 1 and values that are not finite go straight to %g; for an infinity the
  // fraction taken below would be infinity minus infinity.
  if (whole == 0.0 || !std::isfinite(value)) {
    std::snprintf(buffer, 64, "%g", value);
    return buffer;
  }
  int32_t intDigits = 0;
  // Counts digits before the point, stopping at 6, then digits after it, stopping at 7 or when the
  // rest is under 0.00001. Only long numbers on both sides need %f: 123456.1234567 counts 6 and 7
  // and shows 123456.123457, where %g would give 123456. 12.5 counts 2 and 1 and stays with %g.
  for (double n = whole; n >= 1.0 && intDigits < 6; n /= 10.0) ++intDigits;
  int32_t fracDigits = 0;
  for (double f = magnitude - whole; fracDigits < 7 && f >= 1e-5; ++fracDigits) {
    f *= 10.0;
    f -= std::floor(f);
  }
  std::snprintf(buffer, 64, intDigits > 5 && fracDigits > 5 ? "%f" : "%g", value);
  return buffer;
}

EyeListCell* GetListRowData(HWND list, int32_t row) {
  // Gives the item's raw pointer without asking whether the list owns it; RowCells adds that check
  // and the cell count. A row past the end makes the message fail and gives null.
  if (!IsWindow(list) || row < 0) return nullptr;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<EyeListCell*>(item.lParam);
}

int32_t InsertListRow(CEyeListCtrl* list, int32_t row, EyeListCell* cells, int32_t count) {
  if (!list || !cells || count <= 0 || !IsWindow(list->GetSafeHwnd())) return -1;
  HWND h = list->GetSafeHwnd();
  if (row < 0) row = int32_t(SendMessageA(h, LVM_GETITEMCOUNT, 0, 0));
  // Holds the texts for the whole call, because the messages below are given pointers into these
  // strings. On success the cells belong to the list; after a -1 they still belong to the caller.
  std::vector<std::string> shown(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    EyeListCell& c = cells[i];
    char buf[64];
    switch (c.kind) {
      case kEyeCellText:
        shown[size_t(i)] = c.text;
        break;
      case kEyeCellInteger:
        // For numbers the text doubles as the sign that there is a value. Value 5 with empty text
        // shows a blank cell; with any other text, that text is replaced by "5".
        if (!c.text.empty()) {
          std::snprintf(buf, sizeof buf, "%d", c.intValue);
          c.text = shown[size_t(i)] = buf;
        }
        break;
      case kEyeCellReal:
        if (!c.text.empty()) c.text = shown[size_t(i)] = FormatListNumber(c.realValue, buf);
        break;
      case kEyeCellChoice:
        // A choice cell's own text wins over its index. Text taken from the choices goes to the
        // control only and the cell's text stays empty; an index out of range shows nothing.
        if (!c.text.empty())
          shown[size_t(i)] = c.text;
        else if (c.intValue >= 0 && size_t(c.intValue) < c.choices.size())
          shown[size_t(i)] = c.choices[size_t(c.intValue)];
        break;
      default:
        break;
    }
  }
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = const_cast<LPSTR>(shown[0].c_str());
  item.lParam = reinterpret_cast<LPARAM>(cells);
  const auto at = int32_t(SendMessageA(h, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (at < 0) return -1;
  // The row is adopted as soon as the item exists, so a handler that runs during the messages
  // below already finds its cells and their count. Adopting before a failed insert would leave two
  // owners.
  list->AdoptRow(cells, count);
  for (int32_t i = 1; i < count; ++i) {
    LVITEMA sub{};
    sub.iSubItem = i;
    sub.iImage = -1;
    sub.pszText = const_cast<LPSTR>(shown[size_t(i)].c_str());
    SendMessageA(h, LVM_SETITEMTEXTA, WPARAM(at), reinterpret_cast<LPARAM>(&sub));
  }
  return at;
}

// ---- Sorting ----

// Direct results stand as they are; a difference d comes out as d ascending, -d descending.
// Empty cells of one kind with no key column to tell them apart are equal, so that the order is
// the same whichever of two rows is asked first.
int32_t CompareCells(bool ascending, const EyeListCell* a, const EyeListCell* b, const EyeListCell* keyA,
                     const EyeListCell* keyB) {
  if (!a || !b) return 0;
  // Both rows need a key cell for a tie to be broken. The inner call gets no keys of its own, so
  // the recursion goes one level deep and ends.
  const bool keys = keyA && keyB;
  auto byKey = [&] { return keys ? CompareCells(ascending, keyA, keyB, nullptr, nullptr) : 0; };
  int32_t d = 0;
  switch (a->kind) {
    case kEyeCellImage: {
      // An image cell ranks by whether it is lit: by its state, or because its row had the focus
      // when PaintRow last drew it. Ascending order puts unlit cells first.
      const int32_t onA = (a->focusedAtPaint || a->state) ? 1 : 0, onB = (b->focusedAtPaint || b->state) ? 1 : 0;
      d = onA - onB;
      break;
    }
    case kEyeCellText:
    case kEyeCellChoice:
      if (Empty(a)) {
        if (Empty(b)) {
          if (!keys) return 0;
          d = byKey();
          break;
        }
        // Empty text ranks above all other text, so it comes last ascending and first descending.
        // Empty numbers, below, keep to the end in both directions.
        return ascending ? 1 : -1;
      }
      if (Empty(b)) return ascending ? -1 : 1;
      {
        const int c = std::strcmp(a->text.c_str(), b->text.c_str());  // unsigned bytes
        d = c < 0 ? -1 : c > 0 ? 1 : 0;
      }
      break;
    case kEyeCellInteger:
    case kEyeCellReal:
      // Empty numbers go last in both directions.
      if (Empty(a)) {
        if (Empty(b)) {
          if (!keys) return 0;
          d = byKey();
          break;
        }
        return 1;
      }
      if (Empty(b)) return -1;
      if (a->kind == kEyeCellInteger) {
        d = a->intValue < b->intValue ? -1 : a->intValue > b->intValue ? 1 : 0;
      } else {
        // Reals return at once with the direction already applied. A NaN is neither less nor
        // greater, so it ties and is left to the key column.
        if (a->realValue < b->realValue) return ascending ? -1 : 1;
        if (a->realValue > b->realValue) return ascending ? 1 : -1;
        d = 0;
      }
      break;
    default:
      d = 0;
      break;
  }
  // The key's answer already carries the direction, and the last line turns it once more when
  // descending, so number keys break ties upwards both ways. Keys 3 and 7 descending: the inner
  // call gives 1, the last line makes it -1, and 3 stays first.
  if (d == 0 && keys) d = byKey();
  return ascending ? d : -d;
}

int32_t CompareRows(const EyeListCell* a, int32_t countA, const EyeListCell* b, int32_t countB, int32_t sortValue) {
  // Caption rows, and rows whose cell count is not known, go to the end whatever the direction,
  // and tie among themselves.
  const bool lastA = !a || countA <= 0 || a[0].caption, lastB = !b || countB <= 0 || b[0].caption;
  if (lastA || lastB) return lastA == lastB ? 0 : (lastA ? 1 : -1);
  // Undoes the packing done by SortByColumn: -3 is column 2 ascending, 3 is column 2 descending. A
  // 0 gives column -1, which makes the rows equal.
  const int32_t column = std::abs(sortValue) - 1;
  const bool ascending = sortValue < 0;
  if (column < 0 || column >= countA || column >= countB) return 0;
  auto keyOf = [](const EyeListCell* cells, int32_t count) -> const EyeListCell* {
    const EyeListCell* key = nullptr;
    // The scan does not stop at the first hit, so with several key cells the last one before the
    // last-flagged cell is used.
    for (int32_t i = 0; i < ScanCount(cells, count); ++i)
      if (cells[i].keyColumn) key = &cells[i];
    return key;
  };
  return CompareCells(ascending, &a[column], &b[column], keyOf(a, countA), keyOf(b, countB));
}

// The control passes only the two lParams and the sort value, so the row lengths have to come from
// gSortingCounts. With no map set both counts are 0 and CompareRows calls the rows equal.
int32_t CEyeListCtrl::SortCallback(LPARAM a, LPARAM b, LPARAM sortValue) {
  auto* ca = reinterpret_cast<const EyeListCell*>(a);
  auto* cb = reinterpret_cast<const EyeListCell*>(b);
  auto countOf = [](const EyeListCell* c) {
    if (!c || !gSortingCounts) return 0;
    auto it = gSortingCounts->find(c);
    return it == gSortingCounts->end() ? 0 : it->second;
  };
  return CompareRows(ca, countOf(ca), cb, countOf(cb), int32_t(sortValue));
}

bool HandleListBalloonHelp(HWND window, UINT message, NMHDR* notification, int32_t helpContext, int32_t textNumber) {
  (void)window;
  // True means the message was a help request and is done with, even when a pointer to write to
  // was missing. Kind 0 asks for the text to show and kind 2 for the help context.
  int32_t kind = -1;
  void *point = nullptr, *number = nullptr, *field = nullptr, *record = nullptr;
  if (ZMKXDecodeHelpRequest(int32_t(message), notification, &kind, &point, &number, &field, &record) != 0)
    return false;
  auto* answer = static_cast<int32_t*>(number);
  if (kind == 0) {
    if (!record || !answer || !point) return true;
    char* text = static_cast<char*>(record);
    // In ID mode the balloon shows the context number in place of the help text. In the other mode
    // a string list without entries gives an empty balloon.
    if (GetTooltipIDMode() != 0) {
      std::snprintf(text, size_t(kZMKXHelpRecordSize), "ContextID %d", int(helpContext));
    } else {
      const std::vector<std::string> pieces = LoadStringList(textNumber, true);
      std::snprintf(text, size_t(kZMKXHelpRecordSize), "%s", pieces.empty() ? "" : pieces.front().c_str());
    }
    *answer = 5;
    return true;
  }
  if (kind == 2) {
    // The literal is Q, V, the written zero and the implied one after it, so copying four bytes
    // stays within it.
    if (field) std::memcpy(field, "QV\0", 4);
    if (answer) *answer = helpContext;
    return true;
  }
  return false;  // which part of the list lies under the point: the lists name none
}

HBITMAP MakeSortArrowBitmap(bool descending) {
  constexpr int32_t kSide = 12;
  HBITMAP bmp = CreateBitmap(kSide, kSide, 1, 32, nullptr);
  if (!bmp) return nullptr;
  // A COLORREF keeps red in its lowest byte, while the pixels here want red above green above
  // blue, so the bytes are put in the opposite order.
  auto rgb = [](COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); };
  const uint32_t face = rgb(GetSysColor(COLOR_BTNFACE)), light = rgb(GetSysColor(COLOR_BTNHIGHLIGHT)),
                 shadow = rgb(GetSysColor(COLOR_BTNSHADOW));
  std::fill(bmp->px.begin(), bmp->px.end(), face);
  auto set = [&](int32_t x, int32_t y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < kSide && y < kSide) bmp->px[size_t(y) * kSide + size_t(x)] = c;
  };
  // A triangle between y = h/4 and y = h - h/4: the apex at the top for ascending.
  const int32_t top = kSide / 4, bottom = kSide - kSide / 4 - 1, mid = kSide / 2;
  // With a side of 12 the triangle fills rows 3 to 8 around column 6. For i from 0 to 5 the spread
  // is 0, 1, 1, 2, 2, 3, so the base runs from column 3 to 9.
  const int32_t half = bottom - top;
  for (int32_t i = 0; i <= half; ++i) {
    const int32_t y = descending ? bottom - i : top + i;
    const int32_t spread = i / 2 + (i & 1);
    set(mid - spread, y, shadow);  // the lit edge on the right, the shade on the left
    set(mid + spread, y, light);
  }
  // The base is drawn after the slopes and takes over their lowest or highest points. The caller
  // owns the bitmap and has to delete it.
  const int32_t baseY = descending ? top : bottom;
  const int32_t spread = half / 2 + (half & 1);
  for (int32_t x = mid - spread; x <= mid + spread; ++x) set(x, baseY, descending ? shadow : light);
  return bmp;
}

// ---- Column layouts ----

bool SyncListColumnDefs(int32_t count, int32_t* widths, int32_t* order, uint8_t* descending, int32_t* sortedColumn,
                        const char* listName, bool save) {
  // The name is the key the layout is stored under, so without one nothing is read or written. Any
  // array may be null: saving then stores defaults, such as each column in its own place, and
  // loading skips it.
  if (!listName || !*listName) return false;
  if (save) {
    ListColumnDefs defs;
    // A list of more columns than the record holds keeps its first ones.
    defs.count = std::clamp(count, 0, kMaxListColumns);
    for (int32_t i = 0; i < defs.count; ++i) {
      defs.widths[i] = widths ? widths[i] : 0;
      defs.order[i] = order ? order[i] : i;
      defs.sortFlags[i] = descending ? descending[i] : 0;
    }
    defs.sortColumn = sortedColumn ? *sortedColumn : -1;
    return WriteListColumnDefs(listName, defs);
  }
  ListColumnDefs defs;
  if (!ReadListColumnDefs(listName, &defs)) return false;
  // Only as many entries as both sides have are copied. With 5 stored columns and a count of 4,
  // four are filled; with 3 stored, the caller's fourth keeps its earlier value. A failed read
  // changes nothing at all.
  const int32_t n = std::min(defs.count, std::max(0, count));
  for (int32_t i = 0; i < n; ++i) {
    if (widths) widths[i] = defs.widths[i];
    if (order) order[i] = defs.order[i];
    if (descending) descending[i] = defs.sortFlags[i];
  }
  if (sortedColumn) *sortedColumn = defs.sortColumn;
  return true;
}

// ---- The list ----

CEyeListCtrl::CEyeListCtrl() = default;

CEyeListCtrl::~CEyeListCtrl() {
  ClearRows();
  // The editor goes without telling a list that is going.
  if (HWND e = editor_.GetSafeHwnd()) {
    // The editor lets go of the window before it is destroyed, so the focus loss this causes does
    // not start EndEdit on a list being torn down.
    editor_.Forget();
    DestroyWindow(e);
  }
  // The header item still names the arrow bitmap, so it is taken off the header before the bitmap
  // is deleted.
  if (sortedColumn_ >= 0 && IsWindow(hwnd_)) {
    HDITEMA item{};
    item.mask = HDI_BITMAP;
    SendMessageA(ListView_GetHeader(hwnd_), HDM_SETITEMA, WPARAM(sortedColumn_), reinterpret_cast<LPARAM>(&item));
  }
  if (sortArrow_) DeleteObject(sortArrow_);
}

void CEyeListCtrl::OnCellChanged(int32_t, int32_t, EyeListCell*) {}
// False leaves the editor's text alone. An override that changes the buffer must return true, or
// the new text is not written back to the editor after the key is released.
bool CEyeListCtrl::FilterEditText(int32_t, int32_t, char*, EyeListCell*) { return false; }
void CEyeListCtrl::OnItemSelected(int32_t, int32_t, EyeListCell*) {}
void CEyeListCtrl::OnCellDoubleClick(int32_t, int32_t, EyeListCell*) {}
void CEyeListCtrl::OnCellClick(int32_t, int32_t, EyeListCell*) {}
void CEyeListCtrl::OnCellRightClick(POINT, int32_t, int32_t, EyeListCell*) {}
void CEyeListCtrl::OnDeleteKey(int32_t, EyeListCell*) {}

void CEyeListCtrl::OnSubClassWindow() {
  LONG_PTR style = GetWindowLongPtrA(hwnd_, GWL_STYLE);
  // The view type is forced to report, since columns and cell rectangles depend on it, and the
  // selection stays visible while the editor has the focus. The control's own label editing is off
  // because BeginEdit sends that notification itself.
  style = (style & ~LONG_PTR(LVS_TYPEMASK | LVS_EDITLABELS)) | LVS_REPORT | LVS_SHOWSELALWAYS;
  SetWindowLongPtrA(hwnd_, GWL_STYLE, style);
  SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP,
               LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  if (cellMode_) {
    // One small image list for every cell-mode list: it gives the rows room for an editor.
    static HIMAGELIST shared = [] {
      HFONT f = ListFont();
      // A font height can be negative, which means character height, so its size is taken. Without
      // a font the side is 11 + 4 = 15 pixels.
      const int32_t side = (f ? std::abs(int32_t(f->lf.lfHeight)) : 11) + 4;
      return ImageList_Create(side, side, 0, 1, 4);
    }();
    SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(shared));
  }
}

void CEyeListCtrl::SetImageList(HIMAGELIST images) {
  // The handle is kept as well as sent, because PaintRow draws the images itself. Without a window
  // it is only kept.
  imageList_ = images;
  if (hwnd_) SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

// Takes ownership, so the array must come from new[]: DeleteRow and ClearRows free it with
// delete[]. The same array given twice only gets its count updated; a second entry would free it
// twice.
void CEyeListCtrl::AdoptRow(EyeListCell* cells, int32_t count) {
  if (!cells) return;
  for (OwnedRow& r : rows_)
    if (r.cells == cells) {
      r.count = count;
      return;
    }
  rows_.push_back(OwnedRow{cells, count});
}

void CEyeListCtrl::ClearRows() {
  // Only the arrays go; the control's items keep their old pointers. These are no longer in rows_,
  // so RowCells answers null for them, but the items still have to be removed from the control.
  for (OwnedRow& r : rows_) delete[] r.cells;
  rows_.clear();
}

int32_t CEyeListCtrl::CellCount(const EyeListCell* cells) const {
  for (const OwnedRow& r : rows_)
    if (r.cells == cells) return r.count;
  return 0;
}

EyeListCell* CEyeListCtrl::RowCells(int32_t row, int32_t* count) const {
  EyeListCell* cells = GetListRowData(hwnd_, row);
  const int32_t n = cells ? CellCount(cells) : 0;
  if (count) *count = n;
  // A row counts only when its pointer is found in rows_ with at least one cell, so callers may
  // use cells[0] after a single null test. The count is set even when the answer is null.
  return n > 0 ? cells : nullptr;
}

int32_t CEyeListCtrl::RowCount() const { return hwnd_ ? int32_t(SendMessageA(hwnd_, LVM_GETITEMCOUNT, 0, 0)) : 0; }

int32_t CEyeListCtrl::HeaderCount() const {
  HWND header = hwnd_ ? ListView_GetHeader(hwnd_) : nullptr;
  return header ? int32_t(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int32_t CEyeListCtrl::InsertColumn(int32_t column, const char* title, int32_t width, int32_t format) {
  LVCOLUMNA col{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM, format, width, const_cast<LPSTR>(title ? title : ""), 0,
                column};
  const auto at = int32_t(SendMessageA(hwnd_, LVM_INSERTCOLUMNA, WPARAM(column), reinterpret_cast<LPARAM>(&col)));
  // Keeps one anchor, the row a range starts from, for each column inserted; -1 means none.
  // SelectCells checks this size before it indexes.
  if (at >= 0) anchors_.push_back(-1);
  return at;
}

void CEyeListCtrl::GetCellText(int32_t row, int32_t column, char* buffer, int32_t size) const {
  if (!buffer || size <= 0) return;
  // Cleared first, so a row the control does not know gives an empty string. What is read is the
  // control's text, which for a choice cell can differ from the cell's own.
  buffer[0] = '\0';
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = size;
  SendMessageA(hwnd_, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

bool CEyeListCtrl::GetCellRect(int32_t row, int32_t column, RECT* rect) const {
  if (!rect) return false;
  // The control reads from left which rectangle is wanted, then overwrites all four members with
  // it.
  RECT b{LVIR_BOUNDS, 0, 0, 0};
  if (!SendMessageA(hwnd_, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&b))) return false;
  const int32_t n = HeaderCount();
  std::vector<int32_t> order(size_t(std::max(n, 1)));
  SendMessageA(hwnd_, LVM_GETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data()));
  // Adds up widths from left to right as shown. With order {2, 0, 1} and widths 50, 80 and 30 for
  // columns 0, 1 and 2, column 0 begins 30 pixels from the row's left edge. Scrolling is covered,
  // as the bounds move with it.
  int32_t x = b.left;
  for (int32_t i = 0; i < n; ++i) {
    const auto w = int32_t(SendMessageA(hwnd_, LVM_GETCOLUMNWIDTH, WPARAM(order[size_t(i)]), 0));
    if (order[size_t(i)] == column) {
      *rect = RECT{x, b.top, x + w, b.bottom};
      return true;
    }
    x += w;
  }
  return false;
}

// Turns a column index into its place from the left: with order {2, 0, 1}, column 0 is at place 1.
// Gives -1 when there are no columns or the index is unknown.
int32_t CEyeListCtrl::ColumnToPosition(int32_t column) const {
  const int32_t n = HeaderCount();
  if (n <= 0) return -1;
  std::vector<int32_t> order(static_cast<size_t>(n));
  SendMessageA(hwnd_, LVM_GETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data()));
  for (int32_t i = 0; i < n; ++i)
    if (order[size_t(i)] == column) return i;
  return -1;
}

void CEyeListCtrl::ScrollColumnIntoView(int32_t column) {
  RECT cell;
  // Row 0 serves for any row, since only left and right are used and those are the same down the
  // column.
  if (RowCount() == 0 || !GetCellRect(0, column, &cell)) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  // The left edge is tested first, so a column wider than the window is aligned on its left.
  // Otherwise it scrolls by the part that sticks out: right edge 340 in a window of 300 scrolls by
  // 40.
  if (cell.left < 0)
    SendMessageA(hwnd_, LVM_SCROLL, WPARAM(intptr_t(cell.left)), 0);
  else if (cell.right > client.right)
    SendMessageA(hwnd_, LVM_SCROLL, WPARAM(intptr_t(cell.right - client.right)), 0);
}

bool CEyeListCtrl::IsInSizeGrip(POINT screen) const {
  const LONG_PTR style = GetWindowLongPtrA(hwnd_, GWL_STYLE);
  // The corner exists only where both scroll bars meet. The point is in screen coordinates, like
  // the window rectangle it is compared with.
  if (!(style & WS_VSCROLL) || !(style & WS_HSCROLL)) return false;
  RECT w;
  GetWindowRect(hwnd_, &w);
  return screen.x >= w.right - GetSystemMetrics(SM_CXVSCROLL) && screen.x < w.right &&
         screen.y >= w.bottom - GetSystemMetrics(SM_CYHSCROLL) && screen.y < w.bottom;
}

int32_t CEyeListCtrl::FocusedItem() const {
  return hwnd_ ? int32_t(SendMessageA(hwnd_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED)) : -1;
}

bool CEyeListCtrl::FocusedRow(int32_t row) const {
  return row >= 0 && (SendMessageA(hwnd_, LVM_GETITEMSTATE, WPARAM(row), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
}

void CEyeListCtrl::RepaintRow(int32_t row) {
  RECT b{LVIR_BOUNDS, 0, 0, 0};
  if (row >= 0 && SendMessageA(hwnd_, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&b))) {
    RECT client;
    GetClientRect(hwnd_, &client);
    // Widened to the whole window, so the full strip of the row is redrawn. The background is not
    // erased first, as PaintRow fills it. Row -1 is accepted and does nothing, so callers can pass
    // a focused row that does not exist.
    b.left = 0;
    b.right = client.right;
    InvalidateRect(hwnd_, &b, FALSE);
  }
}

void CEyeListCtrl::SelectCell(int32_t row, int32_t column) {
  if (!cellMode_) return;
  if (currentCell_[0] != row || currentCell_[1] != column) RepaintRow(currentCell_[0]);
  // The two members count differently: currentColumn_ is a place from the left, while
  // currentCell_[1] is a column index. With order {2, 0, 1}, choosing column 0 stores 1 in the
  // first and 0 in the second. Mixing them up goes unnoticed until a user drags a column.
  currentColumn_ = ColumnToPosition(column);
  currentCell_[0] = row;
  currentCell_[1] = column;
  LVITEMA s{};
  s.state = s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&s));
  RepaintRow(row);
}

void CEyeListCtrl::SetCellImages(int32_t row, int32_t column, int32_t imageOn, int32_t imageOff) {
  int32_t n = 0;
  EyeListCell* cells = RowCells(row, &n);
  if (!cells || column < 0 || column >= n) return;
  cells[column].imageOn = imageOn;
  cells[column].imageOff = imageOff;
  RepaintRow(row);
  OnCellChanged(row, column, &cells[column]);
}

void CEyeListCtrl::SetCellState(int32_t row, int32_t column, int32_t on) {
  int32_t n = 0;
  EyeListCell* cells = RowCells(row, &n);
  // An unchanged state ends here, so an OnCellChanged override that sets the same state again does
  // not loop. SetCellImages has no such test and reports each call.
  if (!cells || column < 0 || column >= n || cells[column].state == on) return;
  cells[column].state = on;
  RepaintRow(row);
  OnCellChanged(row, column, &cells[column]);
}

// Mode 1 flips the marks of one row; mode 2 marks from the column's anchor to the row; otherwise
// the marks are set afresh. In that last case row -1 gives all scanned cells the value of on, and
// a real row loses no marks of its own while the other rows lose theirs. Column -1 stands for all
// columns there.
void CEyeListCtrl::SelectCells(int32_t row, int32_t column, bool on, int32_t mode) {
  auto anchorOf = [&](int32_t col) -> int32_t* {
    // Anchors are kept by place from the left, so the column index is translated before each use.
    const int32_t pos = ColumnToPosition(col);
    return pos >= 0 && size_t(pos) < anchors_.size() ? &anchors_[size_t(pos)] : nullptr;
  };
  const int32_t rows = RowCount();
  if (mode == 1) {
    int32_t n = 0;
    EyeListCell* cells = RowCells(row, &n);
    if (!cells || cells[0].last) return;
    for (int32_t i = 0; i < ScanCount(cells, n); ++i) {
      cells[i].marked = cells[i].marked ? 0 : 1;
      if (on)
        if (int32_t* a = anchorOf(i)) *a = row;
      OnCellChanged(row, i, &cells[i]);
    }
    RepaintRow(row);
    return;
  }
  if (mode == 2) {
    int32_t* anchor = anchorOf(column);
    // Without an anchor there is no range to span, so the click acts like a plain one, which also
    // sets the anchor for the next time.
    if (!anchor || *anchor < 0) {
      SelectCells(row, column, true, 0);
      return;
    }
    // The range may run either way: anchor 6 and row 3 mark rows 3 to 6. All scanned cells of
    // those rows are marked, not just the given column.
    const int32_t from = std::min(*anchor, row), to = std::max(*anchor, row);
    for (int32_t r = from; r <= to && r < rows; ++r) {
      int32_t n = 0;
      EyeListCell* cells = RowCells(r, &n);
      if (!cells || cells[0].last) continue;
      bool changed = false;
      for (int32_t i = 0; i < ScanCount(cells, n); ++i) {
        if (!cells[i].marked && on) changed = true;
        cells[i].marked = on ? 1 : cells[i].marked;
        OnCellChanged(r, i, &cells[i]);
      }
      if (changed) RepaintRow(r);
    }
    // The anchor moves to the clicked row, so the next range starts there and not at the first row
    // of this one.
    if (int32_t* a = anchorOf(column)) *a = row;
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    int32_t n = 0;
    EyeListCell* cells = RowCells(r, &n);
    if (!cells || cells[0].last) continue;
    bool changed = false;
    const int32_t scan = ScanCount(cells, n);
    for (int32_t i = 0; i < scan; ++i) {
      if (column != -1 && i != column) continue;
      EyeListCell& c = cells[i];
      const uint8_t before = c.marked;
      int32_t* anchor = anchorOf(i);
      // No row is meant: used with on false to clear the list, it also forgets the anchors, so a
      // later range has to begin with a plain click.
      if (row == -1) {
        c.marked = on ? 1 : 0;
        if (anchor) *anchor = -1;
      } else if (r != row) {
        if (c.marked) {
          c.marked = 0;
          if (!on && anchor) *anchor = -1;
        }
      } else if (on && !c.marked) {
        c.marked = 1;
        if (anchor) *anchor = row;
      }
      if (c.marked != before) changed = true;
      // Called for each cell looked at, changed or not. An override must compare values itself if
      // it only wants real changes, and should be quick on long lists.
      OnCellChanged(r, i, &c);
    }
    if (changed) RepaintRow(r);
  }
}

void CEyeListCtrl::GetColumnOrder(int32_t* order, int32_t* count) const {
  if (!order || !count) return;
  const int32_t n = HeaderCount();
  *count = std::clamp(*count, 0, n);
  // The control is asked for the order of all its columns, which may be more than the caller has
  // room for, so it goes to a full-size vector first. The count comes in as the room available and
  // goes out as the number written.
  std::vector<int32_t> all(size_t(std::max(n, 1)));
  SendMessageA(hwnd_, LVM_GETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(all.data()));
  std::copy(all.begin(), all.begin() + *count, order);
}

void CEyeListCtrl::GetColumnWidths(int32_t* widths, int32_t* count) const {
  if (!widths || !count) return;
  *count = std::clamp(*count, 0, HeaderCount());
  for (int32_t i = 0; i < *count; ++i) widths[i] = int32_t(SendMessageA(hwnd_, LVM_GETCOLUMNWIDTH, WPARAM(i), 0));
}

void CEyeListCtrl::GetSortState(int32_t* sortedColumn, uint8_t* descending, int32_t count) const {
  if (sortedColumn) *sortedColumn = sortedColumn_;
  if (!descending) return;
  const int32_t n = std::clamp(std::min(count, HeaderCount()), 0, kMaxSortColumns);
  std::copy(descending_, descending_ + n, descending);
}

void CEyeListCtrl::SetColumnOrder(const int32_t* order, int32_t count) {
  if (!order) return;
  const int32_t n = HeaderCount();
  count = std::clamp(count, 0, n);
  // The stored places first, then the columns they do not name in their present order.
  std::vector<int32_t> present(size_t(std::max(n, 1)));
  SendMessageA(hwnd_, LVM_GETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(present.data()));
  present.resize(size_t(n));
  // The control needs each column exactly once, so numbers out of range and repeats are dropped
  // and missing columns added. With 4 columns in natural order, stored {2, 2, 9} becomes {2, 0, 1,
  // 3}. A layout saved with fewer columns therefore still loads.
  std::vector<int32_t> next;
  for (int32_t i = 0; i < count; ++i)
    if (order[i] >= 0 && order[i] < n && std::find(next.begin(), next.end(), order[i]) == next.end()) next.push_back(order[i]);
  for (int32_t c : present)
    if (std::find(next.begin(), next.end(), c) == next.end()) next.push_back(c);
  SendMessageA(hwnd_, LVM_SETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(next.data()));
}

void CEyeListCtrl::SetColumnWidths(const int32_t* widths, int32_t count) {
  if (!widths) return;
  count = std::clamp(count, 0, HeaderCount());
  for (int32_t i = 0; i < count; ++i)
    SendMessageA(hwnd_, LVM_SETCOLUMNWIDTH, WPARAM(i), LPARAM(uint16_t(uint32_t(widths[i]) & 0xFFFF)));
}

void CEyeListCtrl::SetSortState(int32_t column, const uint8_t* descending, int32_t count) {
  count = std::clamp(std::min(count, HeaderCount()), 0, kMaxSortColumns);
  // The directions must be in place before sorting, because SortByColumn reads them for both the
  // arrow and the order. A column out of range leaves the rows as they are, with the directions
  // remembered for later header clicks.
  if (descending) std::copy(descending, descending + count, descending_);
  if (column >= 0 && column < count) SortByColumn(column);
}

void CEyeListCtrl::ShowSortIndicator(int32_t column) {
  HWND header = ListView_GetHeader(hwnd_);
  if (!header) return;
  // No themed arrows here: the header item carries our own bitmap on its right.
  if (sortedColumn_ != column && sortedColumn_ >= 0) {
    HDITEMA old{};
    old.mask = HDI_FORMAT;
    // The format is read back first so that only the arrow's bits change and the title's alignment
    // is kept.
    if (SendMessageA(header, HDM_GETITEMA, WPARAM(sortedColumn_), reinterpret_cast<LPARAM>(&old))) {
      old.mask = HDI_FORMAT | HDI_BITMAP;
      old.fmt &= ~(HDF_BITMAP_ON_RIGHT | HDF_BITMAP | HDF_SORTUP | HDF_SORTDOWN);
      old.hbm = nullptr;
      SendMessageA(header, HDM_SETITEMA, WPARAM(sortedColumn_), reinterpret_cast<LPARAM>(&old));
    }
  }
  HDITEMA item{};
  item.mask = HDI_FORMAT;
  if (SendMessageA(header, HDM_GETITEMA, WPARAM(column), reinterpret_cast<LPARAM>(&item))) {
    HBITMAP previous = sortArrow_;
    sortArrow_ = MakeSortArrowBitmap(Descending(column));
    item.mask = HDI_FORMAT | HDI_BITMAP;
    item.fmt = (item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
    item.hbm = sortArrow_;
    SendMessageA(header, HDM_SETITEMA, WPARAM(column), reinterpret_cast<LPARAM>(&item));
    // Deleted only after the header has the new bitmap, so it does not hold a deleted one in
    // between. At most one arrow exists at a time, and the destructor deletes the last.
    if (previous) DeleteObject(previous);
  }
  sortedColumn_ = column;
}

void CEyeListCtrl::SortByColumn(int32_t column) {
  if (column < 0 || column >= kMaxSortColumns) return;
  ShowSortIndicator(column);
  // Built once per sort, so a comparison looks a length up directly instead of searching rows_ for
  // both rows. The map is local, which works because the control finishes sorting before the
  // message returns.
  std::unordered_map<const EyeListCell*, int32_t> counts;
  for (const OwnedRow& r : rows_) counts[r.cells] = r.count;
  // The earlier pointer is put back afterwards, so a sort started from within another does not
  // leave the outer one without its lengths.
  const auto* outer = gSortingCounts;
  gSortingCounts = &counts;
  // One is added so that column 0 can carry a sign too: it is sent as -1 ascending and as 1
  // descending.
  const int32_t sortValue = Descending(column) ? column + 1 : -(column + 1);
  SendMessageA(hwnd_, LVM_SORTITEMS, WPARAM(intptr_t(sortValue)), reinterpret_cast<LPARAM>(&SortCallback));
  gSortingCounts = outer;
}

void CEyeListCtrl::DeleteRow(int32_t row) {
  // The pointer is read while the item still exists, and the array is freed only after the control
  // has dropped the item, so handlers that run during the deletion still find valid cells.
  EyeListCell* cells = GetListRowData(hwnd_, row);
  if (!SendMessageA(hwnd_, LVM_DELETEITEM, WPARAM(row), 0)) return;
  for (auto it = rows_.begin(); it != rows_.end(); ++it)
    if (it->cells == cells) {
      delete[] it->cells;  // ours alone: nothing else names it now
      rows_.erase(it);
      break;
    }
  const int32_t n = RowCount();
  if (n > 0) {
    // The row that moved up takes the selection, or the new last row: deleting row 2 of 3 leaves 2
    // rows and selects min(2, 1) = 1. An emptied list selects nothing.
    const int32_t next = std::min(row, n - 1);
    LVITEMA s{};
    s.state = s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(next), reinterpret_cast<LPARAM>(&s));
  }
  Invalidate(true);
}

// ---- Painting ----

LRESULT CEyeListCtrl::HandleCustomDraw(NMLVCUSTOMDRAW* cd) {
  // The whole row is drawn at the item stage, and the control is then told to skip its own
  // drawing, which would paint over the result.
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      PaintRow(cd);
      return CDRF_SKIPDEFAULT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      return CDRF_DODEFAULT;
    default:
      return (cd->nmcd.uItemState & CDIS_FOCUS) ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
  }
}

void CEyeListCtrl::PaintRow(NMLVCUSTOMDRAW* cd) {
  HDC dc = cd->nmcd.hdc;
  const auto row = int32_t(cd->nmcd.dwItemSpec);
  int32_t count = 0;
  EyeListCell* cells = RowCells(row, &count);
  if (!cells) return;
  const int32_t n = HeaderCount();
  std::vector<int32_t> order(size_t(std::max(n, 1)));
  SendMessageA(hwnd_, LVM_GETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data()));
  // The highlight follows the focused row, not the selection flag. This is why rows are repainted
  // by hand wherever the focus moves.
  const bool focused = FocusedItem() == row;
  const int32_t saved = SaveDC(dc);
  HGDIOBJ oldFont = SelectObject(dc, ListFont());
  RECT b{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(hwnd_, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&b));
  COLORREF text;
  if (cellMode_) {
    // Cell mode leaves a pixel line free at the top and bottom, which framed cells and the clip
    // rectangle below reach into again.
    b.top += 1;
    b.bottom -= 1;
    FillRectColour(dc, b, GetSysColor(COLOR_WINDOW));
    text = GetSysColor(COLOR_WINDOWTEXT);
  } else {
    FillRectColour(dc, b, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    text = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  }
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  // The current column is a place in the order; the painter compares columns.
  const int32_t currentColumnIndex =
      currentColumn_ >= 0 && currentColumn_ < n ? order[size_t(currentColumn_)] : -1;
  int32_t x = b.left;
  for (int32_t pos = 0; pos < n; ++pos) {
    const int32_t c = order[size_t(pos)];
    const auto width = int32_t(SendMessageA(hwnd_, LVM_GETCOLUMNWIDTH, WPARAM(c), 0));
    // A caption takes over the rest of the row. Its label is the text of column 0, wherever that
    // column has been dragged to, and no further cell is drawn after it.
    if (c < count && cells[c].caption) {
      RECT whole = b;
      FillRectColour(dc, whole, GetSysColor(COLOR_WINDOW));
      SelectObject(dc, OSKGetCachedSystemFont(0, 11, 500, 1, 0));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      char label[kTextMax + 1];
      GetCellText(row, 0, label, sizeof label);
      whole.left += 8;
      DrawTextA(dc, label, -1, &whole, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
      break;
    }
    RECT cell{x, b.top, x + width, b.bottom};
    x += width;
    // There may be more columns than cells. The place is skipped only after x has moved on, so the
    // cells to its right stay under their headers.
    if (c >= count) continue;
    EyeListCell& cc = cells[c];
    const bool highlighted = cellMode_ ? (focused && c == currentColumnIndex) : focused;
    // Saved for each cell because the clip rectangle set next can only shrink; without the restore
    // at the end of the round, the next cell would be clipped away.
    const int32_t inner = SaveDC(dc);
    if (cellMode_)
      IntersectClipRect(dc, cell.left, cell.top - 1, cell.right + 1, cell.bottom);
    else
      IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    if (cc.framed) {
      RECT f = cell;
      if (cellMode_) {
        f.top -= 1;
        f.bottom += 1;
      }
      FillRectColour(dc, f, GetSysColor(COLOR_BTNFACE));
      FrameRectBlack(dc, f);
      f.top -= 1;
      f.bottom -= 1;
      f.left -= 1;
      DrawEdge(dc, &f, EDGE_RAISED, BF_RECT);
    } else {
      FillRectColour(dc, cell, GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    }
    if (cc.kind == kEyeCellImage) {
      // A focused row shows the lit image whatever its state says, and marked cells use the image
      // two places on: image 4 becomes 6. A negative image draws nothing, marked or not.
      int32_t image = (focused || cc.state) ? cc.imageOn : cc.imageOff;
      if (image >= 0 && cc.marked) image += 2;
      if (image >= 0 && imageList_)
        ImageList_Draw(imageList_, image, dc, (cell.left + cell.right) / 2 - 9, (cell.top + cell.bottom) / 2 - 9, 0);
      // Remembers how the cell looked, for sorting: CompareCells counts a cell drawn lit by focus
      // as lit.
      cc.focusedAtPaint = focused ? 1 : 0;
    } else {
      char shown[kTextMax + 1];
      GetCellText(row, c, shown, sizeof shown);
      RECT t = cell;
      t.left += 3;
      SetTextColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : (cellMode_ ? GetSysColor(COLOR_WINDOWTEXT) : text));
      DrawTextA(dc, shown, -1, &t, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    RestoreDC(dc, inner);
  }
  SelectObject(dc, oldFont);
  RestoreDC(dc, saved);
}

// ---- Messages ----

void CEyeListCtrl::ForwardToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(hwnd_);
  if (!parent) return;
  // The coordinates are relative to the list and must be made relative to the parent. The message
  // is posted, so the parent handles it after the list has finished with the click.
  const POINT p = ToParent(hwnd_, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  PostMessageA(parent, msg, wParam, MAKELPARAM(p.x, p.y));
}

int32_t CEyeListCtrl::PreTranslateMessage(MSG* msg) {
  // In cell mode Tab and Enter are taken here, before they can act as dialog keys, and come back
  // as arrow keys. Tab moves right, Shift+Tab left and Enter right.
  if (!cellMode_ || msg->message != WM_KEYDOWN) return 0;
  if (msg->wParam == VK_TAB) {
    PostMessageA(hwnd_, WM_KEYDOWN, KeyDown(VK_SHIFT) ? VK_LEFT : VK_RIGHT, 0);
    return 1;
  }
  if (msg->wParam == VK_RETURN) {
    PostMessageA(hwnd_, WM_KEYDOWN, VK_RIGHT, 0);
    return 1;
  }
  return 0;
}

LRESULT CEyeListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCMOUSEMOVE: {
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd_, &screen);
      if (IsInSizeGrip(screen)) ForwardToParent(msg, wParam, lParam);
      break;
    }
    default:
      break;
  }
  switch (msg) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW)));
      return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Taking the focus makes an open editor lose it and so end its edit before the cells scroll
      // away beneath it.
      if (GetFocus() != hwnd_) SetFocus(hwnd_);
      return 0;
    case WM_LBUTTONDOWN: {
      HandleLeftButtonDown(wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // The click may have run handlers that closed the window, so the handle is tested before it
      // is used again.
      if (hwnd_) ForwardToParent(WM_LBUTTONDOWN, wParam, lParam);
      return 1;
    }
    case WM_LBUTTONDBLCLK:
      HandleDoubleClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 1;
    case WM_RBUTTONDOWN: {
      LVHITTESTINFO hit{};
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      SendMessageA(hwnd_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      int32_t n = 0;
      EyeListCell* cells = hit.iItem >= 0 ? RowCells(hit.iItem, &n) : nullptr;
      // A click outside the cells is left alone. The hook gets the cell under the mouse, and the
      // row is not selected here.
      if (!cells || hit.iSubItem < 0 || hit.iSubItem >= n) return 0;
      OnCellRightClick(hit.pt, hit.iItem, hit.iSubItem, &cells[hit.iSubItem]);
      return 1;
    }
    case WM_COMMAND: {
      // The editor's own notices.
      if (reinterpret_cast<HWND>(lParam) != editor_.GetSafeHwnd() || !editor_.GetSafeHwnd()) return 0;
      // This notice comes before the edit box redraws, so a refused character is removed again
      // without being seen.
      if (HIWORD(wParam) == EN_UPDATE) editor_.ValidateText();
      // Closing the drop-down is the end of the choice: moving the focus makes the editor commit.
      // While the editor is being made the same notice must not end it.
      if (HIWORD(wParam) == CBN_CLOSEUP && !gBeginningEdit) SetFocus(hwnd_);
      return 1;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      if (cellMode_ && !editor_.IsVisible() && StartsCellEdit(wParam)) {
        // A key is already waiting for its editor. Until that opens, this key's own character and
        // release, and further typing, are dropped; only the first key is kept.
        if (pendingKey_[0] != 0) return 1;
        if (msg != WM_KEYDOWN) return 0;
        // Typing on a cell goes in two steps. For 7, the key is kept and F2 is posted; F2 opens
        // the editor with all its text selected, and BeginCellEdit sends the 7 on, which replaces
        // the old text.
        pendingKey_[0] = int32_t(wParam);
        pendingKey_[1] = int32_t(lParam);
        PostMessageA(hwnd_, WM_KEYDOWN, VK_F2, 0);
        return 1;
      }
      if (msg == WM_KEYDOWN) return HandleKeyDown(wParam) ? 1 : 0;
      return 0;
    case WM_DESTROY:
      // The editor goes with the window, without telling a list that is going.
      if (editor_.GetSafeHwnd()) editor_.Forget();
      return 0;
    default:
      return 0;
  }
}

bool CEyeListCtrl::HandleKeyDown(WPARAM key) {
  if (editor_.IsVisible()) return false;
  const int32_t n = HeaderCount();
  std::vector<int32_t> order(size_t(std::max(n, 1)));
  SendMessageA(hwnd_, LVM_GETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data()));
  auto moved = [&] {
    // Shared end of the left and right moves: the place becomes a column index, which is scrolled
    // into view. Cell mode then selects the cell; otherwise a repaint of the row is enough.
    const int32_t column = currentColumn_ >= 0 && currentColumn_ < n ? order[size_t(currentColumn_)] : -1;
    if (column >= 0) ScrollColumnIntoView(column);
    const int32_t row = FocusedItem();
    if (cellMode_ && row >= 0 && column >= 0) {
      SelectCell(row, column);
    } else {
      RepaintRow(row);
    }
    return true;
  };
  switch (key) {
    case VK_TAB:
    case VK_RIGHT:
      if (currentColumn_ + 1 >= n) return true;  // the last column: it stays
      ++currentColumn_;
      return moved();
    case VK_LEFT: {
      // In cell mode the left arrow stops at place 1, so this key does not lead into the first
      // place. In row mode it can go to place 0.
      const int32_t least = cellMode_ ? 1 : 0;
      currentColumn_ = std::max(least, currentColumn_ - 1);
      if (currentColumn_ >= n) currentColumn_ = n - 1;
      return moved();
    }
    case VK_UP:
    case VK_DOWN:
      // Arrows with Ctrl, Shift or Alt are swallowed, so the control does not extend its selection
      // with them.
      if (KeyDown(VK_CONTROL) || KeyDown(VK_SHIFT) || KeyDown(VK_MENU)) return true;
      if (cellMode_) {
        // The list moves the focused row; the current cell follows it.
        SubClassWindowProc(WM_KEYDOWN, key, 0);
        // Read after the control has moved the focus, which at the first or last row may leave it
        // where it was. The column index in currentCell_ is kept.
        const int32_t row = FocusedItem();
        if (row >= 0 && currentCell_[1] >= 0) SelectCell(row, currentCell_[1]);
        return true;
      }
      return false;
    case VK_DELETE: {
      const int32_t row = FocusedItem();
      // The hook may delete rows, so nothing read from the list before it is used after it.
      if (!cellMode_ && row >= 0) OnDeleteKey(row, RowCells(row));
      return false;
    }
    case VK_F2: {
      // F2 edits the selected row, not the focused one. The cell must exist and be editable, with
      // the current place translated to its column.
      const auto row = int32_t(SendMessageA(hwnd_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
      int32_t count = 0;
      EyeListCell* cells = row >= 0 ? RowCells(row, &count) : nullptr;
      const int32_t column = currentColumn_ >= 0 && currentColumn_ < n ? order[size_t(currentColumn_)] : -1;
      if (cells && column >= 0 && column < count && cells[column].editable)
        BeginEdit(row, column);
      else
        pendingKey_[0] = pendingKey_[1] = 0;  // no editor takes the typed key: the next key starts afresh
      return false;
    }
    default:
      return key == kEscape;
  }
}

void CEyeListCtrl::HandleLeftButtonDown(WPARAM keys, POINT p) {
  // A click inside the editor's rectangle leaves the edit open. Outside it the focus goes to the
  // list, which commits the old edit before the new click is looked at.
  if (editor_.IsVisible()) {
    RECT e;
    GetWindowRect(editor_.GetSafeHwnd(), &e);
    POINT s = p;
    ClientToScreen(hwnd_, &s);
    if (s.x < e.left || s.x >= e.right || s.y < e.top || s.y >= e.bottom) SetFocus(hwnd_);
  }
  LVHITTESTINFO hit{};
  hit.pt = p;
  SendMessageA(hwnd_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (hit.iItem < 0) {
    // A click on empty space clears the marks of all rows and their anchors.
    SelectCells(-1, -1, false, 0);
    return;
  }
  const int32_t row = hit.iItem, column = hit.iSubItem;
  int32_t count = 0;
  EyeListCell* cells = RowCells(row, &count);
  if (!cells || column < 0 || column >= count) {
    SubClassWindowProc(WM_LBUTTONDOWN, keys, MAKELPARAM(p.x, p.y));  // no cell: the list's own click only
    return;
  }
  // Both are noted before the click is processed, because that changes them. The end of the method
  // needs them to tell a first click on a cell from a second one.
  const bool heldFocus = FocusedRow(row);
  const int32_t previousColumn = currentColumn_;
  // A framed cell takes no part: the current column stays, no hook is called and no editor opens.
  if (cells[column].framed) return;
  currentColumn_ = ColumnToPosition(column);
  const EyeListCell& cell = cells[column];
  // An image cell that marks changes marks without moving the focus; an ordinary one goes through
  // the control's own click. A caption that is not an image is neither outside cell mode, yet
  // OnCellClick still hears of it.
  const bool marking = !cellMode_ && cell.kind == kEyeCellImage && (cell.clickMarks || cell.caption);
  const bool ordinary = cellMode_ || (!cell.caption && !(cell.kind == kEyeCellImage && cell.clickMarks));
  if (ordinary) {
    // An ordinary click also sets the anchor, so a later Shift+click on a marking cell in this
    // column has a row to start from.
    if (currentColumn_ >= 0 && size_t(currentColumn_) < anchors_.size()) anchors_[size_t(currentColumn_)] = row;
    const bool repaint = !heldFocus || cellMode_;
    // The row losing the focus is repainted along with the one gaining it, as the highlight is
    // drawn from the focus.
    if (repaint) RepaintRow(FocusedItem());
    SubClassWindowProc(WM_LBUTTONDOWN, keys, MAKELPARAM(p.x, p.y));
    if (!hwnd_) return;
    if (cellMode_) {
      currentCell_[0] = row;
      currentCell_[1] = column;
    }
    if (repaint) RepaintRow(row);
  } else if (marking) {
    // Ctrl flips the row, Shift extends the range, and a plain click marks this row alone. A plain
    // click on a cell already marked changes nothing, so the group stays together for a double
    // click.
    if (keys & MK_CONTROL)
      SelectCells(row, column, true, 1);
    else if (keys & MK_SHIFT)
      SelectCells(row, column, true, 2);
    else if (!cell.marked)
      SelectCells(row, column, true, 0);
  }
  // The owner may have changed the rows meanwhile: the cell is read again.
  cells = RowCells(row, &count);
  if (!cells || column >= count) return;
  // The hook may rebuild the list, so the cells are fetched once more afterwards; the reference
  // taken earlier may point to freed memory by then.
  OnCellClick(row, column, &cells[column]);
  cells = RowCells(row, &count);
  if (!cells || column >= count) return;
  // The editor opens only on a cell that was current already. The first click on a name selects
  // its row, and the second, in the same column, starts the edit.
  if (heldFocus && previousColumn == currentColumn_ && cells[column].editable) {
    ScrollColumnIntoView(column);
    BeginEdit(row, column);
  }
}

EyeListCell* CEyeListCtrl::CellAt(POINT client, int32_t* row, int32_t* column) const {
  // Both outputs are -1 unless a cell is returned, so a caller can test any one of the three.
  if (row) *row = -1;
  if (column) *column = -1;
  if (!hwnd_) return nullptr;
  LVHITTESTINFO hit{};
  hit.pt = client;
  SendMessageA(hwnd_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  int32_t count = 0;
  EyeListCell* cells = hit.iItem >= 0 ? RowCells(hit.iItem, &count) : nullptr;
  if (!cells || hit.iSubItem < 0 || hit.iSubItem >= count) return nullptr;
  if (row) *row = hit.iItem;
  if (column) *column = hit.iSubItem;
  return &cells[hit.iSubItem];
}

void CEyeListCtrl::HandleDoubleClick(POINT p) {
  LVHITTESTINFO hit{};
  hit.pt = p;
  SendMessageA(hwnd_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  const int32_t row = hit.iItem, column = hit.iSubItem;
  int32_t count = 0;
  EyeListCell* cells = row >= 0 ? RowCells(row, &count) : nullptr;
  if (!cells || column < 0 || column >= count || cells[column].framed) return;
  const bool heldFocus = FocusedRow(row);
  OnCellDoubleClick(row, column, &cells[column]);
  cells = RowCells(row, &count);
  // The image of a focused row is lit anyway, so its state is not flipped. Double clicks on other
  // kinds of cell end with the hook.
  if (!cells || column >= count || heldFocus || cells[column].kind != kEyeCellImage) return;
  EyeListCell& cell = cells[column];
  cell.state = cell.state ? 0 : 1;
  RepaintRow(row);
  // A marked cell passes its new state to the other marked cells of its column. Cells already in
  // that state are passed over, so their hook is not called for nothing.
  if (!cell.marked) return;
  const int32_t state = cell.state;
  // The row count is asked for in each round because the hook may add or remove rows.
  for (int32_t r = 0; r < RowCount(); ++r) {
    if (r == row || FocusedRow(r)) continue;
    int32_t n = 0;
    EyeListCell* other = RowCells(r, &n);
    if (!other || column >= n || !other[column].marked || other[column].state == state) continue;
    other[column].state = state;
    OnCellDoubleClick(r, column, &other[column]);
    RepaintRow(r);
  }
}

LRESULT CEyeListCtrl::OnNotifyReflect(NMHDR* nmhdr, bool& handled) {
  handled = false;
  switch (nmhdr->code) {
    case NM_CUSTOMDRAW:
      handled = true;
      return HandleCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(nmhdr));
    case LVN_COLUMNCLICK: {
      handled = true;
      // Sorting would move the rows while the editor still holds the row number it will write to.
      if (editor_.IsVisible()) return 0;
      const int32_t column = reinterpret_cast<NMLISTVIEW*>(nmhdr)->iSubItem;
      if (column < 0 || column >= kMaxSortColumns) return 0;
      // Clicking the sorted column turns its direction round. Another column is sorted in the
      // direction it had last, since each column remembers its own.
      if (column == sortedColumn_) descending_[column] = descending_[column] ? 0 : 1;
      SortByColumn(column);
      return 0;
    }
    case LVN_ITEMCHANGING: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(nmhdr);
      // Only a row about to become selected matters; a change of focus alone or a deselection
      // passes.
      if (!(nm->uNewState & LVIS_SELECTED) || (nm->uOldState & LVIS_SELECTED)) return 0;
      auto* cells = reinterpret_cast<EyeListCell*>(nm->lParam);
      if (!cells || CellCount(cells) <= 0 || !cells[0].caption) return 0;
      handled = true;
      // The row above is selected instead. If that is a caption too, this handler runs again for
      // it and goes on upwards; a caption in row 0 selects nothing.
      if (nm->iItem > 0) {
        LVITEMA s{};
        s.state = s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(nm->iItem - 1), reinterpret_cast<LPARAM>(&s));
      }
      return 1;  // a caption row is never selected
    }
    case LVN_ITEMCHANGED: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(nmhdr);
      if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) {
        int32_t count = 0;
        EyeListCell* cells = RowCells(nm->iItem, &count);
        const int32_t sub = std::max(0, nm->iSubItem);
        // Reported only when the row turns from unselected to selected. The cell is null when the
        // list does not own the row, so an override has to test it.
        OnItemSelected(nm->iItem, nm->iSubItem, cells && sub < count ? &cells[sub] : nullptr);
      }
      return 0;
    }
    case LVN_BEGINLABELEDITA:
      handled = true;
      BeginCellEdit(reinterpret_cast<NMLVDISPINFOA*>(nmhdr));
      return 1;  // the list's own label editor never starts
    case LVN_ENDLABELEDITA:
      handled = true;
      EndCellEdit(reinterpret_cast<NMLVDISPINFOA*>(nmhdr));
      return 0;
    default:
      return 0;
  }
}

LRESULT CEyeListCtrl::OnNotify(NMHDR* nmhdr, bool& handled) {
  handled = false;
  if (nmhdr->code == HDN_ITEMCHANGINGA || nmhdr->code == HDN_ITEMCHANGINGW) {
    // A caption row spans the columns: it is drawn again as they change.
    for (int32_t r = 0; r < RowCount(); ++r) {
      int32_t n = 0;
      EyeListCell* cells = RowCells(r, &n);
      // Width changes redraw only part of a row, but a caption's text and background run across
      // all the columns.
      if (cells && cells[0].caption) RepaintRow(r);
    }
  }
  return 0;
}

// ---- Editing ----

void CEyeListCtrl::BeginEdit(int32_t row, int32_t column) {
  int32_t count = 0;
  EyeListCell* cells = RowCells(row, &count);
  if (!cells || column < 0 || column >= count) return;
  char text[kTextMax + 1];
  GetCellText(row, column, text, sizeof text);
  NMLVDISPINFOA info{};
  // Built as the control would send it for its own label edit, so a parent can treat both alike.
  // It is sent, not posted, because it points to the text buffer on this stack.
  info.hdr = NMHDR{hwnd_, UINT_PTR(GetDlgCtrlID(hwnd_)), LVN_BEGINLABELEDITA};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.iSubItem = column;
  info.item.pszText = text;
  info.item.cchTextMax = int32_t(std::strlen(text));
  // Set before the notification goes out, since BeginCellEdit reads the kind to decide which
  // window to make.
  editor_.SetKind(cells[column].kind == kEyeCellChoice ? CEyeInPlaceControl::kDropDown : CEyeInPlaceControl::kEditBox);
  if (HWND parent = GetParent(hwnd_))
    SendMessageA(parent, WM_NOTIFY, WPARAM(GetDlgCtrlID(hwnd_)), reinterpret_cast<LPARAM>(&info));
}

void CEyeListCtrl::BeginCellEdit(NMLVDISPINFOA* info) {
  BeginningEdit beginning;
  const int32_t row = info->item.iItem, column = info->item.iSubItem;
  int32_t count = 0;
  EyeListCell* cells = RowCells(row, &count);
  if (!cells || column < 0 || column >= count) return;
  const EyeListCell& cell = cells[column];
  int32_t validation = CEyeInPlaceControl::kNoValidation;
  if (cell.kind == kEyeCellInteger) validation = CEyeInPlaceControl::kValidateInteger;
  if (cell.kind == kEyeCellReal) validation = CEyeInPlaceControl::kValidateReal;
  editor_.Setup(this, row, column, info->item.pszText ? info->item.pszText : "", validation);
  // The editor is already set up for the new cell, so the old window must not write its text
  // there. The flag held by the guard above makes its loss of focus do nothing.
  if (HWND old = editor_.GetSafeHwnd()) DestroyWindow(old);
  // A choice cell without choices gets a plain edit box, and the kind is put right to match, as
  // sizing and checking depend on it.
  const bool dropDown = editor_.GetKind() == CEyeInPlaceControl::kDropDown && !cell.choices.empty();
  if (!dropDown) editor_.SetKind(CEyeInPlaceControl::kEditBox);
  HWND e = CreateWindowExA(0, dropDown ? "COMBOBOX" : "EDIT", "",
                           WS_CHILD | WS_BORDER | (dropDown ? (CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL) : (ES_MULTILINE | ES_AUTOVSCROLL)),
                           0, 0, 1, 1, hwnd_, reinterpret_cast<HMENU>(intptr_t(kEditorId)), nullptr, nullptr);
  if (!e) return;
  // The window is made hidden and one pixel large. Placing and fitting give it its size before it
  // is shown, so it does not flash up in a corner.
  editor_.Attach(e);
  if (dropDown)
    for (const std::string& c : cell.choices) SendMessageA(e, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.c_str()));
  editor_.Activate();
  PlaceEditor(row, column);
  // Placing may scroll the list and run other handlers, so the window is checked to be still
  // there.
  if (!IsWindow(e)) return;
  editor_.FitToText();
  ShowWindow(e, SW_SHOW);
  if (!dropDown) {
    SendMessageA(e, EM_LIMITTEXT, kTextMax, 0);
  } else {
    // With no matching entry nothing is selected. The editor then reports index -1, and
    // CommitCellText leaves the cell's number alone.
    const LRESULT found = SendMessageA(e, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(editor_.initialText_.c_str()));
    if (found != CB_ERR) SendMessageA(e, CB_SETCURSEL, WPARAM(found), 0);
    SendMessageA(e, CB_SHOWDROPDOWN, TRUE, 0);
  }
  if (cellMode_ && pendingKey_[0] != 0) {
    // The key that started the edit lands in the new editor.
    PostMessageA(e, WM_KEYDOWN, WPARAM(pendingKey_[0]), LPARAM(pendingKey_[1]));
    if (const char c = CharOfKey(pendingKey_[0])) PostMessageA(e, WM_CHAR, WPARAM(uint8_t(c)), LPARAM(pendingKey_[1]));
    pendingKey_[0] = pendingKey_[1] = 0;
  }
}

void CEyeListCtrl::PlaceEditor(int32_t row, int32_t column) {
  // The row is brought into view first, because the cell's rectangle is read from where the row
  // then stands.
  if (!SendMessageA(hwnd_, LVM_ENSUREVISIBLE, WPARAM(row), FALSE)) return;
  if (column >= HeaderCount()) return;
  RECT client, cell;
  GetClientRect(hwnd_, &client);
  if (!GetCellRect(row, column, &cell)) return;
  // A cell cut off at either side is scrolled so that its left edge meets the window's: at -40 the
  // list scrolls by -40. Its rectangle is then read again, as it has moved.
  if (cell.left < 0 || cell.right > client.right) {
    SendMessageA(hwnd_, LVM_SCROLL, WPARAM(intptr_t(cell.left)), 0);
    if (!GetCellRect(row, column, &cell)) return;
  }
  RECT r = cell;
  if (editor_.GetKind() == CEyeInPlaceControl::kEditBox) {
    r.left = cell.left + 4;
    r.right = cell.right + 1;
  }
  if (cellMode_) {
    r.top -= 2;
    r.bottom += 2;
    r.left = cell.left;
  }
  // Cut at the window's edge for wide columns. The width and height passed on are at least 1, even
  // when the cell ends up outside.
  r.right = std::min(r.right, client.right);
  ::MoveWindow(editor_.GetSafeHwnd(), r.left, r.top, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top),
               TRUE);
}

void CEyeListCtrl::EndCellEdit(NMLVDISPINFOA* info) {
  HWND e = editor_.GetSafeHwnd();
  if (!e) return;
  // A null text means the edit was cancelled, and the cell stays as it was.
  if (info->item.pszText) CommitCellText(info->item.iItem, info->item.iSubItem, info->item.pszText, true);
  // The hook called by the commit may have closed the window already, so it is tested before it is
  // destroyed.
  if (IsWindow(e)) {
    ShowWindow(e, SW_HIDE);
    DestroyWindow(e);
  }
}

// Writes a text to the cell and to the control, in the same form InsertListRow gives it. The
// editor's index counts only for choice cells, and only when an entry was chosen.
void CEyeListCtrl::CommitCellText(int32_t row, int32_t column, const char* text, bool notify) {
  int32_t count = 0;
  EyeListCell* cells = RowCells(row, &count);
  if (!cells || column < 0 || column >= count || !text) return;
  EyeListCell& cell = cells[column];
  std::string shown = text;
  char buf[64];
  if (cell.kind == kEyeCellInteger) {
    // The editor let only numbers of this size through; a caller's other text is held to them.
    const long v = std::strtol(text, nullptr, 10);
    // A number cell left empty, or with a lone minus, becomes 0 here and shows "0". Larger numbers
    // are held to the 32-bit limits.
    cell.intValue = int32_t(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    std::snprintf(buf, sizeof buf, "%d", cell.intValue);
    shown = buf;
  } else if (cell.kind == kEyeCellReal) {
    cell.realValue = std::atof(text);
    // The text is written anew from the number, so a typed 2.500 shows as 2.5.
    shown = FormatListNumber(cell.realValue, buf);
  } else if (cell.kind == kEyeCellChoice && editor_.GetChosenIndex() >= 0) {
    cell.intValue = editor_.GetChosenIndex();
  }
  cell.text = shown;
  LVITEMA sub{};
  sub.iSubItem = column;
  sub.pszText = const_cast<LPSTR>(shown.c_str());
  SendMessageA(hwnd_, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&sub));
  RepaintRow(row);
  // Comes last, when cell and control agree. The hook may rebuild the rows, so the cell is not
  // used after it.
  if (notify) OnCellChanged(row, column, &cell);
}

// ---- The editor ----

void CEyeInPlaceControl::Setup(CEyeListCtrl* list, int32_t row, int32_t column, const std::string& text,
                               int32_t validation) {
  list_ = list;
  row_ = row;
  column_ = column;
  initialText_ = text;
  // The cell's own text counts as good, so the first refused character brings that text back.
  lastGood_ = text;
  lastSelStart_ = 0;
  lastSelEnd_ = int32_t(text.size());
  validation_ = validation;
  cancelled_ = 0;
  chosen_ = -1;
  dummyCancel_ = nullptr;
}

bool CEyeInPlaceControl::IsVisible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void CEyeInPlaceControl::Activate() {
  // With the mouse captured, presses outside the editor also arrive here, where
  // PreTranslateMessage turns them into the end of the edit.
  SetCapture(hwnd_);
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont()), FALSE);
  restoring_ = 1;  // the cell's own text is not checked
  SetWindowTextA(hwnd_, initialText_.c_str());
  restoring_ = 0;
  SetFocus(hwnd_);
  FitToText();
  // All the text is selected, so the first character typed replaces it.
  SendMessageA(hwnd_, EM_SETSEL, 0, -1);
  HWND dialog = list_ ? GetParent(list_->GetSafeHwnd()) : nullptr;
  // While the edit lasts, a dialog without a Cancel control gets a hidden, disabled one. EndEdit
  // removes it; a dialog's own is left alone.
  if (dialog && !GetDlgItem(dialog, IDCANCEL))
    dummyCancel_ = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_DISABLED, 0, 0, 1, 1, dialog,
                                   reinterpret_cast<HMENU>(intptr_t(IDCANCEL)), nullptr, nullptr);
}

void CEyeInPlaceControl::FitToText() {
  if (!hwnd_ || !list_) return;
  HWND parent = GetParent(hwnd_);
  char buf[kTextMax + 1];
  GetWindowTextA(hwnd_, buf, sizeof buf);
  // An editor without text is measured by the cell's text.
  std::string text = buf[0] ? buf : initialText_;
  RECT now;
  GetWindowRect(hwnd_, &now);
  CEyeListCtrl::ScreenToClientRect(parent, &now);
  RECT pc;
  GetClientRect(parent, &pc);
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, ListFont());
  int32_t width = 0, height = 0;
  // The low style bits mean something else for a combo box, so the kind is tested as well.
  const bool multiLine = (GetWindowLongPtrA(hwnd_, GWL_STYLE) & ES_MULTILINE) && kind_ == kEditBox;
  if (!multiLine) {
    SIZE s{};
    GetTextExtentPoint32A(dc, text.c_str(), int32_t(text.size()), &s);
    width = s.cx + 5;
    height = s.cy;
  } else {
    if (text.empty()) text = "W";
    const UINT flags = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    // The text is measured twice, wrapped at the present width and at the full width up to the
    // parent's right edge. The wider form is taken only if it saves height, so the editor grows
    // down before it grows sideways for nothing.
    RECT a{0, 0, std::max<LONG>(1, now.right - now.left), 0};
    RECT b{0, 0, std::max<LONG>(1, pc.right - now.left), 0};
    DrawTextA(dc, text.c_str(), -1, &a, flags);
    DrawTextA(dc, text.c_str(), -1, &b, flags);
    const RECT& best = (b.bottom - b.top) < (a.bottom - a.top) ? b : a;
    width = (best.right - best.left) + 5;
    height = (best.bottom - best.top) + 5;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  if (kind_ == kDropDown) {
    // The open list lies inside the window, below the box.
    const auto entries = int32_t(SendMessageA(hwnd_, CB_GETCOUNT, 0, 0));
    height = kComboBoxHeight + entries * kComboEntryHeight;
  }
  RECT next = now;
  bool grew = false;
  if (now.left + width > now.right) {
    // The right edge stops two pixels short of the parent's, and the box counts as grown only if
    // that still makes it wider.
    next.right = std::min<LONG>(now.left + width, pc.right - 2);
    grew = next.right > now.right;
  }
  if (now.top + height > now.bottom) {
    next.bottom = now.top + height;
    const LONG over = next.bottom - (pc.bottom - 2);
    if (over > 0) {
      // Where there is no room below, the box moves up. In a parent 200 high, top 180 and height
      // 40 reach 220, which is 22 too far, so it goes to 158 to 198. If it would pass the top, it
      // is cut off below and gets a scroll bar.
      if (next.top - over >= 0) {
        next.top -= over;
        next.bottom -= over;
      } else {
        next.bottom = pc.bottom - 2;
        SetWindowLongPtrA(hwnd_, GWL_STYLE, GetWindowLongPtrA(hwnd_, GWL_STYLE) | WS_VSCROLL);
      }
    }
    grew = grew || next.bottom > now.bottom;
  }
  // The editor only grows during an edit; deleting text does not shrink it.
  if (!grew) return;
  if (list_->IsCellMode()) next.bottom += 4;
  ::MoveWindow(hwnd_, next.left, next.top, std::max<LONG>(1, next.right - next.left),
               std::max<LONG>(1, next.bottom - next.top), TRUE);
}

void CEyeInPlaceControl::ValidateText() {
  // Text set by the program itself is not checked. Without this test, putting the good text back
  // could start the check again.
  if (restoring_ || kind_ != kEditBox || !hwnd_) return;
  char buf[kTextMax + 1];
  GetWindowTextA(hwnd_, buf, sizeof buf);
  const std::string text = buf;
  // Empty text passes for numbers too, so a cell can be cleared before a new value is typed.
  bool good = validation_ == kNoValidation || text.empty();
  if (!good && text == "-") return;  // a number on its way: it stands, but is not good yet
  if (!good) {
    errno = 0;
    char* end = nullptr;
    // The whole text must be used up: "12a" stops at the a and is refused. 3000000000 may fit a
    // long but not the cell, so the 32-bit limits are tested as well.
    if (validation_ == kValidateInteger) {
      const long v = std::strtol(text.c_str(), &end, 10);
      // The cell holds a 32-bit number: a larger one overflows it as surely as ERANGE.
      good = end && *end == '\0' && end != text.c_str() && errno != ERANGE && v >= INT32_MIN && v <= INT32_MAX;
    } else {
      std::strtod(text.c_str(), &end);
      good = end && *end == '\0' && end != text.c_str() && errno != ERANGE;
    }
  }
  if (good) {
    lastGood_ = text;
    return;
  }
  restoring_ = 1;
  SetWindowTextA(hwnd_, lastGood_.c_str());
  // Puts the selection back as it was before the refused character, from what WM_CHAR noted down.
  SendMessageA(hwnd_, EM_SETSEL, WPARAM(lastSelStart_), LPARAM(lastSelEnd_));
  restoring_ = 0;
}

int32_t CEyeInPlaceControl::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Straight to the editor: the dialog does not navigate on them.
      TranslateMessage(msg);
      DispatchMessageA(msg);
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // The editor holds the mouse: a press elsewhere ends the edit.
      RECT r;
      GetClientRect(hwnd_, &r);
      const POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      // The point is relative to the editor. A press inside goes on as usual, to place the caret.
      if (p.x >= 0 && p.y >= 0 && p.x < r.right && p.y < r.bottom) return 0;
      if (list_) SetFocus(list_->GetSafeHwnd());
      return 1;
    }
    default:
      return 0;
  }
}

LRESULT CEyeInPlaceControl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!list_) return 0;
  switch (msg) {
    case WM_CHAR: {
      const auto c = char(wParam);
      // Tab, Enter and Escape end the edit by giving the focus away. The cancel flag must be set
      // first, because SetFocus runs the whole of EndEdit before it returns.
      if (c == 0x09 || c == 0x0D || c == 0x1B) {
        if (c == 0x1B) cancelled_ = 1;
        SetFocus(list_->GetSafeHwnd());
        return 1;
      }
      // Notes the text and selection before the character goes in, so ValidateText can undo it.
      // This also covers a lone minus, which is not stored as good: after "-", a typed x is
      // refused and "-" comes back.
      if (c != 0x08 && c != 0x0A) {
        DWORD a = 0, b = 0;
        SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        lastSelStart_ = int32_t(a);
        lastSelEnd_ = int32_t(b);
        char buf[kTextMax + 1];
        GetWindowTextA(hwnd_, buf, sizeof buf);
        lastGood_ = buf;
      }
      // The control takes the character first, so the fit below measures the new text.
      SubClassWindowProc(msg, wParam, lParam);
      FitToText();
      return 1;
    }
    case WM_KEYDOWN: {
      HWND list = list_->GetSafeHwnd();
      // The focus moves first, which commits the text, and only then is Enter posted to the list.
      if (wParam == VK_RETURN) {
        SetFocus(list);
        PostMessageA(list, WM_KEYDOWN, wParam, lParam);
        return 1;
      }
      // No focus change is needed here: PreTranslateMessage has already queued this key's
      // character, and that ends the edit before the posted Tab reaches the list.
      if (wParam == VK_TAB) {
        PostMessageA(list, WM_KEYDOWN, wParam, lParam);
        return 1;
      }
      // Escape waits for its character message, which sets the cancel flag. Keys pressed with Ctrl
      // are stopped here.
      if (wParam == kEscape || KeyDown(VK_CONTROL)) return 1;
      // In cell mode the vertical keys leave the editor: the text is committed and the list then
      // moves with the same key.
      if (list_->IsCellMode() && (wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_UP || wParam == VK_DOWN)) {
        SetFocus(list);
        PostMessageA(list, WM_KEYDOWN, wParam, lParam);
        return 1;
      }
      return 0;
    }
    case WM_KEYUP: {
      if (!list_->IsCellMode() || kind_ != kEditBox) return 0;
      char buf[kTextMax + 1];
      GetWindowTextA(hwnd_, buf, sizeof buf);
      int32_t n = 0;
      EyeListCell* cells = list_->RowCells(row_, &n);
      if (list_->FilterEditText(row_, column_, buf, cells && column_ < n ? &cells[column_] : nullptr)) {
        // Ends the buffer in any case, as an override may have filled it to the last byte.
        buf[kTextMax] = '\0';
        SetWindowTextA(hwnd_, buf);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      return gBeginningEdit ? 1 : 0;
    case WM_KILLFOCUS:
      if (gBeginningEdit) return 1;
      EndEdit();
      return 1;
    default:
      return 0;
  }
}

void CEyeInPlaceControl::EndEdit() {
  // Kept in a local, since the member may change when handlers run below. The capture is released
  // first, so the mouse is free again even if the rest is skipped.
  HWND self = hwnd_;
  if (GetCapture() == self) ReleaseCapture();
  SubClassWindowProc(WM_KILLFOCUS, 0, 0);
  if (!IsWindow(self) || !list_) return;
  char text[kTextMax + 1];
  GetWindowTextA(self, text, sizeof text);
  if (dummyCancel_) {
    DestroyWindow(dummyCancel_);
    dummyCancel_ = nullptr;
  }
  // Read now, because the commit asks for the chosen index and the window is destroyed soon after.
  // An edit box gives -1.
  chosen_ = kind_ == kDropDown ? int32_t(SendMessageA(self, CB_GETCURSEL, 0, 0)) : -1;
  HWND list = list_->GetSafeHwnd();
  NMLVDISPINFOA info{};
  info.hdr = NMHDR{list, UINT_PTR(GetDlgCtrlID(list)), LVN_ENDLABELEDITA};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row_;
  info.item.iSubItem = column_;
  info.item.pszText = cancelled_ ? nullptr : text;
  info.item.cchTextMax = cancelled_ ? 0 : int32_t(std::strlen(text));
  // This leads to EndCellEdit, which destroys the editor's window, so nothing may follow that uses
  // it.
  if (HWND dialog = GetParent(list)) SendMessageA(dialog, WM_NOTIFY, WPARAM(GetDlgCtrlID(list)), reinterpret_cast<LPARAM>(&info));
}
