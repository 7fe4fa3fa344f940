// The drop-down list of the native-window layer ("ComboBox" with CBS_DROPDOWNLIST,
// native_controls.h): a box showing the chosen entry and, while open, the entries below it
// inside the same window.
#include "platform/oswin/native_controls.h"
#include "platform/oswin/oswin_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace oswin {
namespace {

// Keeps the entries and the chosen index of each drop-down list and answers the CB_ messages, the
// mouse, the keys and painting from them. ComboProc fetches this state on every message and sends
// changes through Choose, which keeps the index and the window text in step, and Drop, which opens
// and closes the list. Tell reports to the parent with WM_COMMAND. A selection made by message is
// silent, while a click or an arrow key that changes the choice sends CBN_SELCHANGE.
struct ComboData : ClassData {
  std::vector<std::string> entries;
  int32_t current = -1;
  bool dropped = false;
};

// The state is made on the first message and is null once the window is gone. The cast holds
// because only this procedure fills data for windows of its class.
ComboData* ComboOf(HWND h) {
  if (!Live(h)) return nullptr;
  if (!h->data) h->data = new ComboData;
  return static_cast<ComboData*>(h->data);
}

void Tell(HWND h, WORD code) {
  if (HWND parent = GetParent(h))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(int32_t(GetDlgCtrlID(h)), code), reinterpret_cast<LPARAM>(h));
}

// An index outside the entries clears the choice and the text. No notice goes out from here, so
// the paths acting for the user call Tell themselves.
void Choose(HWND h, int32_t index) {
  ComboData* d = ComboOf(h);
  d->current = index >= 0 && size_t(index) < d->entries.size() ? index : -1;
  h->text = d->current >= 0 ? d->entries[size_t(d->current)] : std::string();
  InvalidateRect(h, nullptr, TRUE);
}

// Asking for the state already held returns early, so losing the focus with the list closed sends
// no CBN_CLOSEUP. The flag is stored before the notice, so a parent that asks CB_GETDROPPEDSTATE
// in its handler gets the new state.
void Drop(HWND h, bool open) {
  ComboData* d = ComboOf(h);
  if (d->dropped == open) return;
  d->dropped = open;
  InvalidateRect(h, nullptr, TRUE);
  Tell(h, open ? CBN_DROPDOWN : CBN_CLOSEUP);
}

// Compares without regard to case; an empty start matches every entry. The uint8_t casts keep
// bytes above 0x7F from reaching tolower as negative values.
bool BeginsWith(const std::string& entry, const std::string& start) {
  if (start.size() > entry.size()) return false;
  for (size_t i = 0; i < start.size(); ++i)
    if (std::tolower(uint8_t(entry[i])) != std::tolower(uint8_t(start[i]))) return false;
  return true;
}

