#pragma once
// Services the exported operation, process and tool functions share: the line ends of the texts
// a plug-in reads and writes as operation parameters, the entry defaults an entry mode brings,
// the contour test of the parameter walkers, tool values into a tool's own units, the utility
// tools a plug-in sees, the operation instances a plug-in hands in, and the calculation of the
// current process group as the Do-It button makes it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugins/api/qv_plugin.h"

struct trOpInfo;
struct OpInst;
struct CallBackFlowRecord;

// ---- Operation texts ------------------------------------------------------------------------
// Every carriage return not followed by a line feed gets one after it, in place. size is the
// buffer's size in characters, the NUL included: a line feed that would not fit is not
// inserted (nor any after it), and the text stays terminated. The new length.
size_t NormalizeLineEnds(char* text, size_t size);
size_t NormalizeLineEndsW(char16_t* text, size_t size);
// Normalises the source's line ends and copies at most length characters into buffer, which
// holds length + 1: a text of length characters or more gets its NUL at buffer[length]. The
// count copied.
size_t CopyOpInfoText(const std::string& source, char* buffer, size_t length);
// Removes every line feed; carriage returns stay.
void StripNewlines(std::string& text);
void StripNewlinesW(std::u16string& text);

// ---- Operation parameters -------------------------------------------------------------------
// The entry block of a mill record for entry modes 1 to 4 (the pocket block at 3708, the other
// kinds' at 3184; mode 3 pockets only, mode 4 always at 3708). A lathe record, a record of no
// machine and any other mode are left as they are.
void ResetOpEntryDefaults(int32_t mode, trOpInfo& info);
// A mill contour or pocket record; a lathe record of kind 0 or 1 unless millOnly.
bool IsContourLikeInfo(const trOpInfo& info, bool millOnly);

// ---- Tools ----------------------------------------------------------------------------------
// A tool parameter given in part units, in the tool's own units: code groups of one, two (x, y)
// or three (x, y, z) lengths are scaled; any other code copies the first value as it is.
void ToolInfoToToolUnits(int32_t tool, int32_t code, const double* value, double* out);
// How many values a code scales (0: a code that is not a length).
int32_t ToolInfoLengthCount(int32_t code);

// ---- Utility tools --------------------------------------------------------------------------
// The listed items of an operation's utility tools are its feed-rate items whose position kind
// is not 3, counted in raw order from 0. -1 when the index names no listed item, there are not
// that many listed items, or the operation has no set.
int32_t UtilToolRawToListIndex(int32_t op, int32_t index);
int32_t UtilToolListToRawIndex(int32_t op, int32_t position);

// ---- Post output path -----------------------------------------------------------------------
// The post-output path of an operation, the builder's flag output dropped.
std::string BuildOpPostPath(int32_t op, int32_t first, int32_t second);

// ---- Operation instances from plug-ins ------------------------------------------------------
// A fresh interface record: id 0, second number 1, flags 0, the identity placement.
void ResetApiOpInstance(QV_OpInstance& record);
// The record into the program's instance: the matrix classified, the id pair, the placement
// flag, the coordinate system (the record's value), the data flag (its CS flag) and pointer.
void ApplyApiOpInstance(const QV_OpInstance& record, OpInst& out);
// The same conversion of a plug-in's flow record: the operation from the low 16 bits of its op,
// its instance, the placement and data under their flags, and coordinate system 0 (the
// operation's own).
void ApplyApiOpInstance(const CallBackFlowRecord& record, OpInst& out);
// Installs the conversion above for the program iterator's plug-in flow iterators.
void InstallApiFlowItrHooks();
// The plug-in function the operation-instance scheme calls; null: none.
void SetApiOpInstanceProc(qv_op_instance_proc proc);
qv_op_instance_proc GetApiOpInstanceProc();
// The scheme's function: false without a plug-in function; otherwise the plug-in fills a fresh
// record, the record becomes the instance, and the answer is whether its id is above 0.
bool OpInstanceSchemeCallback(int32_t op, bool flag, OpInst& instance, intptr_t userData);

// ---- Processes ------------------------------------------------------------------------------
// The first selected process (1 to 99) of status 1 or 2 becomes current; false when none.
bool SelectFirstSelectedProcess();

// What the calculation of the current process group reaches in the shell.
struct ApiProcessHooks {
  bool (*actionsItemOn)(int16_t item) = nullptr;
  void (*toggleActionsItem)(int16_t item) = nullptr;
  bool (*utilMarkersOn)() = nullptr;
  bool (*utilMarkersApply)() = nullptr;
  void (*showAndUpdateUtilMarkers)() = nullptr;
  bool (*createOpsForCurrentGroup)(bool flag) = nullptr;
  // The CAM palette's item states (its Do-It buttons) recomputed.
  void (*updateCamPaletteItems)() = nullptr;
  // The process tile list redrawn with its two edge tiles.
  void (*invalidateProcessTiles)() = nullptr;
  // Item 1 of the process sort window (82) enabled or not as the process list allows.
  void (*refreshSortProcessItem)() = nullptr;
  // Whether the material window (23) is open, and the refresh of its material items.
  bool (*materialWindowOpen)() = nullptr;
  void (*refreshMaterialItems)() = nullptr;
};
void SetApiProcessHooks(const ApiProcessHooks& hooks);
const ApiProcessHooks& GetApiProcessHooks();
// Set while an API call creates operations.
bool IsRunningFromApi();
// Creates the operations of the current process group as the Do-It button: the CAM palette
// (actions item 4) on, the utility markers shown and updated when they are on and apply, then
// the group's operations, with the running-from-the-API flag set around them. False without a
// shell to create them.
bool CalcCurrentProcessGroup(bool flag);
