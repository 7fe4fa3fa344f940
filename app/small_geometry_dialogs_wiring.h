#pragma once
// The small geometry dialogs and palettes wired to the shell: the prompt palettes (Help menu,
// idle steps, palette placement), the ellipse and point-on-arc dialogs in the dialogs tour.
void WireSmallGeometryDialogs();
