#pragma once
// Fills the CS commands' solid-selection hooks (pathdata/csselect/cs_from_selection.h) from the
// current face and edge selection.
void InstallSolidPickHooks();
