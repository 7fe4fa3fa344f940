#pragma once
// The process dialog's tab group: the main window 131 and its tab pages, each page a window of
// its own lying inside the main window below its tab strip (tabs 1 to 7: windows 132 to 136,
// 369 and 371). The group opens, moves, hides, highlights and stacks as one; a click in the tab
// strip goes to whichever mill process dialog is open.
//
// The current tab, the strip height and the page inset are the process dialog's (the dialog
// object of window 131); it and the dialogs' own tab loaders are reached through
// ProcessTabHooks, whose unset members answer "no dialog object": tab 0, height and inset 0,
// nothing shown.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/types.h"

inline constexpr int16_t kProcessMainWindow = 131;
inline constexpr int16_t kTabStripWindow96 = 96;  // a tab strip of its own, no tab-page windows
inline constexpr int16_t kProcessTabCount = 7;
inline constexpr int16_t kProcessTabPages[kProcessTabCount] = {132, 133, 134, 135, 136, 369, 371};
inline constexpr int16_t kTabStripHeightPict = 162;  // its height stands for a stored height with the top bit set

struct ProcessTabHooks {
  bool (*hasDialogObject)(int16_t main) = nullptr;
  int16_t (*currentTab)(int16_t main) = nullptr;        // 1 to 7, 0 none yet
  int16_t (*storedStripHeight)(int16_t main) = nullptr;  // top bit set: the height of picture 162
  int16_t (*pageInset)(int16_t main) = nullptr;
  // The tab-page show and the tab-strip click of the process dialog of a process type (0 and 3
  // the generic dialog, 1 contour, 2 pocket, 4 surface).
  void (*showTabPage)(int32_t processType, int16_t tab, bool flag) = nullptr;
  void (*tabStripClick)(int32_t processType, Point where, bool reselect) = nullptr;
};
void SetProcessTabHooks(const ProcessTabHooks& hooks);
// The tab-page show and the tab-strip click of the dialog of one process type (0 to 4), filled
// by that dialog's owner; a type with its own handlers does not reach the hooks' members.
void SetProcessTypeTabHandlers(int32_t processType, void (*show)(int16_t tab, bool flag),
                               void (*click)(Point where, bool reselect));
const ProcessTabHooks& GetProcessTabHooks();

// ---- Membership --------------------------------------------------------------------------------
bool IsTabWindow(int16_t number);
bool IsTabGroupMain(int16_t number);
bool HasTabStrip(int16_t number);
// 131 for the main window and its tab pages; 374 (no window) for any other.
int16_t GetTabGroupMain(int16_t number);
// The seven tab-page numbers in tab order in a new handle of 16-bit numbers (the caller disposes
// it); false, nothing made, for a window that is not a tab group's main.
bool GetTabWindows(int16_t main, int16_t* count, Handle* windows);
int16_t GetCurrentTab(int16_t number);
int16_t GetCurrentTabWindow(int16_t main);  // the current tab's page (tab 1 when none); 374 for no main
int16_t GetTabStripHeight(int16_t number);
int16_t GetTabPageInset(int16_t number);
// Where the tab pages' content goes: the main window's content origin (global) plus
// (inset + strip height + 3, inset). (0, 0) when the main window is not open.
Point TabPagePlace(int16_t main);

// ---- Group operations --------------------------------------------------------------------------
void OpenTabGroup(int16_t main);
void ShowCurrentTabPage(int16_t main);
// Through `close`, or the shell's window closer of the toolkit hooks when none is given.
void CloseTabWindows(int16_t main, void (*close)(int16_t window) = nullptr);
void HideTabGroup(int16_t main, bool alsoMain);
void BringTabGroupToFront(int16_t clicked, int16_t number);
void OrderTabGroup(int16_t window);
// Drags the window's outline from `point` (global) while the button is held, within `bounds`;
// a drop more than 2 pixels away moves the window with its group.
void DragTabGroup(int16_t number, Point point, const Rect* bounds);
// The main window's content to `point` (global) and the tab pages after it, journaled.
void MoveTabGroup(int16_t main, Point point);
void MoveTabGroupTo(int16_t main, Point mainPlace, Point tabPlace, bool withMain);
void RepositionTabPages(int16_t main);
void HiliteTabGroupMain(int16_t number);
void UnhiliteTabGroupMain(int16_t number);

// ---- Process dispatch --------------------------------------------------------------------------
void ClickProcessTabStrip(Point point, bool reselect);
void ShowProcessTabPage(int16_t tab, bool flag);
int32_t GetOpenProcessType();  // the process type of the process the dialog edits
