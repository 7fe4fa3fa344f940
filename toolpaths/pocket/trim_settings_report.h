#pragma once
// The offset-trim settings of an advanced pocket process as one usage-statistics row.
#include <string>

struct trOpInfo;

// "Retract & Rapid", "Direct Rapid", "Direct Feed"; empty for any other value.
const char* TraverseOptionName(int32_t option);
// The row's text for the record's offset-trim mode, methods and traverse option.
std::string OffsetTrimSettingsText(const trOpInfo& info);
// Writes the row "Pocketing: Offset Trim Settings" (operation-creation category).
void ReportOffsetTrimSettings(const trOpInfo& info);
