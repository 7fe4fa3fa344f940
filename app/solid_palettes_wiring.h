#pragma once
// The solid, creation, advanced and surface modelling palettes in the shell: the actions
// palette's set-up of windows 105 and 116, the item hits of the palettes and their dialogs, the
// palette state stored before a palette is torn down, the context menu of the advanced palette,
// the edit marks, the script tour's steps and what the palettes reach above the solids.
void WireSolidPalettes();
