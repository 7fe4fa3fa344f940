// Dialogs of the native-window layer: templates, the dialog class and the modal loop.
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/oswin/dialog_templates.h"
#include "platform/oswin/oswin_gdi.h"
#include "platform/oswin/oswin_internal.h"
#include "platform/resources.h"
#include "platform/windows.h"

#include <cstring>

namespace {

// A cursor whose failure sticks: once ok is false, later reads give zero or an empty string and at
// stays put, so a caller can read a run of fields and test ok once at the end.
struct Reader {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  bool ok = true;
  bool Take(size_t k) {
    // Subtracting on the left avoids the overflow that at + k could have; at never passes n,
    // because it moves only after a successful Take.
    if (!ok || n - at < k) return ok = false;
    return true;
  }
  uint32_t U(size_t k) {
    if (!Take(k)) return 0;
    uint32_t v = 0;
    // Byte i lands at bit 8 * i, so the bytes 34 12 read as 0x1234. k may be at most 4.
    for (size_t i = 0; i < k; ++i) v |= uint32_t(p[at + i]) << (8 * i);
    at += k;
    return v;
  }
  std::string Text() {
    const size_t len = U(2);
    // A length over the limit trips the same flag as a short buffer, so the caller sees both as
    // one failure.
    if (len > kNativeDialogTextLimit || !Take(len)) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p + at), len);
    at += len;
    return s;
  }
};

