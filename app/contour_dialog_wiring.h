#pragma once
// The contour process dialog in the shell: its builder for mill process kind 1, the tab group's
// dispatch, the option palettes' hooks into its tabs, the windows its tabs open, and the entry
// and exit tab as tab 6 of the pocket dialog. Run once before start-up.
void WireContourDialog();
