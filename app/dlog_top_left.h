#pragma once
// Moving one dialog template to where another is: the mouse position palette's two forms open
// at the place the user last dragged either to.
#include <cstdint>

// 'DLOG' target moved so that its top-left is 'DLOG' source's (its size kept) and marked changed;
// each looked up in the flavour file, then the program's own file, then the language file.
// False, nothing changed, when either is missing or damaged, or in native mode.
bool CopyDlogTopLeft(int16_t source, int16_t target);
