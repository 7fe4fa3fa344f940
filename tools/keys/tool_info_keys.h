#pragma once
// The keyed entry points over the tool information family: the plug-in interface, the tool
// dialog host and scripts read and write any value of a tool by (tool number, key). Every entry
// point answers 0 on success and -1 when the number has no tool, the key is not one of its
// kind, the value is out of range, the value pointer is null or the tool is of the wrong class;
// a few keys answer -2 (or -4) as noted with them. Real values are in part units: lengths given
// to a setter are converted into the tool's own units before the tool's setter is called.
#include <cstdint>

struct trMatrix;

// Size of a text key's buffer, terminating zero included.
constexpr int32_t kToolInfoTextSize = 256;

int32_t GetToolInfoI(int32_t tool, int32_t key, int32_t* value);
// values: up to three doubles, as the key uses them.
int32_t GetToolInfoD(int32_t tool, int32_t key, double* values);
// text: kToolInfoTextSize bytes.
int32_t GetToolInfoS(int32_t tool, int32_t key, char* text);
int32_t SetToolInfoI(int32_t tool, int32_t key, const int32_t* value);
int32_t SetToolInfoD(int32_t tool, int32_t key, const double* values);
int32_t SetToolInfoS(int32_t tool, int32_t key, const char* text);

// The tool's custom holder, for tool numbers 1 to 999 of status 2 (else -1); a null result
// pointer gives -2.
int32_t GetToolHolderAutomatic(int32_t tool, int32_t* on);
int32_t SetToolHolderAutomatic(int32_t tool, int32_t on);
// UTF-8 on read (kToolInfoTextSize bytes), system code page on write.
int32_t GetToolHolderComment(int32_t tool, char* text);
int32_t SetToolHolderComment(int32_t tool, const char* text);
int32_t GetToolHolderDims(int32_t tool, double dims[2]);
int32_t SetToolHolderDims(int32_t tool, const double dims[2]);
int32_t GetToolHolderOffsetValue(int32_t tool, double* offset);
int32_t SetToolHolderOffsetValue(int32_t tool, double offset);
// The holder's position: only its offset, as the Z value.
int32_t GetToolHolderPosition(int32_t tool, double xyz[3]);
int32_t GetToolHolderMatrix(int32_t tool, trMatrix* m);
// The holder's solid when its custom holder type is 4; -3 (and -1 in solid) when the tool has no
// such solid or the solid is gone.
int32_t GetToolHolderSolid(int32_t tool, int32_t* solid);
int32_t SetToolHolderType(int32_t tool, int32_t type);

// What the keys tell the windows and neighbours that are not built yet. Empty: nothing.
struct ToolKeyHooks {
  // The tool's tile in the tool list is redrawn.
  void (*redrawToolTile)(int32_t tool) = nullptr;
  // The hole page of the open drilling process dialog is refreshed.
  void (*refreshDrillHolePage)() = nullptr;
  // The holder database: the length at byte 76 of a lathe holder's record (inches); the
  // largest diameter and the length L1 + ... + L6 of a mill holder's record. False when the
  // record cannot be read.
  bool (*latheHolderLength)(double holderId, double* inches) = nullptr;
  bool (*millHolderSizes)(double holderId, double* maxDiameter, double* length) = nullptr;
  // The holder text of a mill tool (0, or the database bridge's failure answer).
  int32_t (*millHolderInfoText)(char* text, int32_t tool) = nullptr;
  // A placement value of a lathe tool from the lathe tool geometry (key 224).
  bool (*latheToolPlacement)(int32_t tool, double* value) = nullptr;
};
void SetToolKeyHooks(const ToolKeyHooks& hooks);
const ToolKeyHooks& GetToolKeyHooks();
// Forgets the lathe holder lengths read so far (they are kept by holder id for the run).
void ClearLatheHolderLengthCache();
