#pragma once
// The hole features on the geometry clipboard ("MARSK_HFDATA"): the geometry copy puts the whole
// hole data block there with the copied solids (and their matrices to the reference CS) and the
// copied entities; the geometry paste re-attaches the hole features to what the paste selected,
// the i-th stored solid to the i-th selected solid and the j-th stored entity to the j-th
// selected entity, and carries the pasted solids' hole features by the stored matrices.
#include <cstdint>

// While the clipboard is open: puts the data there when a hole feature is valid. 0.
int32_t CopyHolesToClipboard();
// While the clipboard is open: 0, or -1 with nothing changed when there is no data, it does not
// match the selections or its block is damaged.
int32_t PasteHolesFromClipboard();