void PutU(std::vector<uint8_t>& b, uint32_t v, size_t k) {
  for (size_t i = 0; i < k; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Cuts a long text to the limit, so the written length fits its 16 bits and Reader::Text will
// accept it.
void PutText(std::vector<uint8_t>& b, const std::string& s) {
  const size_t n = std::min(s.size(), kNativeDialogTextLimit);
  PutU(b, uint32_t(n), 2);
  b.insert(b.end(), s.begin(), s.begin() + ptrdiff_t(n));
}

}  // namespace

// Decodes into a local template and moves it to *out as the last step, so a failure leaves *out as
// it was.
bool DecodeNativeDialogTemplate(const uint8_t* data, size_t size, NativeDialogTemplate* out, std::string* why) {
  auto fail = [&](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (!data || !out) return fail("no template");
  Reader r{data, size};
  const uint32_t version = r.U(2);
  if (!r.ok) return fail("the template is cut short");
  if (version != kNativeDialogTemplateVersion) return fail("the template is of another version");
  NativeDialogTemplate t;
  // The cast restores the sign: FF FF reads as 65535 and becomes -1, which the size check at the
  // end turns away.
  t.width = int16_t(r.U(2));
  t.height = int16_t(r.U(2));
  t.style = r.U(4);
  t.caption = r.Text();
  const size_t count = r.U(2);
  // Must come before count is used: a failed read gives 0, and a cut header would otherwise pass
  // as a dialog without items.
  if (!r.ok) return fail("the template is cut short");
  if (count > kNativeDialogItemLimit) return fail("the template has too many items");
  for (size_t i = 0; i < count; ++i) {
    NativeDialogItem item;
    item.className = r.Text();
    item.id = int32_t(r.U(4));
    item.text = r.Text();
    item.rect.left = int16_t(r.U(2));
    item.rect.top = int16_t(r.U(2));
    item.rect.right = int16_t(r.U(2));
    item.rect.bottom = int16_t(r.U(2));
    item.style = r.U(4);
    // Tested for each item, so a large count over short data stops at the first incomplete item.
    if (!r.ok) return fail("the template is cut short");
    t.items.push_back(std::move(item));
  }
  if (t.width < 0 || t.height < 0) return fail("the template has a negative size");
  *out = std::move(t);
  return true;
}

std::vector<uint8_t> EncodeNativeDialogTemplate(const NativeDialogTemplate& t) {
  std::vector<uint8_t> b;
  PutU(b, kNativeDialogTemplateVersion, 2);
  PutU(b, uint32_t(uint16_t(int16_t(t.width))), 2);
  PutU(b, uint32_t(uint16_t(int16_t(t.height))), 2);
  PutU(b, t.style, 4);
  PutText(b, t.caption);
  // The clamped number is both written and looped over, so the stored count matches the items that
  // follow it.
  const size_t n = std::min(t.items.size(), kNativeDialogItemLimit);
  PutU(b, uint32_t(n), 2);
  for (size_t i = 0; i < n; ++i) {
    const NativeDialogItem& it = t.items[i];
    PutText(b, it.className);
    PutU(b, uint32_t(it.id), 4);
    PutText(b, it.text);
    PutU(b, uint32_t(uint16_t(int16_t(it.rect.left))), 2);
    PutU(b, uint32_t(uint16_t(int16_t(it.rect.top))), 2);
    PutU(b, uint32_t(uint16_t(int16_t(it.rect.right))), 2);
    PutU(b, uint32_t(uint16_t(int16_t(it.rect.bottom))), 2);
    PutU(b, it.style, 4);
  }
  return b;
}

namespace oswin {
namespace {

// Offers each message to the dialog's own procedure first; a zero answer means not handled and
// falls through to the default handling below.
LRESULT DialogClassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (Live(h) && h->isDialog && h->dlgProc) {
    h->dlgResult = 0;
    const INT_PTR handled = h->dlgProc(h, m, w, l);
    // The procedure may have destroyed the window, so h must not be read again until this has been
    // checked.
    if (!Live(h)) return handled;
    if (handled) {
      // These answer through the procedure's result; the others through DWLP_MSGRESULT.
      switch (m) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_INITDIALOG:
          return handled;
        default:
          return h->dlgResult;
      }
    }
  }
  // An unhandled close becomes a Cancel command, which leaves it to the dialog procedure whether
  // the dialog ends; nothing is destroyed here.
  if (m == WM_CLOSE) {
    SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

const WindowClass kDialogClass{"#32770", &DialogClassProc, COLOR_BTNFACE + 1};

bool LoadTemplate(LPCSTR name, NativeDialogTemplate* t) {
  if (!IS_INTRESOURCE(name)) return false;  // templates are found by number only
  const int16_t id = int16_t(reinterpret_cast<uintptr_t>(name));
  const int16_t saved = CurResFile();
  Handle data = nullptr;
  if (ModuleResFile() >= 0) {
    // The current resource file is process-wide state, so it is switched for this one lookup and
    // put straight back.
    UseResFile(ModuleResFile());
    data = Get1Resource(FourCC("NDLG"), id);
    UseResFile(saved);
  } else {
    data = GetResource(FourCC("NDLG"), id);
  }
  if (!data || !*data) return false;
  std::string why;
  const bool ok = DecodeNativeDialogTemplate(reinterpret_cast<const uint8_t*>(*data), size_t(GetHandleSize(data)), t, &why);
  ReleaseResource(data);
  return ok;
}

HWND MakeDialog(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  RegisterBuiltInClass(&kDialogClass);
  NativeDialogTemplate t;
  if (!LoadTemplate(name, &t)) return nullptr;
  const bool child = (t.style & WS_CHILD) != 0;
  if (child && !Live(parent)) return nullptr;
  // WS_VISIBLE is held back until the items exist and WM_INITDIALOG has run, so a half-built
  // dialog is not shown.
  const DWORD style = t.style & ~DWORD(WS_VISIBLE);
  HWND dlg = CreateWindowExA(0, "#32770", t.caption.c_str(), style, 0, 0, t.width, t.height, parent, nullptr,
                             instance, nullptr);
  if (!dlg) return nullptr;
  dlg->isDialog = true;
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  dlg->font = font;
  for (const NativeDialogItem& it : t.items) {
    HWND item = CreateWindowExA(0, it.className.c_str(), it.text.c_str(), it.style | WS_CHILD, it.rect.left,
                                it.rect.top, it.rect.right - it.rect.left, it.rect.bottom - it.rect.top, dlg,
                                reinterpret_cast<HMENU>(intptr_t(it.id)), instance, nullptr);
    if (!item) {  // a class we do not have: no dialog, as with any failed item
      DestroyWindow(dlg);
      return nullptr;
    }
    SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  // Set only now: until then DialogClassProc finds no procedure and uses default handling, so proc
  // does not see messages from the building of the items, or from the teardown when one fails.
  dlg->dlgProc = proc;
  HWND first = nullptr;
  for (HWND c : dlg->children)
    if ((c->style & WS_TABSTOP) && !(c->style & WS_DISABLED)) {
      first = c;
      break;
    }
  // A nonzero answer asks for the focus to go to the first enabled tab stop; zero means the
  // procedure has placed the focus itself. It may also have destroyed the dialog or that item,
  // hence the Live checks that follow.
  const LRESULT focus = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!Live(dlg)) return nullptr;
  if (focus && first && Live(first)) SetFocus(first);
  if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

}  // namespace
}  // namespace oswin

using namespace oswin;

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  return MakeDialog(instance, name, parent, proc, param);
}

// Returns the code given to EndDialog, or -1 when the dialog could not be made or the loop ended
// in another way.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  HWND dlg = MakeDialog(instance, name, parent, proc, param);
  if (!dlg) return -1;
  // Remembered so that an owner which was already disabled, say by an outer dialog, stays disabled
  // afterwards.
  const bool ownerWasEnabled = Live(parent) && IsWindowEnabled(parent);
  if (ownerWasEnabled) EnableWindow(parent, FALSE);
  if (!dlg->parent && !dlg->host) ZMKXCreateSubclassedWindow(dlg, 0, 0);
  // EndDialog may already have been called from WM_INITDIALOG; the dialog is then not shown here
  // and the loop does not run.
  if (Live(dlg) && !dlg->ended) ShowWindow(dlg, SW_SHOW);
  INT_PTR result = -1;
  while (Live(dlg) && !dlg->ended) {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {  // for the loop outside
        PostQuitMessage(int32_t(m.wParam));
        break;
      }
      DispatchMessageA(&m);
      continue;
    }
    // Headless with no timer the dialog could never end.
    if (!HasEventSourcePump() && !OSWinHasTimers()) break;
    EventRecord e;
    // The empty BeginUpdate and EndUpdate pair clears the host window's update region; without it
    // the same update event would keep coming back.
    if (WaitNextEvent(everyEvent, &e, 1, nullptr) && e.what == updateEvt) {
      WindowPtr w = reinterpret_cast<WindowPtr>(e.message);
      BeginUpdate(w);
      EndUpdate(w);
    }
  }
  if (Live(dlg) && dlg->ended) result = dlg->endCode;
  if (Live(dlg)) DestroyWindow(dlg);
  if (ownerWasEnabled && Live(parent)) EnableWindow(parent, TRUE);
  return result;
}

// Only marks and hides the window, so a dialog procedure can call it on its own dialog;
// DialogBoxParamA's loop sees the mark once the handler returns and destroys the window.
BOOL EndDialog(HWND h, INT_PTR result) {
  if (!Live(h) || !h->isDialog) return FALSE;
  h->ended = true;
  h->endCode = result;
  ShowWindow(h, SW_HIDE);
  return TRUE;
}
