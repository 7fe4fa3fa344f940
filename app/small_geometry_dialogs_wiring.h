#pragma once
// The small geometry dialogs and palettes wired to the shell: the prompt palettes (Help menu,
// idle steps, palette placement).
void WireSmallGeometryDialogs();
