#pragma once
// The standard controls of the native-window layer, drawn in a plain look of ours: "Static",
// "Button" (push buttons, check boxes, group boxes), "Edit", "SysTabControl32" and
// "SysListView32" in report mode with its "SysHeader32". Each tells its parent what happens with
// WM_COMMAND or WM_NOTIFY as below, and asks it for its colours (WM_CTLCOLORSTATIC, ...BTN,
// ...EDIT; a read-only or disabled edit asks ...STATIC).
//
// Plain means: an edit shows what fits (no scrolling, no scroll bar even with WS_VSCROLL; the
// selection is drawn in single-line edits only); a list view shows the rows that fit under its
// header from its top row on, scrolled sideways by its horizontal offset, and shows plain scroll
// bars (a face with a thumb, no arrows) where its rows or columns do not fit; LVS_EX_LABELTIP is
// kept and reported, no tip window is shown for a cut label. With LVS_EX_GRIDLINES each column's
// last pixel column and each row's last pixel row are drawn in the button face colour over the
// rows' area, below the last row as well, as far as the columns reach. A drop-down list ("ComboBox" with
// CBS_DROPDOWNLIST) draws its open list inside its own window below the box: its owner makes
// the window tall enough.
// Not here: list boxes, stand-alone scroll bars, up-down and progress controls, rich edits,
// owner-drawn controls other than the list view's custom draw, list view modes other than
// report, the list view's own label editor, drag and drop of items, editable combo boxes, and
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
enum : UINT {
  EM_GETSEL = 0x00B0,
  EM_SETSEL = 0x00B1,
  EM_REPLACESEL = 0x00C2,
  EM_LIMITTEXT = 0x00C5,
  EM_SETREADONLY = 0x00CF,
  EM_GETLIMITTEXT = 0x00D5,
};
// Every change of the text (typing, WM_SETTEXT, EM_REPLACESEL) sends WM_COMMAND (EN_UPDATE, id)
// and then (EN_CHANGE, id); EN_UPDATE comes when the new text is in place, so the parent may
// read it and set another. Typing or a replacement that would pass the limit (EM_LIMITTEXT; 0:
// none) is refused with a beep and EN_MAXTEXT; WM_SETTEXT is not limited.
enum : WORD { EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501 };

// ---- Drop-down list ("ComboBox" with CBS_DROPDOWNLIST) ----
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_DISABLENOSCROLL = 0x800;
enum : UINT {
  CB_GETEDITSEL = 0x0140,
  CB_ADDSTRING = 0x0143,
  CB_DELETESTRING = 0x0144,
  CB_GETCOUNT = 0x0146,
  CB_GETCURSEL = 0x0147,
  CB_GETLBTEXT = 0x0148,
  CB_GETLBTEXTLEN = 0x0149,
  CB_RESETCONTENT = 0x014B,
  CB_FINDSTRING = 0x014C,
  CB_SETCURSEL = 0x014E,
  CB_SHOWDROPDOWN = 0x014F,
  CB_GETDROPPEDSTATE = 0x0157,
};
constexpr LRESULT CB_ERR = -1;
// CB_FINDSTRING (start, text): the first entry after `start` (-1: from the top, wrapping round)
// that begins with the text, case-insensitively; CB_ERR when none. The selection's text is the
// window text. A click on the box opens or closes the list; a click on an entry of the open list
// chooses it; Up and Down move the choice; Enter, Escape and F4 close an open list, as does the
// loss of the focus. A change of choice by the user sends (CBN_SELCHANGE, id); opening
// (CBN_DROPDOWN, id); closing (CBN_CLOSEUP, id). CB_SETCURSEL tells nothing.
enum : WORD { CBN_SELCHANGE = 1, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8 };
constexpr int32_t kComboBoxHeight = 20;
constexpr int32_t kComboEntryHeight = 16;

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
constexpr DWORD LVS_EDITLABELS = 0x200;
constexpr DWORD LVS_TYPEMASK = 0x3;
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x10;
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
  LVM_GETITEMRECT = 0x100E,
  LVM_HITTEST = 0x1012,
  LVM_ENSUREVISIBLE = 0x1013,
  LVM_SCROLL = 0x1014,
  LVM_GETCOLUMNA = 0x1019,
  LVM_INSERTCOLUMNA = 0x101B,
  LVM_DELETECOLUMN = 0x101C,
  LVM_GETCOLUMNWIDTH = 0x101D,
  LVM_SETCOLUMNWIDTH = 0x101E,
  LVM_GETHEADER = 0x101F,
  LVM_GETTOPINDEX = 0x1027,
  LVM_GETCOUNTPERPAGE = 0x1028,
  LVM_SETITEMSTATE = 0x102B,
  LVM_GETITEMSTATE = 0x102C,
  LVM_GETITEMTEXTA = 0x102D,
  LVM_SETITEMTEXTA = 0x102E,
  LVM_SORTITEMS = 0x1030,
  LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036,
  LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037,
  LVM_GETSUBITEMRECT = 0x1038,
  LVM_SUBITEMHITTEST = 0x1039,
  LVM_SETCOLUMNORDERARRAY = 0x103A,
  LVM_GETCOLUMNORDERARRAY = 0x103B,
};
// LVM_SETCOLUMNWIDTH: -1 sizes the column to its widest text, -2 also to its title (the low 16
// bits are read as a signed width).
enum : int32_t { LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2 };
// LVM_GETITEMRECT (row, rect with the code in left) and LVM_GETSUBITEMRECT (row, rect with the
// sub-item in top and the code in left): LVIR_BOUNDS of sub-item 0 is the whole row, of another
// sub-item its column; client coordinates as drawn (scrolling included).
enum : LONG { LVIR_BOUNDS = 0, LVIR_LABEL = 2 };
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int32_t iItem;
  int32_t iSubItem;
  int32_t iGroup;
};
enum : UINT { LVHT_NOWHERE = 0x1, LVHT_ONITEMLABEL = 0x4, LVHT_ONITEM = 0xE, LVHT_ABOVE = 0x8, LVHT_BELOW = 0x10 };
// LVM_ENSUREVISIBLE (row, partial): moves the top row so that the row shows; FALSE for no such
// row. LVM_SCROLL (dx, dy): dx pixels sideways, dy pixels down rounded to whole rows, both
// clamped to the content.
enum : UINT { LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8 };
enum : UINT { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2 };
enum : UINT { LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2 };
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
// A click sends NM_CLICK (an NMITEMACTIVATE with the row, -1 off the rows), a double click
// NM_DBLCLK; a change of a row's state is first offered as LVN_ITEMCHANGING (a non-zero answer
// keeps the old state) and then told with LVN_ITEMCHANGED (both an NMLISTVIEW); a click on a
// column title LVN_COLUMNCLICK. Up and Down move the focus and the selection one row.
// LVN_BEGINLABELEDITA and LVN_ENDLABELEDITA (an NMLVDISPINFOA) are the codes an owner that edits
// labels itself sends; the list view starts no editor of its own.
constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT NM_CUSTOMDRAW = UINT(-12);
constexpr UINT LVN_ITEMCHANGING = UINT(-100);
constexpr UINT LVN_ITEMCHANGED = UINT(-101);
constexpr UINT LVN_COLUMNCLICK = UINT(-108);
constexpr UINT LVN_BEGINLABELEDITA = UINT(-105);
constexpr UINT LVN_ENDLABELEDITA = UINT(-106);
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
// Custom draw: at each painting the list view sends NM_CUSTOMDRAW (an NMLVCUSTOMDRAW) with
// CDDS_PREPAINT; when the answer holds CDRF_NOTIFYITEMDRAW, each row shown comes with
// CDDS_ITEMPREPAINT (dwItemSpec the row, lItemlParam its data, uItemState CDIS_FOCUS and
// CDIS_SELECTED, rc its bounds, hdc clipped to the list): CDRF_SKIPDEFAULT leaves the row to the
// owner, CDRF_NOTIFYSUBITEMDRAW asks for CDDS_ITEMPREPAINT | CDDS_SUBITEM per column first.
enum : DWORD {
  CDDS_PREPAINT = 0x1,
  CDDS_POSTPAINT = 0x2,
  CDDS_ITEM = 0x10000,
  CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT,
  CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT,
  CDDS_SUBITEM = 0x20000,
};
enum : LRESULT { CDRF_DODEFAULT = 0x0, CDRF_SKIPDEFAULT = 0x4, CDRF_NOTIFYPOSTPAINT = 0x10, CDRF_NOTIFYITEMDRAW = 0x20,
                 CDRF_NOTIFYSUBITEMDRAW = 0x20 };
