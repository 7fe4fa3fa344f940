// The standard controls of the native-window layer (native_controls.h).
#include "platform/oswin/native_controls.h"
#include "platform/oswin/oswin_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Runs the static, button, edit, tab and list view controls, and the image lists a list view draws
// from. Each procedure gets its window's state through DataOf, changes it, invalidates the window
// and draws on WM_PAINT. User actions reach the parent as WM_COMMAND or WM_NOTIFY, sent
// synchronously, so the parent may change or destroy the control before the call returns; hence
// the Live checks after many of them. The header is a child window of the list without state of
// its own: it reads and writes the parent list's ListData.
struct OSImageList {
  int32_t cx = 0, cy = 0;
  std::vector<std::vector<uint32_t>> images;
  std::vector<std::vector<bool>> masks;  // true: transparent
};

namespace oswin {
namespace {

// Makes the state on first use and gives null for a window that is gone. The cast is unchecked, so
// every call for one window class must name the same T.
template <typename T>
T* DataOf(HWND h) {
  if (!Live(h)) return nullptr;
  if (!h->data) h->data = new T;
  return static_cast<T*>(h->data);
}

void Command(HWND h, WORD code) {
  if (HWND parent = GetParent(h))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(int32_t(GetDlgCtrlID(h)), code), reinterpret_cast<LPARAM>(h));
}

// Gives back the parent's answer. Without a parent it is 0, which the callers that ask for
// permission take as consent.
LRESULT Notify(HWND h, NMHDR* nm) {
  HWND parent = GetParent(h);
  return parent ? SendMessageA(parent, WM_NOTIFY, WPARAM(GetDlgCtrlID(h)), reinterpret_cast<LPARAM>(nm)) : 0;
}

// The brush and colours the parent gives for a control's drawing.
HBRUSH AskColours(HWND h, HDC dc, UINT msg) {
  HWND parent = GetParent(h);
  HBRUSH b = nullptr;
  if (parent) b = reinterpret_cast<HBRUSH>(SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  // With no parent, or a parent that answers 0, the default handling picks the colours. Callers
  // only fill with the brush and do not delete it.
  if (!b) b = reinterpret_cast<HBRUSH>(DefWindowProcA(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  return b;
}

// The edges are one pixel thick, and the second colour is painted last, so it takes the top right
// and bottom left corners. Swapping the colours turns a raised edge into a sunken one.
void Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  HBRUSH a = CreateSolidBrush(topLeft), b = CreateSolidBrush(bottomRight);
  RECT t{r.left, r.top, r.right, r.top + 1}, l{r.left, r.top, r.left + 1, r.bottom};
  RECT rr{r.right - 1, r.top, r.right, r.bottom}, bb{r.left, r.bottom - 1, r.right, r.bottom};
  FillRect(dc, &t, a);
  FillRect(dc, &l, a);
  FillRect(dc, &rr, b);
  FillRect(dc, &bb, b);
  DeleteObject(a);
  DeleteObject(b);
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Takes its own device context, so hit testing and column sizing can measure text outside a paint.
int32_t TextWidthOf(HWND h, const std::string& s) {
  HDC dc = GetDC(h);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, s.data(), int32_t(s.size()), &size);
  ReleaseDC(h, dc);
  return size.cx;
}

// While the mouse is captured the point can lie outside the window, with negative coordinates,
// hence the tests against 0.
bool Inside(HWND h, LPARAM l) {
  RECT r;
  GetClientRect(h, &r);
  const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

// ---- Static ----

struct StaticData : ClassData {
  // Borrowed: STM_SETIMAGE hands the previous bitmap back to the caller and nothing here deletes
  // it.
  HBITMAP bitmap = nullptr;
};

LRESULT StaticProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  StaticData* d = DataOf<StaticData>(h);
  switch (m) {
    case WM_NCHITTEST:
      // Without SS_NOTIFY the text lets the mouse through to the window beneath it.
      return (h->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONUP:
      if (h->style & SS_NOTIFY) Command(h, STN_CLICKED);
      return 0;
    case STM_SETIMAGE: {
      HBITMAP old = d->bitmap;
      // Other image kinds change nothing, but the caller still gets the current bitmap.
      if (w == IMAGE_BITMAP) d->bitmap = reinterpret_cast<HBITMAP>(l);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(d->bitmap);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, AskColours(h, dc, WM_CTLCOLORSTATIC));
      // The low five style bits together name the kind of static, so they are compared as one
      // value and not tested bit by bit.
      if ((h->style & 0x1F) == SS_BITMAP) {
        if (d->bitmap) {
          HDC mem = CreateCompatibleDC(dc);
          HGDIOBJ old = SelectObject(mem, d->bitmap);
          BitBlt(dc, 0, 0, d->bitmap->width, d->bitmap->height, mem, 0, 0, SRCCOPY);
          // The earlier bitmap goes back before the context is deleted, so that d->bitmap is no
          // longer selected anywhere and can be drawn again.
          SelectObject(mem, old);
          DeleteDC(mem);
        }
      } else {
        SetBkMode(dc, TRANSPARENT);
        // Comes after AskColours, since the parent may have set a text colour there and the grey
        // of a disabled control has to win.
        if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        const UINT align = (h->style & 3) == SS_CENTER ? DT_CENTER : (h->style & 3) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        DrawTextA(dc, h->text.c_str(), -1, &r, align | DT_WORDBREAK | DT_NOPREFIX);
      }
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(h, m, w, l);
  }
}

// ---- Buttons ----

struct ButtonData : ClassData {
  bool checked = false;
  // True while the mouse button is held with the pointer over the button; it only affects the
  // drawing.
  bool pressed = false;
};

// The mouse, the space key and BM_CLICK all end here. Only BS_AUTOCHECKBOX flips itself, and it
// does so before the notice, so a parent that sends BM_GETCHECK from its BN_CLICKED handler reads
// the new state. The notice comes last because the button may be gone after it.
void ClickButton(HWND h) {
  ButtonData* d = DataOf<ButtonData>(h);
  if ((h->style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
    d->checked = !d->checked;
    InvalidateRect(h, nullptr, TRUE);
  }
  Command(h, BN_CLICKED);
}

void PaintButton(HWND h, HDC dc) {
  ButtonData* d = DataOf<ButtonData>(h);
  RECT r;
  GetClientRect(h, &r);
  const DWORD type = h->style & BS_TYPEMASK;
  const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
  FillRect(dc, &r, AskColours(h, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC));
  SetBkMode(dc, TRANSPARENT);
  const COLORREF text = IsWindowEnabled(h) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, text);
  if (push) {
    RECT face = r;
    if (type == BS_DEFPUSHBUTTON) {
      Frame(dc, r, RGB(0, 0, 0), RGB(0, 0, 0));
      // The default button has a black outer frame, so its raised edge moves one pixel inwards.
      face = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if (d->pressed)
      Frame(dc, face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else
      Frame(dc, face, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    RECT t = r;
    if (d->pressed) OffsetRectBy(&t, 1, 1);
    DrawTextA(dc, h->text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else if (type == BS_GROUPBOX) {
    // The frame starts 7 pixels down so that its top line runs through the middle of the 15-pixel
    // caption band.
    RECT f{r.left, r.top + 7, r.right, r.bottom};
    Frame(dc, f, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    const int32_t w = TextWidthOf(h, h->text);
    if (w > 0) {
      // Blanks the frame behind the caption with two pixels to spare on each side: a text 30 wide
      // clears 8 to 42 and is drawn from 10 to 40.
      RECT label{8, 0, 8 + w + 4, 15};
      FillRect(dc, &label, AskColours(h, dc, WM_CTLCOLORSTATIC));
      SetBkMode(dc, TRANSPARENT);
      TextOutA(dc, 10, 0, h->text.c_str(), int32_t(h->text.size()));
    }
  } else {
    // Centres the 13-pixel box in the height: a control 21 high gets its box at 4.
    const int32_t top = (r.bottom - 13) / 2;
    RECT box{0, top, 13, top + 13};
    Fill(dc, box, IsWindowEnabled(h) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    Frame(dc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    if (d->checked) {
      // A tick of two strokes, two pixels thick.
      for (int i = 0; i < 3; ++i) Fill(dc, RECT{3 + i, top + 5 + i, 5 + i, top + 7 + i}, text);
      // The long stroke starts where the short one ends, at (5, top + 7), and rises to (9, top +
      // 3).
      for (int i = 0; i < 5; ++i) Fill(dc, RECT{5 + i, top + 7 - i, 7 + i, top + 9 - i}, text);
    }
    RECT t{17, r.top, r.right, r.bottom};
    DrawTextA(dc, h->text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ButtonData* d = DataOf<ButtonData>(h);
  switch (m) {
    case WM_LBUTTONDOWN:
      if ((h->style & BS_TYPEMASK) == BS_GROUPBOX) return 0;
      SetFocus(h);
      // The capture brings moves and the release here even when the pointer has left the button.
      SetCapture(h);
      d->pressed = true;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      // The button pops up when the pointer is dragged off it and goes down again when it returns.
      // Comparing first avoids a repaint on every move.
      if (GetCapture() == h && d->pressed != Inside(h, l)) {
        d->pressed = Inside(h, l);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != h) return 0;
      const bool click = Inside(h, l);
      // The capture is given up before the click is reported, so that a parent which opens a
      // dialog box or destroys the button in its handler does not do so with the mouse still
      // captured.
      ReleaseCapture();
      d->pressed = false;
      InvalidateRect(h, nullptr, TRUE);
      if (click) ClickButton(h);
      return 0;
    }
    // If the capture goes elsewhere during a press, the button comes up without a click; the later
    // release is ignored because the capture is no longer held.
    case WM_CAPTURECHANGED:
      if (d->pressed) {
        d->pressed = false;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_CHAR:
      if (w == ' ') ClickButton(h);
      return 0;
    case BM_CLICK:
      ClickButton(h);
      return 0;
    case BM_SETCHECK:
      d->checked = w == BST_CHECKED;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case BM_GETCHECK:
      return d->checked ? BST_CHECKED : BST_UNCHECKED;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintButton(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(h, m, w, l);
  }
}

// ---- Edit ----

struct EditData : ClassData {
  // anchor and caret are byte offsets into h->text. The selection lies between the smaller and the
  // larger of the two, in either order, and equal values mean no selection. Both must stay within
  // the text's length.
  size_t anchor = 0;
  size_t caret = 0;
  size_t limit = 0;  // 0: none
};

// Stores the text as given, without looking at the limit, and pulls both offsets back inside it.
// EN_UPDATE is sent first and may destroy the window, so EN_CHANGE goes out only if it is still
// there.
void SetEditText(HWND h, std::string text) {
  EditData* d = DataOf<EditData>(h);
  h->text = std::move(text);
  d->anchor = std::min(d->anchor, h->text.size());
  d->caret = std::min(d->caret, h->text.size());
  InvalidateRect(h, nullptr, TRUE);
  Command(h, EN_UPDATE);
  if (Live(h)) Command(h, EN_CHANGE);
}

// Typing, deleting and EM_REPLACESEL all edit through here; with an empty string it deletes the
// selection.
void ReplaceSelection(HWND h, const std::string& with) {
  EditData* d = DataOf<EditData>(h);
  const size_t a = std::min(d->anchor, d->caret), b = std::max(d->anchor, d->caret);
  std::string t = h->text;
  t.replace(a, b - a, with);
  // An edit that goes over the limit is refused whole, not shortened. Only growth is refused: with
  // a limit of 5 and 8 bytes placed by WM_SETTEXT, deleting one leaves 7, which is still over but
  // goes through.
  if (d->limit && t.size() > d->limit && t.size() > h->text.size()) {
    MessageBeep(0);
    Command(h, EN_MAXTEXT);
    return;
  }
  // Set before SetEditText, which sends the notices, so that a handler asking for the selection
  // sees the final place. Replacing bytes 2 to 4 of "abcdef" by "X" puts the caret at 3.
  d->anchor = d->caret = a + with.size();
  SetEditText(h, t);
}

// Painting and the mapping of a click to a character both use this margin; if they differed,
// clicks would land beside the text drawn.
int32_t EditInset(HWND h) { return (h->style & WS_BORDER) || (h->exStyle & WS_EX_CLIENTEDGE) ? 3 : 2; }

void PaintEdit(HWND h, HDC dc) {
  EditData* d = DataOf<EditData>(h);
  RECT r;
  GetClientRect(h, &r);
  const bool readOnly = (h->style & ES_READONLY) || !IsWindowEnabled(h);
  FillRect(dc, &r, AskColours(h, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
  if ((h->style & WS_BORDER) || (h->exStyle & WS_EX_CLIENTEDGE))
    Frame(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  const int32_t inset = EditInset(h);
  RECT t{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
  const bool focused = GetFocus() == h;
  // A multi-line control draws its wrapped text only; neither selection nor caret is painted.
  if (h->style & ES_MULTILINE) {
    DrawTextA(dc, h->text.c_str(), -1, &t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    return;
  }
  IntersectClipRect(dc, t.left, t.top, t.right, t.bottom);
  TextOutA(dc, t.left, t.top, h->text.c_str(), int32_t(h->text.size()));
  const size_t a = std::min(d->anchor, d->caret), b = std::max(d->anchor, d->caret);
  // Measures the whole text before the position instead of adding up single characters, so that
  // the result matches the text as it is drawn.
  auto xAt = [&](size_t i) {
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, h->text.data(), int32_t(i), &s);
    return t.left + s.cx;
  };
  // The height of a line comes from a fixed letter, so the caret has a height in an empty control
  // too.
  SIZE line{0, 0};
  GetTextExtentPoint32A(dc, "X", 1, &line);
  // The selected part is drawn a second time over the plain text. A read-only control with the
  // focus shows its selection but no caret.
  if (focused && a < b) {
    Fill(dc, RECT{xAt(a), t.top, xAt(b), t.top + line.cy}, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutA(dc, xAt(a), t.top, h->text.data() + a, int32_t(b - a));
  } else if (focused && !readOnly) {
    const int32_t x = xAt(d->caret);
    Fill(dc, RECT{x, t.top, x + 1, t.top + line.cy}, GetSysColor(COLOR_WINDOWTEXT));
  }
}

LRESULT EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  EditData* d = DataOf<EditData>(h);
  const bool readOnly = (h->style & ES_READONLY) != 0;
  switch (m) {
    case WM_SETTEXT:
      // New text puts the caret at its start, and does so before SetEditText sends the notices.
      d->anchor = d->caret = 0;
      SetEditText(h, l ? reinterpret_cast<LPCSTR>(l) : "");
      return TRUE;
    case EM_SETSEL: {
      const size_t n = h->text.size();
      // Both values are cut to signed 32 bits so that -1 is recognised however the caller widened
      // it. In a text of 10 bytes, (0, -1) selects 0 to 10, and (-1, 0) drops the selection.
      const int64_t s = int32_t(w), e = int32_t(l);
      if (s < 0) {
        d->anchor = d->caret;  // no selection; the caret stays
      } else {
        d->anchor = std::min<size_t>(size_t(s), n);
        d->caret = e < 0 ? n : std::min<size_t>(size_t(e), n);
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_GETSEL: {
      const DWORD a = DWORD(std::min(d->anchor, d->caret)), b = DWORD(std::max(d->anchor, d->caret));
      // Both pointers are optional. The packed return value has only 16 bits for each position, so
      // larger offsets come back whole through the pointers alone.
      if (w) *reinterpret_cast<DWORD*>(w) = a;
      if (l) *reinterpret_cast<DWORD*>(l) = b;
      return LRESULT(MAKELPARAM(int32_t(a), int32_t(b)) & 0xFFFFFFFF);
    }
    case EM_REPLACESEL:
      ReplaceSelection(h, l ? reinterpret_cast<LPCSTR>(l) : "");
      return 0;
    case EM_LIMITTEXT:
      // Text already longer than the new limit is kept; the limit counts from the next edit.
      d->limit = size_t(w);
      return 0;
    case EM_GETLIMITTEXT:
      return LRESULT(d->limit);
    case EM_SETREADONLY:
      if (w)
        h->style |= ES_READONLY;
      else
        h->style &= ~DWORD(ES_READONLY);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case WM_CHAR: {
      if (readOnly) return 0;
      const char c = char(w);
      if (c == 0x08) {
        // Without a selection, Backspace first selects the byte before the caret, so the deletion
        // takes the same path as any other. At the start of the text nothing gets selected and
        // nothing happens.
        if (d->anchor == d->caret && d->caret > 0) d->anchor = d->caret - 1;
        if (d->anchor != d->caret) ReplaceSelection(h, "");
      } else if (c == '\r') {
        // Enter is dropped in a single-line control.
        if (h->style & ES_MULTILINE) ReplaceSelection(h, "\r\n");
      } else if (uint8_t(c) >= 0x20 && c != 0x7F) {
        // Only typed characters are checked; EM_REPLACESEL and WM_SETTEXT do not pass here.
        if ((h->style & ES_NUMBER) && (c < '0' || c > '9')) {
          MessageBeep(0);
          return 0;
        }
        ReplaceSelection(h, std::string(1, c));
      }
      return 0;
    }
    case WM_KEYDOWN:
      switch (w) {
        case VK_LEFT:
          // With a selection, Left only collapses it to its start: 2 to 5 becomes 2. Without one
          // it goes back a byte, from 5 to 4, and stays at 0.
          d->caret = d->anchor = (std::min(d->anchor, d->caret) == std::max(d->anchor, d->caret) && d->caret > 0)
                                     ? d->caret - 1
                                     : std::min(d->anchor, d->caret);
          break;
        case VK_RIGHT:
          // The mirror of Left: a selection from 2 to 5 collapses to 5.
          d->caret = d->anchor = (d->anchor == d->caret && d->caret < h->text.size()) ? d->caret + 1
                                                                                      : std::max(d->anchor, d->caret);
          break;
        case VK_HOME:
          d->caret = d->anchor = 0;
          break;
        case VK_END:
          d->caret = d->anchor = h->text.size();
          break;
        case VK_DELETE:
          if (readOnly) return 0;
          // As with Backspace, an empty selection is first widened over the byte to remove, here
          // the one after the caret.
          if (d->anchor == d->caret && d->caret < h->text.size()) d->caret += 1;
          if (d->anchor != d->caret) ReplaceSelection(h, "");
          return 0;
        default:
          return 0;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      // A click past the last character, or any click in a multi-line control, puts the caret at
      // the end.
      size_t at = h->text.size();
      if (!(h->style & ES_MULTILINE)) {
        const int32_t x = GET_X_LPARAM(l) - EditInset(h);
        for (size_t i = 0; i < h->text.size(); ++i) {
          const int32_t left = TextWidthOf(h, h->text.substr(0, i)), right = TextWidthOf(h, h->text.substr(0, i + 1));
          // The caret goes to the nearer side of the character: for one drawn from 20 to 28, a
          // click at 23 lands before it and one at 24 after it.
          if (x < (left + right) / 2) {
            at = i;
            break;
          }
        }
      }
      d->anchor = d->caret = at;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    // The caret and the highlight are drawn only with the focus, so gaining or losing it needs a
    // repaint before the parent is told.
    case WM_SETFOCUS:
      InvalidateRect(h, nullptr, TRUE);
      Command(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, TRUE);
      Command(h, EN_KILLFOCUS);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintEdit(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(h, m, w, l);
  }
}

// ---- Tab control ----

struct TabData : ClassData {
  std::vector<std::string> tabs;
  int32_t current = -1;
};

// Works the tabs' places out afresh on each call, for painting and clicks alike, so the two cannot
// disagree. A tab is its text plus 16 pixels, but at least 40: texts of 20 and 50 give 2 to 42 and
// 42 to 108.
std::vector<RECT> TabRects(HWND h) {
  TabData* d = DataOf<TabData>(h);
  std::vector<RECT> out;
  int32_t x = 2;
  for (const std::string& t : d->tabs) {
    const int32_t w = std::max(40, TextWidthOf(h, t) + 16);
    out.push_back(RECT{x, 2, x + w, kTabRowHeight});
    x += w;
  }
  return out;
}

void PaintTabs(HWND h, HDC dc) {
  TabData* d = DataOf<TabData>(h);
  RECT r;
  GetClientRect(h, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT page{0, kTabRowHeight, r.right, r.bottom};
  Frame(dc, page, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const std::vector<RECT> rects = TabRects(h);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT t = rects[i];
    const bool sel = int32_t(i) == d->current;
    // The selected tab is two pixels wider on each side and starts at the very top. Its fill
    // reaches one row into the page and so covers the page's top edge.
    if (sel) t = RECT{t.left - 2, 0, t.right + 2, kTabRowHeight + 1};
    Fill(dc, t, GetSysColor(COLOR_BTNFACE));
    Frame(dc, RECT{t.left, t.top, t.right, t.bottom + 1}, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    if (sel) Fill(dc, RECT{t.left + 1, kTabRowHeight - 1, t.right - 1, kTabRowHeight + 1}, GetSysColor(COLOR_BTNFACE));
    RECT label = rects[i];
    DrawTextA(dc, d->tabs[i].c_str(), -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

LRESULT TabProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  TabData* d = DataOf<TabData>(h);
  switch (m) {
    case TCM_GETITEMCOUNT:
      return LRESULT(d->tabs.size());
    case TCM_INSERTITEMA: {
      const auto* item = reinterpret_cast<const TCITEMA*>(l);
      if (!item) return -1;
      // A negative index inserts at the front and a too large one at the end.
      const size_t at = std::min<size_t>(size_t(int32_t(w) < 0 ? 0 : w), d->tabs.size());
      d->tabs.insert(d->tabs.begin() + std::ptrdiff_t(at), (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "");
      // The first tab becomes the current one without a notice. Inserting at or before the current
      // tab moves the index along, so the same tab stays current: 1 becomes 2 after an insert at
      // 0.
      if (d->current < 0)
        d->current = 0;
      else if (int32_t(at) <= d->current && d->tabs.size() > 1)
        d->current += 1;
      InvalidateRect(h, nullptr, TRUE);
      return LRESULT(at);
    }
    case TCM_DELETEALLITEMS:
      d->tabs.clear();
      d->current = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
      return d->current;
    case TCM_SETCURSEL: {
      const int32_t i = int32_t(w);
      // A bad index changes nothing. Setting the tab by message sends neither TCN_SELCHANGING nor
      // TCN_SELCHANGE; those belong to clicks.
      if (i < 0 || size_t(i) >= d->tabs.size()) return -1;
      const int32_t previous = d->current;
      d->current = i;
      InvalidateRect(h, nullptr, TRUE);
      return previous;
    }
    case TCM_ADJUSTRECT: {
      RECT* r = reinterpret_cast<RECT*>(l);
      if (!r) return 0;
      const int32_t k = w ? -1 : 1;  // TRUE: from a display rectangle to the window's
      // The two directions undo each other exactly: a left edge of 0 becomes 2, and with TRUE 2
      // becomes 0 again.
      r->left += 2 * k;
      r->top += (kTabRowHeight + 2) * k;
      r->right -= 2 * k;
      r->bottom -= 2 * k;
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const std::vector<RECT> rects = TabRects(h);
      const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
      for (size_t i = 0; i < rects.size(); ++i) {
        if (x < rects[i].left || x >= rects[i].right || y < 0 || y >= kTabRowHeight) continue;
        if (int32_t(i) == d->current) break;
        NMHDR changing{h, UINT_PTR(GetDlgCtrlID(h)), TCN_SELCHANGING};
        // A nonzero answer to TCN_SELCHANGING keeps the old tab. The index changes between the two
        // notices, so TCM_GETCURSEL gives the old tab during the first and the new one during the
        // second.
        if (Notify(h, &changing)) break;
        if (!Live(h)) return 0;
        d->current = int32_t(i);
        InvalidateRect(h, nullptr, TRUE);
        NMHDR change{h, UINT_PTR(GetDlgCtrlID(h)), TCN_SELCHANGE};
        Notify(h, &change);
        break;
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintTabs(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(h, m, w, l);
  }
}

// ---- List view ----

struct Column {
  std::string title;
  int32_t width = 50;
  // Aligns the cells in the rows. The title is aligned by headerFmt, which is set on its own
  // through the header, so the two may differ.
  int32_t fmt = LVCFMT_LEFT;
  int32_t headerFmt = HDF_LEFT | HDF_STRING;  // the header item's own format bits
  HBITMAP bitmap = nullptr;                   // HDI_BITMAP, not owned
  LPARAM headerParam = 0;
};

struct Row {
  // Indexed by column, not by place on the screen. It may be shorter than the list of columns; a
  // missing text reads as empty.
  std::vector<std::string> texts;
  int32_t image = -1;
  LPARAM param = 0;
  UINT state = 0;
};

struct ListData : ClassData {
  std::vector<Column> columns;
  // The column indices from left to right as shown. It must stay a permutation of 0 to
  // columns.size() - 1, because drawing and hit testing index columns with it unchecked.
  std::vector<int32_t> order;
  std::vector<Row> rows;
  // The LVS_EX_ bits, kept apart from the window's own h->exStyle.
  DWORD exStyle = 0;
  HIMAGELIST images = nullptr;
  HWND header = nullptr;
  int32_t top = 0;      // the first row shown
  int32_t scrollX = 0;  // pixels scrolled sideways
  // The header's press: the column whose border is dragged (its width at the press), or the
  // column whose title was pressed; -1 none.
  int32_t sizing = -1, sizingFrom = 0, sizingWidth = 0;
  int32_t pressed = -1;
};

int32_t ContentWidth(const ListData* d) {
  int32_t w = 0;
  for (const Column& c : d->columns) w += c.width;
  return w;
}

// The rows' area (below the header, inside the scroll bars shown).
RECT RowsArea(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  // These style bits are the ones UpdateScroll chose last, so the area is only right if it has run
  // since the rows, the columns or the size changed.
  if (h->style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (h->style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  r.top = kListHeaderHeight;
  // A window smaller than its header and bars gives an empty area, never one turned inside out.
  r.right = std::max(r.left, r.right);
  r.bottom = std::max(r.top, r.bottom);
  return r;
}

// Counts whole rows only, and at least 1, so that a page step always moves.
int32_t RowsPerPage(HWND h) {
  const RECT a = RowsArea(h);
  return std::max(1, int32_t((a.bottom - a.top) / kListRowHeight));
}

// Shows the scroll bars the content needs and keeps the scrolled place inside the content.
void UpdateScroll(HWND h) {
  ListData* d = static_cast<ListData*>(h->data);
  RECT c;
  GetClientRect(h, &c);
  const int32_t rowsH = int32_t(d->rows.size()) * kListRowHeight, colsW = ContentWidth(d);
  bool v = false, hz = false;
  // Each bar takes room from the other. Rows that just fit get no vertical bar in the first pass;
  // if the columns then need the horizontal bar, the second pass sees the lost height and adds the
  // vertical one.
  for (int pass = 0; pass < 2; ++pass) {
    v = rowsH > c.bottom - kListHeaderHeight - (hz ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    hz = colsW > c.right - (v ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  }
  h->style = (h->style & ~(WS_VSCROLL | WS_HSCROLL)) | (v ? WS_VSCROLL : 0) | (hz ? WS_HSCROLL : 0);
  const RECT a = RowsArea(h);
  // Has to follow the style change, because RowsPerPage reads the new bits. With 30 rows and 10 to
  // a page, top stays within 0 to 20; with less than a page of rows it is 0.
  d->top = std::clamp(d->top, 0, std::max(0, int32_t(d->rows.size()) - RowsPerPage(h)));
  d->scrollX = std::clamp(d->scrollX, 0, std::max(0, colsW - int32_t(a.right - a.left)));
}

// Left edge of a column in the list's client coordinates, -1 when absent... and its width.
bool ColumnSpan(const ListData* d, int32_t column, int32_t* left, int32_t* width) {
  // Walks the columns as shown, starting left of the window by the amount scrolled. With order {1,
  // 0}, widths 50 for column 0 and 80 for column 1, and 10 scrolled, column 0 starts at 70. For an
  // absent column the outputs are left untouched.
  int32_t x = -d->scrollX;
  for (int32_t c : d->order) {
    if (c == column) {
      *left = x;
      *width = d->columns[size_t(c)].width;
      return true;
    }
    x += d->columns[size_t(c)].width;
  }
  return false;
}

RECT RowBounds(const ListData* d, int32_t row) {
  // Visibility is not checked: with top at 5, row 3 comes out two row heights above the first
  // visible row.
  const int32_t y = kListHeaderHeight + (row - d->top) * kListRowHeight;
  return RECT{-d->scrollX, y, -d->scrollX + ContentWidth(d), y + kListRowHeight};
}

// The row and column under a client point (-1 each when none).
void HitTest(HWND h, POINT p, int32_t* row, int32_t* column) {
  const ListData* d = static_cast<const ListData*>(h->data);
  *row = *column = -1;
  const RECT a = RowsArea(h);
  if (p.x < a.left || p.x >= a.right || p.y < a.top || p.y >= a.bottom) return;
  // The area test above has ruled out points over the header, so the division never sees a
  // negative distance.
  const int32_t r = d->top + (p.y - kListHeaderHeight) / kListRowHeight;
  if (r < 0 || r >= int32_t(d->rows.size())) return;
  // A point to the right of the last column leaves both results at -1 even beside a row;
  // WM_LBUTTONDOWN looks for the row by itself in that case.
  int32_t x = -d->scrollX;
  for (int32_t c : d->order) {
    const int32_t w = d->columns[size_t(c)].width;
    if (p.x >= x && p.x < x + w) {
      *row = r;
      *column = c;
      return;
    }
    x += w;
  }
}

// Callers may ask for any place, since UpdateScroll pulls it back inside the content. Comparing
// afterwards avoids a repaint when nothing moved. The header is repainted too because its titles
// scroll sideways with the rows.
void ScrollTo(HWND h, int32_t top, int32_t scrollX) {
  ListData* d = static_cast<ListData*>(h->data);
  const int32_t oldTop = d->top, oldX = d->scrollX;
  d->top = top;
  d->scrollX = scrollX;
  UpdateScroll(h);
  if (d->top != oldTop || d->scrollX != oldX) {
    InvalidateRect(h, nullptr, TRUE);
    if (Live(d->header)) InvalidateRect(d->header, nullptr, TRUE);
  }
}

void CopyOut(const std::string& s, LPSTR out, int32_t max) {
  if (!out || max <= 0) return;
  // Cuts the text to fit and always ends it with a zero: "Name" with room for 3 becomes "Na".
  const size_t n = std::min(s.size(), size_t(max) - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Called after the row holds its new state, so a parent that asks back reads the new value. If the
// row is gone, the notice carries 0 as its parameter.
void RowChanged(HWND h, int32_t row, UINT oldState, UINT newState) {
  ListData* d = DataOf<ListData>(h);
  NMLISTVIEW nm{};
  nm.hdr = NMHDR{h, UINT_PTR(GetDlgCtrlID(h)), LVN_ITEMCHANGED};
  nm.iItem = row;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = LVIF_STATE;
  nm.lParam = size_t(row) < d->rows.size() ? d->rows[size_t(row)].param : 0;
  Notify(h, &nm.hdr);
}

// Changes the bits under mask and lets the parent refuse through LVN_ITEMCHANGING. Either notice
// can destroy the list or alter its rows, so callers that go on must check Live and may not keep
// references to rows.
void SetRowState(HWND h, int32_t row, UINT state, UINT mask) {
  ListData* d = DataOf<ListData>(h);
  if (row < 0 || size_t(row) >= d->rows.size()) return;
  // One selected row at a time in a single-selection list.
  if ((h->style & LVS_SINGLESEL) && (mask & LVIS_SELECTED) && (state & LVIS_SELECTED))
    for (size_t i = 0; i < d->rows.size(); ++i)
      if (int32_t(i) != row && (d->rows[i].state & LVIS_SELECTED)) {
        // The rows that lose the selection are not put to the parent first; it only gets
        // LVN_ITEMCHANGED, once for each.
        const UINT old = d->rows[i].state;
        d->rows[i].state &= ~UINT(LVIS_SELECTED);
        RowChanged(h, int32_t(i), old, d->rows[i].state);
        if (!Live(h)) return;
      }
  const UINT old = d->rows[size_t(row)].state;
  // Bits outside the mask keep their value: a selected and focused row given state 0 under
  // LVIS_SELECTED stays focused.
  const UINT now = (old & ~mask) | (state & mask);
  // Setting a state the row already has sends no notices, so loops may pass over all rows cheaply.
  if (now == old) return;
  {
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{h, UINT_PTR(GetDlgCtrlID(h)), LVN_ITEMCHANGING};
    nm.iItem = row;
    nm.uOldState = old;
    nm.uNewState = now;
    nm.uChanged = LVIF_STATE;
    nm.lParam = d->rows[size_t(row)].param;
    if (Notify(h, &nm.hdr) != 0 || !Live(h)) return;  // refused
    if (size_t(row) >= d->rows.size() || d->rows[size_t(row)].state != old) return;  // changed meanwhile
  }
  d->rows[size_t(row)].state = now;
  InvalidateRect(h, nullptr, TRUE);
  RowChanged(h, row, old, now);
}

void DrawImage(HIMAGELIST list, int32_t index, HDC dc, int32_t x, int32_t y) { ImageList_Draw(list, index, dc, x, y, 0); }

void PaintScrollBars(HWND h, HDC dc) {
  const ListData* d = static_cast<const ListData*>(h->data);
  RECT c;
  GetClientRect(h, &c);
  const RECT a = RowsArea(h);
  const COLORREF face = GetSysColor(COLOR_SCROLLBAR), thumb = GetSysColor(COLOR_BTNSHADOW);
  if (h->style & WS_VSCROLL) {
    const RECT bar{a.right, 0, c.right, a.bottom};
    Fill(dc, bar, face);
    // At least 1, since the thumb's place is divided by it and the list may be empty.
    const int32_t n = std::max(1, int32_t(d->rows.size())), span = bar.bottom - kListHeaderHeight;
    // The thumb covers the visible share of the rows: with a span of 200, 40 rows, top at 10 and
    // 10 to a page, it runs from 50 to 100 below the header. A very long list still gets 4 pixels.
    const int32_t t0 = kListHeaderHeight + span * d->top / n;
    const int32_t t1 = kListHeaderHeight + span * std::min(n, d->top + RowsPerPage(h)) / n;
    Fill(dc, RECT{bar.left + 3, t0, bar.right - 3, std::max(t0 + 4, t1)}, thumb);
  }
  if (h->style & WS_HSCROLL) {
    const RECT bar{0, a.bottom, a.right, c.bottom};
    Fill(dc, bar, face);
    const int32_t w = std::max(1, ContentWidth(d)), span = bar.right;
    const int32_t t0 = span * d->scrollX / w, t1 = span * std::min(w, d->scrollX + int32_t(a.right)) / w;
    Fill(dc, RECT{t0, bar.top + 3, std::max(t0 + 4, t1), bar.bottom - 3}, thumb);
  }
  // The corner where the two bars meet belongs to neither of them and is filled here.
  if ((h->style & WS_VSCROLL) && (h->style & WS_HSCROLL)) Fill(dc, RECT{a.right, a.bottom, c.right, c.bottom}, face);
}

// The grid is drawn over the rows (a selected row's highlight too) and through the empty room
// below the last row, so that the cells read as a table however few rows there are.
void PaintGridLines(const ListData* d, HDC dc, const RECT& area) {
  const COLORREF line = GetSysColor(COLOR_BTNFACE);
  // The lines end with the last column, and nothing is drawn when there are no columns or all are
  // scrolled out.
  const int32_t right = std::min(int32_t(area.right), ContentWidth(d) - d->scrollX);
  if (right <= area.left) return;
  for (int32_t y = kListHeaderHeight + kListRowHeight - 1; y < area.bottom; y += kListRowHeight)
    Fill(dc, RECT{area.left, y, right, y + 1}, line);
  int32_t x = -d->scrollX;
  for (int32_t c : d->order) {
    x += d->columns[size_t(c)].width;
    // Columns scrolled out on the left are not drawn but still count towards x; the first border
    // past the right edge ends the walk.
    if (x - 1 >= area.right) break;
    if (x - 1 >= area.left) Fill(dc, RECT{x - 1, area.top, x, area.bottom}, line);
  }
}

void PaintList(HWND h, HDC dc) {
  ListData* d = DataOf<ListData>(h);
  // Some changes, such as inserting a column, do not call UpdateScroll themselves, so bars and
  // scrolled place are settled here before RowsArea is read.
  UpdateScroll(h);
  RECT r;
  GetClientRect(h, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  const RECT area = RowsArea(h);
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdr = NMHDR{h, UINT_PTR(GetDlgCtrlID(h)), NM_CUSTOMDRAW};
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = r;
  // The answer decides whether the parent is asked again for each row.
  const LRESULT pre = Notify(h, &cd.nmcd.hdr);
  if (!Live(h)) return;
  // The clip keeps a partly visible last row from running over the horizontal bar. It is lifted
  // before the bars and the border are drawn, as these lie outside the area.
  const int32_t outer = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  int32_t y = kListHeaderHeight;
  for (size_t i = size_t(std::max(0, d->top)); i < d->rows.size(); ++i) {
    if (y >= area.bottom) break;
    const Row row = d->rows[i];  // a copy: the owner's drawing may change the rows
    if (pre & CDRF_NOTIFYITEMDRAW) {
      // Whatever the parent sets on dc while drawing a row lasts only until the matching
      // RestoreDC, so it does not carry over to the default drawing or to the next row.
      const int32_t saved = SaveDC(dc);
      cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      cd.nmcd.dwItemSpec = i;
      cd.nmcd.lItemlParam = row.param;
      cd.nmcd.uItemState = ((row.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((row.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
      cd.nmcd.rc = RowBounds(d, int32_t(i));
      cd.iSubItem = 0;
      const LRESULT answer = Notify(h, &cd.nmcd.hdr);
      if (!Live(h)) return;
      // The parent is asked for single cells only if it wanted that and did not draw the whole
      // row; the answers for cells are not looked at.
      if (!(answer & CDRF_SKIPDEFAULT) && (answer & CDRF_NOTIFYSUBITEMDRAW))
        for (int32_t c : d->order) {
          cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
          cd.iSubItem = c;
          Notify(h, &cd.nmcd.hdr);
          if (!Live(h)) return;
        }
      RestoreDC(dc, saved);
      // The parent may have removed rows while drawing, so the index is checked again.
      if (i >= d->rows.size()) break;
      if (answer & CDRF_SKIPDEFAULT) {
        // A row the parent drew itself still takes up its height.
        y += kListRowHeight;
        continue;
      }
    }
    const bool sel = (row.state & LVIS_SELECTED) != 0;
    if (sel) Fill(dc, RECT{0, y, r.right, y + kListRowHeight}, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    int32_t x = -d->scrollX;
    for (int32_t c : d->order) {
      const Column& col = d->columns[size_t(c)];
      const int32_t saved = SaveDC(dc);
      // Each cell is clipped to its column so that a long text cannot run into the next one.
      IntersectClipRect(dc, x, y, x + col.width, y + kListRowHeight);
      int32_t tx = x + 4;
      // Once an image list is set, rows without an image leave the same room, which keeps the
      // texts in line. The test is for column 0, so the image moves with that column when the
      // order changes.
      if (c == 0 && d->images) {
        if (row.image >= 0) DrawImage(d->images, row.image, dc, x + 2, y + 1);
        tx = x + 4 + d->images->cx;
      }
      const std::string& s = size_t(c) < row.texts.size() ? row.texts[size_t(c)] : std::string();
      RECT cell{tx, y, x + col.width - 2, y + kListRowHeight};
      const UINT align = col.fmt == LVCFMT_RIGHT ? DT_RIGHT : col.fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      DrawTextA(dc, s.c_str(), -1, &cell, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      RestoreDC(dc, saved);
      x += col.width;
    }
    y += kListRowHeight;
  }
  if (d->exStyle & LVS_EX_GRIDLINES) PaintGridLines(d, dc, area);
  RestoreDC(dc, outer);
  PaintScrollBars(h, dc);
  if ((h->style & WS_BORDER) || (h->exStyle & WS_EX_CLIENTEDGE)) Frame(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
}

// The header tells the list, which passes the notice on to its own parent.
LRESULT HeaderNotify(HWND header, HWND list, UINT code, int32_t item, HDITEMA* hdi) {
  NMHEADERA nm{};
  nm.hdr = NMHDR{header, UINT_PTR(GetDlgCtrlID(header)), code};
  nm.iItem = item;
  nm.pitem = hdi;
  return SendMessageA(list, WM_NOTIFY, WPARAM(GetDlgCtrlID(header)), reinterpret_cast<LPARAM>(&nm));
}

// The column whose right border lies within 3 pixels of x, else -1; and the column under x.
int32_t BorderAt(const ListData* d, int32_t x) {
  int32_t right = -d->scrollX, found = -1;
  for (int32_t c : d->order) {
    right += d->columns[size_t(c)].width;
    if (x >= right - 3 && x <= right + 3) found = c;  // the last one wins: a zero-width column stays reachable
  }
  return found;
}

// A column of width 0 cannot be hit here; only BorderAt finds it.
int32_t TitleAt(const ListData* d, int32_t x) {
  int32_t left = -d->scrollX;
  for (int32_t c : d->order) {
    const int32_t w = d->columns[size_t(c)].width;
    if (x >= left && x < left + w) return c;
    left += w;
  }
  return -1;
}

LRESULT HeaderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  HWND list = GetParent(h);
  // The header works on its parent's state, so the cast needs a list view as the parent. Once the
  // list is gone, the default handling takes over.
  ListData* d = Live(list) ? static_cast<ListData*>(list->data) : nullptr;
  if (!d) return DefWindowProcA(h, m, w, l);
  auto* hdi = reinterpret_cast<HDITEMA*>(l);
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      Fill(dc, RECT{0, r.bottom - 1, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      int32_t x = -d->scrollX;
      for (int32_t c : d->order) {
        const Column& col = d->columns[size_t(c)];
        RECT cell{x + 6, 0, x + col.width - 4, r.bottom};
        const int32_t saved = SaveDC(dc);
        IntersectClipRect(dc, x, 0, x + col.width, r.bottom);
        if ((col.headerFmt & HDF_BITMAP) && col.bitmap) {
          // The bitmap at the right end (HDF_BITMAP_ON_RIGHT) or the left, centred in height.
          const int32_t bw = col.bitmap->width, bh = col.bitmap->height;
          // A column from 0 to 100 with a bitmap 10 wide on the right shows it from 84 to 94, and
          // the title then ends at 82.
          const int32_t bx = (col.headerFmt & HDF_BITMAP_ON_RIGHT) ? x + col.width - 6 - bw : x + 6;
          HDC mem = CreateCompatibleDC(dc);
          HGDIOBJ old = SelectObject(mem, col.bitmap);
          BitBlt(dc, bx, (r.bottom - bh) / 2, bw, bh, mem, 0, 0, SRCCOPY);
          SelectObject(mem, old);
          DeleteDC(mem);
          if (col.headerFmt & HDF_BITMAP_ON_RIGHT)
            cell.right = bx - 2;
          else
            cell.left = bx + bw + 3;
        }
        const UINT align = (col.headerFmt & 3) == HDF_RIGHT ? DT_RIGHT : (col.headerFmt & 3) == HDF_CENTER ? DT_CENTER : DT_LEFT;
        DrawTextA(dc, col.title.c_str(), -1, &cell, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        RestoreDC(dc, saved);
        x += col.width;
        Fill(dc, RECT{x - 1, 2, x, r.bottom - 2}, GetSysColor(COLOR_BTNSHADOW));
      }
      EndPaint(h, &ps);
      return 0;
    }
    case HDM_GETITEMCOUNT:
      return LRESULT(d->columns.size());
    case HDM_GETITEMA: {
      if (w >= d->columns.size() || !hdi) return FALSE;
      const Column& c = d->columns[w];
      if (hdi->mask & HDI_WIDTH) hdi->cxy = c.width;
      if (hdi->mask & HDI_TEXT) CopyOut(c.title, hdi->pszText, hdi->cchTextMax);
      if (hdi->mask & HDI_FORMAT) hdi->fmt = c.headerFmt;
      if (hdi->mask & HDI_BITMAP) hdi->hbm = c.bitmap;
      if (hdi->mask & HDI_LPARAM) hdi->lParam = c.headerParam;
      // The place on the screen, not the column's index: with order {2, 0, 1}, column 0 answers 1.
      if (hdi->mask & HDI_ORDER)
        hdi->iOrder = int32_t(std::find(d->order.begin(), d->order.end(), int32_t(w)) - d->order.begin());
      return TRUE;
    }
    case HDM_SETITEMA: {
      if (w >= d->columns.size() || !hdi) return FALSE;
      Column& c = d->columns[w];
      // Widths set this way are not announced with HDN_ notices, unlike those from dragging a
      // border.
      if (hdi->mask & HDI_WIDTH) c.width = std::max(0, hdi->cxy);
      if (hdi->mask & HDI_TEXT) c.title = hdi->pszText ? hdi->pszText : "";
      if (hdi->mask & HDI_FORMAT) c.headerFmt = hdi->fmt;
      if (hdi->mask & HDI_BITMAP) c.bitmap = hdi->hbm;
      if (hdi->mask & HDI_LPARAM) c.headerParam = hdi->lParam;
      // The header and the rows share the columns, so both windows need repainting.
      InvalidateRect(h, nullptr, TRUE);
      InvalidateRect(list, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMRECT: {
      RECT* r = reinterpret_cast<RECT*>(l);
      int32_t left = 0, width = 0;
      if (!r || !ColumnSpan(d, int32_t(w), &left, &width)) return FALSE;
      *r = RECT{left, 0, left + width, kListHeaderHeight};
      return TRUE;
    }
    case HDM_GETORDERARRAY: {
      auto* order = reinterpret_cast<int32_t*>(l);
      // w is the room in the caller's array, counted in entries; if it is too small, nothing is
      // copied.
      if (!order || w < d->order.size()) return FALSE;
      std::copy(d->order.begin(), d->order.end(), order);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      const int32_t x = GET_X_LPARAM(l);
      // The border is tried first because the pixels around it also lie inside a title. A press is
      // either a sizing or a title press, never both.
      d->sizing = BorderAt(d, x);
      d->pressed = d->sizing < 0 ? TitleAt(d, x) : -1;
      if (d->sizing >= 0) {
        d->sizingFrom = x;
        d->sizingWidth = d->columns[size_t(d->sizing)].width;
      }
      if (d->sizing >= 0 || d->pressed >= 0) SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (GetCapture() != h || d->sizing < 0 || size_t(d->sizing) >= d->columns.size()) return 0;
      const int32_t item = d->sizing;
      HDITEMA next{};
      next.mask = HDI_WIDTH;
      // Worked out from the values at the press and not from the last move, so rounding at 0 is
      // not carried along: pressed at 100 with width 60, a pointer at 130 gives 90, one at 20
      // gives 0, and back at 100 gives 60 again.
      next.cxy = std::max(0, d->sizingWidth + GET_X_LPARAM(l) - d->sizingFrom);
      if (next.cxy == d->columns[size_t(item)].width) return 0;
      // A nonzero answer refuses the new width. The handler may also change next.cxy, and the
      // width it leaves there is what gets stored. d belongs to the list, so both windows must
      // still be there.
      if (HeaderNotify(h, list, HDN_ITEMCHANGINGA, item, &next) != 0 || !Live(h) || !Live(list)) return 0;
      // The handler may have deleted columns in the meantime.
      if (size_t(item) >= d->columns.size()) return 0;
      d->columns[size_t(item)].width = next.cxy;
      UpdateScroll(list);
      InvalidateRect(list, nullptr, TRUE);
      InvalidateRect(h, nullptr, TRUE);
      HeaderNotify(h, list, HDN_ITEMCHANGEDA, item, &next);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() != h) return 0;
      // Both fields are reset below, and again by WM_CAPTURECHANGED when the capture ends, so what
      // the press meant is copied first.
      const int32_t pressed = d->pressed;
      const bool sizing = d->sizing >= 0;
      d->sizing = d->pressed = -1;
      ReleaseCapture();
      // The end of a border drag is not a click on a title.
      if (sizing || pressed < 0 || size_t(pressed) >= d->columns.size()) return 0;
      const int32_t over = TitleAt(d, GET_X_LPARAM(l));
      if (over >= 0 && over != pressed) {
        if (!(d->exStyle & LVS_EX_HEADERDRAGDROP)) return 0;
        // The pressed column takes the place of the one it was dropped on.
        const auto to = std::find(d->order.begin(), d->order.end(), over) - d->order.begin();
        // The target place is found before the pressed column is taken out. From {0, 1, 2},
        // dropping 0 on 2 gives {1, 2, 0}, and dropping 2 on 0 gives {2, 0, 1}.
        d->order.erase(std::remove(d->order.begin(), d->order.end(), pressed), d->order.end());
        d->order.insert(d->order.begin() + std::min<std::ptrdiff_t>(to, std::ptrdiff_t(d->order.size())), pressed);
        InvalidateRect(list, nullptr, TRUE);
        InvalidateRect(h, nullptr, TRUE);
        HDITEMA moved{};
        moved.mask = HDI_ORDER;
        moved.iOrder = int32_t(std::find(d->order.begin(), d->order.end(), pressed) - d->order.begin());
        HeaderNotify(h, list, HDN_ENDDRAG, pressed, &moved);
        return 0;
      }
      if (over != pressed || (list->style & LVS_NOSORTHEADER)) return 0;
      // This notice goes out in the list's name and straight to its parent. iSubItem is the
      // column's index, not its place on the screen.
      NMLISTVIEW nm{};
      nm.hdr = NMHDR{list, UINT_PTR(GetDlgCtrlID(list)), LVN_COLUMNCLICK};
      nm.iItem = -1;
      nm.iSubItem = pressed;
      Notify(list, &nm.hdr);
      return 0;
    }
    case WM_CAPTURECHANGED:
      d->sizing = d->pressed = -1;
      return 0;
    default:
      return DefWindowProcA(h, m, w, l);
  }
}

const WindowClass kHeaderClass{"SysHeader32", &HeaderProc, 0};

LRESULT ListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ListData* d = DataOf<ListData>(h);
  auto* item = reinterpret_cast<LVITEMA*>(l);
  auto* column = reinterpret_cast<LVCOLUMNA*>(l);
  // The count on entry; it does not follow rows that a parent's handler adds or removes during
  // this message.
  const size_t nrows = d->rows.size();
  switch (m) {
    case WM_CREATE: {
      RegisterBuiltInClass(&kHeaderClass);
      RECT r;
      GetClientRect(h, &r);
      // DataOf above has already made the list's state, so HeaderProc can find it through its
      // parent from the start.
      d->header = CreateWindowExA(0, "SysHeader32", "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, kListHeaderHeight, h,
                                  nullptr, nullptr, nullptr);
      return 0;
    }
    case WM_SIZE:
      if (Live(d->header)) MoveWindow(d->header, 0, 0, LOWORD(uintptr_t(l)), kListHeaderHeight, TRUE);
      UpdateScroll(h);
      return 0;
    case WM_NOTIFY: {
      // The header's notices go on to the list's parent as they are.
      const auto* nm = reinterpret_cast<const NMHDR*>(l);
      // Parameters and answer pass through unchanged, so the parent sees the header as the sender
      // and its refusal of a new width gets back to HeaderProc.
      if (nm && nm->hwndFrom == d->header) {
        HWND parent = GetParent(h);
        return parent ? SendMessageA(parent, WM_NOTIFY, w, l) : 0;
      }
      return 0;
    }
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(d->header);
    case LVM_INSERTCOLUMNA: {
      if (!column) return -1;
      const size_t at = std::min<size_t>(size_t(int32_t(w) < 0 ? 0 : w), d->columns.size());
      Column c;
      if (column->mask & LVCF_TEXT) c.title = column->pszText ? column->pszText : "";
      if (column->mask & LVCF_WIDTH) c.width = std::max(0, column->cx);
      if (column->mask & LVCF_FMT) c.fmt = column->fmt;
      d->columns.insert(d->columns.begin() + std::ptrdiff_t(at), c);
      // The cell texts move with their columns. A row with fewer texts than the place asked for is
      // left alone, since its missing cells read as empty anyway.
      for (Row& row : d->rows)
        if (row.texts.size() >= at) row.texts.insert(row.texts.begin() + std::ptrdiff_t(at), std::string());
      // Existing indices make room before the new one goes in, shown at the place equal to its
      // index: {1, 0} with an insert at 1 becomes {2, 0} and then {2, 1, 0}.
      for (int32_t& o : d->order)
        if (o >= int32_t(at)) ++o;
      d->order.insert(std::min(d->order.begin() + std::ptrdiff_t(at), d->order.end()), int32_t(at));
      InvalidateRect(h, nullptr, TRUE);
      InvalidateRect(d->header, nullptr, TRUE);
      return LRESULT(at);
    }
    case LVM_DELETECOLUMN: {
      if (w >= d->columns.size()) return FALSE;
      d->columns.erase(d->columns.begin() + std::ptrdiff_t(w));
      for (Row& row : d->rows)
        if (w < row.texts.size()) row.texts.erase(row.texts.begin() + std::ptrdiff_t(w));
      // Taking the index out and closing the gap keeps the order a permutation: {2, 0, 1} without
      // column 0 becomes {2, 1} and then {1, 0}.
      d->order.erase(std::remove(d->order.begin(), d->order.end(), int32_t(w)), d->order.end());
      for (int32_t& o : d->order)
        if (o > int32_t(w)) --o;
      InvalidateRect(h, nullptr, TRUE);
      InvalidateRect(d->header, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SETCOLUMNWIDTH: {
      if (w >= d->columns.size()) return FALSE;
      // The width travels in the low word and is read as signed, because the two automatic sizes
      // are negative codes. Other negative widths become 0.
      const int32_t asked = int16_t(LOWORD(uintptr_t(l)));
      int32_t width = std::max(0, asked);
      if (asked == LVSCW_AUTOSIZE || asked == LVSCW_AUTOSIZE_USEHEADER) {
        // The widest text of the column, with the room the painting leaves around it.
        width = 0;
        for (const Row& row : d->rows)
          if (w < row.texts.size()) width = std::max(width, TextWidthOf(h, row.texts[w]) + 8);
        if (w == 0 && d->images) width += 4 + d->images->cx;
        // The 12 pixels cover the 6 before and the 4 after a title that HeaderProc leaves free.
        if (asked == LVSCW_AUTOSIZE_USEHEADER) width = std::max(width, TextWidthOf(h, d->columns[w].title) + 12);
      }
      d->columns[w].width = width;
      UpdateScroll(h);
      InvalidateRect(h, nullptr, TRUE);
      InvalidateRect(d->header, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      return w < d->columns.size() ? d->columns[w].width : 0;
    case LVM_GETCOLUMNA:
      if (w >= d->columns.size() || !column) return FALSE;
      if (column->mask & LVCF_WIDTH) column->cx = d->columns[w].width;
      if (column->mask & LVCF_FMT) column->fmt = d->columns[w].fmt;
      if (column->mask & LVCF_TEXT) CopyOut(d->columns[w].title, column->pszText, column->cchTextMax);
      return TRUE;
    case LVM_SETCOLUMNORDERARRAY: {
      const auto* order = reinterpret_cast<const int32_t*>(l);
      if (!order || w != d->columns.size()) return FALSE;
      std::vector<int32_t> next(order, order + w);
      // Sorted, the new order must read 0, 1, 2 and so on: {2, 0, 1} is accepted, {0, 0, 1} is
      // not. The drawing and hit testing index columns with these values and rely on this check.
      std::vector<int32_t> sorted = next;
      std::sort(sorted.begin(), sorted.end());
      for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != int32_t(i)) return FALSE;  // not a permutation of the columns
      d->order = next;
      InvalidateRect(h, nullptr, TRUE);
      InvalidateRect(d->header, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNORDERARRAY: {
      auto* order = reinterpret_cast<int32_t*>(l);
      if (!order || w < d->order.size()) return FALSE;
      std::copy(d->order.begin(), d->order.end(), order);
      return TRUE;
    }
    case LVM_GETITEMCOUNT:
      return LRESULT(nrows);
    case LVM_INSERTITEMA: {
      if (!item) return -1;
      const size_t at = std::min<size_t>(size_t(std::max(0, item->iItem)), nrows);
      Row row;
      // There is at least one text even before any column exists, so the row's own text always has
      // a place.
      row.texts.assign(std::max<size_t>(1, d->columns.size()), std::string());
      if (item->mask & LVIF_TEXT) row.texts[0] = item->pszText ? item->pszText : "";
      if (item->mask & LVIF_IMAGE) row.image = item->iImage;
      if (item->mask & LVIF_PARAM) row.param = item->lParam;
      // A new row gets its state without LVN_ITEMCHANGING or LVN_ITEMCHANGED.
      if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
      d->rows.insert(d->rows.begin() + std::ptrdiff_t(at), row);
      UpdateScroll(h);
      InvalidateRect(h, nullptr, TRUE);
      return LRESULT(at);
    }
    case LVM_SETITEMA: {
      if (!item || item->iItem < 0 || size_t(item->iItem) >= nrows || item->iSubItem < 0) return FALSE;
      Row& row = d->rows[size_t(item->iItem)];
      if (item->mask & LVIF_TEXT) {
        if (row.texts.size() <= size_t(item->iSubItem)) row.texts.resize(size_t(item->iSubItem) + 1);
        row.texts[size_t(item->iSubItem)] = item->pszText ? item->pszText : "";
      }
      // The image and the parameter belong to the row as a whole, so they are taken only when the
      // message addresses column 0.
      if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
      }
      InvalidateRect(h, nullptr, TRUE);
      // Comes last because it sends notices, and a handler that changes the rows would leave the
      // reference row dangling.
      if (item->mask & LVIF_STATE) SetRowState(h, item->iItem, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMA: {
      if (!item || item->iItem < 0 || size_t(item->iItem) >= nrows || item->iSubItem < 0) return FALSE;
      const Row& row = d->rows[size_t(item->iItem)];
      if (item->mask & LVIF_TEXT)
        CopyOut(size_t(item->iSubItem) < row.texts.size() ? row.texts[size_t(item->iSubItem)] : "", item->pszText,
                item->cchTextMax);
      if (item->mask & LVIF_IMAGE) item->iImage = row.image;
      if (item->mask & LVIF_PARAM) item->lParam = row.param;
      if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
      return TRUE;
    }
    case LVM_SETITEMTEXTA: {
      if (!item || w >= nrows || item->iSubItem < 0) return FALSE;
      Row& row = d->rows[w];
      if (row.texts.size() <= size_t(item->iSubItem)) row.texts.resize(size_t(item->iSubItem) + 1);
      row.texts[size_t(item->iSubItem)] = item->pszText ? item->pszText : "";
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMTEXTA: {
      if (!item || w >= nrows || item->iSubItem < 0) return 0;
      const Row& row = d->rows[w];
      const std::string s = size_t(item->iSubItem) < row.texts.size() ? row.texts[size_t(item->iSubItem)] : "";
      CopyOut(s, item->pszText, item->cchTextMax);
      // The length of what was copied, which is shorter than the stored text when the buffer was
      // too small.
      return item->pszText && item->cchTextMax > 0 ? LRESULT(std::strlen(item->pszText)) : 0;
    }
    case LVM_SETITEMSTATE:
      if (!item) return FALSE;
      // An index of -1 means every row. Each step can run the parent's code, so Live is checked
      // each time, and SetRowState skips indices that no longer exist.
      if (int32_t(w) == -1) {
        for (size_t i = 0; i < nrows && Live(h); ++i) SetRowState(h, int32_t(i), item->state, item->stateMask);
        return TRUE;
      }
      if (w >= nrows) return FALSE;
      SetRowState(h, int32_t(w), item->state, item->stateMask);
      return TRUE;
    case LVM_GETITEMSTATE:
      return w < nrows ? LRESULT(d->rows[w].state & UINT(l)) : 0;
    case LVM_GETNEXTITEM: {
      UINT want = 0;
      if (UINT(l) & LVNI_SELECTED) want |= LVIS_SELECTED;
      if (UINT(l) & LVNI_FOCUSED) want |= LVIS_FOCUSED;
      // The search starts after the given row, so -1 starts at row 0. All the asked bits must be
      // set; with none asked, the next row matches whatever its state.
      for (size_t i = size_t(int32_t(w) + 1); i < nrows; ++i)
        if ((d->rows[i].state & want) == want) return LRESULT(i);
      return -1;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
      RECT* r = reinterpret_cast<RECT*>(l);
      if (!r || w >= nrows) return FALSE;
      // For a cell the caller passes the column in r->top, so it is read before the result
      // overwrites it. Column 0 gives the bounds of the whole row.
      const int32_t sub = m == LVM_GETSUBITEMRECT ? r->top : 0;
      RECT b = RowBounds(d, int32_t(w));
      if (sub > 0) {
        int32_t left = 0, width = 0;
        if (!ColumnSpan(d, sub, &left, &width)) return FALSE;
        b.left = left;
        b.right = left + width;
      }
      *r = b;
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(l);
      if (!info) return -1;
      int32_t row = -1, sub = -1;
      HitTest(h, info->pt, &row, &sub);
      info->iItem = row;
      // LVM_HITTEST reports the row alone, with column 0; only LVM_SUBITEMHITTEST gives the column
      // hit.
      info->iSubItem = row >= 0 ? (m == LVM_HITTEST ? 0 : sub) : 0;
      info->flags = row >= 0 ? (m == LVM_HITTEST ? UINT(LVHT_ONITEM) : UINT(LVHT_ONITEMLABEL)) : UINT(LVHT_NOWHERE);
      if (row < 0 && info->pt.y >= kListHeaderHeight && d->top + (info->pt.y - kListHeaderHeight) / kListRowHeight >= int32_t(nrows))
        info->flags = LVHT_NOWHERE | LVHT_BELOW;
      return row;
    }
    case LVM_ENSUREVISIBLE: {
      if (w >= nrows) return FALSE;
      const int32_t row = int32_t(w), page = RowsPerPage(h);
      int32_t top = d->top;
      // Scrolls no further than needed. With 10 rows to a page and top at 5, row 3 moves top to 3,
      // row 17 moves it to 8, and row 12 moves nothing.
      if (row < top) top = row;
      if (row >= top + page) top = row - page + 1;
      ScrollTo(h, top, d->scrollX);
      return TRUE;
    }
    case LVM_SCROLL: {
      const int32_t dx = int32_t(intptr_t(w)), dy = int32_t(l);
      // Vertical distances are pixels rounded away from zero to whole rows: one pixel down already
      // moves a row, and one pixel up moves a row back. Sideways the pixels count as they are.
      const int32_t rows = dy >= 0 ? (dy + kListRowHeight - 1) / kListRowHeight : -((-dy + kListRowHeight - 1) / kListRowHeight);
      ScrollTo(h, d->top + rows, d->scrollX + dx);
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      return d->top;
    case LVM_GETCOUNTPERPAGE:
      return RowsPerPage(h);
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // SB_LINEUP 0, SB_LINEDOWN 1, SB_PAGEUP 2, SB_PAGEDOWN 3, SB_TOP 6, SB_BOTTOM 7.
      const int32_t code = int32_t(LOWORD(w));
      const bool v = m == WM_VSCROLL;
      // Vertical steps count rows and horizontal ones count pixels.
      const int32_t line = v ? 1 : 16, page = v ? RowsPerPage(h) : std::max<int32_t>(16, RowsArea(h).right);
      int32_t step = 0;
      if (code == 0) step = -line;
      if (code == 1) step = line;
      if (code == 2) step = -page;
      if (code == 3) step = page;
      // Larger than the contents a list is expected to hold; ScrollTo brings the result back to
      // the first or last possible place.
      if (code == 6) step = -1000000;
      if (code == 7) step = 1000000;
      if (v)
        ScrollTo(h, d->top + step, d->scrollX);
      else
        ScrollTo(h, d->top, d->scrollX + step);
      return 0;
    }
    case WM_KEYDOWN: {
      if (w != VK_UP && w != VK_DOWN) return 0;
      // The focus and the selection move one row.
      int32_t focused = -1;
      for (size_t i = 0; i < nrows; ++i)
        if (d->rows[i].state & LVIS_FOCUSED) focused = int32_t(i);
      // With nothing focused either arrow takes row 0. The clamp is reached only when a focused
      // row was found, so its upper bound is then never below 0 even though nrows may be 0.
      const int32_t next = focused < 0 ? 0 : std::clamp(focused + (w == VK_UP ? -1 : 1), 0, int32_t(nrows) - 1);
      if (nrows == 0 || next == focused) return 0;
      // The other rows are cleared first so that a list without LVS_SINGLESEL also ends up with
      // one selected row. Each call may run the parent's code, hence the check in the loop.
      for (size_t i = 0; i < d->rows.size() && Live(h); ++i)
        if (int32_t(i) != next) SetRowState(h, int32_t(i), 0, LVIS_SELECTED | LVIS_FOCUSED);
      if (!Live(h)) return 0;
      SetRowState(h, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      if (Live(h)) SendMessageA(h, LVM_ENSUREVISIBLE, WPARAM(next), FALSE);
      return 0;
    }
    case LVM_DELETEITEM:
      if (w >= nrows) return FALSE;
      d->rows.erase(d->rows.begin() + std::ptrdiff_t(w));
      // A shorter list may need no vertical bar any more, and top is pulled back if it now lies
      // past the end.
      UpdateScroll(h);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_DELETEALLITEMS:
      d->rows.clear();
      UpdateScroll(h);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(l);
      if (!compare) return FALSE;
      const LPARAM sortParam = LPARAM(w);
      // The callback gets the rows' parameters, not their indices, and equal rows keep their
      // order. Whole rows move, so selection, focus and image go with them.
      std::stable_sort(d->rows.begin(), d->rows.end(),
                       [&](const Row& a, const Row& b) { return compare(a.param, b.param, sortParam) < 0; });
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = d->exStyle;
      // A mask of 0 stands for all bits, so l replaces the whole style. Otherwise only the masked
      // bits change: 0x21 with mask 0x20 and value 0 becomes 0x01.
      const DWORD mask = w ? DWORD(w) : 0xFFFFFFFFu;
      d->exStyle = (d->exStyle & ~mask) | (DWORD(l) & mask);
      return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return LRESULT(d->exStyle);
    case LVM_SETIMAGELIST: {
      HIMAGELIST old = d->images;
      // Other kinds of image list are ignored, and the caller still gets the current small one
      // back.
      if (w == LVSIL_SMALL) d->images = reinterpret_cast<HIMAGELIST>(l);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_LBUTTONDBLCLK: {
      int32_t row = -1, sub = -1;
      const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
      HitTest(h, POINT{x, y}, &row, &sub);
      NMITEMACTIVATE nm{};
      nm.hdr = NMHDR{h, UINT_PTR(GetDlgCtrlID(h)), NM_DBLCLK};
      nm.iItem = row;
      nm.iSubItem = sub;
      nm.ptAction = POINT{x, y};
      // Sent even when no row was hit; the parent must expect iItem to be -1.
      Notify(h, reinterpret_cast<NMHDR*>(&nm));
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      // The change of focus may have destroyed the list, and d with it.
      if (!Live(h)) return 0;
      const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
      const RECT area = RowsArea(h);
      if ((h->style & WS_VSCROLL) && x >= area.right && y < area.bottom) {
        // The plain bar: above the middle a row up, below it a row down.
        SendMessageA(h, WM_VSCROLL, WPARAM(y < (area.top + area.bottom) / 2 ? 0 : 1), 0);
        return 0;
      }
      if ((h->style & WS_HSCROLL) && y >= area.bottom && x < area.right) {
        SendMessageA(h, WM_HSCROLL, WPARAM(x < area.right / 2 ? 0 : 1), 0);
        return 0;
      }
      int32_t row = -1, sub = -1;
      HitTest(h, POINT{x, y}, &row, &sub);
      if (row < 0 && y >= kListHeaderHeight && y < area.bottom && x < area.right) {
        // Beside the columns of a row: the row, no column.
        const int32_t r = d->top + (y - kListHeaderHeight) / kListRowHeight;
        if (r < int32_t(nrows)) row = r;
      }
      // HitTest gives a column only together with a row. Below the last row the column still
      // follows from x, and the notice then has a column but row -1.
      if (sub < 0) sub = TitleAt(d, x);
      if (row >= 0) {
        // A click leaves only its own row selected, in lists of either selection style. A row that
        // is already selected and focused sends no state notices when clicked again.
        for (size_t i = 0; i < d->rows.size() && Live(h); ++i)
          if (int32_t(i) != row) SetRowState(h, int32_t(i), 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (!Live(h)) return 0;
        SetRowState(h, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (!Live(h)) return 0;
      }
      // Goes out after the selection has moved, so the parent's handler reads the new state.
      NMITEMACTIVATE nm{};
      nm.hdr = NMHDR{h, UINT_PTR(GetDlgCtrlID(h)), NM_CLICK};
      nm.iItem = row;
      nm.iSubItem = sub;
      nm.ptAction = POINT{x, y};
      Notify(h, reinterpret_cast<NMHDR*>(&nm));
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintList(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(h, m, w, l);
  }
}

const WindowClass kStaticClass{"Static", &StaticProc, 0};
const WindowClass kButtonClass{"Button", &ButtonProc, 0};
const WindowClass kEditClass{"Edit", &EditProc, 0};
const WindowClass kTabClass{"SysTabControl32", &TabProc, 0};
const WindowClass kListClass{"SysListView32", &ListProc, 0, true};

}  // namespace

// The header class is handed over here and again on each list's WM_CREATE, so RegisterBuiltInClass
// gets the same class more than once.
void RegisterControlClasses() {
  for (const WindowClass* c : {&kStaticClass, &kButtonClass, &kEditClass, &kTabClass, &kListClass, &kHeaderClass})
    RegisterBuiltInClass(c);
  RegisterComboBoxClass();
}

}  // namespace oswin

using namespace oswin;

// FALSE means only that the dialog has no such control. ButtonProc takes any value other than
// BST_CHECKED as unchecked.
BOOL CheckDlgButton(HWND dlg, int32_t id, UINT check) {
  HWND b = GetDlgItem(dlg, id);
  if (!b) return FALSE;
  SendMessageA(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int32_t id) {
  HWND b = GetDlgItem(dlg, id);
  // A missing control reads the same as an unchecked one.
  return b ? UINT(SendMessageA(b, BM_GETCHECK, 0, 0)) : 0;
}

// The flags and the two counts are ignored, as the list grows with each ImageList_AddMasked. Sides
// outside 1 to 256 give null. The caller owns the result until ImageList_Destroy.
HIMAGELIST ImageList_Create(int32_t cx, int32_t cy, UINT, int32_t, int32_t) {
  if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256) return nullptr;
  auto* list = new OSImageList;
  list->cx = cx;
  list->cy = cy;
  return list;
}

int32_t ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
  if (!list || !bitmap || bitmap->width < list->cx || bitmap->height < list->cy) return -1;
  const int32_t first = int32_t(list->images.size());
  // COLORREF keeps red in its lowest byte while the bitmap's pixels keep it in the third, so the
  // mask is turned round first: RGB(255, 0, 128) becomes 0xFF0080.
  const uint32_t m = (uint32_t(GetRValue(mask)) << 16) | (uint32_t(GetGValue(mask)) << 8) | GetBValue(mask);
  // Cuts the bitmap into images side by side: 50 pixels at a width of 16 give three, from 0, 16
  // and 32, and the last 2 columns are dropped. Rows below the list's height are not read.
  for (int32_t x0 = 0; x0 + list->cx <= bitmap->width; x0 += list->cx) {
    std::vector<uint32_t> px(size_t(list->cx) * size_t(list->cy));
    std::vector<bool> clear(px.size());
    for (int32_t y = 0; y < list->cy; ++y)
      for (int32_t x = 0; x < list->cx; ++x) {
        const uint32_t v = bitmap->px[size_t(y) * size_t(bitmap->width) + size_t(x0 + x)];
        px[size_t(y) * size_t(list->cx) + size_t(x)] = v;
        clear[size_t(y) * size_t(list->cx) + size_t(x)] = v == m;
      }
    // The pixels and the mask go in together, since ImageList_Draw uses one index for both.
    list->images.push_back(std::move(px));
    list->masks.push_back(std::move(clear));
  }
  // The index of the first image added; the rest of the strip follows it without gaps.
  return first;
}

int32_t ImageList_GetImageCount(HIMAGELIST list) { return list ? int32_t(list->images.size()) : 0; }

BOOL ImageList_Draw(HIMAGELIST list, int32_t index, HDC dc, int32_t x, int32_t y, UINT) {
  if (!list || !dc || index < 0 || size_t(index) >= list->images.size()) return FALSE;
  const auto& px = list->images[size_t(index)];
  const auto& clear = list->masks[size_t(index)];
  for (int32_t j = 0; j < list->cy; ++j)
    for (int32_t i = 0; i < list->cx; ++i) {
      const size_t k = size_t(j) * size_t(list->cx) + size_t(i);
      // Masked pixels are skipped, so the row's background or highlight shows through.
      if (clear[k]) continue;
      const uint32_t v = px[k];
      SetPixel(dc, x + i, y + j, RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)));
    }
  return TRUE;
}

// Null is accepted and answers FALSE. A list view that still holds this image list must be given
// another one first, because its painting reads it.
BOOL ImageList_Destroy(HIMAGELIST list) {
  delete list;
  return list ? TRUE : FALSE;
}
