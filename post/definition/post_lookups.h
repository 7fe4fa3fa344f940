#pragma once
// The common questions the interpreter, the built-ins and the axis output ask of the loaded
// post definition: the output mode of a flow and axis set, the rapid and feed codes of a named
// mode, how a rotary axis is written, the number format of an output label and the code text of
// a work fixture offset. Each reads the definition in PostFormPtr() and finds nothing without
// one; only SetAxisOffset changes it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "post/engine/post_format.h"

namespace Korvanex::PostEngine {

struct FlowAxisSetOutputInfo;
struct ModeCommandData;
struct WFORange;

// A copy of the mode's entry for the flow and axis set, else of the "OnPart" entry; empty when
// neither exists.
std::shared_ptr<FlowAxisSetOutputInfo> FindOutputMode(const std::string& mode, int32_t flow,
                                                      const std::string& axisSet);
bool HasOutputMode(const std::string& mode, const std::string& set, int32_t flow);
std::shared_ptr<ModeCommandData> FindModeCommands(const std::string& mode);  // a copy, or empty
int32_t GetRotaryAxisMode(const std::string& axis);  // 0 when the axis is not listed

// Labels are looked up upper-cased; the definition's keys are taken as they are stored.
bool HasLabelFormat(const std::string& label);
// The label's format for the units: by the whole label, else by its first letter, else the
// definition's default label format. Empty only for an entry without an inch format.
FormatPtr GetLabelFormat(const std::string& label, bool metric);
FormatPtr GetDefaultLabelFormat(bool metric);  // never empty
// The format GetLabelFormat gives, where the definition holds it, without a copy of the pointer:
// for the labels it can answer so (one capital or digit with an entry), else null, when
// GetLabelFormat is asked. Good while the definition's label formats stay as they are.
const Format* LabelFormatInPlace(const std::string& label, bool metric);

// The code of offset `index` (0-based within one range; each range is tried on its own): the
// range's letter, with startNumber + index in the letter's label format when it writes numbers.
std::string GetWfoCode(const std::vector<WFORange>& ranges, int32_t index);

// Sets the offset of every output axis of that name in every mode; true when one was changed.
bool SetAxisOffset(const std::string& axis, double offset);

}  // namespace Korvanex::PostEngine
