#pragma once
// Sheet bodies made solids: capped, swept by a thickness, offset to both sides or knitted
// together; and listed sheets turned inside out.
#include <cstdint>

// Modes of SheetsToSolid, as the solid-from-sheets dialog's radio buttons choose them.
enum : int32_t { kSolidifyCap = 1, kSolidifyExtrude = 2, kSolidifyKnit = 3, kSolidifyOffset = 4 };

// The sheets of the solid selection list made one solid by `mode`, as one undo step, stored
// as a new solid (or into the solid being edited) and recorded. The extrude and offset values
// are read from the dialog's items. With optionKey the source sheets become dormant.
void SheetsToSolid(int32_t mode, bool optionKey);

// The program-wide knit option (the menu toggle's state); the knit passes it inverted.
void SetKnitOption(bool on);
bool GetKnitOption();

// Every listed sheet turned inside out, in one undo step; true solids are left alone.
void InvertListedSheets();
