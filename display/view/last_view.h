#pragma once
// The view the part was last shown in: the part's 'view' 0 resource "Last View", one view
// record (view_matrices.h) of 126 bytes.
#include <cstdint>

constexpr int16_t kLastViewResID = 0;

// Stores the current view into the open part's resource (made or rewritten).
void SaveLastView();
// Copies the part's record into the current view and clears the view matrix cache; true when
// it did. A resource of any other size, or a record whose zoom is not a finite number above 0
// or whose pan or orientation is not finite, counts as missing: the view stays as it was. The
// resource in the part is left as it is.
bool RestoreLastView();
