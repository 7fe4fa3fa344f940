#pragma once
// The shell's window layout across the making of a new part. Making a part puts the last part's
// work windows away, and with them every palette the actions palette shows (its switches go
// off); the user's layout comes back on the new part as it stood before: the tile lists (windows
// 3, 4 and 5) and the palettes that were shown are shown again at their places, their switches
// on. The part's own windows (the workgroup and coordinate-system lists, the simulation, the
// posting dialog, the work dialogs) are not brought back.

// Notes which of the lists and palettes are shown and where (taken before the old part's close).
void NoteNewPartLayout();
// Shows again what the note holds that is not shown now, each at its noted place, with its
// switch on; the note is spent. Nothing without a note or without the actions palette.
void RestoreNewPartLayout();
