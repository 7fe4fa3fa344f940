#pragma once
// The tool dialog's own numbering of tool classes and types, and its orientation choice.
#include <cstdint>

// Mill types of dialog types 0 to 25 (dialog 12 is mill type 21), -1 outside them.
int32_t DialogTypeToMillType(int32_t dialogType);
// The dialog type of a mill type; mill type 26 (and any type without one) shows as 0.
int32_t MillTypeToDialogType(int32_t millType);
// Lathe types of dialog types 1000 to 1018 (1000 is 200, 1001 is 218, 1002 to 1018 are 201 to
// 217), -1 outside them; and back, 1000 for a type without one.
int32_t DialogTypeToLatheType(int32_t dialogType);
int32_t LatheTypeToDialogType(int32_t latheType);

// The record of information and action code 9.
struct ToolDlgClassType {
  int32_t toolClass = 0;  // 0 mill, 1 lathe
  int32_t dialogType = 0;
};
static_assert(sizeof(ToolDlgClassType) == 8);

// Information code 9: the current tool's class and dialog type (0 and 0 without a tool).
void GetToolDlgClassType(ToolDlgClassType* out);
// Action code 9: a new tool of that class and type in place of the current one; -1 when the
// tool is of that class and type already (nothing changes) or the type cannot be made, else 0.
int32_t SetToolDlgClassType(const ToolDlgClassType& in);

// The orientation choice of information and action code 4: a mill tool's orientation code; a
// lathe tool's index into its list of codes. Reading leaves *choice as it was when the lathe
// code is not in the list; false without a tool.
bool GetToolDlgOrientChoice(int32_t* choice);
void SetToolDlgOrientChoice(int32_t choice);
