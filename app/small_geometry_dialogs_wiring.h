#pragma once
// The small geometry dialogs and palettes wired to the shell: the prompt palettes (Help menu,
// idle steps, palette placement), the select-by-name dialog (the Select and Deselect menus), and
// the ellipse, point-on-arc, gear, select-by-name and hole extraction dialogs in the dialogs tour.
void WireSmallGeometryDialogs();