void Paint(HWND h, HDC dc) {
  ComboData* d = ComboOf(h);
  RECT r;
  GetClientRect(h, &r);
  const RECT box{0, 0, r.right, std::min<LONG>(r.bottom, kComboBoxHeight)};
  HBRUSH face = GetSysColorBrush(COLOR_WINDOW);
  FillRect(dc, &box, face);
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  const RECT edges[] = {{box.left, box.top, box.right, box.top + 1}, {box.left, box.bottom - 1, box.right, box.bottom},
                        {box.left, box.top, box.left + 1, box.bottom}, {box.right - 1, box.top, box.right, box.bottom}};
  for (const RECT& e : edges) FillRect(dc, &e, frame);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  RECT text{box.left + 4, box.top, box.right - 18, box.bottom};
  DrawTextA(dc, h->text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // The button: a small down triangle.
  const int32_t cx = box.right - 9, cy = box.bottom / 2 - 1;
  // Four rows of 7, 5, 3 and 1 pixels, each one pixel shorter at both ends.
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t x = cx - 3 + i; x <= cx + 3 - i; ++x) SetPixel(dc, x, cy + i, GetSysColor(COLOR_BTNTEXT));
  if (d->dropped) {
    const RECT list{0, box.bottom, r.right, r.bottom};
    FillRect(dc, &list, face);
    int32_t y = box.bottom;
    // There is no scrolling: entries below the window's bottom edge are not drawn, and the last
    // one may be cut.
    for (size_t i = 0; i < d->entries.size() && y < r.bottom; ++i, y += kComboEntryHeight) {
      RECT row{1, y, r.right - 1, y + kComboEntryHeight};
      const bool on = int32_t(i) == d->current;
      if (on) {
        HBRUSH hi = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        FillRect(dc, &row, hi);
        DeleteObject(hi);
      }
      SetTextColor(dc, GetSysColor(on ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      row.left += 3;
      DrawTextA(dc, d->entries[i].c_str(), -1, &row, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    const RECT sides[] = {{list.left, list.top, list.left + 1, list.bottom}, {list.right - 1, list.top, list.right, list.bottom},
                          {list.left, list.bottom - 1, list.right, list.bottom}};
    for (const RECT& e : sides) FillRect(dc, &e, frame);
  }
  DeleteObject(frame);
}

LRESULT ComboProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ComboData* d = ComboOf(h);
  switch (m) {
    case CB_ADDSTRING:
      d->entries.emplace_back(l ? reinterpret_cast<LPCSTR>(l) : "");
      InvalidateRect(h, nullptr, TRUE);
      return LRESULT(d->entries.size() - 1);
    case CB_DELETESTRING:
      if (w >= d->entries.size()) return CB_ERR;
      d->entries.erase(d->entries.begin() + std::ptrdiff_t(w));
      // Deleting the chosen entry leaves nothing chosen; deleting one above it moves the index
      // along, so with 3 chosen, deleting 1 gives 2.
      if (d->current == int32_t(w)) Choose(h, -1);
      else if (d->current > int32_t(w)) --d->current;
      return LRESULT(d->entries.size());
    case CB_RESETCONTENT:
      d->entries.clear();
      Choose(h, -1);
      return 0;
    case CB_GETCOUNT:
      return LRESULT(d->entries.size());
    case CB_GETCURSEL:
      return d->current;
    case CB_SETCURSEL:
      Choose(h, int32_t(intptr_t(w)));
      return d->current >= 0 ? d->current : CB_ERR;
    case CB_GETLBTEXTLEN:
      return w < d->entries.size() ? LRESULT(d->entries[w].size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (w >= d->entries.size()) return CB_ERR;
      // The ending zero is copied too, so the caller's buffer needs CB_GETLBTEXTLEN plus one
      // bytes.
      if (l) std::memcpy(reinterpret_cast<char*>(l), d->entries[w].c_str(), d->entries[w].size() + 1);
      return LRESULT(d->entries[w].size());
    }
    case CB_FINDSTRING: {
      const std::string start = l ? reinterpret_cast<LPCSTR>(l) : "";
      const size_t n = d->entries.size();
      const int32_t from = int32_t(intptr_t(w));
      for (size_t k = 0; k < n; ++k) {
        // The search starts after the given entry and wraps, trying that entry last: with three
        // entries and from = 1 the order is 2, 0, 1. A negative or too large start begins at entry
        // 0.
        const size_t i = from < 0 || size_t(from) >= n ? k : (size_t(from) + 1 + k) % n;
        if (BeginsWith(d->entries[i], start)) return LRESULT(i);
      }
      return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      Drop(h, w != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return d->dropped ? TRUE : FALSE;
    case WM_SETTEXT:
      return CB_ERR;  // a drop-down list shows its entries only
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      // Moving the focus runs other windows' handlers, which may destroy this one; d must not be
      // used after that.
      if (!Live(h)) return 0;
      const int32_t y = GET_Y_LPARAM(l);
      if (y < kComboBoxHeight || !d->dropped) {
        Drop(h, !d->dropped);
        return 0;
      }
      const int32_t index = (y - kComboBoxHeight) / kComboEntryHeight;
      if (index >= 0 && size_t(index) < d->entries.size()) {
        // Taken before Choose overwrites the index. Picking the entry already chosen closes the
        // list without CBN_SELCHANGE.
        const bool changed = index != d->current;
        Choose(h, index);
        if (changed) Tell(h, CBN_SELCHANGE);
        if (Live(h)) Drop(h, false);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (w == VK_UP || w == VK_DOWN) {
        const int32_t n = int32_t(d->entries.size());
        if (n == 0) return 0;
        // With nothing chosen either arrow takes entry 0. At the ends the index stays put, and the
        // test below then keeps the parent from hearing of it.
        const int32_t next = d->current < 0 ? 0 : std::clamp(d->current + (w == VK_UP ? -1 : 1), 0, n - 1);
        if (next != d->current) {
          Choose(h, next);
          Tell(h, CBN_SELCHANGE);
        }
        return 0;
      }
      if (w == VK_F4) {
        Drop(h, !d->dropped);
        return 0;
      }
      // Closing this way keeps the choice, since the arrow keys have already applied it.
      if ((w == VK_RETURN || w == 0x1B) && d->dropped) Drop(h, false);
      return 0;
    }
    case WM_KILLFOCUS:
      Drop(h, false);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Paint(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(h, m, w, l);
  }
}

const WindowClass kComboClass{"ComboBox", &ComboProc, 0};

}  // namespace

void RegisterComboBoxClass() { RegisterBuiltInClass(&kComboClass); }

}  // namespace oswin
