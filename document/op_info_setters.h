#pragma once
// Value setters on an information record, as the plug-in channels and the process dialogs mean
// them for the record's machine type and kind (the caller stores the record back), and the
// process-level rules and module flags that sit beside them.
#include "document/op_info.h"

#include <cstdint>

// Channel 19 and 20 setters: false when the record's kind has no such feed.
bool SetInfoEntryFeed(trOpInfo& info, double x);
bool SetInfoFeed(trOpInfo& info, double x);
void SetInfoSpindleSpeed(trOpInfo& info, double x);  // lathe records
void SetInfoCutDepth(trOpInfo& info, double x);      // mill records
// The top depth of a mill record and the values that follow from it.
void SetInfoTopDepth(int32_t tool, trOpInfo& info, double x);
// The Z levels of a milled bore made equal: the helix cycle (15) keeps its pitch as its step and
// one level; the other cycles divide the depth (top less bottom) into the fewest levels no deeper
// than the Z step and step by depth / levels. A Z step or depth not above the accuracy gives one
// level over the whole depth. Answers the number of levels.
int16_t EqualizeBoreSteps(trOpInfo& info);

// The number of depth cuts of a depth at a step: 1 for a step not above 0; otherwise the whole
// steps in the depth (a negative depth counting as 0), one more when what is left exceeds the
// unit tolerance, at least 1.
int32_t NumCutsForDepth(double depth, double step);
// Recounts the depth cuts of a mill contour or pocket record: the depth is Z top less Z bottom
// less the bottom stock allowance, the count is NumCutsForDepth at the requested step, the depth
// of each cut the depth over the count, and with a tool radius above 0 the step over the radius
// is stored too. Other mill kinds get 1 cut; lathe records are left alone. Answers the count.
int32_t CalcNumCuts(trOpInfo& info, double toolRadius);
// The count CalcNumCuts would store, without storing it: 1 for records that are not a mill
// contour or pocket.
int32_t CalcPocketNumCuts(const trOpInfo& info);
// A record of one depth cut takes the whole depth as its step (+3185: Z top less Z bottom) and
// that less the bottom stock allowance as its cut depth (+3177). Records of more cuts stay.
void UpdateSingleCutDepth(trOpInfo& info);
// The names the process dialogs call these by.
inline constexpr auto& CountDepthCuts = NumCutsForDepth;
inline constexpr auto& SetSingleCutStep = UpdateSingleCutDepth;

// Recounts the depth cuts of a record with the radius of the part's tool (CalcNumCuts), or
// through the hook below when one is installed.
void RecountDepthCuts(trOpInfo& info, int32_t tool);

// What the setters need of the dialog toolkit and the part document. Empty: the chamfer offset
// is left as it is; the number of cuts is recounted with the part's tool (RecountDepthCuts).
struct InfoSetterHooks {
  double (*calcChamferOffset)(double depth, int32_t tool) = nullptr;
  void (*calcNumCuts)(trOpInfo& info) = nullptr;
  // The surfacing module is loaded. Empty: false.
  bool (*toolpathCoreLoaded)() = nullptr;
  // The surfacing module's version text (VS_GetVersion (0)), asked only while it is loaded.
  // Empty: no text.
  const char* (*toolpathCoreVersion)() = nullptr;
};
void SetInfoSetterHooks(const InfoSetterHooks& hooks);
const InfoSetterHooks& GetInfoSetterHooks();

// ---- Process-level rules ---------------------------------------------------------------------------
// The cut-direction setting of a mill record: 0 or 1 by the record's setting (exchanged for a
// mill tool that turns the other way), 2 when the kind has none and for other machine types.
// GetProcessInfoSetting gives it for a process's record and tool, 0 for a missing process.
int32_t GetOpInfoSetting(const trOpInfo& info, int32_t tool);
int32_t GetProcessInfoSetting(int16_t process);
double GetProcessTolerance(int16_t process);
constexpr int32_t kInfoParamBlockSize = 2617;
void CopyInfoParamBlock(uint8_t* out2617, const trOpInfo& info);
// Writes a block copied out by CopyInfoParamBlock (and changed) back where it came from: +554 for
// records of kind 4, +492 for the others. A null block changes nothing.
void SetInfoParamBlock(trOpInfo& info, const uint8_t* block2617);
// The names the plug-in parameter walkers call the pair by.
inline constexpr auto& GetExtendedBlock = CopyInfoParamBlock;
inline constexpr auto& SetExtendedBlock = SetInfoParamBlock;
// Byte positions inside the block.
namespace InfoParamBlock {
constexpr int32_t kValueA = 0;       // double
constexpr int32_t kValueB = 8;       // double
constexpr int32_t kFlag = 16;        // byte
constexpr int32_t kValueC = 17;      // double
constexpr int32_t kValueD = 25;      // double
constexpr int32_t kModes = 37;       // five 32-bit values at 37, 41, 45, 49, 53
constexpr int32_t kTexts = 57;       // five slots of 256 UTF-16 units, 512 bytes apart
constexpr int32_t kTextUnits = 256;
constexpr int32_t kTextSlotBytes = 512;
}  // namespace InfoParamBlock
void CopyBlockValuesFromProcess(int16_t skip, trOpInfo& info);
// Makes the turning CS of the current operation CS's work piece the current operation and path
// CS, when there is one.
void SelectTurningCS();
bool NonLatheProcessWithCoreLoaded(int16_t process);

// ---- Module flags --------------------------------------------------------------------------------
// The alternate-allowance option: the alternate allowances follow the primary ones on records
// whose use-alternate byte is set. Off at start.
void SetCheckSameAsEntry(bool on);
bool GetCheckSameAsEntry();
// Raised while the process clipboard is written; the process file writer reads it.
void SetClipboardWriteFlag(bool on);
bool GetClipboardWriteFlag();

// ---- Tool-relative values by parameter number ----------------------------------------------------
// A length as a fraction of the tool's diameter (LengthToToolDiaFraction): unchanged for a tool
// that is not a mill tool and for a diameter that is not positive.
double ToolRelativeFraction(int32_t tool, double length);
// The step-over fraction (+3366) and the entry fraction (+3512) of a stored process hold for a
// mill tool of the part on a mill contour or pocket. ProcessParam16 gives the step as a length
// (0 where the rule does not hold); ProcessParam218 the tool radius less the entry length, not
// below 0 (-1 where the rule does not hold). Both give -1 for a number outside 1 to 99 or a free
// entry, and never alert.
double ProcessParam16(int16_t process);
double ProcessParam218(int16_t process);
// Their setters on a record with the tool it is cut with; nothing where the rule does not hold.
// SetProcessParam218 stores the radius less the value (a negative value counting as 0) as a
// fraction of the diameter.
void SetProcessParam16(int32_t tool, trOpInfo& info, double value);
void SetProcessParam218(int32_t tool, trOpInfo& info, double value);