enum : UINT { CDIS_SELECTED = 0x1, CDIS_FOCUS = 0x10 };
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  uintptr_t dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int32_t iSubItem;
};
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

// ---- The list view's header ----
// Items are the list's columns (index = column index). HDI_FORMAT: HDF_BITMAP with
// HDF_BITMAP_ON_RIGHT draws the item's bitmap at the right end of its title; HDF_SORTUP and
// HDF_SORTDOWN are kept and reported (the plain look draws no arrow of its own).
// A press on a column's right border (3 pixels either side) and a drag resize the column: each
// step is offered to the list's parent as HDN_ITEMCHANGINGA (an NMHEADERA with the new width;
// non-zero refuses), then made and told as HDN_ITEMCHANGEDA. With LVS_EX_HEADERDRAGDROP a press
// inside a title dragged onto another column moves the column to that place in the order and
// tells HDN_ENDDRAG; a press released where it went down is a column click.
enum : UINT {
  HDM_GETITEMCOUNT = 0x1200,
  HDM_GETITEMA = 0x1203,
  HDM_SETITEMA = 0x1204,
  HDM_GETITEMRECT = 0x1207,
  HDM_GETORDERARRAY = 0x1211,
};
enum : UINT { HDI_WIDTH = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_LPARAM = 0x8, HDI_BITMAP = 0x10, HDI_ORDER = 0x80 };
enum : int32_t {
  HDF_LEFT = 0x0,
  HDF_RIGHT = 0x1,
  HDF_CENTER = 0x2,
  HDF_SORTDOWN = 0x200,
  HDF_SORTUP = 0x400,
  HDF_BITMAP_ON_RIGHT = 0x1000,
  HDF_BITMAP = 0x2000,
  HDF_STRING = 0x4000,
};
struct HDITEMA {
  UINT mask;
  int32_t cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int32_t cchTextMax;
  int32_t fmt;
  LPARAM lParam;
  int32_t iImage;
  int32_t iOrder;
};
struct NMHEADERA {
  NMHDR hdr;
  int32_t iItem;
  int32_t iButton;
  HDITEMA* pitem;
};
constexpr UINT HDN_ITEMCHANGINGA = UINT(-300);
constexpr UINT HDN_ITEMCHANGEDA = UINT(-301);
constexpr UINT HDN_ITEMCHANGINGW = UINT(-320);
constexpr UINT HDN_ENDDRAG = UINT(-311);
