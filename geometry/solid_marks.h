#pragma once
// Whether a solid is marked for machining: a selected body entry of the current selection list,
// or a shown solid of the current work piece.
bool HasMarkedSolid();
