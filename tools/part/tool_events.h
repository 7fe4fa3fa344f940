#pragma once
// Tool events: ten rows of callbacks that plug-ins and the program's own modules hook to follow
// tool changes (row 5 before a tool is deleted, and may keep it; 6 after; 7 a tool was created,
// changed or got a new shape), the messages the tool-dialog host is sent, and the plug-in entry
// that deletes a tool.
#include <cstdint>

constexpr int32_t kToolCallBackRows = 10;
// (tool number, data) -> non-zero stops the row and is the row's answer.
using ToolCallBackProc = int32_t (*)(int32_t tool, void* data);

// Appends fn unless the row has it already. Nothing for a row outside 0-9 or a null fn.
void AddToolCallBack(int32_t row, ToolCallBackProc fn);
// Removes the first occurrence of fn.
void RemoveToolCallBack(int32_t row, ToolCallBackProc fn);
int32_t CountToolCallBacks(int32_t row);  // 0 outside 0-9
// Tells the tool-dialog host first (message 4106 with (row << 16) | tool as 16 bits, and data),
// then calls the row's callbacks in order, with the in-plug-in flag set, until one answers
// non-zero; that answer, else 0.
int32_t CallToolCallBacks(int32_t row, int32_t tool, void* data);
// Empties every row (program exit, tests).
void ClearToolCallBacks();
// Plug-in interface: -1 for a row outside 0-9, else 0.
extern "C" int32_t qv_SetToolCallBack(int32_t row, ToolCallBackProc fn);
extern "C" int32_t qv_ClearToolCallBack(int32_t row, ToolCallBackProc fn);

// NoteToolChanged, the redraw of the tool's tile, then tool event 7.
void NotifyToolChanged(int32_t tool);

// ---- The tool-dialog host ------------------------------------------------------------------
// Messages the host is sent: 4098 show the intermediate-tooling offset page, 4101 close (0),
// 4102 is the dialog open (answers non-zero when it is), 4106 a tool event, 4108 a notice with
// a value, 4115 refresh.
enum : int32_t {
  kToolDlgShowITOffsetPage = 4098,
  kToolDlgClose = 4101,
  kToolDlgIsOpen = 4102,
  kToolDlgToolEvent = 4106,
  kToolDlgNotice = 4108,
  kToolDlgRefresh = 4115,
};
using ToolDialogHostProc = intptr_t (*)(int32_t message, intptr_t wparam, void* data);
// The host installs its message procedure when it is loaded; none: every message answers 0.
void SetToolDialogHost(ToolDialogHostProc proc);
intptr_t SendToolDialogMessage(int32_t message, intptr_t wparam, void* data);
bool ToolDialogOpen();
// The tool number the tool dialog shows, 0 for none.
int32_t DialogToolNumber();
void SetDialogToolNumber(int32_t tool);
// While the dialog is open: kind 0 notice 1; kind 1 notices 0 then 8; kind 2 notice 7; kind 3
// refresh; other kinds nothing.
void ToolDialogNotice(int32_t kind);
// While the dialog is open sends it 4098 with two bytes (1 when its tool is a lathe tool, on)
// and answers 0; -1 when it is closed.
int32_t ShowITOffsetPage(bool on);

// ---- Deleting a tool for a plug-in ----------------------------------------------------------
// The shell's end of a plug-in's tool deletion (the tool tiles and the CAM palette lie above this
// layer): the deleted tool's tile redrawn (called once the slot is free, before the tool dialog
// is closed), then, after row 6, the current tool taken from the tool selection again and the
// CAM palette's items brought up to date. Unset hooks do nothing.
struct ToolDeleteShellHooks {
  void (*invalidateToolTile)(int32_t tool) = nullptr;
  void (*updateCurToolFromSel)() = nullptr;
  void (*updateCAMPaletteItems)() = nullptr;
};
void SetToolDeleteShellHooks(const ToolDeleteShellHooks& hooks);
const ToolDeleteShellHooks& GetToolDeleteShellHooks();

// -1, and nothing happens, when n's status is not 2 or a row-5 callback answers non-zero;
// otherwise deletes the tool, redraws its tile, closes the tool dialog when it showed n, fires
// row 6, makes the first selected tool current, refreshes the CAM palette and answers 0.
extern "C" int32_t qv_DeleteTool(int32_t tool);
