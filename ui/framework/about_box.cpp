/*
 * Builds the About box, registers its window in the window table and fills its three tabbed pages.
 * ShowAboutBox is the entry: it frees a stale slot, brings an open box to the front, or has the
 * single CAboutDlg create its window. While that dialog initialises, it creates the pages as
 * children of the tab control and hands their windows over to it. Each page fills its own
 * controls, with the notices, the contact links or the plug-in list. Texts come from the string
 * table of the running module through LoadText.
 */
#include "ui/framework/about_box.h"

#include <cstring>
#include <set>
#include <vector>

#include "platform/oswin/native_controls.h"
#include "platform/windows.h"
#include "services/log.h"
#include "services/plugin_lookup.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "services/version.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

CAboutDlg* gAbout = nullptr;

constexpr int32_t kTagWind = 0x57494E44;  // 'WIND'

// The program's resource module: dialogs and pictures from its own file, strings from its
// string table.
void UseProgramModule() { OSWinSetModuleFiles(refnums.appRefNum, gTextFileRefs.uiText); }

// size counts the terminator: LoadStringA cuts a longer string at size - 1 characters. The buffer
// starts zeroed, so a string number that does not exist gives an empty string.
std::string LoadText(int32_t id, int32_t size) {
  std::vector<char> buf(size_t(size), '\0');
  LoadStringA(GetModuleHandleA(nullptr), UINT(id), buf.data(), size);
  return buf.data();
}

}  // namespace

// ---- The notices ----

std::vector<int32_t> AboutNoticeStrings() { return {9060, 9061, 9062, 9063}; }

// The separators depend on the position: "A", "B", "C" become "A\r\rB\rC". The double return
// follows the first notice even when it is the only one, and the second notice therefore needs no
// return of its own.
std::string JoinAboutNotices(const std::vector<std::string>& notices) {
  std::string out;
  bool cut = false;
  auto add = [&](const std::string& piece) {
    if (cut) return;
    // out never grows past the limit, so this unsigned difference cannot wrap. A piece that fills
    // the room exactly is not a cut; the next non-empty piece is.
    const size_t room = size_t(kAboutNoticesLimit) - out.size();
    if (piece.size() > room) {
      out.append(piece, 0, room);
      cut = true;
      return;
    }
    out += piece;
  };
  for (size_t i = 0; i < notices.size() && !cut; ++i) {
    std::string notice = notices[i].substr(0, size_t(kAboutNoticeLimit));
    if (i > 1) add("\r");
    add(notice);
    if (i == 0) add("\r\r");
  }
  if (cut) KvLogInfo("About box: the notices were cut at %d characters", kAboutNoticesLimit);
  return out;
}

// ---- The notices edit ----

HBRUSH CAboutEdit::OnCtrlClr(HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  // A system colour brush belongs to Windows and must not be deleted by whoever receives it.
  return GetSysColorBrush(COLOR_WINDOW);
}

// Each character is converted by itself, so the joined "A\r\rB" shows one empty line between A and
// B, and a "\r\n" already in the text becomes two line breaks. Null clears the field.
void CAboutEdit::SetText(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n' || *p == '\r')
      out += "\r\n";
    else
      out += *p;
  }
  SetWindowTextA(hwnd_, out.c_str());
  SendMessageA(hwnd_, EM_SETSEL, WPARAM(-1), 0);
}

// ---- Page 1: notices ----

void CAboutDlgPage1::OnInitDialog() {
  edit_.Attach(GetDlgItem(hwnd_, 1032));
  SetContentWindow(edit_.GetSafeHwnd());
}

HWND CAboutDlgPage1::Create(HWND parent) {
  // The notices are loaded only after the base class has delivered a window, since SetNotices
  // writes into the edit control inside it.
  HWND h = CGeneralDialog::Create(parent);
  if (h) SetNotices(nullptr);
  return h;
}

void CAboutDlgPage1::SetNotices(const char* text) {
  if (text) {
    edit_.SetText(text);
    return;
  }
  std::vector<std::string> notices;
  // The extra byte is for the terminator, so a notice of the full 511 characters arrives whole.
  for (int32_t id : AboutNoticeStrings()) notices.push_back(LoadText(id, kAboutNoticeLimit + 1));
  edit_.SetText(JoinAboutNotices(notices).c_str());
}

// ---- Page 2: contacts ----

void CAboutDlgPage2::OnInitDialog() {
  const int32_t ids[3] = {1035, 1036, 1074};
  for (int i = 0; i < 3; ++i) {
    links_[i].Attach(GetDlgItem(hwnd_, ids[i]));
    const std::string label = links_[i].GetLabel();
    // The visible label doubles as the address: the first two get a mail prefix, the third is used
    // as it stands.
    links_[i].SetURL(i < 2 ? ("mailto:" + label).c_str() : label.c_str());
  }
  ShowWindow(GetDlgItem(hwnd_, 1008), SW_HIDE);
  ShowWindow(GetDlgItem(hwnd_, 1038), SW_HIDE);
}

// ---- Page 3: plug-ins ----

