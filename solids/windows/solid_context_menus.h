#pragma once
// The pop-up menus of a right click on a solid (menu 302, with its type submenu 116 and the face
// pick submenus 117 and 118) and on an edge (menu 335). Both are shown through the hidden dialog
// 15014 opened as window 123 at the click, its item 1 a pop-up of the menu; the window lives only
// while the menu is up. Entries are numbered as the resources give them.
#include <cstdint>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"

inline constexpr int16_t kSolidMenuId = 302;
inline constexpr int16_t kSolidTypeMenuId = 116;
inline constexpr int16_t kFacePickAddMenuId = 117;
inline constexpr int16_t kFacePickRemoveMenuId = 118;
inline constexpr int16_t kEdgeMenuId = 335;
inline constexpr int16_t kSolidMenuWindow = 123;
inline constexpr int16_t kSolidMenuDialog = 15014;

// What the menus reach above the solids layer or in subsystems not there yet. Each empty member
// gives the neutral answer: off, not available, nothing shown or sent.
struct SolidMenuHooks {
  bool (*displayBarItem4On)() = nullptr;     // the display bar's face item
  bool (*attribMgrAvailable)() = nullptr;    // the user-attribute manager module is loaded
  // A request {solid, entity id, code} to the user-attribute manager.
  void (*attribRequest)(int32_t solid, uint64_t entity, int32_t code) = nullptr;
  bool (*propertiesOpen)() = nullptr;        // window 124
  void (*showSolidProperties)(int32_t solid) = nullptr;
  void (*closeProperties)() = nullptr;
  void (*closeMultiProperties)() = nullptr;  // window 226
  void (*openMultiProperties)() = nullptr;   // opened or brought to the front
  void (*showSolidHistory)(int32_t solid) = nullptr;  // window 127
  // The pick candidates of the click (the Select Other entries): appended to the prepared menu,
  // and asked first for a choice (true: theirs).
  void (*appendPickEntries)(MenuHandle menu, Point where) = nullptr;
  bool (*choosePickEntry)(int16_t menuId, int16_t entry) = nullptr;
};
void SetSolidMenuHooks(const SolidMenuHooks& hooks);
const SolidMenuHooks& GetSolidMenuHooks();

// The face pick mode (0 off, 1 to 9) and its select flag (true adds faces, false removes them),
// which the geometry window's pick reads after the menu.
void SetFacePickMode(int32_t mode, bool select);
int32_t GetFacePickMode();
bool GetFaceSelectFlag();

// Entry 16 was chosen in the last solid menu: the caller's pick places the solid on the face.
bool FacePlacementRequested();

// The control key of the event (a control-click stands for the right button).
bool IsControlClick(const EventRecord& event);

// The edge selection mode (0 or 1), the 4-byte value of 'edge' 1 "EdgeSelDefaults" of the user
// defaults (made with 1 when missing). Set writes it to the defaults and to the part's resource
// of the same type and id, and marks the part changed.
int32_t GetEdgeSelDefault();
void SetEdgeSelDefault(int32_t mode);
// After a part is opened: the part's 'edge' 1 value goes into the defaults (a part without
// one is given the current default, and marked changed), and sets the edge chain mode (mode 1
// for any value but 1). Nothing while no part is open. InstallEdgeSelDefaults registers it as
// the open sequence's step "SyncEdgeSelDefaults".
bool SyncEdgeSelDefaults();
void InstallEdgeSelDefaults();

// Enables the entries of menus 302, 117 and 118 for solid s (the menus must be loaded).
void EnableSolidMenuItems(int32_t solid);
// Prepares menu 302 for the solid (type check, bag texts, enabling, the bag's short form).
void PrepareSolidMenu(int32_t solid);

// The right click on a solid at a global point; `face` is the clicked face's entity id (0 none).
void SolidContextMenu(Point where, int32_t solid, uint64_t face);
// The right click on an edge: `value` is handed to the attribute request, `edge` the clicked edge.
void EdgeContextMenu(Point where, int32_t value, uint64_t edge);

// The choices, as the menus hand them over (menu id, entry); tests and scripts call them too.
void DoSolidMenuChoice(int16_t menuId, int16_t entry, int32_t solid, uint64_t face);
void DoEdgeMenuChoice(int16_t entry, int32_t value, uint64_t edge);
