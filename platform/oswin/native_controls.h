#pragma once
// The standard controls of the native-window layer, drawn in a plain look of ours: "Static",
// "Button" (push buttons, check boxes, group boxes), "Edit", "SysTabControl32" and
// "SysListView32" in report mode with its "SysHeader32". Each tells its parent what happens with
// WM_COMMAND or WM_NOTIFY as below, and asks it for its colours (WM_CTLCOLORSTATIC, ...BTN,
// ...EDIT; a read-only or disabled edit asks ...STATIC).
//
// Plain means: an edit shows what fits (no scrolling, no scroll bar even with WS_VSCROLL; the
// selection is drawn in single-line edits only); a list view shows the rows that fit under its
// header; LVS_EX_LABELTIP is kept and reported, no tip window is shown for a cut label.
// Not here: combo boxes, list boxes, scroll bars, up-down and progress controls, rich edits,
// owner drawing, list view modes other than report, in-place label editing, drag and drop, and
// every control message not named below.
#include "platform/oswin/oswin.h"
#include "platform/oswin/oswin_gdi.h"

// ---- Static ----
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_SUNKEN = 0x1000;
enum : UINT { STM_SETIMAGE = 0x0172, STM_GETIMAGE = 0x0173 };
enum : WPARAM { IMAGE_BITMAP = 0 };
// A static without SS_NOTIFY lets the mouse through to its parent (HTTRANSPARENT); with it a
// click sends WM_COMMAND (STN_CLICKED, id) to the parent.
enum : WORD { STN_CLICKED = 0 };

// ---- Buttons ----
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_TYPEMASK = 0xF;
enum : UINT { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_CLICK = 0x00F5 };
// A press released over the button (or BM_CLICK, or the space key) sends WM_COMMAND (BN_CLICKED,
// id); an automatic check box flips its check first.
enum : WORD { BN_CLICKED = 0 };

// ---- Edit ----
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
enum : UINT { EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_REPLACESEL = 0x00C2, EM_SETREADONLY = 0x00CF };
// Every change of the text (typing, WM_SETTEXT, EM_REPLACESEL) sends WM_COMMAND (EN_CHANGE, id).
enum : WORD { EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300 };

// ---- Tab control ----
enum : UINT {
  TCM_GETITEMCOUNT = 0x1304,
  TCM_INSERTITEMA = 0x1307,
  TCM_DELETEALLITEMS = 0x1309,
  TCM_GETCURSEL = 0x130B,
  TCM_SETCURSEL = 0x130C,
  TCM_ADJUSTRECT = 0x1328,
};
enum : UINT { TCIF_TEXT = 0x1 };
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int32_t cchTextMax;
  int32_t iImage;
  LPARAM lParam;
};
// A click on another tab sends TCN_SELCHANGING (a non-zero answer keeps the tab), selects it and
// sends TCN_SELCHANGE; TCM_SETCURSEL selects without telling.
constexpr UINT TCN_SELCHANGE = UINT(-551);
constexpr UINT TCN_SELCHANGING = UINT(-552);
constexpr int32_t kTabRowHeight = 20;

// ---- Image lists ----
struct OSImageList;
using HIMAGELIST = OSImageList*;
enum : UINT { ILC_MASK = 0x1, ILC_COLOR32 = 0x20 };
HIMAGELIST ImageList_Create(int32_t cx, int32_t cy, UINT flags, int32_t initial, int32_t grow);
// Cuts the bitmap into images of the list's width; pixels of the mask colour are transparent.
// The index of the first image added, or -1.
int32_t ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
int32_t ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_Draw(HIMAGELIST list, int32_t index, HDC dc, int32_t x, int32_t y, UINT style);
BOOL ImageList_Destroy(HIMAGELIST list);

// ---- List view (report mode) and its header ----
constexpr DWORD LVS_REPORT = 0x1;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr DWORD LVS_EX_LABELTIP = 0x4000;
enum : UINT {
  LVM_SETIMAGELIST = 0x1003,
  LVM_GETITEMCOUNT = 0x1004,
  LVM_GETITEMA = 0x1005,
  LVM_SETITEMA = 0x1006,
  LVM_INSERTITEMA = 0x1007,
  LVM_DELETEITEM = 0x1008,
  LVM_DELETEALLITEMS = 0x1009,
  LVM_GETNEXTITEM = 0x100C,
  LVM_GETCOLUMNA = 0x1019,
  LVM_INSERTCOLUMNA = 0x101B,
  LVM_DELETECOLUMN = 0x101C,
  LVM_GETCOLUMNWIDTH = 0x101D,
  LVM_SETCOLUMNWIDTH = 0x101E,
  LVM_GETHEADER = 0x101F,
  LVM_SETITEMSTATE = 0x102B,
  LVM_GETITEMSTATE = 0x102C,
  LVM_GETITEMTEXTA = 0x102D,
  LVM_SETITEMTEXTA = 0x102E,
  LVM_SORTITEMS = 0x1030,
  LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036,
  LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037,
  LVM_SETCOLUMNORDERARRAY = 0x103A,
  LVM_GETCOLUMNORDERARRAY = 0x103B,
};
enum : UINT { LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8 };
enum : UINT { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2 };
enum : UINT { LVNI_ALL = 0x0, LVNI_SELECTED = 0x2 };
enum : WPARAM { LVSIL_SMALL = 1 };
enum : UINT { LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8 };
enum : int32_t { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
struct LVITEMA {
  UINT mask;
  int32_t iItem;
  int32_t iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int32_t cchTextMax;
  int32_t iImage;
  LPARAM lParam;
};
struct LVCOLUMNA {
  UINT mask;
  int32_t fmt;
  int32_t cx;
  LPSTR pszText;
  int32_t cchTextMax;
  int32_t iSubItem;
};
// A click sends NM_CLICK (an NMITEMACTIVATE with the row, -1 off the rows); a change of a row's
// state sends LVN_ITEMCHANGED (an NMLISTVIEW); a click on a column title LVN_COLUMNCLICK.
constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT LVN_ITEMCHANGED = UINT(-101);
constexpr UINT LVN_COLUMNCLICK = UINT(-108);
struct NMLISTVIEW {
  NMHDR hdr;
  int32_t iItem;
  int32_t iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
struct NMITEMACTIVATE {
  NMHDR hdr;
  int32_t iItem;
  int32_t iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
using PFNLVCOMPARE = int32_t (*)(LPARAM item1, LPARAM item2, LPARAM sortParam);
constexpr int32_t kListHeaderHeight = 20;
constexpr int32_t kListRowHeight = 18;

inline HWND ListView_GetHeader(HWND list) { return reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)); }