void CAboutDlgPage3::OnInitDialog() {
  HWND list = GetDlgItem(hwnd_, 1020);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_LABELTIP, LVS_EX_LABELTIP);
  SetContentWindow(list);
  for (int c = 0; c < 3; ++c) {
    std::string title = LoadText(134 + c, 256);
    LVCOLUMNA col{LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM, LVCFMT_LEFT, 0, title.data(), 0, c};
    SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(c), reinterpret_cast<LPARAM>(&col));
  }
  RECT r;
  GetClientRect(list, &r);
  const int32_t percent[3] = {50, 25, 25};
  // The columns were inserted with width 0 and now share the client width: 400 pixels give 200,
  // 100 and 100.
  for (int c = 0; c < 3; ++c) SendMessageA(list, LVM_SETCOLUMNWIDTH, WPARAM(c), r.right * percent[c] / 100);
  std::set<std::string> listed;
  int32_t at = 0;
  for (int32_t i = 0; i < GetNumPlugIns(); ++i) {
    PlugInEntryInfo info;
    if (!GetPlugInEntryInfo(i, &info)) continue;
    // A file that holds several plug-ins gets one row, described by the first of them that has an
    // entry.
    if (info.path == "Unknown" || listed.count(info.path)) continue;
    listed.insert(info.path);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = info.path.data();
    // The control returns the row it used. The column texts below need that row, while
    // CallPlugInGetInfo needs i, which also counts the skipped plug-ins.
    at = int32_t(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    char version[kVersionTextSize] = {};
    GetFileVersionText(info.path.c_str(), version, sizeof version);
    LVITEMA sub{};
    sub.iSubItem = 1;
    sub.pszText = version;
    SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(at), reinterpret_cast<LPARAM>(&sub));
    char text[260] = {};
    CallPlugInGetInfo(i, 1, 260, text);
    // Ends the text within the buffer whatever the plug-in wrote there.
    text[259] = '\0';
    sub.iSubItem = 2;
    sub.pszText = text;
    SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(at), reinterpret_cast<LPARAM>(&sub));
  }
}

// ---- The box ----

void CAboutDlg::OnInitDialog() {
  logo_.Attach(GetDlgItem(hwnd_, 1078));
  tabs_.Attach(GetDlgItem(hwnd_, 1000));
  HWND tabWindow = tabs_.GetSafeHwnd();
  CGeneralDialog* pages[3] = {&page1_, &page2_, &page3_};
  // The pages must exist before the loop below, which passes their window handles to the tab
  // control.
  for (CGeneralDialog* p : pages) p->Create(tabWindow);
  for (int i = 0; i < 3; ++i) {
    const std::string title = LoadText(130 + i, 256);
    tabs_.InsertItem(i, title.c_str());
    tabs_.AddTabWindow(pages[i]->GetSafeHwnd(), i);
  }
  tabs_.SetCurSel(0);
}

// An existing window is only shown again with fresh version text. Otherwise the dialog is created,
// wrapped in a toolbox window and entered in the table; if either window cannot be made, the
// result is null and the slot stays untouched.
HWND CAboutDlg::Create(HWND parent) {
  if (!hwnd_) {
    UseProgramModule();
    CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_), parent ? parent : GetDesktopWindow(),
                       &DlogProc, reinterpret_cast<LPARAM>(this));
    // The handle returned by CreateDialogParamA is not used: success is judged by hwnd_, with this
    // object passed to the dialog procedure as the creation parameter.
    if (!hwnd_) {
      KvLogInfo("About box: dialog %d could not be made", templateId_);
      return nullptr;
    }
    ShowWindow(hwnd_, SW_HIDE);
    WindowPtr w = ZMKXCreateSubclassedWindow(hwnd_, kAboutWindowID, 0);
    if (!w) {
      DestroyWindow(hwnd_);
      return nullptr;
    }
    WindowSlotRec& slot = gWindowTable[kAboutWindowNumber];
    slot.window = w;
    slot.itemRecords = nullptr;
    slot.ownerObject = nullptr;
    slot.resFile = refnums.appRefNum;
    slot.resourceId = kAboutWindowID;
    slot.kindTag = kTagWind;
    ZMKXSetWindowNumber(w, kAboutWindowNumber);
  }
  ShowWindowSlot(kAboutWindowNumber, true);
  SetVersionText(nullptr);
  return hwnd_;
}

void CAboutDlg::SetVersionText(const char* text) {
  char version[kVersionTextSize] = {};
  if (!text) {
    // The buffer is declared outside this block because text points into it until the control has
    // been set.
    GetVersionText(version, 0, sizeof version);
    text = version;
  }
  SetDlgItemTextA(hwnd_, 1038, text);
}

CAboutDlg* GetAboutDlg() { return gAbout; }

void ShowAboutBox() {
  WindowSlotRec& slot = gWindowTable[kAboutWindowNumber];
  if (slot.window && !IsValidWindowPtr(slot.window)) {
    // Closed without the table hearing of it: the slot is free again.
    slot.window = nullptr;
    slot.resFile = -1;
    slot.resourceId = -1;
    slot.kindTag = 0;
  }
  if (slot.window) {
    SelectWindowSlot(kAboutWindowNumber, 1);
    return;
  }
  if (!gAbout) gAbout = new CAboutDlg;  // kept until the program ends
  gAbout->Create(OSKGetMainWin());
}
