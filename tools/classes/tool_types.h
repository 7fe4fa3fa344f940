#pragma once
// The enumerations every kind of tool shares, and the unit helpers of the tool family.
// All enumerations are 32-bit signed values; archives keep the numbers, never names.
#include <cstddef>
#include <cstdint>

namespace QVTools {

// Tool type: mill kinds 0 to 25 (no 21), lathe kinds 200 to 218; 100 and 500 mark custom tools;
// 999 means no type. A real enumeration, so that the tool-number and tool-type forms of
// GetToolClass stay apart.
enum qv_teToolTypes : int32_t {
  kMillTypeFirst = 0,
  kMillTypeLast = 25,
  kCustomMillType = 100,
  kLatheTypeFirst = 200,
  kLatheTypeLast = 218,
  kCustomLatheType = 500,
  kNoToolType = 999,
};
inline qv_teToolTypes ToolType(int32_t v) { return static_cast<qv_teToolTypes>(v); }

using qv_teToolClass = int32_t;   // 0 mill, 1 lathe, 99 no tool
constexpr qv_teToolClass kMillClass = 0;
constexpr qv_teToolClass kLatheClass = 1;
constexpr qv_teToolClass kNoToolClass = 99;

using qv_teToolUnits = int32_t;   // 0 millimetres, 1 inches
constexpr qv_teToolUnits kToolMM = 0;
constexpr qv_teToolUnits kToolInch = 1;

using qv_teToolMaterial = int32_t;
using qv_teToolHolderType = int32_t;
using qv_teOptionsType = int32_t;   // 0 to 5
using qv_teShankType = int32_t;     // 0 straight, 1 tapered, 2 stepped; -99 for no shank
using qv_teDirection = int32_t;
using qv_teMTlOrient = int32_t;
using qv_teMHolderOpt = int32_t;
using qv_teMHolderDesc = int32_t;
using qv_teLTlSize = int16_t;
using qv_teLTlOrient = int32_t;     // 0 to 7
using qv_LTlHolderType = int32_t;   // holder source 0 to 4
using qv_teLHolderDef = int32_t;
using qv_tePrimaryCuttingDir = int32_t;
using qv_teHolderDimType = int32_t;

// "No offset" value of the length and cutter-radius-compensation offset numbers.
constexpr int32_t kNoOffset = 2147483647;

// Size of every text buffer a tool member writes into (GetTileString): at most this many bytes,
// terminating zero included.
constexpr size_t kToolTextSize = 64;

// x when from equals to; x / 25.4 into inches; x * 25.4 into millimetres.
double ConvertUnits(double x, qv_teToolUnits from, qv_teToolUnits to);
// The open part's units: 1 (inches) while no part is open.
qv_teToolUnits GetPartUnits();
// A length in `units` converted to the part's units when inPartUnits is set.
double ScaleToPartUnits(double x, qv_teToolUnits units, bool inPartUnits);
// 1 (lathe) for a type above 100, else 0 (mill).
qv_teToolClass GetToolClass(qv_teToolTypes type);
bool IsMillType(int32_t type);   // 0 to 25 but 21
bool IsLatheType(int32_t type);  // 200 to 218
// Tool types of the form tools, which cut nothing: 19, 20, 215, 216.
bool IsFormToolType(int32_t type);

}  // namespace QVTools
