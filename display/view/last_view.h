#pragma once
// The view the part was last shown in: the part's 'view' 0 resource "Last View", one view
// record (view_matrices.h) of 126 bytes.
#include <cstdint>

constexpr int16_t kLastViewResID = 0;

// Stores the current view into the open part's resource (made or rewritten).
void SaveLastView();
// Makes the part's record the current view: animated from the view before unless noAnimation,
// pushed into the view history, the rotation centre to be found again; true when it did. A
// resource of any other size, or a matrix term that is not finite, counts as missing: the view
// stays as it was. A record that is not a usable view (CheckViewSane) gives the history's
// current view with a beep. The resource in the part is left as it is either way.
bool RestoreLastView(bool noAnimation = false);
