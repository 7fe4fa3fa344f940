#pragma once
// For writers of the program's four outside dialog modules: the entry points each module
// exports (by these names, with C linkage), the records exchanged with the utility markers
// module, and the program's exported callbacks a module may call back (synchronously, from
// inside the entry points the program called).
//
// Modules are shared objects in the program folder, loaded by their full path on first use:
//   module 0 "TurnContourDlg.so"  the lathe contour process dialog
//   module 1 "OperDlg.so"         the operation dialog
//   module 2 "TurnPlungeDlg.so"   the lathe rough plunge dialog
//   module 3 "AuxMarkerDlg.so"    the utility markers dialog
// A missing entry point is never called: the actions that need it answer false.
//
// Texts the program writes into a module's buffer are at most 255 characters and a NUL: a
// module's text buffers must have room for 256 bytes. Titles handed to "create_dlog" are in the
// modules' 8-bit code page; every other text is the program's own (UTF-8).
//
// Program and modules are built by one C++ compiler: the text of a kind-3 utility tool is a
// std::string passed by reference.
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
// One utility tool's values (also the layout of the stored defaults of dialog 171).
struct UToolInfo {
  int32_t kind;          // 0 feed rate ... 8 minimum angle
  int32_t feedMode;      // kind 0: 0 value, 1 entry feed, 2 feed, 3 value of the second kind
  double feedValue;      // kind 0, mode 0
  double feedValue3;     // kind 0, mode 3
  double spindleSpeed;   // kind 1
  int32_t offsetNumber;  // kind 2
  int32_t reserved36;
  double dwellTime;      // kind 5
  int32_t crcSetting;    // kind 4
  uint8_t spindleFlag;   // kind 1 (1 = on)
  uint8_t stopFlag;      // kind 6
  uint8_t dwellFlag;     // kind 5
  uint8_t reserved55;
  double subPosition;    // kind 7
  int32_t angleMin;      // kind 8
  int32_t reserved68;
};
#pragma pack(pop)
static_assert(sizeof(UToolInfo) == 72);
static_assert(offsetof(UToolInfo, dwellTime) == 40);
static_assert(offsetof(UToolInfo, spindleFlag) == 52);
static_assert(offsetof(UToolInfo, subPosition) == 56);
static_assert(offsetof(UToolInfo, angleMin) == 64);

#pragma pack(push, 1)
// Where a tool sits: in the coordinate system of the utility markers operation, and the toolpath
// feature it is on (-1 none).
struct UToolPlace {
  double x, y, z;
  int32_t feature;
};
#pragma pack(pop)
static_assert(sizeof(UToolPlace) == 28);

// ---- Entry points every module exports ----------------------------------------------------
// "create_dlog": flags bit 0 set when the program shows the dialog itself right after.
using CreateDlogProc = void (*)(int32_t module, int32_t id, int32_t flags, const char* title);
using ShowDlogProc = void (*)();       // "show_dlog"
using CleanUpProc = void (*)();        // "clean_up": closes the dialog
using SetIdNumProc = void (*)(int32_t id, const char* title);  // "set_id_num"
using GetIdNumProc = void (*)(int32_t* id);                    // "get_id_num"
using AllowItemsProc = void (*)();                             // "allow_items"
using AddCoolantProc = void (*)(const char* name);             // "add_coolant"
using GetWindowIndexProc = void (*)(int32_t* window);          // "get_window_index"

// ---- Extra entry points -------------------------------------------------------------------
using UpdateOffsetsProc = int32_t (*)();          // module 1 "update_offsets"
using AddWGProc = void (*)(const char* name);     // module 1 "add_wg"
using IsSubDlogUpProc = void (*)(uint8_t* up);    // module 1 "is_subdlog_up"
using UpdateWGListProc = void (*)();              // module 1 "update_wg_list"
using AddSpindleProc = void (*)(const char* item);  // module 0 "add_spindle": "%d:%s"
// Module 3 "set_info": tool index (-1: the defaults), place, values, the text of a text tool.
using SetInfoProc = void (*)(int32_t index, const UToolPlace* place, const UToolInfo* info,
                             std::string& text);
using GetWindowRectProc = void (*)(int32_t* ltrb);  // module 3 "get_window_rect", screen
using CurTypeProc = void (*)(int32_t* kind);        // module 3 "cur_type"
using IsShowAllProc = void (*)(uint8_t* all);       // module 3 "is_show_all"
using InitGuiProc = void (*)();                     // module 3 "init_gui"

// ---- Callbacks the program exports ----------------------------------------------------------
// Every callback a module may look up, with its arguments, is declared in
// ui/dlogmodules/dlog_callbacks.h (C linkage; the names are the binary's exported symbols).
// A module that closes its own dialog tells the program (the program then runs its own clean-up
// once the entry point it is inside has returned).
extern "C" {
void qv_CleanUpOperDlg();
void qv_CleanUpTurnContourDlg();
void qv_CleanUpTurnPlungeDlg();
void qv_CleanUpAuxMarkerDlg();
}
