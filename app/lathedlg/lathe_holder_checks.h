#pragma once
// The lathe holder questions of the tool dialog: which database holders a lathe tool's holder
// type calls for, the holder of the tool's record applied to it, and whether the tool lacks the
// shape its holder is drawn from, which the tool dialog's host is told once the program is idle.
#include <cstdint>

// Database holders for the tool being edited, by its holder type: 0 the first look-up (holder
// type 1, hand 0) only, 1 the second (holder type 0, hand 1) only, 2 and 3 the first and then
// the second, any other type neither. The lathe list keeps the last look-up's holders.
void CheckLatheHolderAssignment(int32_t tool);
// The tool being edited (the last one checked); -1 before any.
int32_t LatheHolderCheckTool();

// The holder of the tool's record, when the lathe list has it, applied to the tool (its insert
// angle); the holder-assigned flag says whether it was.
void AssignLatheHolder(int32_t tool);
bool LatheHolderAssigned();

// Whether the lathe tool lacks its holder shape, by its custom holder type: none (0) lacks it;
// dimensions or a profile (2, 3) lack it while the stored shape path (kind 13) has no element;
// a solid (4) while the tool names no solid that exists; every other type has it. A tool number
// that holds no lathe tool lacks nothing.
bool LatheToolLacksShape(int32_t tool);
// The idle procedure that tells the tool dialog's host whether the tool being edited lacks its
// shape, then takes itself off the idle list.
void ToolHasShapeCallback(int32_t index);
// The tool dialog opened on a lathe tool: its holders are checked and assigned, and the shape
// question waits for the next idle pass (registered once).
void OnLatheToolDialogOpened(int32_t tool);
// Whether the shape question waits for an idle pass.
bool ToolShapeCheckPending();
// The program's end: the waiting shape question is taken off the idle list.
void RemoveToolShapeCallback();
