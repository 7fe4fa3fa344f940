#pragma once
// Turning the current CS into a standard frame of its work piece, its origin kept: the top view
// (Z along the work piece's +Z, X along +X), the front view (Z along -Y, X along +X), the side
// view (Z along +X, X along +Y), or a unit rotation (its axes those of the part).
//
// Each follows the copy rule of the editing commands (PrepareCSChange: the undo state, and a copy
// of the current CS that is changed instead when the flag is or becomes set) and gives up, after
// that, when the frame cannot be made: no current part CS, or a work piece without its XY CS.
#include <cstdint>

enum : int32_t { kCSViewTop = 0, kCSViewFront = 1, kCSViewSide = 2 };

// False when the frame could not be made (the CS is then as it was, or its copy is).
bool AlignCSToWorkpieceView(int32_t view, bool copy);
bool ResetCSRotation(bool copy);
