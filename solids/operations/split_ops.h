#pragma once
#include <cstdint>

// Commands that turn each listed solid into several solids. Each is one undo step; the pieces
// of one solid are a family (their piece indices and one family stamp), named after it.

// One solid of each lump of every listed solid whose body holds several; a solid of one lump is
// left alone. With replace set the source is removed. A modeller failure reverts the whole
// step. The solid list is emptied afterwards.
void SeparateSolidLumps(bool replace);

// Every listed solid cut by the XY plane of CS cs into its two closed pieces (the one on the
// plane's +Z side first), recorded as a family of plane slices. When exactly one of several
// listed solids is a sheet (one lump, not a solid body), that sheet cuts the others instead,
// placed by its own CS (which replaces cs), into their pieces lowest first, recorded as a family
// of slices by it; with replace set it is removed as well. Alert 6 of list 56 when nothing is
// listed. With replace set the sources are removed; afterwards the first piece of each sliced
// solid is what is listed. A failure of the last cut reverts the step and leaves the list.
void SliceSelectedSolids(int16_t cs, bool replace);

// Every listed solid cut along the edges listed on it (or, when it has none, the faces) into
// solid pieces, a family recorded with the ids it was cut along. With replace set the sources
// are removed. One undo step, taken at the first solid that is cut; the list is emptied then.
// Alert 46 of list 56 when some cut did not go right across its solid (no piece made of it, or
// a loose cut left out) and the modeller reported no error.
void SplitSelectedSolids(bool replace);
