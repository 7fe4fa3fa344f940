#include "toolkit/native/simple_wnd.h"

namespace {

COSKSimpleWnd* Lookup(HWND hwnd) {
  if (!hwnd) return nullptr;
  COSKSimpleWnd** v = COSKSimpleWnd::GetWindowHash().GetValue(hwnd);
  return v ? *v : nullptr;
}

bool IsColourRequest(UINT m) {
  switch (m) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return true;
    default:
      return false;  // WM_CTLCOLORMSGBOX among them
  }
}

// The message loop asks the wrapper of the message's window first.
BOOL PreTranslateHook(MSG* msg) {
  COSKSimpleWnd* w = Lookup(msg->hwnd);
  return w && w->PreTranslateMessage(msg) != 0 ? TRUE : FALSE;
}

}  // namespace

COSKSimpleWindowHash& COSKSimpleWnd::GetWindowHash() {
  static COSKSimpleWindowHash* table = new COSKSimpleWindowHash;  // for the life of the process
  return *table;
}

COSKSimpleWnd::~COSKSimpleWnd() {
  if (hwnd_ && Lookup(hwnd_) == this) {
    if (prevProc_) SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevProc_));
    GetWindowHash().DeleteValue(hwnd_);
  }
  if (hwnd_) {
    HWND h = hwnd_;
    hwnd_ = nullptr;
    DestroyWindow(h);
  }
}

int32_t COSKSimpleWnd::PreTranslateMessage(MSG*) { return 0; }
HBRUSH COSKSimpleWnd::OnCtrlClr(HDC) { return nullptr; }
LRESULT COSKSimpleWnd::WindowProc(UINT, WPARAM, LPARAM) { return 0; }

LRESULT COSKSimpleWnd::SubClassWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (prevProc_ && hwnd_) return CallWindowProcA(prevProc_, hwnd_, msg, wParam, lParam);
  return 0;
}

LRESULT COSKSimpleWnd::OnNotifyReflect(NMHDR*, bool& handled) {
  handled = false;
  return 0;
}

LRESULT COSKSimpleWnd::OnScroll(bool, WPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT COSKSimpleWnd::OnNotify(NMHDR*, bool& handled) {
  handled = false;
  return 0;
}

void COSKSimpleWnd::OnInitDialog() {}
void COSKSimpleWnd::OnSubClassWindow() {}

void COSKSimpleWnd::Attach(HWND hwnd) {
  OSWinSetPreTranslateHook(&PreTranslateHook);
  hwnd_ = hwnd;
  disowned_ = 0;
  prevProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WndProc)));
  GetWindowHash()[hwnd] = this;
  // Only a child's parent: an owner of a top-level window is not wrapped.
  const bool child = (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) != 0;
  HWND parent = child ? GetParent(hwnd) : nullptr;
  if (parent && !Lookup(parent)) {
    auto* wrapper = new COSKSimpleWnd;
    wrapper->Attach(parent);
    wrapper->SetDisowned(true);
  }
  OnSubClassWindow();
}

void COSKSimpleWnd::Detach() {
  if (!hwnd_) return;
  if (Lookup(hwnd_) == this) {
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevProc_));
    GetWindowHash().DeleteValue(hwnd_);
  }
}

INT_PTR COSKSimpleWnd::DoModal(HWND parent, HINSTANCE instance) {
  return DialogBoxParamA(instance ? instance : GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_),
                         parent ? parent : GetDesktopWindow(), &DlogProc, reinterpret_cast<LPARAM>(this));
}

HWND COSKSimpleWnd::MapDialog(HWND parent, HINSTANCE instance, int32_t showCommand) {
  if (!hwnd_)
    CreateDialogParamA(instance ? instance : GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_),
                       parent ? parent : GetDesktopWindow(), &DlogProc, reinterpret_cast<LPARAM>(this));
  if (!hwnd_) return nullptr;
  ShowWindow(hwnd_, showCommand);
  return hwnd_;
}

INT_PTR COSKSimpleWnd::DlogProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg != WM_INITDIALOG) return FALSE;
  auto* self = reinterpret_cast<COSKSimpleWnd*>(lParam);
  if (!self) return FALSE;
  self->Attach(hwnd);
  self->OnInitDialog();
  return TRUE;
}

LRESULT COSKSimpleWnd::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  COSKSimpleWnd* self = Lookup(hwnd);
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  if ((msg == WM_DESTROY || msg == WM_NCDESTROY) && self->hwnd_) {
    LRESULT result = self->WindowProc(msg, wParam, lParam);
    if (self->hwnd_) {
      if (self->prevProc_) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->prevProc_));
        if (result == 0) result = self->SubClassWindowProc(msg, wParam, lParam);
      }
      GetWindowHash().DeleteValue(hwnd);
    }
    self->hwnd_ = nullptr;
    if (self->disowned_) delete self;
    return result;
  }
  if (msg == WM_NOTIFY) {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    bool handled = false;
    if (nmhdr) {
      if (COSKSimpleWnd* control = Lookup(nmhdr->hwndFrom)) {
        LRESULT r = control->OnNotifyReflect(nmhdr, handled);
        if (handled) return r;
      }
      LRESULT r = self->OnNotify(nmhdr, handled);
      if (handled) return r;
    }
  } else if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
    if (COSKSimpleWnd* control = Lookup(reinterpret_cast<HWND>(lParam))) {
      bool handled = false;
      LRESULT r = control->OnScroll(msg == WM_VSCROLL, wParam, handled);
      if (handled) return r;
    }
    return self->SubClassWindowProc(msg, wParam, lParam);
  } else if (IsColourRequest(msg)) {
    if (COSKSimpleWnd* control = Lookup(reinterpret_cast<HWND>(lParam)))
      if (HBRUSH brush = control->OnCtrlClr(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
    return self->SubClassWindowProc(msg, wParam, lParam);
  }
  LRESULT r = self->WindowProc(msg, wParam, lParam);
  if (r != 0) return r;
  return self->SubClassWindowProc(msg, wParam, lParam);
}

COSKSimpleWnd* COSKSimpleWnd::WindowFromHandle(HWND hwnd) { return Lookup(hwnd); }

void COSKSimpleWnd::Invalidate(bool erase) { InvalidateRect(hwnd_, nullptr, erase ? TRUE : FALSE); }

void COSKSimpleWnd::MoveWindow(const RECT& r, bool repaint) {
  ::MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint ? TRUE : FALSE);
}

void COSKSimpleWnd::LSetRect(RECT* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (r) *r = RECT{left, top, right, bottom};
}

void COSKSimpleWnd::ClientToScreenRect(HWND hwnd, RECT* r) {
  if (!r) return;
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ClientToScreen(hwnd, &a);
  ClientToScreen(hwnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void COSKSimpleWnd::ScreenToClientRect(HWND hwnd, RECT* r) {
  if (!r) return;
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ScreenToClient(hwnd, &a);
  ScreenToClient(hwnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void COSKSimpleWnd::Draw3dRect(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  HBRUSH first = CreateSolidBrush(topLeft);
  RECT top{r.left, r.top, r.right - 1, r.top + 1};
  RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
  FillRect(dc, &top, first);
  FillRect(dc, &left, first);
  DeleteObject(first);
  HBRUSH second = CreateSolidBrush(bottomRight);
  RECT right{r.right - 1, r.top, r.right, r.bottom};
  RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  FillRect(dc, &right, second);
  FillRect(dc, &bottom, second);
  DeleteObject(second);
}
