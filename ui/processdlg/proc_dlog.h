#pragma once
// The frame of every mill process dialog: window 131 with its tab bar (item 1, a TABS item) and
// up to seven tab windows laid under it (tabs 1 to 7: windows 132 to 136, 369 and 371). The
// drilling and thread-milling dialogs are CProcDlog objects; the contour, pocket and surface
// dialogs open window 131 as a plain dialog and follow the same build steps (BuildProcDlogTabs,
// FinishProcDlog). There is no OK or Cancel: the tabs write the process record as they change,
// and closing window 131 only closes the windows.
#include <cstdint>
#include <string>

#include "platform/quickdraw.h"
#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kProcDlogWindow = 131;
inline constexpr int16_t kProcTabBarItem = 1;
inline constexpr int16_t kMaterialDBWindow = 23;
inline constexpr int16_t kProcCAMPaletteWindow = 13;
inline constexpr int16_t kProcTitleList = 50;
inline constexpr int16_t kProcTitleEntry = 8;
inline constexpr int16_t kMillKindNames = 330;
inline constexpr int16_t kLatheKindNames = 331;
inline constexpr int16_t kProcTabBarStyle = 5;

// The window of tab 1 to 7; 0 for any other number.
int16_t ProcTabWindow(int16_t tab);

class CProcDlog : public CDlog {
 public:
  CProcDlog(int16_t dlogId, int16_t windowNumber);
  ~CProcDlog() override;
  // After tab `tab` was shown (also for a number outside 1 to 7); the frame answers 0.
  virtual int16_t TabShown(int16_t tab);

  // Shows the tab's window with its default edit item selected; returns TabShown(tab).
  int16_t ShowTab(int16_t tab);
  // A mouse-down in the tab bar at a global point: 0 when it changed nothing (the current tab, a
  // disabled tab, no tab), else TabShown of the tab it brought forward (the material window 23
  // closed first). With reshow the current tab is shown again.
  int32_t TrackTabClick(Point globalPt, bool reshow);

  // The edit item each tab selects when shown: indices 0 to 7 (0 unused).
  uint16_t tabDefaultItem[8] = {};
};

// Entry index of the dialog's default-item table; an index outside 0 to 7 alerts ("GetTABDefET: "
// / "SetTABDefET: ", "Index too large!"), stores nothing and GetTABDefET answers -1.
int32_t GetTABDefET(const CProcDlog* dialog, int32_t index);
void SetTABDefET(CProcDlog* dialog, int32_t index, int16_t item);

// Brings one tab window up in front, its default item's text selected (0: none), window 131
// highlighted; outside native mode the tab is drawn at once and its port validated.
void ShowTabWindow(int16_t window, int16_t defaultItem);

// The title of a process's dialog: entry 8 of list 50, " #", the process number, a blank and
// the kind's name (mill processes list 330, lathe 331, entry kind + 1).
std::string ProcessDialogTitle(int16_t process);
// Window 131 titled so.
void SetProcDlogTitle(int16_t process);

// The number of tabs a dialog column shows: its tabs, the rotary-axis tab counted only with a
// rotary axis. kind: 0 drill, 1 contour, 2 pocket, 3 thread mill, 4 surface; -1 other kinds.
int16_t ProcDlogTabCount(int32_t kind, bool rotary);
// The parent dialog resource and the tab-title list of a kind; 0 for other kinds.
int16_t ProcDlogResource(int32_t kind);
int16_t ProcDlogTitleList(int32_t kind);

// Step 3 and 4 of building a dialog: item 1 of window 131 set up as the tab bar of `count` tabs
// (titles from titleList), then the tabs made from the last to the first, each with the current
// tab set to its number and window 131 as the creation parent. make(context, tab, window) builds
// the tab object; its answer is the tab's default edit item, recorded in dialog (when given)
// with SetTABDefET. A tab that could not be made is left out. The current tab is 1 afterwards.
using ProcTabMaker = int16_t (*)(void* context, int16_t tab, int16_t window);
void BuildProcDlogTabs(CProcDlog* dialog, int16_t count, int16_t titleList, ProcTabMaker make, void* context);
// Step 6: window 131 placed where it was last left, shown, its current tab laid out and shown,
// the material window's items enabled when the custom material database asks for it, the CAM
// palette told, the tab marks recomputed and the place remembered.
void FinishProcDlog();

// The three tab-bar fields a dialog starts with unset (-1): the current tab, the strip width and
// height. CProcDlog does this itself; the plain dialogs of window 131 call it after opening.
void ResetProcTabBar(int16_t window);

// What the frame asks of the windows of the shell; unset members do nothing (the CAM palette is
// not told, the material window's items stay as they are).
struct ProcDlogHooks {
  void (*updateCAMPaletteItems)() = nullptr;
  void (*enableMaterialDBItems)(bool on) = nullptr;
};
void SetProcDlogHooks(const ProcDlogHooks& hooks);
