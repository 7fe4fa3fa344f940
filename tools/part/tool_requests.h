#pragma once
// Tools made from a tool request: the hole wizard describes the tool a machining step lacks as a
// mill tool type plus bounds on its sizes; making it fits the sizes to the standard tables and
// steps, takes a free tool number and sets the new tool's attributes.
//
// A checker action line keeps the request as its data: 171 bytes, little-endian, in field order,
// no padding (EncodeToolRequest / DecodeToolRequest). The in-memory record is laid out as the
// compiler likes; only the codec fixes the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

enum BoundRelation : int32_t {
  Equal = 0,
  Less = 1,
  LessOrEqual = 2,
  Greater = 3,
  GreaterOrEqual = 4,
  SameAsDiameter = 5,  // shank and tip diameters only
  Unset = 6,
};

struct ToolBound {
  double value = -1.0;
  int32_t relation = Unset;
  bool IsSet() const { return relation != Unset; }
};

constexpr int32_t kNoRequestType = 999;

struct ToolRequest {
  int32_t type = kNoRequestType;  // mill tool type
  uint8_t options = 0;            // the tool's options flag (end mills)
  ToolBound tipAngle;             // degrees
  ToolBound draftAngle;           // degrees
  ToolBound diameter;
  ToolBound diameterLimit;  // a second bound on the diameter
  ToolBound shankDiameter;
  ToolBound shankLimit;  // a second bound on the shank diameter
  ToolBound length;      // overall
  ToolBound fluteLength;
  ToolBound pitch;  // threads per inch in inch parts
  ToolBound nonCuttingDiameter;
  ToolBound cornerRadius;
  ToolBound tipDiameter;
  int16_t flutes = 0;               // decided when the tool is made
  uint8_t spare[4] = {0, 0, 0, 0};  // carried unchanged; nobody reads them
  ToolBound leadTip;
  uint8_t refreshAfter = 1;  // refresh the hole page after the tool is made
  int16_t reserved = -1;     // carried unchanged
  uint8_t reservedByte = 0;  // carried unchanged
};

constexpr size_t kToolBoundBytes = 8 + 4;
constexpr size_t kToolRequestBytes = 4 + 1 + 12 * kToolBoundBytes + 2 + 4 + kToolBoundBytes + 1 + 2 + 1;
static_assert(kToolRequestBytes == 171, "an action line's request is 171 bytes");

void EncodeToolRequest(const ToolRequest& request, uint8_t out[kToolRequestBytes]);
// False (*request unchanged) for fewer than 171 bytes.
bool DecodeToolRequest(const uint8_t* bytes, size_t size, ToolRequest* request);

// Type 999, options 0, every bound -1 and unset, refresh after 1, the reserved fields -1 and 0;
// the flute count and the four bytes after it are left as they are.
void InitToolRequest(ToolRequest* request);

// True for the mill tool types a request can make: 0, 1, 6 to 13, 16, 17.
bool RequestTypeMakesTool(int32_t type);

// Fits the diameter (and, for centre drills, the shank diameter and flute length) to the part's
// tool tables or standard steps by the request's type. False, nothing changed, for a type that
// has no fitting.
bool FitRequestDiameter(ToolRequest* request, bool metric);

// The number after the highest tool number in use; when that passes 999, the lowest free number
// from 1 up; 0 when every number from 1 to 999 is taken.
int32_t NextFreeToolNumber();

// Sets the orientation code (0 to 3) of mill tool n; 0 when the tool sits on intermediate
// tooling or on a turret position that allows a single orientation.
void SetMillToolOrientation(int32_t n, int32_t code);

// Makes tool n of the request's type and sets its attributes from the (fitted) request.
// False when the tool store made no tool.
bool BuildRequestedTool(int32_t n, const ToolRequest& request);
// True unless the tool's turret position spins it in a lathe part: such a tool is not turned
// to a hole's axis (no machine definition on main says that it takes its orientation from the
// hole).
bool ToolAllowsHoleOrientation(int32_t tool);
// The orientation code (0 to 3) the first selected hole feature gives tool n in a lathe part:
// the hole's axis carried into the tool's definition frame (the inverse of its definition to
// cutting-plane matrix); X = 1 gives 3, X = -1 gives 1, else Z = 1 gives 0, Z = -1 gives 2.
// -1 when the rule does not apply (a mill part, intermediate tooling, a single-orientation
// position, a tool the rule excludes, no hole feature selected, a tool not placed) or the
// axis is none of those.
int32_t HoleOrientationForTool(int32_t n);
// Tool n in use: false, nothing made. Otherwise one undo step of the tool list, the tool built,
// its options flag set and the tool list scrolled to it.
bool MakeRequestedTool(int32_t n, const ToolRequest& request, bool options);

// Makes a tool from a copy of the request (the request is not changed). When a tool was made the
// hole page is asked to refresh, and with `refresh` it is checked again. A request that cannot
// make a tool makes nothing; the log says which and why (and *why, when given, holds the same).
bool CreateToolFromRequest(const ToolRequest& request, bool refresh, std::string* why = nullptr);

// What making a tool asks of the layers above: the tool list's tiles and the hole wizard's page.
// An empty entry: the tile count is 999 and a tile is in use when the tool table holds a tool of
// that number; nothing scrolls, nothing is refreshed and the full list is told only to the log.
struct ToolRequestHooks {
  int16_t (*toolTileCount)() = nullptr;
  bool (*toolTileInUse)(int16_t tile) = nullptr;
  void (*scrollToolTileIntoView)(int16_t tile) = nullptr;
  void (*requestHolePageRefresh)(int32_t which) = nullptr;
  void (*recheckHolePage)() = nullptr;
  // A request could not be made because the tool list is full (the checker's line).
  void (*toolListFull)(const char* text) = nullptr;
  // The axis of the first selected hole feature (a unit direction) and its work piece; false
  // when no hole feature is selected. The hole features lie above the tools and fill it.
  bool (*firstSelectedHoleAxis)(double axis[3], int32_t* workPiece) = nullptr;
};
void SetToolRequestHooks(const ToolRequestHooks& hooks);
const ToolRequestHooks& GetToolRequestHooks();
