#pragma once
// The coolant and drill-cycle pop-ups of the process dialogs over the current machine: processes
// and operations store coolant codes and cycle types, never menu positions, so every dialog maps
// between the two here. Menu position n (from 1) stands for the machine's n-th coolant, or for
// the n-th usable drill cycle of the list LoadCustomDrillCycles keeps.
#include <cstdint>

// Appends one entry per coolant of the machine, in order: its name, or item code + 1 of string
// list 532 when it has none.
void BuildCoolantMenu(int16_t window, int16_t item);
// The position of the first coolant with that code; 1 when none has it.
int32_t CoolCodeToMenu(int32_t code);
// The code of the coolant at that position; 0 outside the list.
int32_t CoolMenuToCode(int32_t position);

// Rebuilds the machine's drill-cycle list (document/op_kinds.h, which the process and operation
// checks read too) from the machine's drill cycles, in order. A custom cycle (14) that names a
// macro is kept only when the plug-in callback "cbCustomDrillCycleFilesExist" is registered and
// answers 0 for the macro: its files must be there to run it. Every other cycle is kept.
void LoadCustomDrillCycles();
// Appends one entry per listed cycle: its name, or item type + 1 of string list 531.
void BuildDrillCycleMenu(int16_t window, int16_t item);
bool HasDrillCycles();
int32_t CountDrillCycles();
bool HasDrillCycleType(int32_t type);
// Whether the current machine's own drill cycle list holds the cycle type (the list above left
// as it is).
bool IsDrillCycleAvailable(int32_t cycle);
// The type of the cycle at that position; 0 outside 1 to the count.
int32_t DrillCycleMenuToType(int32_t position);
// The position of the first cycle of that type (a custom cycle's macro name must be equal too);
// -1 when none is.
int32_t FindDrillCycle(int32_t type, const char* macro);
// The name of the cycle at that position (at most 63 characters; empty outside the list).
// destination: 64 bytes.
void GetDrillCycleName(int32_t position, char* destination);
bool IsCustomCycleType(int32_t type);  // 14
bool IsBasicCycleType(int32_t type);   // all but 6 to 11 and 14
// Copies the macro name of a custom cycle that has one (at most 63 characters) and answers
// true; false, nothing copied, otherwise. destination: 64 bytes.
bool GetDrillCycleMacroName(int32_t position, char* destination);
