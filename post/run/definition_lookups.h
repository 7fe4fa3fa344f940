#pragma once
// Records of the loaded definition chosen for the running post: the number format of a label,
// a format name or a formatted record; the coolant codes and tool-change data of the effective
// operation's spindle and tool group; the drilling cycle the post defines for a drilling
// operation. The fall-backs of the formats always give a format; coolant and tool-group data
// that do not exist end the run with a post error.
#include <cstdint>
#include <memory>
#include <string>

#include "post/engine/post_format.h"

struct trOpInfo;

namespace Korvanex::PostEngine {

struct Coolant;
struct SpindleControl;
struct ToolChange;
struct DrillingCycle;
struct LabelFormat;

// ---- Formats ----
FormatPtr FormatOfLabelOrName(const std::string& text);  // an axis label, a label format or a format text
bool IsFormatOrLabelName(const std::string& text);
FormatPtr LabelFormatForUnits(const LabelFormat& label);
// The format names assigned to formatted-number and formatted-function records, by record id
// (inch name, metric name). Emptied when a definition is loaded.
void SetFormattedNumberFormat(int16_t id, const std::string& inchName, const std::string& metricName);
void SetFormattedFunctionFormat(int16_t id, const std::string& inchName, const std::string& metricName);
void ClearFormattedRecordFormats();
FormatPtr FormattedNumberFormat(int16_t id);    // "########0" without an entry
FormatPtr FormattedFunctionFormat(int16_t id);  // the definition's default number format without one
bool FormattedNumberFormatKnown(int16_t id);
FormatPtr DefaultIntegerFormat();  // "########0", compiled once
// Key 6: the format of the mill spindle's label; key 7: of the tool group's tool label.
FormatPtr SpindleFormat(int32_t key);

// ---- Coolant and tool groups ----
const Coolant* FindCoolant(const SpindleControl& spindle, int32_t coolantType);
// The coolant to use for the effective operation; falls back to type 1, then raises
// "No available coolant code".
const Coolant& GetCoolantCode(int32_t coolantType, bool preferLathe);
// Raises "Post attempted to access tool group data that did not exist" for a tool group
// outside the definition's list.
const ToolChange& GetToolGroupData();

// ---- Drilling cycles ----
// The post's cycle type of an operation's drill cycle: 1 to 9 stay, 14 (custom) is -2, any
// other -1 with a dwell above 0.001 and 0 without.
int32_t DrillCycleTypeOf(int32_t opDrillCycle, double dwell);
// In the named set, else in "Default"; null when neither has it.
std::shared_ptr<DrillingCycle> FindCycleByName(const std::string& set, const std::string& name);
std::shared_ptr<DrillingCycle> FindCycleByType(const std::string& set, int32_t type);
void SetDrillCycleSetName(const std::string& name);
void ClearDrillCycleSetName();
const std::string& SelectedDrillCycleSetName();
// The cycle for a drilling operation of this kind: by type, or by the custom cycle's name for
// cycle 14, in the selected set, else the operation's default set; a cycle that does not
// permit the operation is looked for once more in the default set when the selected set gave
// it, else none.
// The cycle of a drilling or five-axis drilling operation; none for any other operation.
std::shared_ptr<DrillingCycle> GetOpDrillCycle(int16_t op);
// The operation's stored record (StoredOpInfo) is of a kind that drills no holes: then it has
// no drilling cycle, whatever else it holds.
bool StoredOpDrillsNoHoles(int16_t op, const trOpInfo& stored);
std::shared_ptr<DrillingCycle> FindDrillCycleFor(int32_t opDrillCycle, double dwell, bool postableLatheOp,
                                                 const std::string& customName);
// The same for a given cycle type of the post (0, -1, 2, 4, 5, 12, ...).
std::shared_ptr<DrillingCycle> FindDrillCycleOfType(int32_t type, bool postableLatheOp);

}  // namespace Korvanex::PostEngine
