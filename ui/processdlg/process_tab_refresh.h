#pragma once
// The refresh of the current process's open tabs after an option dialog changed the record or
// the operation CS: the advanced tolerance palette (its own-tolerances switch) and the axis tab
// (its CS pop-up) call it through ProcessOptionHooks::refreshProcessTabs.

// By the current process's kind: contour (1) re-enables the solids tab's tolerance radios and
// re-titles the CS texts of the main and solids tabs; surfacing (4) re-enables main items 123 to
// 125 and rewrites the plane texts of both tabs. Nothing without a current mill process, for the
// other kinds, or for tabs that are not open.
void RefreshProcessTabs();

// Fills ProcessOptionHooks::refreshProcessTabs with RefreshProcessTabs (the other members stay).
void InstallProcessTabRefresh();
